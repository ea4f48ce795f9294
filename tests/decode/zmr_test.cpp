/*
 * Builds ZMR files in memory, loads them through ZMR_Load and checks what reaches the line store,
 * the picture's length and the emulated VGA's font and palette. The fixture boots a machine, sets
 * up memory and resets the ZMR state, and its helpers turn a picture-wide cell number into a
 * stored cell and read the VGA back. Parameterised cases cover token streams, the length rule and
 * malformed files. Loads share the line store and the global picture variables, so a check
 * describes the latest load.
 */
#include "decode/zmr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../store/store_fixture.h"
#include "machine/vga.h"
#include "store/line_store.h"
#include "tests/decode/zmr_fixture.h"
#include "textview/textscreen.h"

namespace zmrtest {
namespace {

// Returned for a line the store does not have. As the word 0xEEEE it differs from a blank cell's 0
// and from the cells the tests expect.
constexpr ScreenCell kUnstored{0xEE, 0xEE};

class ZmrTest : public storetest::StoreTest {
  protected:
    void SetUp() override {
        Boot(EmsPages(512));
        ASSERT_EQ(I_InitMem(), 0);
        ZMR_Reset();
    }
    void TearDown() override {
        ZMR_Reset();
        StoreTest::TearDown();
    }
    int16_t Load(const std::string& bytes) {
        LS_Clear();
        return ZMR_Load(MakeFile("PIC.ZMR", bytes).c_str());
    }
    ScreenCell Cell(int32_t cell) {
        const ScreenCell* line = LS_Line(cell / kZmrColumns);
        return line != nullptr ? line[cell % kZmrColumns] : kUnstored;
    }
    static uint16_t Word(ScreenCell c) { return uint16_t(c.character | c.attribute << 8); }
    uint8_t FontByte(int glyph, int scan_line) {
        return machine->vga().planes[2][pc::Vga::FontBlockOffset(0) + glyph * 32 + scan_line];
    }
    // A text colour reaches the DAC through a map, so the file's 16 palette entries cannot be
    // looked up at DAC entries 0 to 15 directly.
    std::array<uint8_t, 3> TextColour(int colour) {
        return machine->vga().dac[kTextDacMap[colour]];
    }
};

TEST_F(ZmrTest, OneRunFillsThePictureAndLeavesTheSpareCells) {
    ASSERT_EQ(Load(ZmrFile(ZmrStream().Run(16000, 0x1E41))), 0);
    EXPECT_EQ(PictureColumns, 80);
    EXPECT_EQ(LinesPerPage, 100);
    // The length is the index of the last drawn row, so a full picture of 200 rows gives 199.
    EXPECT_EQ(PictureLength, 199);
    for (int32_t cell = 0; cell < kZmrCells; ++cell) {
        ASSERT_EQ(Word(Cell(cell)), 0x1E41) << cell;
    }
    for (int32_t line = 0; line < kZmrRows; ++line) {
        EXPECT_EQ(Word(LS_Line(line)[80]), 0) << line;
        EXPECT_EQ(Word(LS_Line(line)[81]), 0) << line;
    }
}

// A stream and the cells it must leave at the given positions.
struct StreamCase {
    const char* name;
    ZmrStream stream;
    std::vector<std::pair<int32_t, uint16_t>> cells;
};

class ZmrStreamTest : public ZmrTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(ZmrStreamTest, StoresTheCellsOfItsTokens) {
    ASSERT_EQ(Load(ZmrFile(GetParam().stream)), 0);
    for (const auto& [cell, word] : GetParam().cells) {
        EXPECT_EQ(Word(Cell(cell)), word) << "cell " << cell;
    }
}

// A run of zero takes up its three words but no cell, so 0x0742 lands on cell 1. In the cut run,
// 15,990 + 500 passes the end and 10 cells are stored. The word that starts a run cannot stand for
// itself as a single cell, so that picture word is written as a run of one.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ZmrStreamTest,
    testing::Values(
        StreamCase{"RunOfZeroStoresNothing",
                   ZmrStream().Cell(0x0741).Run(0, 0x0C58).Cell(0x0742).PadTo16000(2),
                   {{0, 0x0741}, {1, 0x0742}, {2, 0x0720}}},
        StreamCase{"RunPastTheEndIsCutAt16000",
                   // The cut run's last cell lands on 15,999; the next token is never read.
                   ZmrStream().Run(15990, 0x0720).Run(500, 0x4F23).Cell(0x0E51),
                   {{15989, 0x0720}, {15990, 0x4F23}, {15999, 0x4F23}}},
        StreamCase{"TheRunWordItselfOnlyThroughARun",
                   ZmrStream().Run(1, 0x0001).Cell(0x0702).PadTo16000(2),
                   {{0, 0x0001}, {1, 0x0702}}},
        StreamCase{"RunsAndCellsFollowInRowOrder",
                   ZmrStream().Run(79, 0x0720).Cell(0x0A2A).Run(80, 0x1F2D).PadTo16000(160),
                   {{79, 0x0A2A}, {80, 0x1F2D}, {159, 0x1F2D}, {160, 0x0720}}}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// Where the last drawn character sits, and what trails it.
struct LengthCase {
    const char* name;
    ZmrStream stream;
    int32_t length;
};

class ZmrLengthTest : public ZmrTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(ZmrLengthTest, CountsRowsUpToTheLastDrawnCharacter) {
    ASSERT_EQ(Load(ZmrFile(GetParam().stream)), 0);
    EXPECT_EQ(PictureLength, GetParam().length);
}

// In the first case the 'X' is cell 24 * 80 + 5 = 1,925, which is row 24, and the 6,000 coloured
// blanks after it add nothing. A length of 0 is ambiguous: it comes both from a character in row 0
// and from a picture with nothing drawn.
INSTANTIATE_TEST_SUITE_P(
    LastRow, ZmrLengthTest,
    testing::Values(
        // Coloured spaces and character 0 on colour after row 24 do not count.
        LengthCase{"ColouredBlanksTrail",
                   ZmrStream()
                       .Run(24 * 80 + 5, 0x0720)
                       .Cell(0x0758)
                       .Run(3000, 0x4F20)
                       .Run(3000, 0x7100)
                       .PadTo16000(24 * 80 + 6 + 6000),
                   24},
        LengthCase{"LastCell", ZmrStream().Run(15999, 0x0000).Cell(0x0121), 199},
        LengthCase{"OnlyCellZero", ZmrStream().Cell(0x0758).PadTo16000(1), 0},
        LengthCase{"NothingDrawn", ZmrStream().Run(16000, 0x3320), 0}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(ZmrTest, RowHundredOpensPageOne) {
    ZmrStream stream;
    // The character is at most 127 + 32 = 159, so it stays in the low byte and leaves attribute 7
    // alone. Row 100 gives 132 and row 0 gives 32, which tells the two pages apart.
    for (int row = 0; row < 200; ++row) stream.Run(80, uint16_t(0x0700 | ((row & 0x7F) + 32)));
    ASSERT_EQ(Load(ZmrFile(stream)), 0);
    ASSERT_EQ(LS_SelectPage(1), 0);
    const uint8_t* page = LS_Page();
    EXPECT_EQ(page[0], (100 & 0x7F) + 32);  // record 0 is row 100
    // A page holds 100 records of 164 bytes, 82 cells of two bytes. Offset 158 is the character in
    // column 79, the last one of the picture's row.
    EXPECT_EQ(page[158], (100 & 0x7F) + 32);
    EXPECT_EQ(page[99 * 164], (199 & 0x7F) + 32);  // record 99 is row 199
    ASSERT_EQ(LS_SelectPage(0), 0);
    EXPECT_EQ(LS_Page()[99 * 164], 99 + 32);
}

TEST_F(ZmrTest, LoadsTheFilesFontAndPaletteInEightDotCells) {
    ASSERT_EQ(Load(ZmrFile(ZmrStream().Run(16000, 0x0720))), 0);
    const std::string font = TestFont();
    for (int glyph : {0, 1, 65, 176, 255}) {
        for (int line = 0; line < 16; ++line) {
            EXPECT_EQ(FontByte(glyph, line), uint8_t(font[size_t(glyph * 16 + line)]))
                << glyph << " " << line;
        }
    }
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(TextColour(colour), (std::array<uint8_t, 3>{uint8_t(colour), uint8_t(63 - colour),
                                                              uint8_t(colour * 3 % 64)}))
            << colour;
    }
    EXPECT_EQ(machine->vga().seq[1] & 1, 1) << "8-dot character cells";
    EXPECT_EQ(machine->vga().crtc[9] & 0x1F, 15) << "16 scan lines a row";
}

TEST_F(ZmrTest, MissingFileGivesMinusOne) {
    EXPECT_EQ(ZMR_Load("D:\\NOFILE.ZMR"), -1);
    EXPECT_EQ(ZMR_Load(nullptr), -1);
}

// Hostile files: each must decode without touching memory outside its buffers (the
// sanitizer build watches), show blank cells where the stream gave none, and leave the
// screen's font and palette alone when the file cannot hold them.
struct HostileCase {
    const char* name;
    std::string bytes;
    // Counted along the picture like the other cell numbers.
    int32_t first_blank;  // cells from here on must be blank; -1: no check
    bool has_trailer;
};

// The generator's output is fixed by the C++ standard, so a seed gives the same bytes in every run
// and a failure can be repeated.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = char(random());
    return bytes;
}

class ZmrHostileTest : public ZmrTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(ZmrHostileTest, DecodesWithoutStaleCellsOrForeignFont) {
    // A full picture first, so that whatever a second load leaves behind would show.
    ASSERT_EQ(Load(ZmrFile(ZmrStream().Run(16000, 0x1E41))), 0);
    // The first load has put its own font and palette on screen. Setting the text mode again comes
    // before the samples are taken, so that they hold the standard look.
    TXT_SetTextMode(25);
    const uint8_t standard_glyph = FontByte(65, 5);
    const std::array<uint8_t, 3> standard_colour = TextColour(9);

    ASSERT_EQ(Load(GetParam().bytes), 0);
    EXPECT_GE(PictureLength, 0);
    EXPECT_LE(PictureLength, 199);
    if (GetParam().first_blank >= 0) {
        for (int32_t cell = GetParam().first_blank; cell < kZmrCells; ++cell) {
            ASSERT_EQ(Word(Cell(cell)), 0) << "cell " << cell;
        }
    }
    if (!GetParam().has_trailer) {
        EXPECT_EQ(FontByte(65, 5), standard_glyph);
        EXPECT_EQ(TextColour(9), standard_colour);
    }
}

// A run cut off before its cell word stores nothing, so blanks start at cell 1, and a lone last
// byte makes no cell. The short-trailer case has 12 + 6 + 3,000 = 3,018 bytes, fewer than the
// 4,144 of a font and palette. A file of exactly 4,144 bytes counts as having them even without a
// header.
INSTANTIATE_TEST_SUITE_P(
    Files, ZmrHostileTest,
    testing::Values(
        HostileCase{"Empty", "", 0, false}, HostileCase{"HalfAHeader", "ZMR", 0, false},
        HostileCase{"HeaderOnly", "ZMR HEADER!!", 0, false},
        HostileCase{"EndsInsideARun",
                    "ZMR HEADER!!" + ZmrStream().Cell(0x0741).Word(1).Word(50).bytes(), 1, false},
        HostileCase{"EndsOnHalfAWord",
                    "ZMR HEADER!!" + ZmrStream().Cell(0x0741).Cell(0x0742).bytes() + "C", 2, false},
        HostileCase{"ShorterThanFontAndPalette",
                    ZmrFile(ZmrStream().Run(40, 0x0A2A), false) + std::string(3000, ' '), -1,
                    false},
        HostileCase{"JustAFontAndPalette", TestFont() + TestPalette(), -1, true},
        HostileCase{"RandomShort", RandomBytes(777, 1), -1, false},
        HostileCase{"RandomLong", RandomBytes(40000, 2), -1, true},
        HostileCase{"HugeRuns", ZmrFile(ZmrStream().Run(65535, 0x1234).Run(65535, 0x4321)), -1,
                    true}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST_F(ZmrTest, ShortStreamShowsTheTrailerAsCellsButNoMore) {
    // Bytes after the stream are still the stream: the font and palette decode as cells,
    // and the picture ends blank where the file does.
    ASSERT_EQ(Load(ZmrFile(ZmrStream().Run(2, 0x0F4B))), 0);
    EXPECT_EQ(Word(Cell(0)), 0x0F4B);
    EXPECT_EQ(Word(Cell(2)), 0x1100);  // glyph 0's first two scan lines: 0, 17
    // The 4,096 + 48 bytes make 2,072 words of one cell each, so cell 2,074 is the first one past
    // the file's end.
    const int32_t trailer_cells = (kZmrFontBytes + kZmrPaletteBytes) / 2;
    EXPECT_EQ(Word(Cell(2 + trailer_cells)), 0);
}

}  // namespace
}  // namespace zmrtest
