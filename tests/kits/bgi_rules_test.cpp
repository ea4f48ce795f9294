// The drawing library's sizing and rasterising rules against numbers worked out by hand:
// stroked text sizes (the size factors over each font's design), the line walk's ties, the
// aspect radius, and a pie slice with no wedge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kits/bgi/graphics.h"
#include "tests/kits/bgi_fixture.h"

namespace bgi_test {
namespace {

using namespace bgi;

// The rows and columns holding any pixel that is not 0; false when there is none.
struct Ink {
    int top = 350, bottom = -1, left = 640, right = -1;
};

class BgiRuleTest : public BgiTest {
  protected:
    Ink InkBox() {
        Ink ink;
        for (int y = 0; y < 350; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (Pixel(x, y) == 0) continue;
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
        return ink;
    }
};

// A font at a size: textheight (the design's capital height plus descent, 21 + 7 for the
// full-size fonts and 7 + 2 for the small one, times the size's factor, truncated), the
// capital height in pixels (where the baseline falls below the text's top) and the advance
// of "H" (its design width, 24 units in triplex, 22 x 7 / 21 in the small font, times the
// factor).
struct TextCase {
    int font, size, height, cap, width_h;
};

class StrokedTextSize : public BgiRuleTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(StrokedTextSize, HeightWidthAndBaselineFollowTheSizeFactor) {
    const TextCase& c = GetParam();
    settextstyle(c.font, HORIZ_DIR, c.size);
    EXPECT_EQ(textheight("H"), c.height);
    EXPECT_EQ(textwidth("H"), c.width_h);
    EXPECT_EQ(textwidth("HH"), 2 * c.width_h);
    outtextxy(100, 100, "H");
    const Ink ink = InkBox();
    EXPECT_EQ(ink.top, 100);             // the capital's top at the text's top
    EXPECT_EQ(ink.bottom, 100 + c.cap);  // its foot on the baseline
    EXPECT_GE(ink.left, 100);
    EXPECT_LE(ink.right, 100 + c.width_h);
}

const TextCase kTextCases[] = {
    {TRIPLEX_FONT, 1, 16, 12, 14},      {TRIPLEX_FONT, 2, 18, 14, 16},
    {TRIPLEX_FONT, 3, 21, 15, 18},      {TRIPLEX_FONT, 4, 28, 21, 24},
    {TRIPLEX_FONT, 5, 37, 28, 32},      {TRIPLEX_FONT, 6, 46, 35, 40},
    {TRIPLEX_FONT, 7, 56, 42, 48},      {TRIPLEX_FONT, 8, 70, 52, 60},
    {TRIPLEX_FONT, 9, 84, 63, 72},      {TRIPLEX_FONT, 10, 112, 84, 96},
    {SMALL_FONT, 1, 5, 4, 4},           {SMALL_FONT, 2, 6, 4, 4},
    {SMALL_FONT, 3, 6, 5, 5},           {SMALL_FONT, 4, 9, 7, 7},
    {SMALL_FONT, 5, 12, 9, 9},          {SMALL_FONT, 6, 15, 11, 12},
    {SMALL_FONT, 7, 18, 14, 14},        {SMALL_FONT, 8, 22, 17, 18},
    {SMALL_FONT, 9, 27, 21, 22},        {SMALL_FONT, 10, 36, 28, 29},
    {SANS_SERIF_FONT, 1, 16, 12, 13},   {SANS_SERIF_FONT, 4, 28, 21, 22},
    {SANS_SERIF_FONT, 10, 112, 84, 88}, {GOTHIC_FONT, 3, 21, 15, 18},
    {SIMPLEX_FONT, 8, 70, 52, 55},      {BOLD_FONT, 2, 18, 14, 16},
};

const char* FontName(int font) {
    static const char* const kNames[] = {"Default", "Triplex",  "Small",   "SansSerif",
                                         "Gothic",  "Script",   "Simplex", "TriplexScript",
                                         "Complex", "European", "Bold"};
    return kNames[font];
}

INSTANTIATE_TEST_SUITE_P(Fonts, StrokedTextSize, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(FontName(info.param.font)) + "Size" +
                                    std::to_string(info.param.size);
                         });

// Every stroked font at every size: textheight is the design's 28 units (the small font's 9)
// times the size's factor, and a capital "H" stands from the text's top to the baseline,
// the design's 21 units (7) times the factor below it.
struct FontSize {
    int font, size;
};

class EveryFontAndSize : public BgiRuleTest, public ::testing::WithParamInterface<FontSize> {};

TEST_P(EveryFontAndSize, CapitalStandsOnTheScaledBaseline) {
    static const int kMult[11] = {0, 3, 2, 3, 1, 4, 5, 2, 5, 3, 4};
    static const int kDiv[11] = {0, 5, 3, 4, 1, 3, 3, 1, 2, 1, 1};
    const FontSize& c = GetParam();
    const int cap = c.font == SMALL_FONT ? 7 : 21, height = c.font == SMALL_FONT ? 9 : 28;
    settextstyle(c.font, HORIZ_DIR, c.size);
    EXPECT_EQ(textheight("H"), height * kMult[c.size] / kDiv[c.size]);
    outtextxy(100, 100, "H");
    const Ink ink = InkBox();
    EXPECT_EQ(ink.top, 100);
    EXPECT_EQ(ink.bottom, 100 + cap * kMult[c.size] / kDiv[c.size]);
    EXPECT_GE(ink.left, 100);
    EXPECT_LE(ink.right, 100 + textwidth("H"));
}

std::vector<FontSize> EveryStrokedFontAndSize() {
    std::vector<FontSize> cases;
    for (int font = TRIPLEX_FONT; font <= BOLD_FONT; ++font) {
        for (int size = 1; size <= 10; ++size) cases.push_back({font, size});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fonts, EveryFontAndSize, ::testing::ValuesIn(EveryStrokedFontAndSize()),
                         [](const ::testing::TestParamInfo<FontSize>& info) {
                             return std::string(FontName(info.param.font)) + "Size" +
                                    std::to_string(info.param.size);
                         });

TEST_F(BgiRuleTest, UserCharSizeScalesEachAxisByItsOwnFraction) {
    // Size 0 is 1:1 (size 4) until setusercharsize; then twice as wide and half as high:
    // textheight 28 / 2, "H" 24 x 2 wide, its capital 21 / 2 = 10 high.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    EXPECT_EQ(textheight("H"), 28);
    setusercharsize(2, 1, 1, 2);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    EXPECT_EQ(textheight("H"), 14);
    EXPECT_EQ(textwidth("H"), 48);
    outtextxy(50, 60, "H");
    const Ink ink = InkBox();
    EXPECT_EQ(ink.top, 60);
    EXPECT_EQ(ink.bottom, 70);
    // A numbered size ignores the user's factors.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    EXPECT_EQ(textheight("H"), 16);
    // Enormous factors are clamped to 16-bit coordinates and end.
    setusercharsize(30000, 1, 30000, 1);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    outtextxy(0, 0, "WW");
}

TEST_F(BgiRuleTest, SmallFontAtSizeFourIsSevenPixelsFromCapitalToBaseline) {
    // The commonest text style of bulletin-board pictures.
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(200, 150, "EXIT");
    const Ink ink = InkBox();
    EXPECT_EQ(ink.top, 150);
    EXPECT_EQ(ink.bottom, 157);
}

TEST_F(BgiRuleTest, LetterCountersHoldAFillFromOutside) {
    // Each letter alone, filled from the corner of the screen: the inside of its bowls
    // stays unfilled at small and large sizes. The script faces' "P", "e" and "p" ended
    // their strokes short of the bowl.
    struct Case {
        int font;
        const char* letters;
    };
    const Case cases[] = {
        {TRIPLEX_FONT, "ABDOPRabdeopq0689"},    {SMALL_FONT, "ABDOPRabdeopq0689"},
        {SANS_SERIF_FONT, "ABDOPRabdeopq0689"}, {GOTHIC_FONT, "ABDOPRabdeopq0689"},
        {SIMPLEX_FONT, "ABDOPRabdeopq0689"},    {COMPLEX_FONT, "ABDOPRabdeopq0689"},
        {EUROPEAN_FONT, "ABDOPRabdeopq0689"},   {BOLD_FONT, "ABDOPRabdeopq0689"},
        {SCRIPT_FONT, "ABDPRadegp0689"},
    };
    for (const Case& c : cases) {
        for (int size : {4, 10}) {
            for (const char* letter = c.letters; *letter != '\0'; ++letter) {
                cleardevice();
                settextstyle(c.font, HORIZ_DIR, size);
                const char text[2] = {*letter, '\0'};
                setcolor(15);
                outtextxy(20, 20, text);
                setfillstyle(SOLID_FILL, 1);
                floodfill(0, 0, 15);
                int enclosed = 0;
                for (int y = 0; y < 150; ++y) {
                    for (int x = 0; x < 150; ++x) enclosed += Pixel(x, y) == 0;
                }
                EXPECT_GT(enclosed, 0) << FontName(c.font) << " " << size << " " << *letter;
            }
        }
    }
}

TEST_F(BgiRuleTest, LinesPutTiesOnTheSideOfTheirLeftOrTopEnd) {
    // (21,245)-(9,255): twelve across, ten down. At x = 18, nine columns from the left end,
    // the line is 7.5 rows above it: the tie stays with the left end's side, row 248.
    for (bool reversed : {false, true}) {
        cleardevice();
        if (reversed) {
            line(9, 255, 21, 245);
        } else {
            line(21, 245, 9, 255);
        }
        EXPECT_EQ(Pixel(18, 248), 15) << reversed;
        EXPECT_EQ(Pixel(18, 247), 0) << reversed;
        EXPECT_EQ(CountNonZero(), 13) << reversed;  // one pixel a column
    }
    // Steep lines walk downwards: (5,10)-(8,16) is at x = 6.5 on row 13, kept at 6.
    cleardevice();
    line(8, 16, 5, 10);
    EXPECT_EQ(Picture(4, 10, 9, 16),
              ".F....\n"
              ".F....\n"
              "..F...\n"
              "..F...\n"
              "...F..\n"
              "...F..\n"
              "....F.\n");
}

TEST_F(BgiRuleTest, PolygonOutlinesAndFillsShareTheLinesPixels) {
    // The edge of the example as one side of a filled triangle: the outline holds (18,248),
    // and a flood fill of the outside seeded just beside the edge stays outside.
    const int triangle[] = {21, 245, 9, 255, 21, 255};
    setfillstyle(SOLID_FILL, 4);
    setcolor(15);
    fillpoly(3, triangle);
    EXPECT_EQ(Pixel(18, 248), 15);
    EXPECT_EQ(Pixel(18, 247), 0);
    EXPECT_EQ(Pixel(19, 250), 4);  // inside
    cleardevice();
    const int closed[] = {21, 245, 9, 255, 21, 255, 21, 245};
    drawpoly(4, closed);
    setfillstyle(SOLID_FILL, 2);
    floodfill(17, 247, 15);
    EXPECT_EQ(Pixel(19, 250), 0);  // the inside is not reached
    EXPECT_EQ(Pixel(0, 0), 2);
}

TEST_F(BgiRuleTest, VerticalRadiusIsTruncated) {
    // 50 x 7,750 / 10,000 = 38.75: a circle of radius 50 is 38 rows above and below.
    circle(320, 175, 50);
    const Ink ink = InkBox();
    EXPECT_EQ(ink.top, 175 - 38);
    EXPECT_EQ(ink.bottom, 175 + 38);
    EXPECT_EQ(ink.left, 270);
    EXPECT_EQ(ink.right, 370);
}

TEST_F(BgiRuleTest, PieSliceWithEqualAnglesIsOneRadius) {
    // No wedge: nothing filled, one line from the centre to the arc at 0 degrees.
    setfillstyle(SOLID_FILL, 4);
    pieslice(300, 100, 0, 0, 40);
    EXPECT_EQ(CountNonZero(), 41);
    EXPECT_EQ(Pixel(300, 100), 15);
    EXPECT_EQ(Pixel(340, 100), 15);
    cleardevice();
    pieslice(300, 100, 90, 450, 40);  // a whole turn is the full disc
    EXPECT_EQ(Pixel(300, 110), 4);
}

TEST_F(BgiRuleTest, FloodFillCostsMachineTimeForEveryPixelItFills) {
    // The whole screen, 224,000 pixels at 20 ns, besides the card's reads and writes: a
    // script of fills cannot run ahead of its frames.
    const int64_t before = machine.Now();
    setfillstyle(SOLID_FILL, 3);
    floodfill(10, 10, 15);
    EXPECT_EQ(Pixel(639, 349), 3);
    EXPECT_GE(machine.Now() - before, int64_t(640) * 350 * 20);
}

}  // namespace
}  // namespace bgi_test
