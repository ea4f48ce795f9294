// The SVGA renderer on a machine of its own: where cells land, what a redraw draws, and one
// pass of the frame loop at a time with keys set in the key-state map.
#include "graphics/svga.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kits/svga/svgakit.h"
#include "machine/vga.h"
#include "tests/graphics/vga_fixture.h"
#include "textview/input.h"

namespace vgatest {
namespace {

class SvgaRenderTest : public VgaFixture {
  protected:
    ~SvgaRenderTest() override {
        for (auto& flag : KeyDown) flag = 0;
        svgakit::RestoreTextMode();
    }
    // A picture whose cell (x, n) is a solid block in colour (x + n) mod 15 + 1 and whose
    // spare cells are blank on blue, ready in its mode with the blend palette built.
    SvgaScroll Start(int16_t video_mode, int16_t columns, int32_t lines) {
        VideoMode = video_mode;
        NewPicture(columns, int16_t(16384 / (2 * columns + 4)), lines);  // 16 KB pages
        for (int32_t n = 0; n < lines; ++n) {
            for (int x = 0; x < columns; ++x) Put(n, x, 0xDB, uint8_t((x + n) % 15 + 1));
            Put(n, columns, ' ', 0x10);
            Put(n, columns + 1, ' ', 0x10);
        }
        EXPECT_EQ(VGA_BuildPalette(lines), 0);
        SvgaScroll s;
        s.g = SVGA_Geometry();
        s.n = lines;
        EXPECT_EQ(s.g.set_mode(), 1);
        SVGA_Redraw(0);
        return s;
    }
    uint8_t Pixel(int x, int y) {
        const auto& v = vga();
        if (v.svga.mode != nullptr)
            return v.svga.memory[size_t(y) * v.svga.mode->width + size_t(x)];
        const uint32_t at = uint32_t(y * 320 + x);
        return v.planes[at & 3][at & ~3u];
    }
    // Pixel rows 0 .. H - 1 across the picture's columns show lines p onwards.
    void ExpectShowsFrom(const SvgaScroll& s, int32_t p) {
        int wrong = 0;
        for (int32_t y = 0; y < s.g.height; ++y) {
            const int32_t n = p + y / 2;
            for (int32_t x = 0; x < PictureColumns + 2; ++x) {
                uint8_t want = 0;
                if (n < s.n) want = x < PictureColumns ? uint8_t((x + n) % 15 + 1) : 1;
                const uint8_t got = Pixel(int(s.g.x0 + x), int(y));
                if (got != want && ++wrong < 4) {
                    ADD_FAILURE() << "line " << n << " cell " << x << ": " << int(got) << ", not "
                                  << int(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "from line " << p;
    }
};

TEST_F(SvgaRenderTest, GeometryCentresThePictureOnEachScreen) {
    struct Case {
        int16_t mode, columns;
        int32_t width, height, x0;
    };
    for (const Case& c :
         {Case{4, 240, 640, 480, 200}, Case{5, 160, 800, 600, 320}, Case{6, 80, 1024, 768, 472},
          Case{3, 80, 320, 200, 120}, Case{2, 81, 320, 200, 120}, Case{6, 240, 1024, 768, 392}}) {
        VideoMode = c.mode;
        PictureColumns = c.columns;
        const SvgaGeometry g = SVGA_Geometry();
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.x0, c.x0) << c.mode << " " << c.columns;
    }
}

TEST_F(SvgaRenderTest, CellsAreOnePixelOnTwoRowsInTheirClassColours) {
    VideoMode = 4;
    NewPicture(4, 100, 3);
    Put(1, 0, 220, 0x14);  // lower half: background on top, foreground below
    Put(1, 1, 223, 0x14);  // upper half
    Put(1, 2, 177, 0x0F);  // medium shade: its blend on both rows
    Put(1, 3, 221, 0x0F);  // left half: the medium-shade blend too
    Put(1, 4, 'A', 0x0C);  // a spare cell is drawn like any other
    ASSERT_EQ(VGA_BuildPalette(3), 0);
    ASSERT_EQ(svgakit::Set640x480(), 1);
    const int32_t x0 = SVGA_Geometry().x0;
    ASSERT_EQ(x0, 318);
    SVGA_DrawLine(2, 0);
    EXPECT_EQ(Pixel(x0, 2), 1);
    EXPECT_EQ(Pixel(x0, 3), 4);
    EXPECT_EQ(Pixel(x0 + 1, 2), 4);
    EXPECT_EQ(Pixel(x0 + 1, 3), 1);
    const uint8_t blend = VGA_Blend(0x0F, 177);
    EXPECT_GE(blend, 16);
    EXPECT_EQ(Pixel(x0 + 2, 2), blend);
    EXPECT_EQ(Pixel(x0 + 2, 3), blend);
    EXPECT_EQ(Pixel(x0 + 3, 2), blend);
    EXPECT_EQ(Pixel(x0 + 4, 3), 12);
    // With top line 1 the same line lands two rows higher.
    SVGA_DrawLine(2, 1);
    EXPECT_EQ(Pixel(x0, 0), 1);
    EXPECT_EQ(Pixel(x0, 1), 4);
}

TEST_F(SvgaRenderTest, RedrawFillsTheScreenAndLeavesLinesBeforeZeroOut) {
    SvgaScroll s = Start(6, 240, 1000);
    ExpectShowsFrom(s, 0);
    const uint32_t before = svgakit::PointsPlotted;
    SVGA_Redraw(500);
    ExpectShowsFrom(s, 500);
    // Lines 495 .. 888: 384 visible plus 5 past each edge, of which only those on screen count.
    EXPECT_EQ(svgakit::PointsPlotted - before, 384u * 242 * 2);
}

TEST_F(SvgaRenderTest, ScrollingMovesTheBlockAndDrawsOnlyTheNewLines) {
    SvgaScroll s = Start(6, 240, 1000);
    struct Frame {
        uint8_t key;     // held for this frame
        int16_t speed;   // what the frame ends with
        uint32_t lines;  // text lines drawn anew
    };
    // Down: speed 1, 2, 3, 4, 4; then Up: 3 ... -4; then nothing: back to 0.
    const std::vector<Frame> frames = {
        {0x50, 1, 4},  {0x50, 2, 4}, {0x50, 3, 5}, {0x50, 4, 5},  {0xD0, 4, 5},  {0x48, 3, 5},
        {0x48, 2, 4},  {0x48, 1, 4}, {0xC8, 0, 0}, {0x48, -1, 4}, {0x48, -2, 4}, {0x48, -3, 5},
        {0x48, -4, 5}, {0, -3, 5},   {0, -2, 4},   {0, -1, 4},    {0, 0, 0}};
    int32_t top = 0;
    for (const Frame& f : frames) {
        for (auto& flag : KeyDown) flag = 0;
        if (f.key != 0) KeyDown[f.key] = 1;
        const uint32_t before = svgakit::PointsPlotted;
        ASSERT_EQ(SVGA_Step(s), -1);
        top += f.speed;
        EXPECT_EQ(s.speed, f.speed);
        EXPECT_EQ(s.top, top);
        EXPECT_EQ(svgakit::PointsPlotted - before, f.lines * 242 * 2) << "at speed " << f.speed;
        ExpectShowsFrom(s, top);
    }
}

TEST_F(SvgaRenderTest, PictureShorterThanTheScreenCannotScroll) {
    SvgaScroll s = Start(6, 80, 300);
    ExpectShowsFrom(s, 0);
    for (int frame = 0; frame < 6; ++frame) {
        KeyDown[0x50] = 1;
        const uint32_t before = svgakit::PointsPlotted;
        ASSERT_EQ(SVGA_Step(s), -1);
        EXPECT_EQ(s.top, 0);
        EXPECT_EQ(s.speed, 0);
        EXPECT_EQ(svgakit::PointsPlotted, before);
    }
    ExpectShowsFrom(s, 0);
}

TEST_F(SvgaRenderTest, AtTheEndTheBlockMovesOnlyAsFarAsThePictureDoes) {
    SvgaScroll s = Start(4, 160, 250);  // 240 lines visible: the top goes up to 10
    s.top = 0;
    s.speed = 3;
    KeyDown[0x50] = 1;
    ASSERT_EQ(SVGA_Step(s), -1);  // speed 4: lines 0 -> 4
    ASSERT_EQ(SVGA_Step(s), -1);  // 4 -> 8
    ASSERT_EQ(SVGA_Step(s), -1);  // 8 -> 12, held at 10
    EXPECT_EQ(s.top, 10);
    EXPECT_EQ(s.speed, 0);
    ExpectShowsFrom(s, 10);
    for (auto& flag : KeyDown) flag = 0;
    KeyDown[0x48] = 1;
    for (int i = 0; i < 6; ++i) ASSERT_EQ(SVGA_Step(s), -1);
    EXPECT_EQ(s.top, 0);
    ExpectShowsFrom(s, 0);
}

TEST_F(SvgaRenderTest, ShiftPairScrollsOnByItself) {
    SvgaScroll s = Start(5, 80, 1000);
    KeyDown[0x2A] = 1;
    KeyDown[0x36] = 1;
    ASSERT_EQ(SVGA_Step(s), -1);
    for (auto& flag : KeyDown) flag = 0;
    for (int i = 0; i < 9; ++i) ASSERT_EQ(SVGA_Step(s), -1);
    EXPECT_TRUE(s.automatic);
    EXPECT_EQ(s.top, 10);
    ExpectShowsFrom(s, 10);
}

struct RequestCase {
    const char* name;
    int16_t mode;
    uint8_t key;
    int16_t result, mode_after;
};

class SvgaRequestTest : public SvgaRenderTest, public testing::WithParamInterface<RequestCase> {};

TEST_P(SvgaRequestTest, KeyEndsTheViewWithItsRequest) {
    const RequestCase& c = GetParam();
    SvgaScroll s = Start(c.mode, 80, 500);
    KEY_InstallStateMap();
    KeyDown[c.key] = 1;
    EXPECT_EQ(SVGA_Step(s), c.result);
    EXPECT_EQ(VideoMode, c.mode_after);
    EXPECT_EQ(KeyDown[c.key], 0) << "the flag is taken";
}

INSTANTIATE_TEST_SUITE_P(Keys, SvgaRequestTest,
                         testing::Values(RequestCase{"PlusFromS768To25LN", 6, 0x4E, 1, 0},
                                         RequestCase{"PlusFromS480ToS600", 4, 0x4E, 1, 5},
                                         RequestCase{"MinusFromS480ToVGA", 4, 0x4A, 1, 3},
                                         RequestCase{"InsertPrevious", 5, 0x52, 3, 5},
                                         RequestCase{"DeleteNext", 6, 0x53, 2, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vgatest
