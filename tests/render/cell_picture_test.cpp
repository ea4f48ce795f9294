/*
 * Pins down how a text picture becomes rows of palette indices, and how the renderer's command
 * line is read. The single-cell tests build a picture with one known glyph, draw its top scan line
 * and compare it with dots written out by hand. Those hand-checked rows vouch for the byte raster,
 * which then serves as the reference for the packed raster over pseudo-random pictures. The option
 * tests stand apart and share nothing with the raster ones.
 */
#include "render/cell_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/render_options.h"

namespace render {
namespace {

// One cell, glyph 0xC4 (a line) and 'A' given the same dots: 10000001 on every scan line.
CellPicture OneCell(uint8_t character, uint8_t attribute) {
    CellPicture p;
    p.columns = 1;
    p.lines = 1;
    p.cells = {{character, attribute}};
    p.font_height = 2;
    p.font.assign(256 * 2, 0);
    // A glyph's rows start at its number times font_height, so 0xC4 fills bytes 392 and 393.
    for (int g : {0xC4, int('A')}) p.font[size_t(g * 2)] = p.font[size_t(g * 2 + 1)] = 0x81;
    return p;
}

// The buffer takes its length from CellWidth, so comparing the whole vector checks the cell's
// width as well as its dots. The 0xEE fill is no index these tests expect, so a dot left undrawn
// shows up.
std::vector<uint8_t> Scan(const CellPicture& p, const RasterStyle& style) {
    std::vector<uint8_t> out(size_t(CellWidth(p, style)) * size_t(p.columns), 0xEE);
    RasterScanLine(p, style, 0, 0, out.data());
    return out;
}

// Attribute 0x1E is foreground 14 on background 1, and 0x81 sets the first and eighth dots. The
// ninth dot is then 14 for 0xC4 but background 1 for 'A', though their glyphs are the same. A
// default style asks for nine dots.
TEST(RasterScanLine, NinthDotRepeatsTheEighthOnlyForLineDrawingCharacters) {
    RasterStyle nine;
    EXPECT_EQ(Scan(OneCell(0xC4, 0x1E), nine),
              (std::vector<uint8_t>{14, 1, 1, 1, 1, 1, 1, 14, 14}));
    EXPECT_EQ(Scan(OneCell('A', 0x1E), nine), (std::vector<uint8_t>{14, 1, 1, 1, 1, 1, 1, 14, 1}));
    RasterStyle eight;
    eight.cell_width = 8;
    EXPECT_EQ(Scan(OneCell(0xC4, 0x1E), eight).size(), 8u);
}

// 0xCE has foreground 14 and high half 0xC. Read as blink, bit 7 drops out and the background is
// 4; read as brightness it stays and gives 12.
TEST(RasterScanLine, BitSevenIsBlinkShownVisibleOrABrightBackground) {
    RasterStyle blink;
    EXPECT_EQ(Scan(OneCell('A', 0xCE), blink), (std::vector<uint8_t>{14, 4, 4, 4, 4, 4, 4, 14, 4}));
    RasterStyle bright;
    bright.bright_backgrounds = true;
    EXPECT_EQ(Scan(OneCell('A', 0xCE), bright),
              (std::vector<uint8_t>{14, 12, 12, 12, 12, 12, 12, 14, 12}));
}

TEST(RasterScanLine, PictureWithItsOwnEightDotFontStaysEightDotsWide) {
    CellPicture p = OneCell(0xC4, 0x07);
    // The picture's flag wins over the nine dots that the default style asks for.
    p.eight_dots_only = true;
    EXPECT_EQ(CellWidth(p, RasterStyle{}), 8);
}

TEST(RasterScanLine, AttributeBitThreePicksTheSecondHalfOfA512GlyphFont) {
    CellPicture p = OneCell('A', 0x0E);
    // The font's length alone tells the raster that there are 512 glyphs: 1024 bytes at two bytes
    // a glyph. Growing it keeps the first half as it was.
    p.font.resize(512 * 2, 0);
    p.font[size_t((256 + 'A') * 2)] = 0xF0;  // the second 'A': left half
    RasterStyle eight;
    eight.cell_width = 8;
    // Bit 3 picks the glyph and still counts in the colour, so the foreground is 14 and not 6.
    EXPECT_EQ(Scan(p, eight), (std::vector<uint8_t>{14, 14, 14, 14, 0, 0, 0, 0}));
    p.cells[0].attribute = 0x06;  // bit 3 clear: the first 'A'
    EXPECT_EQ(Scan(p, eight), (std::vector<uint8_t>{6, 0, 0, 0, 0, 0, 0, 6}));
    p.cells[0].attribute = 0x0E;
    // Cutting the second half off puts the same attribute, 0x0E, back on the first 'A'.
    p.font.resize(256 * 2);  // a 256-glyph font ignores bit 3
    EXPECT_EQ(Scan(p, eight), (std::vector<uint8_t>{14, 0, 0, 0, 0, 0, 0, 14}));
}

TEST(RasterScanLine, CellColoursOfA24BitPictureReplaceTheAttributes) {
    CellPicture p = OneCell('A', 0x1E);
    // One pair a cell, foreground first. 200 and 100 do not fit in four bits, so they also show
    // that the indices come out whole; the attribute would have given 14 and 1.
    p.cell_colours = {{200, 100}};
    p.true_palette.resize(256);
    RasterStyle eight;
    eight.cell_width = 8;
    EXPECT_EQ(Scan(p, eight), (std::vector<uint8_t>{200, 100, 100, 100, 100, 100, 100, 200}));
}

// The packed raster is the byte raster two dots a byte, whatever the picture's look.
struct PackedCase {
    const char* name;
    int columns;
    // The width asked for; with eight_dots_only set the cells come out 8 wide even when this is 9.
    int cell_width;
    bool bright;
    bool five_twelve;  // a 512-glyph font
    bool true_colour;  // cell colours (below 16) instead of attributes
    bool eight_dots_only;
};

class RasterPackedLineTest : public testing::TestWithParam<PackedCase> {};

// Draws each text line once packed and once a scan line at a time as bytes, packs the bytes here
// in the plainest way, and compares row by row.
TEST_P(RasterPackedLineTest, IsTheByteRasterTwoDotsAByte) {
    const PackedCase& c = GetParam();
    // A fixed seed gives the same picture on every run, so a failing case can be repeated.
    std::mt19937 random(7);
    CellPicture p;
    p.columns = c.columns;
    p.lines = 2;
    p.font_height = 3;
    p.font.resize(size_t(c.five_twelve ? 512 : 256) * 3);
    for (uint8_t& b : p.font) b = uint8_t(random());
    for (int i = 0; i < p.columns * p.lines; ++i) {
        // Every third cell a line-drawing character, whose ninth dot may repeat the eighth.
        const uint8_t ch = i % 3 == 0 ? uint8_t(0xC0 + random() % 32) : uint8_t(random());
        p.cells.push_back({ch, uint8_t(random())});
        // The colours stay below 16 because a packed dot has only four bits.
        if (c.true_colour)
            p.cell_colours.push_back({uint8_t(random() % 16), uint8_t(random() % 16)});
    }
    p.eight_dots_only = c.eight_dots_only;
    RasterStyle style;
    style.cell_width = c.cell_width;
    style.bright_backgrounds = c.bright;
    const size_t width = size_t(CellWidth(p, style)) * size_t(p.columns);
    // Rounded up, so an odd width keeps its last dot: 5 columns of 9 dots are 45 dots in 23 bytes.
    const size_t stride = (width + 1) / 2;
    for (int line = 0; line < p.lines; ++line) {
        // The 0xEE fill shows any byte the packed raster skips. The 8 bytes after the last row are
        // outside the comparison, so nothing is asked of their contents.
        std::vector<uint8_t> packed(stride * size_t(p.font_height) + 8, 0xEE);
        RasterPackedLine(p, style, line, packed.data(), stride);
        for (int scan = 0; scan < p.font_height; ++scan) {
            std::vector<uint8_t> dots(width);
            RasterScanLine(p, style, line, scan, dots.data());
            // The even dot goes in the high half: dots 14 and 1 make 0xE1. With an odd width the
            // last low half stays 0, and the packed raster must clear it too.
            std::vector<uint8_t> expected(stride, 0);
            for (size_t x = 0; x < width; ++x)
                expected[x / 2] |= uint8_t((dots[x] & 0x0F) << (x % 2 ? 0 : 4));
            const auto at = packed.begin() + std::ptrdiff_t(size_t(scan) * stride);
            EXPECT_EQ(expected, std::vector<uint8_t>(at, at + std::ptrdiff_t(stride)))
                << "line " << line << ", scan " << scan;
        }
    }
}

// Odd numbers of nine-dot cells end in half a byte, and with nine dots every second cell starts in
// the middle of one. A new look needs a row here.
const PackedCase kPackedCases[] = {
    {"NineDotsEvenColumns", 80, 9, false, false, false, false},
    {"NineDotsOddColumns", 5, 9, false, false, false, false},
    {"NineDotsOneColumn", 1, 9, true, false, false, false},
    {"EightDotsOddColumns", 7, 8, false, false, false, false},
    {"EightDotsBrightBackgrounds", 6, 8, true, false, false, false},
    {"FiveHundredTwelveGlyphs", 9, 9, false, true, false, false},
    {"CellColours", 11, 9, false, false, true, false},
    {"OwnEightDotFont", 3, 9, false, false, false, true},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RasterPackedLineTest, testing::ValuesIn(kPackedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OptionCase {
    const char* name;
    // The words after the program's name, which the test puts in front itself.
    std::vector<std::string> words;
    bool ok;
};

class RenderOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(RenderOptionsTest, ParsesOrRefuses) {
    std::vector<std::string> words = GetParam().words;
    words.insert(words.begin(), "kolbrin-render");
    std::vector<const char*> argv;
    // argv points into the strings of words, so the loop must take them by reference, and words
    // must not change until the parse is done.
    for (const std::string& w : words) argv.push_back(w.c_str());
    RenderOptions options;
    std::string error;
    EXPECT_EQ(ParseRenderOptions(int(argv.size()), argv.data(), &options, &error), GetParam().ok)
        << error;
    // A refusal must also say why.
    if (!GetParam().ok) {
        EXPECT_FALSE(error.empty());
    }
}

// After "--" the word "-b" is a file name; without it, "-b" would be an option lacking its value.
// The refused numbers sit beside accepted ones: width 10 against 8, 43 lines against 50, a
// thumbnail of 2 against 200.
const OptionCase kOptionCases[] = {
    {"AllOptions",
     {"-o", "out", "-b", "8", "-l", "50", "-i", "-c", "80", "-S", "-t", "200", "a"},
     true},
    {"DashDashEndsOptions", {"--", "-b"}, true},
    {"BadWidth", {"-b", "10", "a"}, false},
    {"BadLines", {"-l", "43", "a"}, false},
    {"ZeroColumns", {"-c", "0", "a"}, false},
    {"TinyThumbnail", {"-t", "2", "a"}, false},
    {"MissingValue", {"-o"}, false},
    {"Unknown", {"-z", "a"}, false},
};

INSTANTIATE_TEST_SUITE_P(Words, RenderOptionsTest, testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderOptions, ReadsTheValues) {
    const char* argv[] = {"kolbrin-render", "-b",   "8", "-l", "50", "-i", "-c", "80", "-t", "200",
                          "a.ans",          "b.bin"};
    RenderOptions o;
    std::string error;
    // 12 is the number of words in argv, program name included, and must change with the array.
    ASSERT_TRUE(ParseRenderOptions(12, argv, &o, &error));
    EXPECT_EQ(o.style.cell_width, 8);
    EXPECT_TRUE(o.style.bright_backgrounds);
    EXPECT_EQ(o.decode.lines, 50);
    EXPECT_EQ(o.decode.bin_columns, 80);
    EXPECT_EQ(o.thumbnail_width, 200);
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.ans", "b.bin"}));
}

}  // namespace
}  // namespace render
