// Interrupt 10h, as programs call it.
#include <gtest/gtest.h>

#include <memory>

#include "machine/bios.h"
#include "machine/machine.h"
#include "machine/rom_fonts.h"
#include "machine/vga.h"
#include "tests/test_names.h"

namespace pc {
namespace {

using Rgb = std::array<uint8_t, 3>;

struct BiosVideoTest : ::testing::Test {
    // On the heap: a fixture a megabyte long upsets the sanitizer's type checks.
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    // Declared after machine, and vga after m, because members are initialised in the order of
    // declaration and each refers to the one before.
    Machine& m = *machine;
    Vga& vga = m.vga();
    static constexpr uint16_t kBuffer = 0x3000;  // a segment for tables passed by ES

    BiosVideoTest() { SetCurrent(&m); }

    // Runs one interrupt 10h call and returns the registers as it left them. ES is kBuffer each
    // time, so a test passes a table by its offset in BP or DX.
    Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                   uint16_t bp = 0) {
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.es = kBuffer;
        r.bp = bp;
        m.Interrupt(0x10, r);
        return r;
    }
    void Teletype(const char* text) {
        // The cast keeps characters above 7Fh from being sign-extended into AH, which holds the
        // function number.
        for (; *text; ++text) Call(uint16_t(0x0E00 | uint8_t(*text)), 0x0007);
    }
    // A text cell is two bytes, character then attribute, 80 cells a row. These helpers look at
    // page 0 of an 80-column mode.
    uint8_t Char(int row, int column) { return m.Read8(0xB8000 + uint32_t(row * 80 + column) * 2); }
    uint8_t Attr(int row, int column) {
        return m.Read8(0xB8000 + uint32_t(row * 80 + column) * 2 + 1);
    }
    // Writes straight to video memory, without the BIOS and without moving the cursor.
    void Put(int row, int column, uint8_t ch, uint8_t attribute) {
        m.Write8(0xB8000 + uint32_t(row * 80 + column) * 2, ch);
        m.Write8(0xB8000 + uint32_t(row * 80 + column) * 2 + 1, attribute);
    }
    std::string Row(int row, int from, int count) {
        std::string s;
        for (int c = from; c < from + count; ++c) s += char(Char(row, c));
        return s;
    }
    // Row and column of page 0, whichever page is shown.
    std::pair<int, int> Cursor() {
        Registers r = Call(0x0300);
        return {r.dh(), r.dl()};
    }
    uint8_t Bda(uint32_t at) const { return m.mem[at]; }
    uint16_t BdaWord(uint32_t at) const { return m.mem.Word(at); }
};

// --- Mode sets ---------------------------------------------------------------------------

struct ModeCase {
    uint8_t mode;
    // Expected VGA register values; the digits in the names are register indexes in hexadecimal.
    uint8_t misc, seq1, seq4, crtc09, crtc14, crtc17, gc05, gc06, attr10;
    int columns, rows, char_height;
    // In bytes, as the BIOS data area keeps it.
    uint16_t page_size;
};

class ModeSetTest : public BiosVideoTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSetTest, ProgramsTheStandardRegistersAndDataArea) {
    const ModeCase& c = GetParam();
    Call(0x0012);  // start from another mode
    // The mode before the tested one must differ from it, or registers left over from before could
    // pass the checks. Mode 12h is therefore reached from mode 3.
    Call(c.mode == 0x12 ? 0x0003 : 0x0012);
    Call(c.mode);
    EXPECT_EQ(vga.misc_output, c.misc);
    EXPECT_EQ(vga.seq[1], c.seq1);
    EXPECT_EQ(vga.seq[4], c.seq4);
    EXPECT_EQ(vga.crtc[0x09], c.crtc09);
    EXPECT_EQ(vga.crtc[0x14], c.crtc14);
    EXPECT_EQ(vga.crtc[0x17], c.crtc17);
    EXPECT_EQ(vga.gc[5], c.gc05);
    EXPECT_EQ(vga.gc[6], c.gc06);
    EXPECT_EQ(vga.attr[0x10], c.attr10);
    EXPECT_EQ(Bda(bda::kVideoMode), c.mode);
    EXPECT_EQ(BdaWord(bda::kColumns), c.columns);
    EXPECT_EQ(Bda(bda::kRowsMinusOne), c.rows - 1);
    EXPECT_EQ(BdaWord(bda::kCharHeight), c.char_height);
    EXPECT_EQ(BdaWord(bda::kPageSize), c.page_size);
    EXPECT_EQ(BdaWord(bda::kCrtcBase), 0x3D4);
    EXPECT_EQ(Bda(bda::kActivePage), 0);
    EXPECT_EQ(BdaWord(bda::kPageStart), 0);
    // Function 0Fh reports the mode in AL, the columns in AH and the active page in BH.
    Registers r = Call(0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
    EXPECT_EQ(r.bh(), 0);
}

// In 0x4F the low five bits are 15, for characters of 16 lines, and 0x40 is bit 9 of the line
// compare. The page size of mode 13h, 0xFA00, is 320 x 200 = 64,000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeSetTest,
    ::testing::Values(
        ModeCase{0x03, 0x67, 0x00, 0x02, 0x4F, 0x1F, 0xA3, 0x10, 0x0E, 0x0C, 80, 25, 16, 0x1000},
        ModeCase{0x10, 0xA3, 0x01, 0x06, 0x40, 0x0F, 0xE3, 0x00, 0x05, 0x01, 80, 25, 14, 0x8000},
        ModeCase{0x12, 0xE3, 0x01, 0x06, 0x40, 0x00, 0xE3, 0x00, 0x05, 0x01, 80, 30, 16, 0xA000},
        ModeCase{0x13, 0x63, 0x01, 0x0E, 0x41, 0x40, 0xA3, 0x40, 0x05, 0x41, 40, 25, 8, 0xFA00}),
    [](const auto& info) { return "Mode" + testnames::Hex(info.param.mode); });

TEST_F(BiosVideoTest, ModeSetLoadsDefaultPalettes) {
    Call(0x0003);
    // DAC levels run from 0 to 63. In text modes a colour passes through the attribute registers
    // first: colour 6 is sent to entry 0x14 and colour 8 to 0x38, as checked below.
    EXPECT_EQ(vga.dac[0x00], (Rgb{0, 0, 0}));
    EXPECT_EQ(vga.dac[0x01], (Rgb{0, 0, 42}));
    EXPECT_EQ(vga.dac[0x14], (Rgb{42, 21, 0}));  // brown, where the attribute map puts it
    EXPECT_EQ(vga.dac[0x07], (Rgb{42, 42, 42}));
    EXPECT_EQ(vga.dac[0x38], (Rgb{21, 21, 21}));
    EXPECT_EQ(vga.dac[0x3F], (Rgb{63, 63, 63}));
    EXPECT_EQ(vga.attr[0x06], 0x14);
    EXPECT_EQ(vga.attr[0x08], 0x38);
    EXPECT_EQ(vga.dac_mask, 0xFF);

    Call(0x0013);
    EXPECT_EQ(vga.dac[6], (Rgb{42, 21, 0}));  // the 16 text colours in entries 0-15
    EXPECT_EQ(vga.dac[8], (Rgb{21, 21, 21}));
    EXPECT_EQ(vga.dac[15], (Rgb{63, 63, 63}));
    EXPECT_EQ(vga.dac[16], (Rgb{0, 0, 0}));  // 16 greys
    EXPECT_EQ(vga.dac[23], (Rgb{24, 24, 24}));
    EXPECT_EQ(vga.dac[31], (Rgb{63, 63, 63}));
    // Hue ramps round the colour wheel from blue.
    EXPECT_EQ(vga.dac[32], (Rgb{0, 0, 63}));
    // Four entries lead from one corner of the wheel to the next: blue at 32, magenta at 36, red
    // at 40. Entry 34 is half way, with red at 31. A full ramp has 24 entries.
    EXPECT_EQ(vga.dac[34], (Rgb{31, 0, 63}));
    EXPECT_EQ(vga.dac[36], (Rgb{63, 0, 63}));
    EXPECT_EQ(vga.dac[40], (Rgb{63, 0, 0}));
    EXPECT_EQ(vga.dac[44], (Rgb{63, 63, 0}));
    EXPECT_EQ(vga.dac[48], (Rgb{0, 63, 0}));
    EXPECT_EQ(vga.dac[52], (Rgb{0, 63, 63}));
    EXPECT_EQ(vga.dac[55], (Rgb{0, 16, 63}));
    EXPECT_EQ(vga.dac[56], (Rgb{31, 31, 63}));   // less saturated
    EXPECT_EQ(vga.dac[80], (Rgb{45, 45, 63}));   // least saturated
    EXPECT_EQ(vga.dac[104], (Rgb{0, 0, 28}));    // darker
    EXPECT_EQ(vga.dac[176], (Rgb{0, 0, 16}));    // darkest
    EXPECT_EQ(vga.dac[247], (Rgb{11, 12, 16}));  // the last ramp's last entry
    // Three brightnesses of three saturations make nine ramps of 24 entries, and 32 + 9 x 24 =
    // 248. The last 8 entries stay black.
    for (int i = 248; i < 256; ++i) EXPECT_EQ(vga.dac[size_t(i)], (Rgb{0, 0, 0})) << i;
}

TEST_F(BiosVideoTest, ModeSetClearsTheScreenUnlessBit7IsSet) {
    Put(3, 4, 'K', 0x4E);
    // Mode 3 with bit 7 set, which asks the BIOS to keep the memory.
    Call(0x0083);
    EXPECT_EQ(Char(3, 4), 'K');
    EXPECT_EQ(Call(0x0F00).al(), 0x83);  // the kept-memory bit comes back with the mode
    Call(0x0003);
    EXPECT_EQ(Char(3, 4), ' ');
    EXPECT_EQ(Attr(3, 4), 0x07);
    EXPECT_EQ(Call(0x0F00).al(), 0x03);

    // The same rule in graphics: mode 93h keeps the pixel and mode 13h clears it.
    Call(0x0013);
    m.Write8(0xA0000 + 1234, 9);
    Call(0x0093);
    EXPECT_EQ(m.Read8(0xA0000 + 1234), 9);
    Call(0x0013);
    EXPECT_EQ(m.Read8(0xA0000 + 1234), 0);
}

TEST_F(BiosVideoTest, UnknownModeChangesNothing) {
    Put(0, 0, 'Z', 0x1F);
    // A copy, not a reference, so that the comparison can see a change.
    const auto crtc = vga.crtc;
    Call(0x0055);
    EXPECT_EQ(vga.crtc, crtc);
    // The machine starts in mode 3; this test sets no valid mode itself.
    EXPECT_EQ(Bda(bda::kVideoMode), 3);
    EXPECT_EQ(Char(0, 0), 'Z');
}

TEST_F(BiosVideoTest, ModeSetPutsTheRomFontInBlockZero) {
    // Plane 2 holds the fonts in text modes. It is wiped so that the glyphs found below must come
    // from the mode set.
    vga.planes[2].fill(0);
    Call(0x0003);
    for (int ch : {int('A'), 0xC4, 0xFE}) {
        for (int row = 0; row < 16; ++row) {
            // A glyph takes 32 bytes in the plane, whatever its height, but 16 in the ROM table:
            // 'A' is at 65 x 32 = 2,080 in one and 65 x 16 = 1,040 in the other.
            EXPECT_EQ(vga.planes[2][size_t(ch) * 32 + size_t(row)],
                      kRomFont8x16[size_t(ch) * 16 + size_t(row)]);
        }
    }
}

// --- Fonts -------------------------------------------------------------------------------

struct RomFontCase {
    // The whole of AX: function 11h and its subfunction.
    uint16_t function;
    int height, rows;
};

class RomFontTest : public BiosVideoTest, public ::testing::WithParamInterface<RomFontCase> {};

TEST_P(RomFontTest, LoadingARomFontSetsHeightAndRows) {
    const RomFontCase& c = GetParam();
    Call(0x0003);
    Call(c.function, 0x0000);
    EXPECT_EQ(Bda(bda::kRowsMinusOne), c.rows - 1);
    EXPECT_EQ(BdaWord(bda::kCharHeight), c.height);
    // The low five bits hold the last scan line of a character row, so a height of 8 is stored as
    // 7.
    EXPECT_EQ(vga.crtc[0x09] & 0x1F, c.height - 1);
    EXPECT_EQ(vga.crtc[0x09] & 0x40, 0x40);  // line compare bit 9 kept
    // The rows follow from the 400 lines of the mode: 50 x 8 and 25 x 16 use all of them, 28 x 14
    // uses 392.
    EXPECT_EQ(vga.DisplayedLines(), c.rows * c.height);
    const uint8_t* font = RomFont(c.height);
    for (int row = 0; row < c.height; ++row) {
        EXPECT_EQ(vga.planes[2]['M' * 32 + row], font['M' * c.height + row]);
    }
    // The font information call also returns the character height in CX and the rows less one in
    // DL.
    Registers info = Call(0x1130, 0x0000);
    EXPECT_EQ(info.cx, c.height);
    EXPECT_EQ(info.dl(), c.rows - 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, RomFontTest,
                         ::testing::Values(RomFontCase{0x1112, 8, 50}, RomFontCase{0x1111, 14, 28},
                                           RomFontCase{0x1114, 16, 25}),
                         [](const auto& info) {
                             return "Function" + testnames::Hex(info.param.function, 4);
                         });

TEST_F(BiosVideoTest, LoadingWithoutRecalculationKeepsTheGeometry) {
    // Subfunctions 0xh only load the glyphs, while the 1xh ones also work out the rows again. The
    // screen keeps 25 rows of 16 lines though plane 2 now has 8-line glyphs.
    Call(0x1102, 0x0000);  // ROM 8x8, no recalculation
    EXPECT_EQ(Bda(bda::kRowsMinusOne), 24);
    EXPECT_EQ(vga.crtc[0x09], 0x4F);
    EXPECT_EQ(vga.planes[2]['A' * 32 + 3], kRomFont8x8['A' * 8 + 3]);
}

TEST_F(BiosVideoTest, UserFontGoesToItsBlockAndCharacters) {
    // Bytes 1 to 32: glyph 41h gets 1 to 16 and glyph 42h gets 17 to 32.
    for (uint32_t i = 0; i < 2 * 16; ++i)
        m.Write8(Linear(kBuffer, uint16_t(0x100 + i)), uint8_t(i + 1));
    Registers r;
    r.ax = 0x1110;
    r.bx = 0x1002;  // 16 bytes a glyph, block 2
    r.cx = 2;
    r.dx = 0x41;
    r.es = kBuffer;
    r.bp = 0x100;
    m.Interrupt(0x10, r);
    // A block is 16 KB, so block 2 starts at 2 x 0x4000.
    const uint32_t block2 = Vga::FontBlockOffset(2);
    EXPECT_EQ(block2, 0x8000u);
    EXPECT_EQ(vga.planes[2][block2 + 0x41 * 32 + 0], 1);
    EXPECT_EQ(vga.planes[2][block2 + 0x41 * 32 + 15], 16);
    EXPECT_EQ(vga.planes[2][block2 + 0x42 * 32 + 0], 17);
    EXPECT_EQ(vga.planes[2][block2 + 0x43 * 32 + 0], 0);         // only two were given
    EXPECT_EQ(vga.planes[2]['A' * 32], kRomFont8x16['A' * 16]);  // block 0 untouched
    EXPECT_EQ(Bda(bda::kRowsMinusOne), 24);

    // DX, ES and BP are not set again, so this call reads the same table. With 8 lines a glyph,
    // 400 lines give 50 rows, stored as 49.
    r.ax = 0x1110;
    r.bx = 0x0800;  // 8 bytes a glyph into block 0: 50 rows
    r.cx = 1;
    m.Interrupt(0x10, r);
    EXPECT_EQ(Bda(bda::kRowsMinusOne), 49);
    EXPECT_EQ(BdaWord(bda::kCharHeight), 8);
}

TEST_F(BiosVideoTest, FontLoadCannotRunPastTheLastCharacter) {
    Registers r;
    r.ax = 0x1100;
    r.bx = 0x1000;
    r.cx = 0xFFFF;
    // Starts at the last character of block 0, so of the 65,535 glyphs asked for there is room for
    // one.
    r.dx = 0xFF;
    r.es = kBuffer;
    m.Interrupt(0x10, r);
    EXPECT_EQ(vga.planes[2][Vga::FontBlockOffset(1)], 0);  // the next block is not reached
}

TEST_F(BiosVideoTest, BlockSpecifierSetsCharacterMapSelect) {
    // BL goes to sequencer register 3 as it is.
    Call(0x1103, 0x0012);
    EXPECT_EQ(vga.seq[3], 0x12);
}

TEST_F(BiosVideoTest, FontInformationPointsAtTheRomFonts) {
    struct Case {
        uint8_t selector;
        const uint8_t* font;
        size_t bytes;
    };
    // The selector in BH picks the font. The 8x8 font is reported in two halves, and selector 4
    // points at character 128, which is 128 x 8 = 1,024 bytes in.
    for (const Case& c :
         {Case{2, kRomFont8x14.data(), 256 * 14}, Case{3, kRomFont8x8.data(), 128 * 8},
          Case{4, kRomFont8x8.data() + 128 * 8, 128 * 8}, Case{6, kRomFont8x16.data(), 256 * 16}}) {
        Registers r = Call(0x1130, uint16_t(c.selector << 8));
        // Compares every seventh byte, which is 512 of the 3,584 in the 8x14 font.
        for (size_t i = 0; i < c.bytes; i += 7) {
            ASSERT_EQ(m.Read8(Linear(r.es, uint16_t(r.bp + i))), c.font[i]) << int(c.selector);
        }
    }
    Call(0x0013);
    Registers graphics = Call(0x1130, 0x0100);  // interrupt 43h: the 8x8 font in mode 13h
    EXPECT_EQ(m.Read8(Linear(graphics.es, uint16_t(graphics.bp + 'A' * 8 + 2))),
              kRomFont8x8['A' * 8 + 2]);
    EXPECT_EQ(graphics.cx, 8);
}

// --- Cursor and pages --------------------------------------------------------------------

TEST_F(BiosVideoTest, CursorPositionGoesToDataAreaAndCrtc) {
    Call(0x0200, 0x0000, 0, 0x0A14);  // row 10, column 20
    EXPECT_EQ(Cursor(), (std::pair{10, 20}));
    EXPECT_EQ(Bda(bda::kCursorPos), 20);
    EXPECT_EQ(Bda(bda::kCursorPos + 1), 10);
    // The CRTC counts character cells, not bytes: 10 x 80 + 20 = 820, split over two registers
    // with the high byte in 0Eh.
    EXPECT_EQ(vga.crtc[0x0E] << 8 | vga.crtc[0x0F], 10 * 80 + 20);
    Call(0x0200, 0x0300, 0, 0x0102);  // page 3: data area only
    // The data area has two bytes for each page, column then row, so page 3 starts at 6. The CRTC
    // keeps the cursor of page 0, which is the one shown.
    EXPECT_EQ(Bda(bda::kCursorPos + 6), 2);
    EXPECT_EQ(vga.crtc[0x0E] << 8 | vga.crtc[0x0F], 10 * 80 + 20);
}

TEST_F(BiosVideoTest, CursorShapeIsStretchedToTheCharacterHeight) {
    struct Case {
        uint16_t cx;
        uint8_t start, end;
    };
    for (const Case& c :
         {Case{0x0607, 0x0D, 0x0E}, Case{0x0007, 0x00, 0x0F}, Case{0x0407, 0x08, 0x0F},
          Case{0x0D0E, 0x0D, 0x0E}, Case{0x0001, 0x00, 0x01}}) {
        Call(0x0100, 0, c.cx);
        EXPECT_EQ(vga.crtc[0x0A], c.start) << std::hex << c.cx;
        EXPECT_EQ(vga.crtc[0x0B], c.end) << std::hex << c.cx;
        // The BIOS reports the shape that was asked for, not the stretched one.
        EXPECT_EQ(Call(0x0300).cx, c.cx);
    }
    Call(0x0100, 0, 0x2000);
    EXPECT_TRUE(vga.crtc[0x0A] & 0x20);  // hidden
}

TEST_F(BiosVideoTest, ActivePageMovesTheStartAddress) {
    Call(0x0200, 0x0100, 0, 0x0001);  // cursor of page 1 at row 0, column 1
    Call(0x0501);
    EXPECT_EQ(Bda(bda::kActivePage), 1);
    EXPECT_EQ(BdaWord(bda::kPageStart), 0x1000);
    // The data area holds the page start in bytes, 0x1000, and the CRTC holds it in cells, 0x800.
    // The cursor is one cell further, where it was put before page 1 was shown.
    EXPECT_EQ(vga.crtc[0x0C] << 8 | vga.crtc[0x0D], 0x800);
    EXPECT_EQ(vga.crtc[0x0E] << 8 | vga.crtc[0x0F], 0x801);
    EXPECT_EQ(Call(0x0F00).bh(), 1);
    // Teletype passes page 0 in BH, yet the character goes to page 1. It lands in column 1, two
    // bytes into the page.
    Teletype("Q");  // the teletype writes to the active page
    EXPECT_EQ(m.Read8(0xB8000 + 0x1000 + 2), 'Q');
    Call(0x0509);  // no such page
    EXPECT_EQ(Bda(bda::kActivePage), 1);
}

// --- Text output -------------------------------------------------------------------------

TEST_F(BiosVideoTest, WriteCharacterRepeatsWithoutMovingTheCursor) {
    Call(0x0200, 0, 0, 0x0203);
    Call(0x0958, 0x001E, 3);  // "XXX" in yellow on blue
    EXPECT_EQ(Row(2, 2, 5), " XXX ");
    EXPECT_EQ(Attr(2, 4), 0x1E);
    EXPECT_EQ(Cursor(), (std::pair{2, 3}));
    // Function 0Ah ignores the attribute in BL, which is 0 here, so the cell stays yellow on blue.
    Call(0x0A59, 0x0000, 1);  // 'Y' keeping the attribute
    EXPECT_EQ(Char(2, 3), 'Y');
    EXPECT_EQ(Attr(2, 3), 0x1E);
    Registers r = Call(0x0800);
    EXPECT_EQ(r.al(), 'Y');
    EXPECT_EQ(r.ah(), 0x1E);
    // A count past the end of the screen stops at its last cell.
    Call(0x0200, 0, 0, 0x184F);
    // The cursor is on the last cell, row 24 and column 79. The screen takes 80 x 25 x 2 = 4,000
    // bytes, so byte 4,000 is the first one past it and must still be a blank.
    Call(0x0921, 0x0007, 500);
    EXPECT_EQ(Char(24, 79), '!');
    EXPECT_EQ(m.Read8(0xB8000 + 4000), ' ');
}

TEST_F(BiosVideoTest, TeletypeHandlesControlCharactersAndWraps) {
    // 'c' replaces 'b' after the backspace, and 'X' replaces 'a' after the carriage return. The
    // line feed moves down without going back to column 0, so the cursor ends at row 1, column 1.
    Teletype("ab\bc\rX\n");
    EXPECT_EQ(Row(0, 0, 3), "Xc ");
    EXPECT_EQ(Cursor(), (std::pair{1, 1}));
    Teletype("\a");  // the bell prints nothing
    EXPECT_EQ(Cursor(), (std::pair{1, 1}));
    // Row 1, column 79: 'y' fills the last column and 'z' continues on the next row.
    Call(0x0200, 0, 0, 0x014F);
    Teletype("yz");
    EXPECT_EQ(Char(1, 79), 'y');
    EXPECT_EQ(Char(2, 0), 'z');
    EXPECT_EQ(Cursor(), (std::pair{2, 1}));
    Call(0x0200, 0, 0, 0x0200);
    Teletype("\b");  // backspace stops at the left edge
    EXPECT_EQ(Cursor(), (std::pair{2, 0}));
}

TEST_F(BiosVideoTest, TeletypeScrollsAtTheBottomWithTheCursorAttribute) {
    Put(0, 0, 'T', 0x07);
    Put(24, 0, 'B', 0x07);
    // The attribute under the cursor, which the new bottom row takes over when the screen scrolls.
    Put(24, 5, ' ', 0x4F);
    Call(0x0200, 0, 0, 0x1805);
    Teletype("\n");
    EXPECT_EQ(Char(23, 0), 'B');
    EXPECT_EQ(Char(0, 0), ' ');  // row 1 moved up over row 0
    EXPECT_EQ(Char(24, 0), ' ');
    EXPECT_EQ(Attr(24, 0), 0x4F);
    EXPECT_EQ(Cursor(), (std::pair{24, 5}));
}

TEST_F(BiosVideoTest, ScrollWindowMovesOnlyTheWindow) {
    // Each row has its own letter, 'a' to 'f', so a moved row can be recognised.
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) Put(r, c, uint8_t('a' + r), 0x07);
    }
    // CX is the top left corner and DX the bottom right, row in the high byte. Rows 2 and 3 move
    // up inside the window, and row 3 is blanked with the attribute in BH.
    Call(0x0601, 0x1F00, 0x0102, 0x0305);  // rows 1-3, columns 2-5, up by one
    EXPECT_EQ(Row(0, 0, 8), "aaaaaaaa");
    EXPECT_EQ(Row(1, 0, 8), "bbccccbb");
    EXPECT_EQ(Row(2, 0, 8), "ccddddcc");
    EXPECT_EQ(Row(3, 0, 8), "dd    dd");
    EXPECT_EQ(Attr(3, 2), 0x1F);
    EXPECT_EQ(Attr(3, 6), 0x07);
    // Row 1, which now holds the c's, goes to row 3, and rows 1 and 2 are blanked.
    Call(0x0702, 0x2000, 0x0102, 0x0305);  // down by two
    EXPECT_EQ(Row(1, 0, 8), "bb    bb");
    EXPECT_EQ(Row(2, 0, 8), "cc    cc");
    EXPECT_EQ(Row(3, 0, 8), "ddccccdd");
    EXPECT_EQ(Attr(1, 3), 0x20);
    Call(0x0600, 0x0700, 0x0000, 0xFFFF);  // AL 0 clears; corners past the edge are clipped
    EXPECT_EQ(Row(0, 0, 8), "        ");
    EXPECT_EQ(Char(24, 79), ' ');
    Put(5, 5, 'k', 0x07);
    Call(0x0601, 0x0700, 0x0505, 0x0404);  // an upside-down window does nothing
    EXPECT_EQ(Char(5, 5), 'k');
}

TEST_F(BiosVideoTest, WriteStringWithAndWithoutAttributes) {
    const char text[] = "Hi";
    for (uint32_t i = 0; i < 2; ++i) m.Write8(Linear(kBuffer, uint16_t(i)), uint8_t(text[i]));
    // The mode in AL decides the layout: with 1 the string is plain characters and BL gives their
    // attribute.
    Call(0x1301, 0x002F, 2, 0x0304, 0);  // move the cursor, one attribute
    EXPECT_EQ(Row(3, 4, 2), "Hi");
    EXPECT_EQ(Attr(3, 5), 0x2F);
    EXPECT_EQ(Cursor(), (std::pair{3, 6}));
    const uint8_t cells[] = {'o', 0x41, 'k', 0x42};
    for (uint32_t i = 0; i < 4; ++i) m.Write8(Linear(kBuffer, uint16_t(0x10 + i)), cells[i]);
    // CX counts characters, so 2 stands for the four bytes of two pairs.
    Call(0x1302, 0, 2, 0x0500, 0x10);  // character/attribute pairs, cursor kept
    EXPECT_EQ(Row(5, 0, 2), "ok");
    EXPECT_EQ(Attr(5, 1), 0x42);
    EXPECT_EQ(Cursor(), (std::pair{3, 6}));
}

TEST_F(BiosVideoTest, GraphicsTeletypeDrawsGlyphsInTheColour) {
    struct Case {
        uint16_t mode;
        int height;
    };
    for (const Case& c : {Case{0x13, 8}, Case{0x12, 16}, Case{0x10, 14}}) {
        Call(c.mode);
        Call(0x0E41, 0x000C);  // 'A' in colour 12
        Frame frame;
        vga.ScanOut(frame);
        const uint8_t* font = RomFont(c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Bit 7 of a glyph row is its leftmost pixel.
                bool on = font['A' * c.height + y] & (0x80 >> x);
                // Colour 12 is light red with DAC levels (63, 21, 21), which the frame shows as
                // FF, 55, 55.
                ASSERT_EQ(frame.At(x, y), on ? 0xFF5555u : 0u)
                    << int(c.mode) << " " << x << "," << y;
            }
        }
        EXPECT_EQ(Cursor(), (std::pair{0, 1}));
        // The teletype has moved on to column 1, and function 08h reads the cell under the cursor.
        Call(0x0200, 0, 0, 0);
        EXPECT_EQ(Call(0x0800).al(), 'A');  // read back by matching the glyph
    }
}

TEST_F(BiosVideoTest, GraphicsScrollMovesPixelRows) {
    Call(0x0013);
    Call(0x0200, 0, 0, 0x1800);  // bottom row
    // An 'X' in colour 3 on the last of 25 rows. The line feed below then has nowhere to go, so
    // the picture scrolls by 8 pixel rows.
    Call(0x0E58, 0x0003);
    Teletype("\n");
    Frame frame;
    vga.ScanOut(frame);
    bool lit = false;
    for (int y = 23 * 8; y < 24 * 8; ++y) {
        for (int x = 0; x < 8; ++x) lit |= frame.At(x, y) != 0;
    }
    EXPECT_TRUE(lit);  // the X moved up one character row
    for (int y = 24 * 8; y < 200; ++y) ASSERT_EQ(frame.At(3, y), 0u);
}

// --- Palette -----------------------------------------------------------------------------

TEST_F(BiosVideoTest, BlinkOrIntensitySelectsAttributeModeBit3) {
    Call(0x1003, 0x0000);
    EXPECT_EQ(vga.attr[0x10] & 0x08, 0);
    Call(0x1003, 0x0001);
    EXPECT_EQ(vga.attr[0x10] & 0x08, 0x08);
    // BL takes 0 or 1. The bit is set at this point, so a call that took 5 as a zero would clear
    // it.
    Call(0x1003, 0x0005);  // not a selector: unchanged
    EXPECT_EQ(vga.attr[0x10] & 0x08, 0x08);
}

TEST_F(BiosVideoTest, PaletteRegistersSetAndRead) {
    // BL names the register and BH carries the value. Subfunction 07h reads it back into BH.
    Call(0x1000, 0x2A03);
    EXPECT_EQ(vga.attr[3], 0x2A);
    EXPECT_EQ(Call(0x1007, 0x0003).bh(), 0x2A);
    // Subfunctions 01h and 08h set and read the border colour, attribute register 11h.
    Call(0x1001, 0x0500);
    EXPECT_EQ(Call(0x1008).bh(), 0x05);
    // The table has 17 bytes, 10h to 20h: 16 palette registers, then the border colour. DX gives
    // its offset.
    for (uint32_t i = 0; i < 17; ++i)
        m.Write8(Linear(kBuffer, uint16_t(0x40 + i)), uint8_t(i + 0x10));
    Call(0x1002, 0, 0, 0x40);
    EXPECT_EQ(vga.attr[0], 0x10);
    EXPECT_EQ(vga.attr[15], 0x1F);
    EXPECT_EQ(vga.attr[0x11], 0x20);
    Call(0x1009, 0, 0, 0x80);
    EXPECT_EQ(m.Read8(Linear(kBuffer, 0x80 + 16)), 0x20);
    // Bit 5 of the attribute index connects the palette to the display. Left clear after the
    // registers are loaded, it would blank the screen.
    EXPECT_TRUE(vga.attr_index & 0x20);  // the display keeps its palette
}

TEST_F(BiosVideoTest, DacRegistersSetAndReadSixBitValues) {
    Registers r;
    r.ax = 0x1010;
    r.bx = 0x0042;
    r.dx = 0x4000;  // red 64: kept as 0
    r.cx = 0x3F7F;  // green 63, blue 127 -> 63
    m.Interrupt(0x10, r);
    EXPECT_EQ(vga.dac[0x42], (Rgb{0, 63, 63}));
    Registers q = Call(0x1015, 0x0042);
    EXPECT_EQ(q.dh(), 0);
    EXPECT_EQ(q.ch(), 63);
    EXPECT_EQ(q.cl(), 63);

    // The bytes are 128, 138 and so on. Only the low six bits count, so the first entry becomes 0,
    // 10, 20.
    for (uint32_t i = 0; i < 6; ++i) m.Write8(Linear(kBuffer, uint16_t(i)), uint8_t(i * 10 + 128));
    // If the count wrapped, entry 0 would take the second triple, 30, 40, 50.
    Call(0x1012, 0x00FF, 5, 0);  // five entries from 255: only 255 exists
    EXPECT_EQ(vga.dac[255], (Rgb{0, 10, 20}));
    EXPECT_EQ(vga.dac[0], (Rgb{0, 0, 0}));  // no wrap to entry 0
    // Reads entries 254 and 255, so entry 255 fills bytes 3 to 5 of the table.
    Call(0x1017, 0x00FE, 2, 0x20);
    EXPECT_EQ(m.Read8(Linear(kBuffer, 0x20 + 3)), 0);
    EXPECT_EQ(m.Read8(Linear(kBuffer, 0x20 + 5)), 20);
}

TEST_F(BiosVideoTest, DisplayCombinationAndEgaInformationReportAColourVga) {
    Registers r = Call(0x1A00);
    // AL returns 1Ah to show that the call is supported, and BL 08h stands for a VGA with a colour
    // display.
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), 0x08);
    Registers e = Call(0x1200, 0x0010);
    // BH 0 means a colour mode, and BL 3 means 256 KB of video memory.
    EXPECT_EQ(e.bh(), 0x00);
    EXPECT_EQ(e.bl(), 0x03);
}

TEST_F(BiosVideoTest, UnknownServicesLeaveRegistersAlone) {
    // Each register gets its own value, so a changed or swapped one would be noticed.
    Registers r = Call(0x7000, 0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(r.ax, 0x7000);
    EXPECT_EQ(r.bx, 0x1234);
    EXPECT_EQ(r.cx, 0x5678);
    EXPECT_EQ(r.dx, 0x9ABC);
}

}  // namespace
}  // namespace pc
