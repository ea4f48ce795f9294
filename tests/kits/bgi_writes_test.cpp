// How the drawing library's writes land: plots that share a byte, runs written as whole
// bytes and gathered strokes must change exactly the pixels the shape covers, to its colour
// (or exclusive-ored with it), and leave every other pixel of the bytes they touch alone.
// Each shape is drawn once on a blank screen to learn its pixels, then over a background
// of several colours in every plane.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kits/bgi/graphics.h"
#include "tests/kits/bgi_fixture.h"

namespace bgi_test {
namespace {

using namespace bgi;

struct WriteCase {
    const char* name;
    int thickness;
    bool exclusive_or;
    std::function<void()> draw;
};

// The parameter base comes first: the fixture holds a whole machine, and a base past it
// would lie further from the object's start than the sanitizer's type check accepts.
class BgiWritesTest : public ::testing::WithParamInterface<WriteCase>, public BgiTest {
  protected:
    // The region every shape stays within.
    static constexpr int kLeft = 0, kTop = 0, kRight = 200, kBottom = 120;

    std::vector<int> Region() {
        std::vector<int> pixels;
        for (int y = kTop; y <= kBottom; ++y) {
            for (int x = kLeft; x <= kRight; ++x) pixels.push_back(Pixel(x, y));
        }
        return pixels;
    }
    void Draw(const WriteCase& c, int colour) {
        setlinestyle(SOLID_LINE, 0, c.thickness);
        setwritemode(c.exclusive_or ? XOR_PUT : COPY_PUT);
        setcolor(colour);
        c.draw();
        setwritemode(COPY_PUT);
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    }
    // Stripes of four colours across the region, with a fill pattern over them, so
    // every plane holds both ones and zeros within each byte.
    void Background() {
        const int colours[] = {1, 6, 9, 12};
        for (int band = 0; band < 4; ++band) {
            setfillstyle(SOLID_FILL, colours[band]);
            bar(kLeft, kTop + band * 31, kRight, kTop + band * 31 + 30);
        }
        setfillstyle(WIDE_DOT_FILL, 3);
        bar(kLeft + 3, kTop, kRight - 5, kBottom);
    }
};

TEST_P(BgiWritesTest, ChangesExactlyTheShapesPixels) {
    const WriteCase& c = GetParam();
    cleardevice();
    Draw(c, 15);
    const std::vector<int> shape = Region();
    cleardevice();
    Background();
    const std::vector<int> before = Region();
    Draw(c, 10);
    const std::vector<int> after = Region();
    int covered = 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        const int x = kLeft + int(i) % (kRight - kLeft + 1),
                  y = kTop + int(i) / (kRight - kLeft + 1);
        int expected = before[i];
        if (shape[i] != 0) {
            ++covered;
            expected = c.exclusive_or ? before[i] ^ 10 : 10;
        }
        ASSERT_EQ(after[i], expected) << "at " << x << ", " << y;
    }
    EXPECT_GT(covered, 0);
}

// Copied lines go out as whole bytes and gathered rows; exclusive-or lines pixel by pixel.
// On a blank screen, where no line here meets a pixel twice, both cover the same pixels.
TEST_F(BgiTest, CopiedLinesCoverThePixelsOfExclusiveOrLines) {
    struct Line {
        int thickness, x0, y0, x1, y1;
    };
    const Line lines[] = {{NORM_WIDTH, 3, 5, 150, 5},    {NORM_WIDTH, 16, 9, 63, 9},
                          {NORM_WIDTH, 9, 11, 13, 11},   {THICK_WIDTH, 140, 20, 5, 20},
                          {THICK_WIDTH, 4, 30, 190, 70}, {THICK_WIDTH, 30, 2, 70, 118},
                          {THICK_WIDTH, 190, 100, 7, 80}};
    for (const Line& l : lines) {
        std::string pictures[2];
        for (int mode : {COPY_PUT, XOR_PUT}) {
            cleardevice();
            setlinestyle(SOLID_LINE, 0, l.thickness);
            setwritemode(mode);
            setcolor(13);
            line(l.x0, l.y0, l.x1, l.y1);
            pictures[mode == XOR_PUT] = Picture(0, 0, 200, 120);
        }
        EXPECT_EQ(pictures[0], pictures[1]) << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
    }
    setwritemode(COPY_PUT);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BgiWritesTest,
    testing::Values(
        WriteCase{"HorizontalLineWithinAByte", NORM_WIDTH, false, [] { line(9, 5, 13, 5); }},
        WriteCase{"HorizontalLineAcrossBytes", NORM_WIDTH, false, [] { line(3, 7, 150, 7); }},
        WriteCase{"HorizontalLineOnByteEdges", NORM_WIDTH, false, [] { line(16, 9, 63, 9); }},
        WriteCase{"HorizontalLineRightToLeft", NORM_WIDTH, false, [] { line(140, 11, 5, 11); }},
        WriteCase{"ThickHorizontalLine", THICK_WIDTH, false, [] { line(5, 40, 180, 40); }},
        WriteCase{"XorHorizontalLine", NORM_WIDTH, true, [] { line(3, 13, 150, 13); }},
        WriteCase{"XorThickHorizontalLine", THICK_WIDTH, true, [] { line(6, 50, 170, 50); }},
        WriteCase{"ThickShallowLine", THICK_WIDTH, false, [] { line(4, 20, 190, 60); }},
        WriteCase{"ThickSteepLine", THICK_WIDTH, false, [] { line(30, 2, 70, 118); }},
        WriteCase{"XorThickLine", THICK_WIDTH, true, [] { line(4, 20, 190, 60); }},
        WriteCase{"ThickRectangle", THICK_WIDTH, false, [] { rectangle(10, 10, 150, 90); }},
        WriteCase{"XorRectangle", NORM_WIDTH, true, [] { rectangle(11, 12, 149, 91); }},
        WriteCase{"ThickPolyline", THICK_WIDTH, false,
                  [] {
                      const int points[] = {5, 5, 100, 30, 20, 110, 190, 100};
                      drawpoly(4, points);
                  }},
        WriteCase{"Circle", NORM_WIDTH, false, [] { circle(100, 60, 45); }},
        WriteCase{"ThickCircle", THICK_WIDTH, false, [] { circle(100, 60, 45); }},
        WriteCase{"ThickArc", THICK_WIDTH, false, [] { arc(100, 60, 30, 250, 50); }},
        WriteCase{"Ellipse", NORM_WIDTH, false, [] { ellipse(100, 60, 0, 360, 90, 25); }},
        WriteCase{"BitmapText", NORM_WIDTH, false,
                  [] {
                      settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
                      outtextxy(3, 30, "Kolbrin #1");
                  }},
        WriteCase{"LargeBitmapText", NORM_WIDTH, false,
                  [] {
                      settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
                      outtextxy(5, 40, "RIP");
                  }},
        WriteCase{"StrokedText", NORM_WIDTH, false,
                  [] {
                      settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
                      outtextxy(2, 50, "Art &W");
                  }},
        WriteCase{"VerticalStrokedText", NORM_WIDTH, false,
                  [] {
                      settextstyle(SANS_SERIF_FONT, VERT_DIR, 2);
                      outtextxy(60, 110, "Up");
                  }}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bgi_test
