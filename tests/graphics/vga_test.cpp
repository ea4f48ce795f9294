#include "graphics/vga.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/frame.h"
#include "tests/graphics/vga_fixture.h"

namespace vgatest {
namespace {

class VgaRenderTest : public VgaFixture {
  protected:
    // The screen as VGA_View sets it up, every plane byte then set to `sentinel` so that
    // whatever a call writes shows.
    void Screen(int16_t video_mode, uint8_t sentinel = 0xEE) {
        VideoMode = video_mode;
        VGA_SetUnchainedMode(200);
        FillPlanes(sentinel);
    }
    // How many bytes of the planes differ from the sentinel.
    int Written(uint8_t sentinel = 0xEE) {
        int count = 0;
        for (const auto& plane : vga().planes) {
            for (uint8_t b : plane) count += b != sentinel;
        }
        return count;
    }
};

TEST_F(VgaRenderTest, UnchainedModeIsByteAddressedOverFourPlanesAndCleared) {
    FillPlanes(0x55);
    VGA_SetUnchainedMode(200);
    EXPECT_EQ(vga().bios_mode, 0x13);
    EXPECT_EQ(vga().seq[4], 0x06);
    EXPECT_EQ(vga().seq[2], 0x0F);
    EXPECT_EQ(vga().crtc[0x17], 0xE3);
    EXPECT_EQ(vga().crtc[0x14], 0x00);
    EXPECT_EQ(vga().crtc[0x09] & 0x1F, 1);
    EXPECT_EQ(Written(0), 0);
    pc::Frame frame;
    vga().ScanOut(frame);
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
    EXPECT_EQ(vga().FramePeriodNs(), 14'285'714);

    VGA_SetUnchainedMode(400);
    EXPECT_EQ(vga().crtc[0x09] & 0x1F, 0);
    vga().ScanOut(frame);
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 400);
}

TEST_F(VgaRenderTest, ShowLineMovesTheStartByTextLinesAndReturnsAfterARetrace) {
    VGA_SetUnchainedMode(200);
    VGA_ShowLine(0);  // the machine starts in a retrace
    const uint64_t frames = machine->FrameCount();
    VGA_ShowLine(3);
    EXPECT_EQ(vga().crtc[0x0C], (3 * 160) >> 8);
    EXPECT_EQ(vga().crtc[0x0D], (3 * 160) & 0xFF);
    EXPECT_EQ(machine->FrameCount(), frames + 1);
    EXPECT_FALSE(machine->InVerticalRetrace());
    // The start address has 16 bits: line 410 starts 65,600 bytes in, 64 past the wrap.
    VGA_ShowLine(410);
    EXPECT_EQ(vga().crtc[0x0C], 0);
    EXPECT_EQ(vga().crtc[0x0D], 64);
}

TEST_F(VgaRenderTest, GeometryCentresThePictureInBothModes) {
    struct Case {
        int16_t mode, columns;
        int32_t x0, rows;
    };
    for (const Case& c : {Case{3, 160, 79, 196}, Case{2, 160, -1, 98}, Case{3, 80, 119, 196},
                          Case{2, 80, 39, 98}, Case{3, 164, 77, 196}, Case{2, 164, -3, 98}}) {
        VideoMode = c.mode;
        PictureColumns = c.columns;
        const VgaGeometry g = VGA_Geometry();
        EXPECT_EQ(g.wide, c.mode == 2);
        EXPECT_EQ(g.x0, c.x0) << c.mode << " " << c.columns;
        EXPECT_EQ(g.rows, c.rows);
    }
}

TEST_F(VgaRenderTest, NarrowCellIsOnePixelOnTwoScanLines) {
    NewPicture(80, 97, 10);
    Put(5, 0, 'a', 0x14);    // lower ink: background 1 on top, foreground 4 below
    Put(5, 81, 0xDF, 0x2E);  // upper half in the last spare cell
    Put(5, 40, 0xDD, 0x12);  // a half block: the medium blend
    ASSERT_EQ(VGA_BuildPalette(10), 0);
    Screen(3);
    VGA_DrawLine(10);
    const int x0 = 119;
    EXPECT_EQ(Pixel(10, x0), 1);
    EXPECT_EQ(Pixel(11, x0), 4);
    EXPECT_EQ(Pixel(10, x0 + 81), 14);
    EXPECT_EQ(Pixel(11, x0 + 81), 2);
    EXPECT_EQ(Pixel(10, x0 + 40), VGA_Blend(0x12, 0xB1));
    EXPECT_EQ(Pixel(11, x0 + 40), 16);
    EXPECT_EQ(Pixel(10, x0 + 1), 0);  // a cleared cell: black
    // Exactly the line's 82 cells on its two scan lines.
    EXPECT_EQ(Written(), 2 * 82);
    EXPECT_EQ(Pixel(10, x0 - 1), 0xEE);
    EXPECT_EQ(Pixel(10, x0 + 82), 0xEE);
    EXPECT_EQ(Pixel(9, x0), 0xEE);
    EXPECT_EQ(Pixel(12, x0), 0xEE);
}

TEST_F(VgaRenderTest, WideCellIsTwoPixelsOnFourScanLinesAndHalfBlocksAreTrueHalves) {
    NewPicture(80, 97, 10);
    Put(3, 0, 'a', 0x14);
    Put(3, 1, 0xDD, 0x12);  // left half: foreground 2 on the left
    Put(3, 2, 0xDE, 0x12);  // right half: foreground 2 on the right
    ASSERT_EQ(VGA_BuildPalette(10), 0);
    Screen(2);
    VGA_DrawLine(6);
    const int px = 2 * 39;
    for (int s = 12; s < 14; ++s) {
        EXPECT_EQ(Pixel(s, px), 1);
        EXPECT_EQ(Pixel(s, px + 1), 1);
    }
    for (int s = 14; s < 16; ++s) {
        EXPECT_EQ(Pixel(s, px), 4);
        EXPECT_EQ(Pixel(s, px + 1), 4);
    }
    for (int s = 12; s < 16; ++s) {
        EXPECT_EQ(Pixel(s, px + 2), 2);
        EXPECT_EQ(Pixel(s, px + 3), 1);
        EXPECT_EQ(Pixel(s, px + 4), 1);
        EXPECT_EQ(Pixel(s, px + 5), 2);
    }
    EXPECT_EQ(Written(), 4 * 164);
    EXPECT_EQ(Pixel(11, px), 0xEE);
    EXPECT_EQ(Pixel(16, px), 0xEE);
}

// A 160-column BIN: centred at 79 in VGA; in VGAW at -1, so its first and last cells fall
// off the screen and must not run into the neighbouring scan lines.
TEST_F(VgaRenderTest, WidePictureIsClippedAtTheScreenEdges) {
    NewPicture(160, 50, 4);
    FillLines(4, 0xDB, 0x0A);
    ASSERT_EQ(VGA_BuildPalette(4), 0);

    Screen(3);
    VGA_DrawLine(2);
    EXPECT_EQ(Written(), 2 * 162);
    EXPECT_EQ(Pixel(2, 78), 0xEE);
    EXPECT_EQ(Pixel(2, 79), 10);
    EXPECT_EQ(Pixel(3, 240), 10);
    EXPECT_EQ(Pixel(3, 241), 0xEE);

    Screen(2);
    VGA_DrawLine(2);
    EXPECT_EQ(Written(), 4 * 320);  // cells 0 .. 159 of the screen, not -1 and 160
    for (int s = 4; s < 8; ++s) {
        EXPECT_EQ(Pixel(s, 0), 10);
        EXPECT_EQ(Pixel(s, 319), 10);
    }
    EXPECT_EQ(Pixel(3, 319), 0xEE);
    EXPECT_EQ(Pixel(8, 0), 0xEE);
}

TEST_F(VgaRenderTest, LinesBeforeZeroAndPastTheStoreAreBlack) {
    NewPicture(80, 97, 10);
    FillLines(LineLimit, 0xDB, 0x0F);
    Screen(3);
    VGA_DrawLine(-2);
    EXPECT_EQ(Pixel(-2, 119), 0);
    EXPECT_EQ(Pixel(-1, 119), 0);
    VGA_DrawLine(2 * LineLimit);
    EXPECT_EQ(Pixel(2 * LineLimit, 119), 0);
    // Lines from N up to the store's end show what the store holds.
    VGA_DrawLine(2 * 12);
    EXPECT_EQ(Pixel(24, 119), 15);
}

TEST_F(VgaRenderTest, LinesWrapAroundTheSixtyFourKilobyteWindow) {
    NewPicture(80, 97, 500);
    FillLines(500, 0xDB, 0x09);
    Screen(3);
    // Line 409's scan lines 818 and 819 lie at 65,440 and 65,520: the second crosses the end.
    VGA_DrawLine(818);
    EXPECT_EQ(Pixel(819, 119 + 81), 9);
    EXPECT_EQ(vga().planes[(119 + 81) & 3][(819 * 80 + (119 + 81) / 4) & 0xFFFF], 9);
    EXPECT_LT((819 * 80 + (119 + 81) / 4) & 0xFFFF, 100);
    EXPECT_EQ(Written(), 2 * 82);
}

TEST_F(VgaRenderTest, ClearLineZeroesOneTextLineInEveryPlane) {
    Screen(3);
    VGA_ClearLine(4);
    EXPECT_EQ(Written(), 4 * 160);
    for (int column = 0; column < 320; ++column) {
        EXPECT_EQ(Pixel(4, column), 0);
        EXPECT_EQ(Pixel(5, column), 0);
    }
    Screen(2);
    VGA_ClearLine(4);
    EXPECT_EQ(Written(), 4 * 320);
    for (int s = 8; s < 12; ++s) EXPECT_EQ(Pixel(s, 160), 0);
    EXPECT_EQ(Pixel(7, 160), 0xEE);
    EXPECT_EQ(Pixel(12, 160), 0xEE);
    // Before the window's start: the end of the window.
    Screen(3);
    VGA_ClearLine(-2);
    EXPECT_EQ(vga().planes[0][0xFFFF - 80], 0);
    EXPECT_EQ(vga().planes[0][0], 0xEE);
}

struct BandCase {
    const char* name;
    int16_t mode;
    int32_t first_drawn, last_drawn;  // text lines, from P
    int32_t first_cleared, last_cleared;
};

class RedrawTest : public VgaRenderTest, public testing::WithParamInterface<BandCase> {};

TEST_P(RedrawTest, DrawsTheBandAroundTheTopLineAndClearsAroundIt) {
    const BandCase& c = GetParam();
    NewPicture(80, 97, 800);
    FillLines(LineLimit, 0xDB, 0x0C);
    ASSERT_EQ(VGA_BuildPalette(800), 0);
    Screen(c.mode);
    const int32_t p = 300;
    VGA_Redraw(p);
    const int32_t scan_lines = c.mode == 2 ? 4 : 2;
    const int32_t start = (c.mode == 2 ? 2 * p : p) * 160;
    EXPECT_EQ((vga().crtc[0x0C] << 8 | vga().crtc[0x0D]), start & 0xFFFF);
    const int column = VGA_Geometry().x0 * (c.mode == 2 ? 2 : 1);
    auto at = [&](int32_t line) { return Pixel((p + line) * scan_lines, column); };
    for (int32_t line = c.first_drawn; line <= c.last_drawn; ++line) {
        EXPECT_EQ(at(line), 12) << "line P" << line;
    }
    // Where nothing overlaps the drawn band in the circular window, the rest is cleared.
    EXPECT_EQ(at(c.first_cleared), 0);
    EXPECT_EQ(at(c.first_drawn - 1), 0);
    EXPECT_EQ(at(c.last_drawn + 1), 0);
    EXPECT_EQ(at(c.last_cleared), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RedrawTest,
                         testing::Values(BandCase{"Vga", 3, -5, 104, -160, 259},
                                         BandCase{"Vgaw", 2, -5, 54, -80, 129}),
                         [](const testing::TestParamInfo<BandCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vgatest
