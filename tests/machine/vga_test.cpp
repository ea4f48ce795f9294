/*
 * Tests the emulated graphics card from the outside: programs it through ports, BIOS video calls
 * and memory writes on a whole machine, then checks registers, plane bytes, timing, scanned-out
 * pixels and the text dump. The fixture's helpers share one machine and one frame. Pixels are read
 * from that frame, so a test must scan again after a change before it looks at them. The machine
 * starts in text mode 3, and tests that need another mode set it first, before they touch
 * registers, because a mode set reprograms them. The last part compares block writes with byte
 * writes on two machines set up alike.
 */
#include "machine/vga.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/rom_fonts.h"
#include "tests/test_names.h"

namespace pc {
namespace {

// The 16 text colours of the default palette, as the scan-out shows them.
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kRed = 0xAA0000, kGrey = 0xAAAAAA;
// Pixels are 0xRRGGBB. A 6-bit DAC level v widens to v << 2 | v >> 4, so levels 21, 42 and 63
// become 55h, AAh and FFh.
constexpr uint32_t kLightRed = 0xFF5555, kYellow = 0xFFFF55, kWhite = 0xFFFFFF;

// Base fixture: a fresh machine for each test, in text mode 3 with the cursor hidden, and short
// helpers for ports, text cells and pixels.
struct VgaTest : ::testing::Test {
    // On the heap: a fixture a megabyte long upsets the sanitizer's type checks.
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    // The two references are bound from the members above them, so machine must stay declared
    // first.
    Machine& m = *machine;
    Vga& vga = m.vga();
    Frame frame;

    // The cursor (at 0,0 after the mode set) would cover cells the tests look at.
    VgaTest() {
        SetCurrent(&m);
        HideCursor();
    }
    // Sets bit 5 of the cursor start register, which turns the cursor off. It is written to the
    // register array directly and lasts until something reprograms the register.
    void HideCursor() { vga.crtc[0x0A] |= 0x20; }

    // Runs interrupt 10h with the given registers. With AH zero it sets the mode in AL, so
    // Bios(0x0013) selects mode 13h.
    void Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        m.Interrupt(0x10, r);
    }
    // Selects a register and writes it in one word: Seq(2, 5) sends 0502h, with index 2 in the low
    // byte and value 5 in the high byte.
    void Seq(uint8_t index, uint8_t value) { m.OutWord(0x3C4, uint16_t(value << 8 | index)); }
    void Crtc(uint8_t index, uint8_t value) { m.OutWord(0x3D4, uint16_t(value << 8 | index)); }
    void Gc(uint8_t index, uint8_t value) { m.OutWord(0x3CE, uint16_t(value << 8 | index)); }
    // The attribute controller takes index and data through the same port in turn. Reading 3DAh
    // first makes the next write an index. Bit 5 of the index stays set, because clearing it would
    // blank the screen.
    void Attr(uint8_t index, uint8_t value) {
        m.In(0x3DA);
        m.Out(0x3C0, uint8_t(index | 0x20));
        m.Out(0x3C0, value);
    }
    // Pitch is the row length in cells of two bytes. Cell(3, 5) lands at B8000h + 245 * 2 =
    // B81EAh. A column past the pitch is allowed and simply counts on from the row's start.
    void Cell(int row, int column, uint8_t ch, uint8_t attribute, int pitch = 80) {
        uint32_t at = 0xB8000 + uint32_t(row * pitch + column) * 2;
        m.Write8(at, ch);
        m.Write8(at + 1, attribute);
    }
    void Scan() { vga.ScanOut(frame); }
    uint32_t Px(int x, int y) const { return frame.At(x, y); }
    // Lets frames pass, which moves the frame count that blinking goes by.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) m.IdleFrame();
    }
    // The dots of glyph row `row` of character ch in the 8x16 ROM font.
    static uint8_t Glyph16(uint8_t ch, int row) {
        return kRomFont8x16[size_t(ch) * 16 + size_t(row)];
    }
    // Checks the 8 glyph dots of one cell row at (x, y).
    void ExpectGlyphRow(int x, int y, uint8_t dots, uint32_t fg, uint32_t bg) {
        // Bit 7 is the leftmost dot, so the mask starts at 80h and moves right with x.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(Px(x + i, y), (dots & (0x80 >> i)) ? fg : bg) << "dot " << i << " at y " << y;
        }
    }
};

// --- Ports -------------------------------------------------------------------------------

TEST_F(VgaTest, DacKeepsLowSixBitsAndAdvancesByItselfWrappingAt255) {
    m.Out(0x3C8, 254);
    // Nine components fill three entries, and just the low six bits count: 128 becomes 0, 191
    // becomes 63, and 64, 65, 66 become 0, 1, 2.
    const uint8_t values[] = {128, 191, 63, 1, 2, 3, 64, 65, 66};
    for (uint8_t v : values) m.Out(0x3C9, v);
    EXPECT_EQ(vga.dac[254], (std::array<uint8_t, 3>{0, 63, 63}));
    EXPECT_EQ(vga.dac[255], (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(vga.dac[0], (std::array<uint8_t, 3>{0, 1, 2}));
    EXPECT_EQ(m.In(0x3C8), 1);  // the write index moved on past entry 0
    // The low two bits of 3C7h tell which index was set last: 0 after the write index and 3 after
    // the read index.
    EXPECT_EQ(m.In(0x3C7) & 3, 0);

    m.Out(0x3C7, 255);
    EXPECT_EQ(m.In(0x3C7) & 3, 3);
    uint8_t read[6];
    // Six reads cover entry 255 and then, through the wrap, entry 0.
    for (uint8_t& v : read) v = m.In(0x3C9);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[2], 3);
    EXPECT_EQ(read[3], 0);  // entry 0 follows entry 255
    EXPECT_EQ(read[5], 2);
}

TEST_F(VgaTest, DacEntryChangesOnlyWithItsThirdComponent) {
    m.Out(0x3C8, 9);
    m.Out(0x3C9, 10);
    m.Out(0x3C9, 20);
    // Two components are held back until the third arrives, so a half-written entry never shows.
    EXPECT_EQ(vga.dac[9], (std::array<uint8_t, 3>{0, 0, 63}));  // still the default
    m.Out(0x3C9, 30);
    EXPECT_EQ(vga.dac[9], (std::array<uint8_t, 3>{10, 20, 30}));
    // A new index starts a new entry.
    m.Out(0x3C8, 9);
    // This lone component is dropped when the index is written again. If it were kept, the entry
    // would come out as 1, 5, 6.
    m.Out(0x3C9, 1);
    m.Out(0x3C8, 9);
    m.Out(0x3C9, 5);
    m.Out(0x3C9, 6);
    m.Out(0x3C9, 7);
    EXPECT_EQ(vga.dac[9], (std::array<uint8_t, 3>{5, 6, 7}));
}

TEST_F(VgaTest, ReadingInputStatusResetsTheAttributeFlipFlop) {
    m.In(0x3DA);
    m.Out(0x3C0, 0x33);  // index 13h, palette address source kept on
    m.Out(0x3C0, 0x05);
    EXPECT_EQ(vga.attr[0x13], 5);
    // Port 3C0h reads back the index with its bit 5, and 3C1h the value of the register it
    // selects.
    EXPECT_EQ(m.In(0x3C0), 0x33);
    EXPECT_EQ(m.In(0x3C1), 5);

    m.Out(0x3C0, 0x32);  // an index, leaving the flip-flop at data
    // Without this read the next 33h would be taken as data for register 12h, which the last check
    // would catch.
    m.In(0x3DA);         // back to index
    m.Out(0x3C0, 0x33);
    m.Out(0x3C0, 0x07);
    EXPECT_EQ(vga.attr[0x13], 7);
    EXPECT_EQ(vga.attr[0x12], 0x0F);  // untouched
}

TEST_F(VgaTest, CrtcProtectKeepsRegistersZeroToSevenExceptLineCompareBit8) {
    ASSERT_TRUE(vga.crtc[0x11] & 0x80);  // mode 3 sets the protect bit
    const uint8_t overflow = vga.crtc[0x07];
    Crtc(0x00, 0x12);
    // Tries to flip all eight bits of the overflow register. Under protection just bit 4, line
    // compare bit 8, may change, hence the XOR with 10h below.
    Crtc(0x07, uint8_t(overflow ^ 0xFF));
    // 5Fh is the horizontal total that mode 3 set, so the write of 12h was ignored.
    EXPECT_EQ(vga.crtc[0x00], 0x5F);
    EXPECT_EQ(vga.crtc[0x07], uint8_t(overflow ^ 0x10));
    Crtc(0x13, 0x29);  // above 7: never protected
    EXPECT_EQ(vga.crtc[0x13], 0x29);

    // Clearing bit 7 of register 11h lifts the protection. That register lies above 7, so it can
    // be written while protection is on.
    Crtc(0x11, uint8_t(vga.crtc[0x11] & 0x7F));
    Crtc(0x00, 0x12);
    EXPECT_EQ(vga.crtc[0x00], 0x12);
}

TEST_F(VgaTest, CardClaimsItsOwnPortsOnly) {
    for (uint16_t port : {0x3C0, 0x3C5, 0x3C9, 0x3CC, 0x3CF, 0x3D4, 0x3D5, 0x3DA}) {
        EXPECT_TRUE(vga.ClaimsPort(port)) << std::hex << port;
    }
    // Includes gaps inside the card's own range, such as 3D0h, 3D8h and 3DBh, which must be left
    // to others.
    for (uint16_t port : {0x60, 0x3BF, 0x3D0, 0x3D8, 0x3DB, 0x3F8}) {
        EXPECT_FALSE(vga.ClaimsPort(port)) << std::hex << port;
    }
}

// --- Memory ------------------------------------------------------------------------------

struct WindowCase {
    // The memory map field, bits 2-3 of graphics register 6: 0 is 128K at A0000h, 1 is 64K at
    // A0000h, 2 is 32K at B0000h and 3 is 32K at B8000h. The plane offset counts for claimed
    // addresses only.
    uint8_t map;
    uint32_t linear;
    bool claimed;
    uint32_t plane_offset;
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class MemoryMapTest : public VgaTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(MemoryMapTest, GraphicsControllerMapDecidesWhatTheWindowClaims) {
    const WindowCase& c = GetParam();
    Bios(0x0012);  // planar, so an address is a plane offset
    // Replaces just the map field and keeps the register's other bits, the graphics mode bit among
    // them.
    Gc(6, uint8_t((vga.gc[6] & ~0x0C) | (c.map << 2)));
    // A known background in all planes, so that a write going astray to any address shows up in
    // the count below.
    for (auto& plane : vga.planes) plane.fill(0x11);
    m.Write8(c.linear, 0xA5);
    if (c.claimed) {
        // In the 128K map the offset wraps at 64K: B8010h is 18010h into the window and lands at
        // plane offset 8010h.
        EXPECT_EQ(vga.planes[0][c.plane_offset], 0xA5);
        EXPECT_EQ(m.Read8(c.linear), 0xA5);
    } else {
        // An address that nothing claims reads as FFh.
        EXPECT_EQ(m.Read8(c.linear), 0xFF);
        for (const auto& plane : vga.planes) {
            EXPECT_EQ(std::count(plane.begin(), plane.end(), 0x11), 0x10000) << "write dropped";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, MemoryMapTest,
    ::testing::Values(WindowCase{0, 0xA0000, true, 0x0000}, WindowCase{0, 0xB8010, true, 0x8010},
                      WindowCase{1, 0xAFFFF, true, 0xFFFF}, WindowCase{1, 0xB0000, false, 0},
                      WindowCase{2, 0xB0004, true, 0x0004}, WindowCase{2, 0xA0000, false, 0},
                      WindowCase{2, 0xB8000, false, 0}, WindowCase{3, 0xB8006, true, 0x0006},
                      WindowCase{3, 0xB7FFF, false, 0}),
    [](const auto& info) {
        return "Map" + std::to_string(info.param.map) + "_At" +
               testnames::Hex(info.param.linear, 5);
    });

TEST_F(VgaTest, TextModeSendsCharactersToPlaneZeroAndAttributesToPlaneOne) {
    m.Write8(0xB8000 + 2 * 7, 'K');
    m.Write8(0xB8000 + 2 * 7 + 1, 0x4E);
    // Odd/even addressing: address bit 0 picks the plane and is cleared in the plane offset. Bytes
    // 14 and 15 both go to offset 14, one in plane 0 and the other in plane 1.
    EXPECT_EQ(vga.planes[0][14], 'K');
    EXPECT_EQ(vga.planes[1][14], 0x4E);
    EXPECT_EQ(vga.planes[0][15], 0);  // odd plane offsets stay unused
    EXPECT_EQ(m.Read8(0xB8000 + 14), 'K');
    EXPECT_EQ(m.Read8(0xB8000 + 15), 0x4E);
}

TEST_F(VgaTest, ChainFourPicksThePlaneByTheLowAddressBits) {
    Bios(0x0013);
    for (uint32_t i = 0; i < 8; ++i) m.Write8(0xA0000 + 100 + i, uint8_t(0x40 + i));
    for (uint32_t i = 0; i < 8; ++i) {
        // The low two bits leave the offset as well as picking the plane: byte 105 is in plane 1
        // at offset 104, not at 26.
        EXPECT_EQ(vga.planes[(100 + i) & 3][(100 + i) & ~3u], 0x40 + i) << i;
        EXPECT_EQ(m.Read8(0xA0000 + 100 + i), 0x40 + i);
    }
}

TEST_F(VgaTest, MapMaskChoosesWrittenPlanesAndReadMapTheReadOne) {
    Bios(0x0013);
    // Clearing bit 3 of the memory mode register turns chain-four off, so the map mask and read
    // map below take over the choice of plane.
    Seq(4, 0x06);  // unchained
    Seq(2, 0x05);  // planes 0 and 2
    m.Write8(0xA0000 + 10, 0x77);
    EXPECT_EQ(vga.planes[0][10], 0x77);
    EXPECT_EQ(vga.planes[1][10], 0x00);
    EXPECT_EQ(vga.planes[2][10], 0x77);
    EXPECT_EQ(vga.planes[3][10], 0x00);
    // Put into the plane directly, so that each plane read below gives a value of its own.
    vga.planes[3][10] = 0x33;
    Gc(4, 3);
    EXPECT_EQ(m.Read8(0xA0000 + 10), 0x33);
    Gc(4, 2);
    EXPECT_EQ(m.Read8(0xA0000 + 10), 0x77);
}

// Register values for one write and the four plane bytes it must leave. The rotate field holds the
// count in bits 0-2 and the function in bits 3-4, so 18h is XOR without rotation.
struct WriteCase {
    const char* name;
    uint8_t mode, set_reset, enable_set_reset, rotate, bit_mask, value;
    std::array<uint8_t, 4> expected;
};

class WriteModeTest : public VgaTest, public ::testing::WithParamInterface<WriteCase> {};

// Latches hold F0h, 0Fh, CCh, 33h (loaded by a read) before each write.
TEST_P(WriteModeTest, WritesGoThroughLatchesFunctionAndBitMask) {
    const WriteCase& c = GetParam();
    Bios(0x0012);
    const std::array<uint8_t, 4> latches = {0xF0, 0x0F, 0xCC, 0x33};
    for (int p = 0; p < 4; ++p) vga.planes[size_t(p)][0] = latches[size_t(p)];
    // Loads the latches from address 0. The write then goes to address 1, which shows that kept
    // bits come from the latches and not from the byte being overwritten.
    m.Read8(0xA0000);
    Gc(0, c.set_reset);
    Gc(1, c.enable_set_reset);
    Gc(3, c.rotate);
    Gc(8, c.bit_mask);
    Gc(5, c.mode);
    m.Write8(0xA0001, c.value);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(vga.planes[size_t(p)][1], c.expected[size_t(p)]) << c.name << " plane " << p;
    }
}

// Mode 2 with mask 81h, plane 1: colour 0Ah gives FFh, the latch 0Fh keeps 0Eh outside the mask,
// and 0Eh | 81h = 8Fh. Mode 3 with value 3Ch, plane 0: set/reset gives FFh, the latch F0h keeps
// C0h, and C0h | 3Ch = FCh.
INSTANTIATE_TEST_SUITE_P(
    Modes, WriteModeTest,
    ::testing::Values(
        WriteCase{"mode 0 plain", 0, 0, 0, 0, 0xFF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
        WriteCase{"mode 0 set/reset", 0, 0x05, 0x03, 0, 0xFF, 0x5A, {0xFF, 0x00, 0x5A, 0x5A}},
        WriteCase{"mode 0 rotate 4", 0, 0, 0, 0x04, 0xFF, 0x12, {0x21, 0x21, 0x21, 0x21}},
        WriteCase{"mode 0 and", 0, 0, 0, 0x08, 0xFF, 0x3C, {0x30, 0x0C, 0x0C, 0x30}},
        WriteCase{"mode 0 or", 0, 0, 0, 0x10, 0xFF, 0x01, {0xF1, 0x0F, 0xCD, 0x33}},
        WriteCase{"mode 0 xor", 0, 0, 0, 0x18, 0xFF, 0xFF, {0x0F, 0xF0, 0x33, 0xCC}},
        WriteCase{"mode 0 bit mask", 0, 0, 0, 0, 0x0F, 0x00, {0xF0, 0x00, 0xC0, 0x30}},
        WriteCase{"mode 1 latches", 1, 0, 0, 0, 0x00, 0x99, {0xF0, 0x0F, 0xCC, 0x33}},
        WriteCase{"mode 2 colour", 2, 0, 0, 0, 0xFF, 0x0A, {0x00, 0xFF, 0x00, 0xFF}},
        WriteCase{"mode 2 bit mask", 2, 0, 0, 0, 0x81, 0x0A, {0x70, 0x8F, 0x4C, 0xB3}},
        WriteCase{"mode 3 value masks", 3, 0x05, 0, 0, 0xFF, 0x3C, {0xFC, 0x03, 0xFC, 0x03}},
        WriteCase{"mode 3 with bit mask", 3, 0x0F, 0, 0, 0x0F, 0xFF, {0xFF, 0x0F, 0xCF, 0x3F}}),
    [](const ::testing::TestParamInfo<WriteCase>& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so "mode 0 set/reset" becomes
        // mode_0_set_reset. The cast is needed because isalnum is undefined for negative char
        // values.
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(VgaTest, ReadModeOneComparesColoursOfTheCaredPlanes) {
    Bios(0x0012);
    vga.planes[0][5] = 0xF0;
    vga.planes[1][5] = 0xCC;
    vga.planes[2][5] = 0xAA;
    vga.planes[3][5] = 0x00;
    Gc(5, 0x08);
    Gc(2, 0x03);  // colour 3: planes 0 and 1 set, 2 and 3 clear
    Gc(7, 0x03);  // only planes 0 and 1 count
    // Planes 0 and 1 must both be set: F0h & CCh = C0h.
    EXPECT_EQ(m.Read8(0xA0005), 0xC0);
    Gc(7, 0x0F);
    // Planes 2 and 3 must now be clear too. Plane 2 holds AAh, which rules out bit 7 and leaves
    // 40h.
    EXPECT_EQ(m.Read8(0xA0005), 0x40);
    Gc(7, 0x00);  // nothing counts: every dot matches
    EXPECT_EQ(m.Read8(0xA0005), 0xFF);
}

// --- Timing ------------------------------------------------------------------------------

TEST_F(VgaTest, RefreshFollowsTheDisplayedLines) {
    // Lines are scan lines, not pixel rows: mode 13h has 200 rows but 400 lines, as each row is
    // shown twice. The periods are 1/70 s and 1/60 s in nanoseconds, rounded.
    struct Case {
        uint8_t mode;
        int lines;
        int64_t period;
    };
    for (const Case& c : {Case{0x03, 400, 14'285'714}, Case{0x13, 400, 14'285'714},
                          Case{0x10, 350, 14'285'714}, Case{0x12, 480, 16'666'667}}) {
        Bios(c.mode);
        EXPECT_EQ(vga.DisplayedLines(), c.lines) << int(c.mode);
        EXPECT_EQ(vga.FramePeriodNs(), c.period) << int(c.mode);
        EXPECT_GT(vga.RetraceNs(), 55'000);
        EXPECT_LT(vga.RetraceNs(), 70'000);
    }
}

// --- Scan-out: text ----------------------------------------------------------------------

TEST_F(VgaTest, NineDotTextShowsTheRomGlyphAtItsCell) {
    Cell(3, 5, 'A', 0x1E);  // yellow on blue
    Scan();
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 400);
    for (int row = 0; row < 16; ++row) {
        // Cells are nine dots wide and sixteen lines high, so row 3, column 5 starts at x = 45, y
        // = 48.
        ExpectGlyphRow(45, 48 + row, Glyph16('A', row), kYellow, kBlue);
        EXPECT_EQ(Px(45 + 8, 48 + row), kBlue) << "a letter's ninth dot is background";
    }
    EXPECT_EQ(Px(44, 48 + 5), kBlack);  // the blank cell before it
    EXPECT_EQ(Px(54, 48 + 5), kBlack);  // and after it
}

TEST_F(VgaTest, EightDotTextIsSixHundredFortyWide) {
    // Bit 0 of sequencer register 1 selects eight-dot characters, so 80 columns make 640 dots and
    // column 5 starts at x = 40.
    Seq(1, 0x01);
    Cell(3, 5, 'A', 0x1E);
    Scan();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 400);
    for (int row = 0; row < 16; ++row)
        ExpectGlyphRow(40, 48 + row, Glyph16('A', row), kYellow, kBlue);
}

// One character, with line graphics on or off, and whether its ninth dot must copy the eighth.
struct NinthDotCase {
    uint8_t ch;
    bool line_graphics;
    bool repeats;
};

class NinthDotTest : public VgaTest, public ::testing::WithParamInterface<NinthDotCase> {};

TEST_P(NinthDotTest, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
    const NinthDotCase& c = GetParam();
    // Bit 2 of the attribute mode register enables line graphics, and mode 3 sets it. Even then
    // the copy applies to characters C0h to DFh only; B0h is outside that range.
    if (!c.line_graphics) Attr(0x10, uint8_t(vga.attr[0x10] & ~0x04));
    Cell(0, 0, c.ch, 0x07);
    Scan();
    int tested = 0;
    for (int row = 0; row < 16; ++row) {
        // Where the eighth dot is dark the ninth is background either way, so such a row would
        // prove nothing.
        if (!(Glyph16(c.ch, row) & 1)) continue;  // rows where the eighth dot is lit
        EXPECT_EQ(Px(8, row), c.repeats ? kGrey : kBlack) << "row " << row;
        ++tested;
    }
    // Guards against a glyph with no usable row, for which the loop would pass without a check.
    EXPECT_GT(tested, 0);
}

INSTANTIATE_TEST_SUITE_P(Characters, NinthDotTest,
                         ::testing::Values(NinthDotCase{0xC4, true, true},   // horizontal line
                                           NinthDotCase{0xDB, true, true},   // full block
                                           NinthDotCase{0xDF, true, true},   // upper half
                                           NinthDotCase{0xB0, true, false},  // shade: outside
                                           NinthDotCase{0xDB, false, false},
                                           NinthDotCase{0xC4, false, false}),
                         [](const auto& info) {
                             return "Char" + testnames::Hex(info.param.ch) +
                                    (info.param.line_graphics ? "_LineGraphics" : "_Plain");
                         });

TEST_F(VgaTest, FiftyLineModeDrawsEightLineCells) {
    Bios(0x1112, 0);
    HideCursor();
    Cell(49, 0, 'W', 0x0F);
    Scan();
    ASSERT_EQ(frame.height, 400);
    for (int row = 0; row < 8; ++row) {
        ExpectGlyphRow(0, 392 + row, kRomFont8x8[size_t('W') * 8 + size_t(row)], kWhite, kBlack);
    }
}

TEST_F(VgaTest, StartAddressAndOffsetChooseWhatTheScreenShows) {
    // The viewer's layout: rows of 82 cells, the screen starting at character 244.
    Crtc(0x13, 41);
    Crtc(0x0C, 0);
    // F4h is 244, counted in characters. The offset of 41 set above counts units of two
    // characters, which makes the 82-cell rows.
    Crtc(0x0D, 0xF4);
    Cell(0, 244, 'X', 0x0F, 82);
    // One row of 82 cells and one column beyond the start, so it shows at x = 9, y = 16.
    Cell(0, 244 + 82 + 1, 'Y', 0x0C, 82);
    Scan();
    for (int row = 0; row < 16; ++row) {
        ExpectGlyphRow(0, row, Glyph16('X', row), kWhite, kBlack);
        ExpectGlyphRow(9, 16 + row, Glyph16('Y', row), kLightRed, kBlack);
    }
}

TEST_F(VgaTest, PresetRowScanStartsTheTopRowPartWayDown) {
    Cell(0, 0, 'H', 0x07);
    Cell(1, 0, 'I', 0x07);
    Crtc(0x08, 5);
    Scan();
    // The top row loses its first five lines and keeps eleven, so the next row starts at y = 11
    // instead of 16.
    for (int row = 5; row < 16; ++row) ExpectGlyphRow(0, row - 5, Glyph16('H', row), kGrey, kBlack);
    for (int row = 0; row < 16; ++row)
        ExpectGlyphRow(0, 11 + row, Glyph16('I', row), kGrey, kBlack);
}

// Split screen the way the viewer does it: line compare 351 (bit 8 in the overflow, bit 9 in
// the maximum scan line register cleared).
struct SplitTest : VgaTest {
    // Spreads the ten-bit line over three registers. For 351 (15Fh) the low byte is 5Fh, bit 8
    // goes to bit 4 of register 7, and bit 9 is 0 in bit 6 of register 9. Write protection doesn't
    // get in the way: it spares that bit of register 7 and doesn't cover the other two.
    void Split(int line) {
        Crtc(0x18, uint8_t(line));
        Crtc(0x07, uint8_t((vga.crtc[0x07] & ~0x10) | ((line >> 4) & 0x10)));
        Crtc(0x09, uint8_t((vga.crtc[0x09] & ~0x40) | ((line >> 3) & 0x40)));
    }
};

TEST_F(SplitTest, LinesBelowLineCompareRestartAtAddressZeroWithoutPresetScan) {
    Cell(0, 0, 'S', 0x0E);   // the status line, at address 0
    Cell(10, 0, 'P', 0x0F);  // the picture's top row
    // Character address 800 is 10 rows of 80. It is split into its high byte, 03h, and low byte,
    // 20h.
    Crtc(0x0C, 800 >> 8);    // start at row 10
    Crtc(0x0D, 800 & 0xFF);
    Crtc(0x08, 3);  // preset row scan applies above the split only
    Split(351);
    Scan();
    // Above the split the preset scan of 3 hides the glyph's first three lines.
    for (int row = 3; row < 16; ++row)
        ExpectGlyphRow(0, row - 3, Glyph16('P', row), kWhite, kBlack);
    for (int row = 0; row < 16; ++row)
        ExpectGlyphRow(0, 352 + row, Glyph16('S', row), kYellow, kBlack);
}

TEST_F(SplitTest, SplitAt400OrBeyondShowsNoSplit) {
    Cell(0, 0, 'S', 0x0E);
    Crtc(0x0C, 800 >> 8);
    Crtc(0x0D, 800 & 0xFF);
    Split(400);
    Scan();
    // The cells shown from row 10 on are blank, so a lit dot here could only be the 'S' from
    // address 0, brought in by a split.
    for (int y = 352; y < 400; ++y) {
        for (int x = 0; x < 9; ++x) ASSERT_EQ(Px(x, y), kBlack);
    }
}

struct PanCase {
    uint8_t dot_clock;  // sequencer register 1
    uint8_t pan;
    // Dots the picture must move left, which is not the register value in nine-dot mode.
    int shift;
};

class PanTest : public SplitTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanTest, PixelPanningShiftsThePictureLeft) {
    const PanCase& c = GetParam();
    Seq(1, c.dot_clock);
    const int cell = (c.dot_clock & 1) ? 8 : 9;
    Cell(0, 1, 0xDB, 0x0F);  // a full block in the second cell
    Attr(0x13, c.pan);
    Scan();
    // The block's left edge. With nine dots and pan 3 the shift is 4: the block covers x = 5 to
    // 13, its ninth dot being a copy, and x = 14 is background again.
    const int left = cell - c.shift;
    EXPECT_EQ(Px(left, 4), kWhite);
    EXPECT_EQ(Px(left + 7, 4), kWhite);
    if (left > 0) {
        EXPECT_EQ(Px(left - 1, 4), kBlack);
    }
    EXPECT_EQ(Px(left + cell, 4), kBlack);
}

// With nine dots, pan 8 means no shift and 0 to 7 shift by one more than their value. With eight
// dots the value is the shift itself.
INSTANTIATE_TEST_SUITE_P(Values, PanTest,
                         ::testing::Values(PanCase{0x00, 8, 0}, PanCase{0x00, 0, 1},
                                           PanCase{0x00, 3, 4}, PanCase{0x00, 7, 8},
                                           PanCase{0x01, 0, 0}, PanCase{0x01, 3, 3},
                                           PanCase{0x01, 7, 7}),
                         [](const auto& info) {
                             return std::string((info.param.dot_clock & 1) ? "EightDots"
                                                                           : "NineDots") +
                                    "_Pan" + std::to_string(info.param.pan);
                         });

TEST_F(SplitTest, SplitPartPansUnlessThePanningModeBitHoldsIt) {
    Seq(1, 0x01);
    Cell(0, 1, 0xDB, 0x0F);
    Split(199);
    Attr(0x13, 3);
    Scan();
    EXPECT_EQ(Px(5, 4), kWhite);    // top: shifted by 3
    EXPECT_EQ(Px(5, 204), kWhite);  // split part (address 0 again) pans as well
    // Bit 5 of the attribute mode register holds panning at 0 below the split and leaves the top
    // part as it was.
    Attr(0x10, uint8_t(vga.attr[0x10] | 0x20));
    Scan();
    EXPECT_EQ(Px(5, 4), kWhite);
    EXPECT_EQ(Px(5, 204), kBlack);  // now held at 0: the block starts at 8
    EXPECT_EQ(Px(8, 204), kWhite);
}

TEST_F(VgaTest, BlinkingForegroundOrBrightBackgroundFromAttributeBit7) {
    // C1h is blue (1) on red (4) with bit 7 set. Depending on the mode, that bit means blinking or
    // turns the red into light red.
    Cell(0, 0, 0xDB, 0xC1);  // full block, blue on (blinking) red / light red
    Cell(0, 1, ' ', 0xC1);
    // Scans afresh on each call, so each check sees the current registers and frame count.
    auto show = [&] {
        Scan();
        return std::pair{Px(2, 2), Px(11, 2)};  // a glyph dot, a background dot
    };
    // The checks rely on starting at the beginning of a 32-frame cycle: 16 frames with the
    // foreground shown, then 16 without.
    ASSERT_EQ(m.FrameCount() % 32, 0u);
    EXPECT_EQ(show(), (std::pair{kBlue, kRed}));  // blink on: background without bit 7
    Frames(16);
    EXPECT_EQ(show(), (std::pair{kRed, kRed}));  // the foreground blinked off
    Frames(16);
    EXPECT_EQ(show(), (std::pair{kBlue, kRed}));

    Bios(0x1003, 0);  // bright backgrounds
    EXPECT_EQ(show(), (std::pair{kBlue, kLightRed}));
    Frames(16);
    // The same 16 frames that hid the foreground before change nothing now that bit 7 means
    // brightness.
    EXPECT_EQ(show(), (std::pair{kBlue, kLightRed}));
}

TEST_F(VgaTest, HardwareCursorShowsOnItsScanLinesAndBlinks) {
    Bios(0x0100, 0, 0x0607);     // the underline cursor, shown
    Bios(0x0200, 0, 0, 0x0203);  // row 2, column 3
    Cell(2, 3, ' ', 0x07);
    // Column 3 starts at x = 27 and row 2 at y = 32. The cursor takes the cell's foreground
    // colour, so a space with attribute 07h shows grey just where the cursor is.
    auto lit = [&](int scan) { return Px(27 + 3, 32 + scan) == kGrey; };
    Scan();
    EXPECT_FALSE(lit(12));
    EXPECT_TRUE(lit(13));  // mode 3 cursor: scan lines 13 and 14
    EXPECT_TRUE(lit(14));
    EXPECT_FALSE(lit(15));
    // The cursor turns over every 8 frames, twice as fast as blinking text.
    Frames(8);
    Scan();
    EXPECT_FALSE(lit(13));
    Frames(8);
    Scan();
    EXPECT_TRUE(lit(13));
    Crtc(0x0A, uint8_t(vga.crtc[0x0A] | 0x20));
    Scan();
    EXPECT_FALSE(lit(13));
}

TEST_F(VgaTest, AttributeBitThreeChoosesBetweenCharacterMaps) {
    uint8_t solid[16];
    std::fill(std::begin(solid), std::end(solid), 0xFF);
    // A solid sixteen-line glyph in ordinary memory at 2000:0000, where ES:BP points for the font
    // call below.
    for (int i = 0; i < 16; ++i) m.Write8(0x20000 + uint32_t(i), solid[i]);
    Registers r;
    r.ax = 0x1100;  // load 1 glyph for 'A' into block 1
    // BH is the glyph height, 16 bytes, and BL the font block, 1.
    r.bx = 0x1001;
    r.cx = 1;
    r.dx = 'A';
    r.es = 0x2000;
    r.bp = 0;
    m.Interrupt(0x10, r);
    Seq(3, 0x04);  // map A (attribute bit 3 set) = block 1, map B = block 0
    Cell(0, 0, 'A', 0x0F);
    Cell(0, 1, 'A', 0x07);
    Scan();
    // Bit 3 chooses the font and still brightens the colour, so the solid glyph is white while the
    // ROM glyph beside it is grey.
    ExpectGlyphRow(0, 1, 0xFF, kWhite, kBlack);
    for (int row = 0; row < 16; ++row) ExpectGlyphRow(9, row, Glyph16('A', row), kGrey, kBlack);
}

TEST_F(VgaTest, ColoursGoThroughPaletteColourSelectAndPelMask) {
    Cell(0, 0, 0xDB, 0x01);
    // Each entry the lookup should reach gets its own colour, so the pixel tells which one was
    // used.
    vga.dac[0x3F] = {10, 20, 30};
    vga.dac[0x1F] = {63, 0, 0};
    vga.dac[0x9F] = {0, 63, 0};
    vga.dac[0x0F] = {0, 0, 63};
    Attr(0x01, 0x3F);
    Scan();
    EXPECT_EQ(Px(0, 0), 0x285179u);              // 6-bit 10, 20, 30 widened to 8 bits
    // With bit 7 set, colour select bits 0-1 replace palette bits 4-5: palette value 3Fh with
    // colour select 1 gives entry 1Fh.
    Attr(0x10, uint8_t(vga.attr[0x10] | 0x80));  // palette bits 4-5 from colour select
    Attr(0x14, 0x01);
    Scan();
    EXPECT_EQ(Px(0, 0), 0xFF0000u);
    // Bits 2-3 of colour select become bits 6-7 of the entry: 9 is binary 1001, which gives 80h +
    // 10h + 0Fh = 9Fh.
    Attr(0x14, 0x09);  // bits 6-7 from colour select too: entry 9Fh
    Scan();
    EXPECT_EQ(Px(0, 0), 0x00FF00u);
    m.Out(0x3C6, 0x0F);  // the pel mask keeps the low four bits: entry 0Fh
    Scan();
    EXPECT_EQ(Px(0, 0), 0x0000FFu);
}

TEST_F(VgaTest, ScreenIsBlankWhileTheProcessorOwnsThePalette) {
    Cell(0, 0, 0xDB, 0x0F);
    m.In(0x3DA);
    // An index written without bit 5 hands the palette to the processor, and the screen goes
    // blank.
    m.Out(0x3C0, 0x01);  // palette address source clear
    Scan();
    EXPECT_EQ(Px(2, 2), kBlack);
    // The flip-flop is at data after the index above, so this stores 1 in palette register 1 and
    // completes the pair. Without it the 20h below would be taken as data and the screen would
    // stay blank.
    m.Out(0x3C0, 0x01);
    m.Out(0x3C0, 0x20);  // back on
    Scan();
    EXPECT_EQ(Px(2, 2), kWhite);
    Seq(1, uint8_t(vga.seq[1] | 0x20));  // screen off
    Scan();
    EXPECT_EQ(Px(2, 2), kBlack);
}

TEST_F(VgaTest, EightLineFontInFourHundredLinesLeavesOverscanBelow) {
    Bios(0x1111, 0);  // 8x14: 28 rows, 392 lines
    // 28 rows of 14 lines make 392. The frame stays 400 high, and the eight lines left over show
    // the border colour.
    ASSERT_EQ(vga.DisplayedLines(), 392);
    Attr(0x11, 0x04);  // red border
    Scan();
    EXPECT_EQ(frame.height, 400);
    EXPECT_EQ(Px(100, 395), kRed);
}

// --- Scan-out: graphics ------------------------------------------------------------------

TEST_F(VgaTest, Mode13hShowsEachByteThroughTheDacAt320x200) {
    Bios(0x0013);
    // Offset 63999, the last of 320 * 200 bytes. In chain-four mode each pixel is one byte.
    m.Write8(0xA0000 + 199 * 320 + 319, 40);  // last pixel: pure red in the default palette
    m.Write8(0xA0000 + 0, 15);
    Scan();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    EXPECT_EQ(Px(319, 199), 0xFF0000u);
    EXPECT_EQ(Px(0, 0), kWhite);
    EXPECT_EQ(Px(1, 0), kBlack);
    // The start address counts four pixels: 80 is one row down.
    Crtc(0x0C, 0);
    Crtc(0x0D, 80);
    // Pixel 2 of row 1. With the start moved on by 80 * 4 = 320 pixels, it shows in the top row.
    m.Write8(0xA0000 + 320 + 2, 15);
    Scan();
    EXPECT_EQ(Px(2, 0), kWhite);
}

TEST_F(VgaTest, UnchainedFourHundredLineModeScansEveryPlaneByte) {
    Bios(0x0013);
    Seq(4, 0x06);
    Crtc(0x14, 0x00);
    Crtc(0x17, 0xE3);
    // Clears the maximum scan line in bits 0-4, so each row is shown once and not twice, which
    // gives 400 rows. The mask keeps bits 5 and 7.
    Crtc(0x09, uint8_t(vga.crtc[0x09] & 0xA0));
    // Opens all four planes, so that one pass of 64K writes clears the whole display memory.
    Seq(2, 0x0F);
    for (uint32_t i = 0; i < 0x10000; ++i) m.Write8(0xA0000 + i, 0);
    // Four neighbouring pixels share an offset, one in each plane. Pixel (5, 3) is in plane 1 at 3
    // * 80 + 1 = 241.
    auto plot = [&](int x, int y, uint8_t colour) {
        Seq(2, uint8_t(1 << (x & 3)));
        m.Write8(0xA0000 + uint32_t(y * 80 + x / 4), colour);
    };
    plot(0, 0, 1);
    plot(5, 3, 2);
    plot(319, 399, 4);
    Scan();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 400);
    EXPECT_EQ(Px(0, 0), kBlue);
    EXPECT_EQ(Px(5, 3), 0x00AA00u);
    EXPECT_EQ(Px(4, 3), kBlack);
    EXPECT_EQ(Px(319, 399), kRed);
    // Start address in bytes: 3 rows of 80 moves row 3 to the top.
    Crtc(0x0C, 0);
    Crtc(0x0D, 240);
    Scan();
    EXPECT_EQ(Px(5, 0), 0x00AA00u);
}

TEST_F(VgaTest, PlanarModesCombineFourPlanesIntoColours) {
    struct Case {
        uint8_t mode;
        int width, height;
    };
    for (const Case& c : {Case{0x12, 640, 480}, Case{0x10, 640, 350}}) {
        Bios(c.mode);
        // Pixel 9 of the last row in colour 0Ch (planes 2 and 3).
        uint32_t offset = uint32_t((c.height - 1) * 80 + 1);
        // Pixel 9 is the second dot of byte 1, which is bit 6. Set in planes 2 and 3 it makes 4 +
        // 8 = 0Ch, light red.
        vga.planes[2][offset] = 0x40;
        vga.planes[3][offset] = 0x40;
        vga.planes[0][0] = 0x80;  // pixel 0 in colour 1
        Scan();
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        EXPECT_EQ(Px(9, c.height - 1), kLightRed);
        EXPECT_EQ(Px(8, c.height - 1), kBlack);
        EXPECT_EQ(Px(0, 0), kBlue);
    }
}

// --- Text dump ---------------------------------------------------------------------------

TEST_F(SplitTest, DumpShowsTheRowsOnScreenWithSplitApplied) {
    Crtc(0x13, 41);
    Crtc(0x0C, 0);
    Crtc(0x0D, 0xF4);
    Cell(0, 244, 'P', 0x0F, 82);
    // Row 21, column 79: the last cell above the split, since the picture's 352 lines hold 22
    // rows.
    Cell(0, 244 + 82 * 21 + 79, 'Q', 0x0E, 82);
    Cell(0, 0, 'S', 0x70, 82);
    Cell(2, 0, 'T', 0x70, 82);
    Split(351);
    // A preset of 8 still leaves half the top row on screen, and the dump keeps it. At 12 just
    // four lines are left, so the row is dropped and 'Q' moves up from row 21 to row 20.
    for (int preset : {0, 8, 12}) {
        Crtc(0x08, uint8_t(preset));
        TextDump dump = vga.DumpText();
        ASSERT_EQ(dump.columns, 80);
        ASSERT_EQ(dump.rows, 25) << "preset " << preset;
        if (preset <= 8) {
            EXPECT_EQ(dump.chars[0], 'P');
            EXPECT_EQ(dump.attrs[0], 0x0F);
            EXPECT_EQ(dump.chars[21 * 80 + 79], 'Q');
        } else {  // the top row, mostly scrolled away, is left out
            EXPECT_EQ(dump.chars[20 * 80 + 79], 'Q');
        }
        // The split part starts at dump row 22 for each preset, because panning the top part
        // doesn't move it. Its third row, with the 'T', is therefore row 24.
        EXPECT_EQ(dump.chars[22 * 80], 'S');
        EXPECT_EQ(dump.attrs[22 * 80], 0x70);
        EXPECT_EQ(dump.chars[24 * 80], 'T');
    }
}

TEST_F(VgaTest, DumpHasFiftyRowsWithTheEightLineFontAndNoneInGraphics) {
    Bios(0x1112, 0);
    Cell(49, 79, 'Z', 0x1F);
    TextDump dump = vga.DumpText();
    EXPECT_EQ(dump.rows, 50);
    // Cells are stored row by row, so the last element is row 49, column 79.
    EXPECT_EQ(dump.chars.back(), 'Z');
    EXPECT_EQ(dump.attrs.back(), 0x1F);
    Bios(0x0013);
    EXPECT_FALSE(vga.InTextMode());
    // In graphics modes the dump comes back with no rows, so a caller can test for that.
    EXPECT_EQ(vga.DumpText().rows, 0);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// Block writes into display memory end up exactly as the same bytes written one by one,
// whatever the card is set to (the planar straight case goes to the planes at once).
struct SpanCase {
    const char* name;
    uint8_t mode;
    // Register values put over those of the mode: sequencer 4 and 2, then graphics controller 5,
    // 3, 8 and 1.
    uint8_t memory_mode, map_mask, gc_mode, data_rotate, bit_mask, enable_set_reset;
    uint32_t start;  // window offset of the first byte
};

// Gives two machines the same mode, registers and memory, so that a difference after the writes
// can only come from the way they were written.
class SpanWriteTest : public testing::TestWithParam<SpanCase> {
  protected:
    static void Setup(Machine& m, const SpanCase& c) {
        Registers r;
        r.ax = c.mode;
        m.Interrupt(0x10, r);
        // Comes after the mode set, which would otherwise put the mode's own values back.
        m.OutWord(0x3C4, uint16_t(c.memory_mode << 8 | 0x04));
        m.OutWord(0x3C4, uint16_t(c.map_mask << 8 | 0x02));
        m.OutWord(0x3CE, uint16_t(c.gc_mode << 8 | 0x05));
        m.OutWord(0x3CE, uint16_t(c.data_rotate << 8 | 0x03));
        m.OutWord(0x3CE, uint16_t(c.bit_mask << 8 | 0x08));
        m.OutWord(0x3CE, uint16_t(c.enable_set_reset << 8 | 0x01));
        m.OutWord(0x3CE, uint16_t(0x05 << 8 | 0x00));  // set/reset value
        // Fills the planes directly with a pattern that differs from plane to plane, so a byte
        // sent to the wrong plane or wrongly left alone shows up.
        for (size_t p = 0; p < 4; ++p) {
            for (size_t i = 0; i < 0x10000; ++i) m.vga().planes[p][i] = uint8_t(i * 7 + p);
        }
        m.Read8(0xA0000 + 0x1234);  // latches with something in them
    }
};

TEST_P(SpanWriteTest, BlockWritesMatchByteWrites) {
    const SpanCase& c = GetParam();
    auto a = std::make_unique<Machine>(), b = std::make_unique<Machine>();
    Setup(*a, c);
    Setup(*b, c);
    std::vector<uint8_t> bytes(700);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 1);
    a->WriteSpan(kVideoWindowStart + c.start, bytes.data(), 0, bytes.size());
    // The fill starts 2000 bytes on, past the 700 copied bytes. For the start FE00h it begins at
    // 105D0h, wholly beyond the 64K window.
    a->WriteSpan(kVideoWindowStart + c.start + 2000, nullptr, 0x5A, 300);
    for (size_t i = 0; i < bytes.size(); ++i) {
        b->Write8(kVideoWindowStart + c.start + uint32_t(i), bytes[i]);
    }
    for (uint32_t i = 0; i < 300; ++i) b->Write8(kVideoWindowStart + c.start + 2000 + i, 0x5A);
    // Compares whole planes, so a stray write outside the spans fails the test as well.
    for (size_t p = 0; p < 4; ++p) {
        EXPECT_TRUE(a->vga().planes[p] == b->vga().planes[p]) << "plane " << p;
    }
}

// From FE00h the first 512 of the 700 bytes fall inside the 64K window and the rest beyond it. The
// text case starts at 18000h, which is B8000h. A data rotate of 1Bh is rotate by 3 with XOR.
INSTANTIATE_TEST_SUITE_P(
    Settings, SpanWriteTest,
    testing::Values(SpanCase{"UnchainedPlanes", 0x13, 0x06, 0x05, 0x40, 0, 0xFF, 0, 0x100},
                    SpanCase{"UnchainedAcrossTheWindowEnd", 0x13, 0x06, 0x0F, 0x40, 0, 0xFF, 0,
                             0xFE00},
                    SpanCase{"ChainFour", 0x13, 0x0E, 0x0F, 0x40, 0, 0xFF, 0, 0x100},
                    SpanCase{"TextOddEven", 0x03, 0x02, 0x03, 0x10, 0, 0xFF, 0, 0x18000},
                    SpanCase{"WriteModeTwo", 0x12, 0x06, 0x0F, 0x02, 0, 0xFF, 0, 0x100},
                    SpanCase{"BitMask", 0x12, 0x06, 0x0F, 0x00, 0, 0x3C, 0, 0x100},
                    SpanCase{"RotateAndXor", 0x12, 0x06, 0x0F, 0x00, 0x1B, 0xFF, 0, 0x100},
                    SpanCase{"SetReset", 0x12, 0x06, 0x0F, 0x00, 0, 0xFF, 0x03, 0x100}),
    [](const testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pc
