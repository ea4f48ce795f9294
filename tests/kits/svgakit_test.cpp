/*
 * Calls the kit on a fresh emulated machine and checks the result in the card itself: its memory,
 * its DAC and the frame it scans out. A mode has to be set before anything is plotted, scrolled or
 * read back, since the kit's screen size follows from it. The scroll tests write their background
 * straight into card memory, so they do not depend on plotting. The last tests cover leaving
 * graphics and a machine whose BIOS does not answer VESA calls.
 */
#include "kits/svga/svgakit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "kit_fixture.h"
#include "machine/vga.h"

namespace {

using kittest::KitTest;

TEST_F(KitTest, DetectFindsTheVesaBiosAndItsMegabyte) {
    EXPECT_EQ(svgakit::Detect(), kChipsetVesa);
    // Read after Detect has run. 1,024 KB is enough for 1024 x 768 at a byte a pixel, which takes
    // 768 KB.
    EXPECT_EQ(svgakit::DetectedMemoryKb, 1024);
}

// One mode-setting call of the kit and the screen size it must give.
struct ModeCase {
    const char* name;
    int16_t (*set)();
    int width, height;
};

class KitModeTest : public KitTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(KitModeTest, ModeSetGivesTheScreenAndClipsPlotsToIt) {
    const ModeCase& c = GetParam();
    ASSERT_EQ(c.set(), 1);
    EXPECT_EQ(svgakit::ScreenWidth(), c.width);
    EXPECT_EQ(svgakit::ScreenHeight(), c.height);
    pc::Frame frame;
    // The frame's size comes from the card, so this checks the mode that was really set and not
    // just what the kit says about it.
    machine->vga().ScanOut(frame);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    const int16_t w = int16_t(c.width), h = int16_t(c.height);
    svgakit::PlotPoint(1, 9, 0, 0);
    svgakit::PlotPoint(1, 10, int16_t(w - 1), int16_t(h - 1));
    svgakit::PlotPoint(1, 11, int16_t(w / 2), int16_t(h / 2));
    // Outside the screen: nothing, not even the neighbouring row's first pixel.
    svgakit::PlotPoint(1, 12, w, 0);
    // Without clipping, (-1, 1) would land on the last pixel of row 0, just as (w, 0) above would
    // land on the first pixel of row 1.
    svgakit::PlotPoint(1, 12, -1, 1);
    svgakit::PlotPoint(1, 12, 0, h);
    svgakit::PlotPoint(1, 12, 0, -1);
    EXPECT_EQ(Pixel(0, 0), 9);
    EXPECT_EQ(Pixel(w - 1, h - 1), 10);
    EXPECT_EQ(Pixel(w / 2, h / 2), 11);
    // Where the unclipped (w, 0) would have gone; the next check does the same for (-1, 1).
    EXPECT_EQ(Pixel(0, 1), 0);
    EXPECT_EQ(Pixel(w - 1, 0), 0);
    EXPECT_EQ(Pixel(1, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, KitModeTest,
                         ::testing::Values(ModeCase{"M320x200", svgakit::Set320x200, 320, 200},
                                           ModeCase{"M640x400", svgakit::Set640x400, 640, 400},
                                           ModeCase{"M640x480", svgakit::Set640x480, 640, 480},
                                           ModeCase{"M800x600", svgakit::Set800x600, 800, 600},
                                           ModeCase{"M1024x768", svgakit::Set1024x768, 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitTest, PlotsReachEveryBankOfTheScreen) {
    ASSERT_EQ(svgakit::Set800x600(), 1);
    // Row 81 of 800 pixels starts at 64,800: it crosses from bank 0 into bank 1.
    for (int16_t x = 0; x < 800; ++x) svgakit::PlotPoint(1, int16_t(x & 0xFF), x, 81);
    const auto& memory = machine->vga().svga.memory;
    // The boundary at 65,536 falls on column 736 of this row. Columns 736 to 799 would be missing
    // or misplaced if the bank were not switched in the middle of the row.
    for (int x = 0; x < 800; ++x) ASSERT_EQ(memory[81 * 800 + size_t(x)], x & 0xFF) << x;
    // The screen's last pixel, at offset 479,999, lies in bank 7.
    svgakit::PlotPoint(1, 77, 799, 599);
    EXPECT_EQ(memory[800 * 600 - 1], 77);
}

// A 1024 x 768 screen where pixel (x, y) holds (x + y) mod 256 inside a column band.
class ScrollTest : public KitTest {
  protected:
    static constexpr int kLeft = 100, kRight = 340;  // the band, corners included
    // Each row is the one above it plus 1, so a moved row shows by its values how far it came. The
    // sums wrap at 256.
    void SetUp() override {
        ASSERT_EQ(svgakit::Set1024x768(), 1);
        auto& memory = machine->vga().svga.memory;
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) memory[size_t(y * 1024 + x)] = uint8_t(x + y);
        }
    }
    uint8_t At(int x, int y) { return machine->vga().svga.memory[size_t(y * 1024 + x)]; }
};

TEST_F(ScrollTest, ScrollUpMovesTheBlockAndFillsTheRowsItUncovers) {
    svgakit::ScrollUp(kLeft, 0, kRight, 767, 6, 3);
    // Row 64 starts at 64 x 1024 = 65,536, so rows 63 and 64 lie on both sides of a bank boundary.
    // Row 761 is the last to receive a moved row, 767.
    for (int y : {0, 1, 63, 64, 300, 761}) {
        EXPECT_EQ(At(kLeft, y), uint8_t(kLeft + y + 6)) << y;
        EXPECT_EQ(At(kRight, y), uint8_t(kRight + y + 6)) << y;
        EXPECT_EQ(At(kLeft - 1, y), uint8_t(kLeft - 1 + y)) << "left of the block, " << y;
        EXPECT_EQ(At(kRight + 1, y), uint8_t(kRight + 1 + y)) << "right of the block, " << y;
    }
    for (int y = 762; y < 768; ++y) EXPECT_EQ(At(200, y), 3) << y;
}

TEST_F(ScrollTest, ScrollDownMovesTheBlockAndFillsTheRowsItUncovers) {
    svgakit::ScrollDown(kLeft, 0, kRight, 767, 8, 0);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(At(200, y), 0) << y;
    // Source and target overlap, so the copy has to run from the bottom up. From the top down, the
    // first 8 rows would be repeated all the way, and row 500 would show row 4 instead of row 492.
    for (int y : {8, 63, 64, 65, 500, 767}) {
        EXPECT_EQ(At(kLeft, y), uint8_t(kLeft + y - 8)) << y;
        EXPECT_EQ(At(kRight, y), uint8_t(kRight + y - 8)) << y;
        EXPECT_EQ(At(kRight + 1, y), uint8_t(kRight + 1 + y)) << y;
    }
}

TEST_F(ScrollTest, RectangleIsClippedToTheScreenAndOversizeDistancesClearIt) {
    // Clipped to (0, 0)-(1023, 767). Row 0 then shows row 1, and the last row gets the fill colour
    // 0.
    svgakit::ScrollUp(-50, -10, 2000, 2000, 1, 0);  // the whole screen, one row
    EXPECT_EQ(At(0, 0), 1);
    EXPECT_EQ(At(1023, 766), uint8_t(1023 + 767));
    EXPECT_EQ(At(1023, 767), 0);
    // The block has 11 rows and the distance is 50, so no row survives and all are filled with 7.
    svgakit::ScrollDown(kLeft, 10, kRight, 20, 50, 7);
    for (int y = 10; y <= 20; ++y) EXPECT_EQ(At(kLeft, y), 7) << y;
    // Just below the block. The value is that of row 22 because the first scroll already moved the
    // screen up by one.
    EXPECT_EQ(At(kLeft, 21), uint8_t(kLeft + 22));
}

TEST_F(KitTest, PaletteRangeLoadsTheDacFromTheTable) {
    ASSERT_EQ(svgakit::Set640x480(), 1);
    std::array<uint8_t, 768> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i % 64);
    svgakit::SetPaletteRange(table.data(), 0, 255);
    const auto& dac = machine->vga().dac;
    EXPECT_EQ(dac[0][0], 0);
    // Entry n is read from byte 3n, so entry 1 starts with table[3] = 3.
    EXPECT_EQ(dac[1][0], 3);
    EXPECT_EQ(dac[255][2], 767 % 64);
    table[0] = 40;
    // The table's first entry goes to the first DAC entry of the range, so entry 10 takes table[0]
    // and not table[30]. Entry 11 keeps the 33 of the first load.
    svgakit::SetPaletteRange(table.data(), 10, 10);
    EXPECT_EQ(dac[10][0], 40);
    EXPECT_EQ(dac[11][0], 33 % 64);
}

TEST_F(KitTest, RestoreTextModeEndsDrawing) {
    ASSERT_EQ(svgakit::Set1024x768(), 1);
    svgakit::RestoreTextMode();
    EXPECT_TRUE(machine->vga().InTextMode());
    EXPECT_EQ(machine->vga().svga.mode, nullptr);
    EXPECT_EQ(svgakit::ScreenWidth(), 0);
    // The first cell of text memory, which a plot must leave alone now that the screen has no
    // width.
    const uint8_t before = machine->Read8(0xB8000);
    svgakit::PlotPoint(1, 0x41, 0, 0);
    EXPECT_EQ(machine->Read8(0xB8000), before);
}

TEST_F(KitTest, CardWithoutVesaBiosIsNotDetectedAndRefusesTheSvgaModes) {
    // A BIOS that answers every video call but the VESA ones.
    const pc::NativeHandler bios = *machine->NativeAt(machine->Vector(0x10));
    // The handler stays installed after the test body ends, when the fixture's destructor calls
    // RestoreTextMode, so it keeps its own copy of the old one. A VESA call, AH 4Fh, returns with
    // its registers unchanged.
    machine->SetVector(0x10, machine->InstallNative([bios](pc::Registers& r) {
        if (r.ah() != 0x4F) bios(r);
    }));
    EXPECT_EQ(svgakit::Detect(), 0);
    EXPECT_EQ(svgakit::Set640x480(), 0);
    EXPECT_EQ(svgakit::Set1024x768(), 0);
    EXPECT_TRUE(machine->vga().InTextMode());
    // 320 x 200 does not depend on the VESA BIOS.
    EXPECT_EQ(svgakit::Set320x200(), 1);
}

}  // namespace
