/*
 * Checks the mode 13h drawing library against the emulated machine: clearing, lines, pixels, a
 * circle, retrace waits and small arithmetic helpers. Drawing tests start from a screen of colour
 * 0, draw in another colour and compare the pixels that changed, so both missing and extra ones
 * show up. Some draw into a second segment and check that the visible screen stays untouched. The
 * retrace tests read the machine's own clock and frame counter, which makes their timing exact.
 */
#include "demos/lib/gfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "machine/vga.h"
#include "tests/demos/mode13_fixture.h"

namespace demo_test {
namespace {

using Point = std::pair<int, int>;

class GfxTest : public Mode13Test {
  protected:
    // Every pixel of the frame that is not colour 0.
    static std::set<Point> Lit() {
        // Pixels drawn in colour 0 do not appear here. As a set, the result ignores drawing order
        // and repeated writes.
        std::set<Point> lit;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (Pixel(x, y) != 0) lit.insert({x, y});
            }
        }
        return lit;
    }
};

TEST_F(GfxTest, SetVgaAndSetTextSwitchModes) {
    EXPECT_EQ(machine.vga().bios_mode, 0x13);
    demo::SetText();
    EXPECT_EQ(machine.vga().bios_mode, 0x03);
    demo::SetVGA();
    EXPECT_EQ(machine.vga().bios_mode, 0x13);
    EXPECT_EQ(CountOther(0), 0);
}

TEST_F(GfxTest, ClsFillsExactlyTheFrame) {
    // The 64 KB segment reaches past the 320 * 200 visible bytes, so this byte can be addressed
    // and must survive.
    demo::VidMem[64000] = 0x5A;  // beyond the 64 000 bytes of the frame
    demo::Cls(37, 0xA000);
    EXPECT_EQ(CountOther(37), 0);
    EXPECT_EQ(demo::VidMem[64000], 0x5A);
}

TEST_F(GfxTest, ClsFillsAnyGivenSegment) {
    const uint32_t base = pc::Linear(0x7000, 0);
    machine.mem[base + 64000] = 0x5A;
    demo::Cls(0xC3, 0x7000);
    EXPECT_EQ(machine.mem[base], 0xC3);
    EXPECT_EQ(machine.mem[base + 63999], 0xC3);
    EXPECT_EQ(machine.mem[base + 64000], 0x5A);
    EXPECT_EQ(CountOther(0), 0);  // the screen is left alone
}

TEST(GfxArithmetic, SgnAndRound) {
    // INT32_MIN has 16 zero low bits, so a sign taken after narrowing to 16 bits would come out as
    // 0.
    const std::vector<std::pair<int32_t, int16_t>> signs = {
        {0, 0}, {1, 1}, {-1, -1}, {70000, 1}, {-70000, -1}, {INT32_MIN, -1}, {INT32_MAX, 1}};
    for (auto [value, sign] : signs) EXPECT_EQ(demo::sgn(value), sign) << value;

    // The argument is an integer, so nothing is rounded; the result keeps the low 16 bits: 70,000
    // - 65,536 = 4,464.
    const std::vector<std::pair<int32_t, int16_t>> rounded = {
        {0, 0}, {49, 49}, {-49, -49}, {32767, 32767}, {-32768, -32768}, {70000, 4464}};
    for (auto [value, result] : rounded) EXPECT_EQ(demo::round(value), result) << value;
}

TEST(GfxArithmetic, RadConvertsDegrees) {
    EXPECT_FLOAT_EQ(demo::rad(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(demo::rad(180.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(demo::rad(90.0f), 1.5707964f);
    EXPECT_FLOAT_EQ(demo::rad(-45.0f), -0.78539818f);
}

struct LineCase {
    const char* name;
    int16_t a, b, c, d;
    std::vector<Point> pixels;
};

TEST_F(GfxTest, LineDrawsFromStartUpToButNotIncludingEnd) {
    // The shallow line has ideal heights 0, 0.5, 1 and 1.5, and halves go to the next row: 0, 1,
    // 1, 2. The end point is left out, so equal end points draw nothing, and joined lines do not
    // draw the shared corner twice.
    const std::vector<LineCase> cases = {
        {"right", 10, 20, 14, 20, {{10, 20}, {11, 20}, {12, 20}, {13, 20}}},
        {"left", 14, 20, 10, 20, {{14, 20}, {13, 20}, {12, 20}, {11, 20}}},
        {"down", 5, 5, 5, 9, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}},
        {"up", 5, 9, 5, 6, {{5, 9}, {5, 8}, {5, 7}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"anti-diagonal", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}}},
        {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
        {"one pixel", 50, 60, 51, 60, {{50, 60}}},
        {"equal endpoints", 7, 7, 7, 7, {}},
        // No clipping: the offset runs on into the next row.
        {"past the right edge", 318, 10, 322, 10, {{318, 10}, {319, 10}, {0, 11}, {1, 11}}},
    };
    for (const LineCase& test : cases) {
        demo::Cls(0, 0xA000);
        demo::Line(test.a, test.b, test.c, test.d, 9);
        const std::set<Point> expected(test.pixels.begin(), test.pixels.end());
        EXPECT_EQ(Lit(), expected) << test.name;
        for (const Point& p : test.pixels) EXPECT_EQ(Pixel(p.first, p.second), 9) << test.name;
    }
}

TEST_F(GfxTest, LongLineHasOnePixelPerStepOfItsLongerAxis) {
    demo::Line(3, 190, 250, 7, 4);
    const std::set<Point> lit = Lit();
    // The line spans 247 columns and 183 rows, so x is the longer axis and sets the pixel count.
    EXPECT_EQ(lit.size(), 247u);
    EXPECT_TRUE(lit.count({3, 190}));
    EXPECT_FALSE(lit.count({250, 7}));
    // Exactly one pixel per column, each within one row of the ideal line.
    std::set<int> columns;
    for (const Point& p : lit) {
        columns.insert(p.first);
        const double ideal = 190.0 + (p.first - 3) * (7.0 - 190.0) / 247.0;
        EXPECT_LE(std::abs(p.second - ideal), 1.0) << p.first;
    }
    EXPECT_EQ(columns.size(), 247u);
}

struct HlineCase {
    const char* name;
    uint16_t x1, x2;
    int first, count;  // the filled columns
};

TEST_F(GfxTest, HlineFillsUpToButNotIncludingX2) {
    // Odd and even counts both matter, since a fill that writes words needs a single byte for an
    // odd count. The reversed case must be caught before counting: 10 - 15 in 16 unsigned bits is
    // 65,531.
    const std::vector<HlineCase> cases = {
        {"odd count", 10, 15, 10, 5}, {"even count", 10, 14, 10, 4},
        {"single pixel", 0, 1, 0, 1}, {"whole row", 0, 320, 0, 320},
        {"empty", 40, 40, 40, 0},     {"reversed draws nothing", 15, 10, 10, 0},
    };
    for (const HlineCase& test : cases) {
        demo::Cls(0, 0xA000);
        demo::Hline(test.x1, test.x2, 100, 6, 0xA000);
        // The count together with the column check below proves that nothing outside the span was
        // filled.
        EXPECT_EQ(CountOther(0), test.count) << test.name;
        for (int x = test.first; x < test.first + test.count; ++x) {
            EXPECT_EQ(Pixel(x, 100), 6) << test.name << " column " << x;
        }
    }
}

TEST_F(GfxTest, HlineWritesIntoTheGivenSegment) {
    const uint32_t row = pc::Linear(0x7000, 0) + 3 * 320;
    demo::Hline(5, 12, 3, 0xEE, 0x7000);
    EXPECT_EQ(machine.mem[row + 4], 0);
    for (int x = 5; x < 12; ++x) EXPECT_EQ(machine.mem[row + uint32_t(x)], 0xEE) << x;
    EXPECT_EQ(machine.mem[row + 12], 0);
    EXPECT_EQ(CountOther(0), 0);
}

TEST_F(GfxTest, GetPixelWidensTheByteAsSigned) {
    // Colours from 128 up come back as the value less 256, so 200 reads as -56. A caller that
    // compares with such a colour has to allow for the sign.
    const std::vector<std::pair<uint8_t, int16_t>> cases = {{0, 0},      {5, 5},     {127, 127},
                                                            {128, -128}, {200, -56}, {255, -1}};
    for (auto [stored, read] : cases) {
        Plot(319, 199, stored);
        EXPECT_EQ(demo::GetPixel(319, 199), read) << int(stored);
    }
    // A second place, at offset 3 * 320 + 17 = 977, would expose swapped coordinates, as the
    // corner pixel alone might not.
    Plot(17, 3, 99);
    EXPECT_EQ(demo::GetPixel(17, 3), 99);
}

TEST_F(GfxTest, WaitRetraceDuringRetraceWaitsForTheNextOne) {
    demo::WaitRetrace();
    ASSERT_TRUE(machine.InVerticalRetrace());
    const uint64_t frame = machine.FrameCount();
    // A retrace already under way is waited out first. Two calls in a row therefore cost a whole
    // frame, which keeps a loop at one step per frame.
    demo::WaitRetrace();  // still in the retrace that just began
    EXPECT_EQ(machine.FrameCount(), frame + 1);
    EXPECT_EQ(machine.Now(), machine.FrameStart());
}

TEST_F(GfxTest, WaitRetraceOutsideRetraceReturnsAsTheNextBegins) {
    demo::WaitRetrace();
    const uint64_t frame = machine.FrameCount();
    // Halfway between two frame starts the beam is drawing, so the wait has no current retrace to
    // sit out.
    machine.WaitUntil((machine.FrameStart() + machine.NextFrameStart()) / 2);
    ASSERT_FALSE(machine.InVerticalRetrace());
    demo::WaitRetrace();
    EXPECT_EQ(machine.FrameCount(), frame + 1);
    EXPECT_EQ(machine.Now(), machine.FrameStart());
    EXPECT_TRUE(machine.InVerticalRetrace());
}

TEST_F(GfxTest, RandomStaysBelowNumAndRepeatsWithinOneSecond) {
    const uint16_t first = demo::random(1000);
    EXPECT_LT(first, 1000);
    EXPECT_EQ(demo::random(1000), first);  // reseeded from the same time
    // One possible value leaves 0, and a range of 0 also gives 0.
    EXPECT_EQ(demo::random(1), 0);
    EXPECT_EQ(demo::random(0), 0);
}

TEST_F(GfxTest, CircleIsCentredOnTheScreenWhateverXAndY) {
    // The first two arguments have no effect: the centre stays at (160, 100), so radius 50 at
    // angle 0 reaches x = 210.
    demo::Circle(20, 30, 50, 12);
    const std::set<Point> lit = Lit();
    EXPECT_GT(lit.size(), 250u);
    EXPECT_TRUE(lit.count({210, 100}));  // angle 0
    for (const Point& p : lit) {
        const double distance = std::hypot(p.first - 160.0, p.second - 100.0);
        // The inner limit is wider than the outer one. Dropping the fractions of both offsets can
        // pull a pixel inwards by up to 1.41, to about 48.59.
        EXPECT_GT(distance, 48.5) << p.first << "," << p.second;
        EXPECT_LT(distance, 50.5) << p.first << "," << p.second;
        EXPECT_EQ(Pixel(p.first, p.second), 12);
    }
}

}  // namespace
}  // namespace demo_test
