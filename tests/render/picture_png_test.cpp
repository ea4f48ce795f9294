// The renderer's PNG files hold exactly the picture's pixels, whatever the file's depth: a
// picture of at most 16 colours goes out as 4 bits a pixel (odd widths included), one of
// more as 8; each read back must give the colours the raster draws.
#include "render/picture_png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/host/png_reader.h"

namespace render {
namespace {

struct PngCase {
    const char* name;
    bool pixels;     // a graphics picture, else cells
    int width;       // pixels, or columns
    int height;      // pixels, or lines
    // The cell cases put 16 here, but MakePicture reads it only for graphics pictures.
    int colours;     // of a graphics picture's palette
    int cell_width;  // 8 or 9
    int depth;       // the file's bits a pixel
};

// GoogleTest finds this by its argument's type and prints the case's name instead of the struct's
// raw bytes.
void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds either kind of picture from a fixed seed, so each run writes the same pixels. A graphics
// picture returns early with no cells or font.
CellPicture MakePicture(const PngCase& c) {
    std::mt19937 random(3);
    CellPicture p;
    if (c.pixels) {
        p.pixel_width = c.width;
        p.pixel_height = c.height;
        for (int i = 0; i < c.colours; ++i) {
            // The green value, 255 - i, differs for every entry, so no two indices share a colour
            // and a wrong index cannot pass as the right one.
            p.pixel_palette.push_back({uint8_t(i * 5), uint8_t(255 - i), uint8_t(i * 37)});
        }
        for (int i = 0; i < c.width * c.height; ++i)
            p.pixels.push_back(uint8_t(random() % c.colours));
        return p;
    }
    p.columns = c.width;
    p.lines = c.height;
    p.font_height = 16;
    // 256 glyphs of 16 rows, one byte a row. The test divides by this same 16 to find its text
    // line and scan line, so the two must change together.
    for (int i = 0; i < 256 * 16; ++i) p.font.push_back(uint8_t(random()));
    for (int i = 0; i < c.width * c.height; ++i) {
        p.cells.push_back({uint8_t(random()), uint8_t(random())});
    }
    for (int i = 0; i < 16; ++i)
        p.palette[size_t(i)] = {uint8_t(i * 16), uint8_t(i * 3), uint8_t(200 - i)};
    return p;
}

class PicturePngTest : public ::testing::TestWithParam<PngCase> {};

// Writes the picture, checks the depth in the file's header, then reads the file back and compares
// each pixel with the colour worked out from the picture itself.
TEST_P(PicturePngTest, ReadsBackAsTheRasterDrawsIt) {
    const PngCase& c = GetParam();
    const CellPicture picture = MakePicture(c);
    RasterStyle style;
    style.cell_width = c.cell_width;
    // The case's name and the process id keep tests running side by side from using one file.
    const std::string path =
        ::testing::TempDir() + "picture_png_" + c.name + "_" + std::to_string(::getpid()) + ".png";
    std::string error;
    ASSERT_TRUE(WritePicturePng(picture, style, path, &error)) << error;

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that byte 24 exists before it is read.
    ASSERT_GT(bytes.size(), 25u);
    // It follows 8 bytes of signature, 8 of chunk length and type, and 4 each of width and height.
    EXPECT_EQ(c.depth, int(uint8_t(bytes[24])));  // IHDR's bit depth
    const pc::Frame frame = ReadPng(path);
    // The frame is in memory by now, so the file can go before the size checks, which may end the
    // test early.
    std::remove(path.c_str());

    // Three nine-dot columns make 27 pixels, so a row of 4-bit pixels ends in half a byte.
    const int width = c.pixels ? c.width : c.width * CellWidth(picture, style);
    const int height = c.pixels ? c.height : c.height * 16;
    ASSERT_EQ(width, frame.width);
    ASSERT_EQ(height, frame.height);
    std::vector<uint8_t> row(static_cast<size_t>(width));
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        if (c.pixels) {
            std::copy_n(picture.pixels.data() + size_t(y) * size_t(width), width, row.data());
        } else {
            RasterScanLine(picture, style, y / 16, y % 16, row.data());
        }
        for (int x = 0; x < width; ++x) {
            const auto& rgb = c.pixels ? picture.pixel_palette[row[size_t(x)]]
                                       : picture.palette[row[size_t(x)] & 0x0F];
            // Packed with red highest: {16, 3, 199} becomes 0x1003C7.
            const uint32_t expected = uint32_t(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
            // Counted, so that a bad picture gives one message and not one a pixel.
            wrong += frame.At(x, y) != expected;
        }
    }
    EXPECT_EQ(0, wrong) << "pixels differ";
}

// 16 and 17 colours stand on either side of the change from 4 bits to 8. Five colours still go out
// as 4 bits, not fewer.
const PngCase kCases[] = {
    {"CellsNineDotsOddWidth", false, 3, 5, 16, 9, 4},
    {"CellsEightDots", false, 80, 4, 16, 8, 4},
    {"PixelsOfFiveColoursOddWidth", true, 7, 9, 5, 9, 4},
    {"PixelsOfSixteenColours", true, 64, 3, 16, 9, 4},
    {"PixelsOfSeventeenColours", true, 31, 4, 17, 9, 8},
    {"PixelsOfTwoHundredFiftySixColours", true, 320, 20, 256, 9, 8},
};

INSTANTIATE_TEST_SUITE_P(Cases, PicturePngTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render
