/*
 * Builds small picture files byte by byte in memory, hands them to the decoders and checks what
 * comes out. The BMP and PCX builders write whatever sizes, depths and data they are given without
 * checking that these agree, so they serve the cases that must decode as well as those that must
 * be refused. Decoded pictures are sampled as rrggbb text at chosen points. The later tests start
 * from RGB pixels made in place and check how IndexPicture fits them to a palette and a screen
 * size, and that PictureFormatOf knows a file by its first bytes.
 */
#include "kits/svga/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace svgakit {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as BMP fields are stored; the cast drops whatever lies above bit 15.
void Le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Two little-endian words, low one first: 54 goes out as 36 00 00 00 in hex.
void Le32(Bytes& b, uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

// A BMP with a 40-byte header: `bits`, `compression`, a palette of `colours` BGRx entries
// and the pixel bytes as given.
Bytes Bmp(int width, int height, int bits, uint32_t compression, const Bytes& palette,
          const Bytes& pixels) {
    Bytes b = {'B', 'M'};
    // The pixels follow the 14-byte file header, the 40-byte picture header and the palette: with
    // the 8-byte, two-colour palette they start at byte 62.
    const uint32_t offset = 54 + uint32_t(palette.size());
    // The size follows from the bytes really given, not from width x height, so a case can promise
    // more pixels than it holds.
    Le32(b, offset + uint32_t(pixels.size()));
    Le32(b, 0);
    Le32(b, offset);
    Le32(b, 40);
    Le32(b, uint32_t(width));
    // The height takes bytes 22 to 25, which the top-down case overwrites afterwards; a field
    // added or moved before it would break that case.
    Le32(b, uint32_t(height));
    Le16(b, 1);
    Le16(b, uint32_t(bits));
    Le32(b, compression);
    Le32(b, uint32_t(pixels.size()));
    Le32(b, 0);
    Le32(b, 0);
    // Four bytes an entry, so the two-colour palette gives 2, and pictures without a palette give
    // 0.
    Le32(b, uint32_t(palette.size() / 4));
    Le32(b, 0);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// A PCX header of `bits` a plane, `planes`, `line` bytes a plane's line; the rest after.
Bytes Pcx(int width, int height, int bits, int planes, int line, const Bytes& palette16,
          const Bytes& body) {
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = uint8_t(bits);
    // PCX stores the last column and row, not the size: width 64 goes in as 63. Only the low byte
    // of each is written, so a side can be at most 256.
    b[8] = uint8_t(width - 1);
    b[10] = uint8_t(height - 1);
    // The header has room for 16 colours of three bytes; a shorter palette leaves the remaining
    // entries black.
    std::memcpy(&b[16], palette16.data(), std::min<size_t>(48, palette16.size()));
    b[65] = uint8_t(planes);
    b[66] = uint8_t(line);
    // The body goes in as it stands, so each caller must have run-length coded it already.
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Rows lie one after another without padding, three bytes a pixel: in a picture 2 wide, (1, 1)
// starts at byte (1 * 2 + 1) * 3 = 9. The point isn't checked against the picture's size, so cases
// must name points inside it.
std::string Pixel(const RgbImage& image, int x, int y) {
    char text[8];
    const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    std::snprintf(text, sizeof text, "%02x%02x%02x", p[0], p[1], p[2]);
    return text;
}

struct ReadCase {
    const char* name;
    Bytes bytes;
    // The decoders share one signature, which lets a single test body serve every format.
    bool (*decode)(const std::vector<uint8_t>&, RgbImage*, std::string*);
    int width, height;
    std::vector<std::pair<std::pair<int, int>, std::string>> pixels;  // (x, y) -> rrggbb
};

class PictureReadTest : public ::testing::TestWithParam<ReadCase> {};

// A failed decode has to end the test here, since the sampling below would index pixels that may
// not exist.
TEST_P(PictureReadTest, PixelsComeOutInTheirColoursTopRowFirst) {
    RgbImage image;
    std::string why;
    ASSERT_TRUE(GetParam().decode(GetParam().bytes, &image, &why)) << why;
    EXPECT_EQ(image.width, GetParam().width);
    EXPECT_EQ(image.height, GetParam().height);
    for (const auto& [at, colour] : GetParam().pixels) {
        EXPECT_EQ(Pixel(image, at.first, at.second), colour) << at.first << "," << at.second;
    }
}

// Palettes: entry 0 red, 1 blue (BMP stores blue, green, red, 0).
const Bytes kBmpPalette = {0, 0, 255, 0, 255, 0, 0, 0};
// Stored red, green, blue, unlike the BMP palette; entries 2 and 3 are green and white.
const Bytes kPcxPalette16 = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};

// BMP rows are padded to four bytes, hence the zeros after the pixels: two 24-bit pixels take 6
// bytes and 2 of padding. Packed pixels start at the high bits, so 0x10 is index 1 then 0, and in
// the 1-bit case pixel 8 is the top bit of the second byte. The 16-bit word 0x7C00 has all five
// red bits set and must widen to ff, not f8. Case names become test names, so they keep to
// letters, digits and underscores and must differ.
INSTANTIATE_TEST_SUITE_P(
    Formats, PictureReadTest,
    ::testing::Values(
        // 2 x 2, bottom-up: the file's first row is the picture's last.
        ReadCase{"bmp_24_bits_bottom_up",
                 Bmp(2, 2, 24, 0, {}, {0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0}),
                 DecodeBmp,
                 2,
                 2,
                 {{{0, 1}, "ff0000"}, {{1, 1}, "0000ff"}, {{0, 0}, "ffffff"}, {{1, 0}, "000000"}}},
        ReadCase{"bmp_8_bits_top_down",
                 [] {
                     Bytes b = Bmp(3, 1, 8, 0, kBmpPalette, {1, 0, 1, 0});
                     // A negative height marks rows stored from the top down. One row can't show
                     // the order, so what this checks is that the height comes out as 1 and the
                     // row is still read.
                     b[22] = 0xFF, b[23] = 0xFF, b[24] = 0xFF, b[25] = 0xFF;  // height -1
                     return b;
                 }(),
                 DecodeBmp,
                 3,
                 1,
                 {{{0, 0}, "0000ff"}, {{1, 0}, "ff0000"}, {{2, 0}, "0000ff"}}},
        ReadCase{"bmp_4_bits",
                 Bmp(3, 1, 4, 0, kBmpPalette, {0x10, 0x10, 0, 0}),
                 DecodeBmp,
                 3,
                 1,
                 {{{0, 0}, "0000ff"}, {{1, 0}, "ff0000"}, {{2, 0}, "0000ff"}}},
        ReadCase{"bmp_1_bit",
                 Bmp(9, 1, 1, 0, kBmpPalette, {0x80, 0x80, 0, 0}),
                 DecodeBmp,
                 9,
                 1,
                 {{{0, 0}, "0000ff"}, {{1, 0}, "ff0000"}, {{8, 0}, "0000ff"}}},
        // Run-length 8 bits: three of colour 1, then three literal bytes 0 1 0 (padded to a
        // word), the end of the picture.
        ReadCase{"bmp_rle8",
                 Bmp(6, 1, 8, 1, kBmpPalette, {3, 1, 0, 3, 0, 1, 0, 0, 0, 1}),
                 DecodeBmp,
                 6,
                 1,
                 {{{0, 0}, "0000ff"},
                  {{2, 0}, "0000ff"},
                  {{3, 0}, "ff0000"},
                  {{4, 0}, "0000ff"},
                  {{5, 0}, "ff0000"}}},
        ReadCase{"bmp_16_bits_555",
                 Bmp(2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}),
                 DecodeBmp,
                 2,
                 1,
                 {{{0, 0}, "ff0000"}, {{1, 0}, "0000ff"}}},
        // 8 bits, one plane: a run of 3 of index 1, the palette at the end after 12.
        ReadCase{"pcx_256_colours",
                 [] {
                     Bytes body = {0xC3, 1, 0};  // 3 x index 1, then the pad byte 0
                     // The byte 12 announces the 256-colour palette, 768 bytes at the very end of
                     // the file. The header's own palette is left black here, so the green
                     // expected below can only come from this one.
                     body.push_back(12);
                     Bytes palette(768, 0);
                     palette[0] = 255;      // 0 red
                     palette[3 + 1] = 255;  // 1 green
                     body.insert(body.end(), palette.begin(), palette.end());
                     // A line is 4 bytes for 3 pixels because PCX lines have an even length; the
                     // fourth byte must not show up as a pixel.
                     return Pcx(3, 1, 8, 1, 4, {}, body);
                 }(),
                 DecodePcx,
                 3,
                 1,
                 {{{0, 0}, "00ff00"}, {{2, 0}, "00ff00"}}},
        // Four 1-bit planes: bit p of each pixel from plane p; pixel 0 is index 1 (blue).
        ReadCase{"pcx_16_colours_in_planes",
                 Pcx(2, 1, 1, 4, 2, kPcxPalette16, {0x80, 0, 0x40, 0, 0, 0, 0, 0}),
                 DecodePcx,
                 2,
                 1,
                 {{{0, 0}, "0000ff"}, {{1, 0}, "00ff00"}}},
        // Three planes, red, green, blue; 255 is written as a run of one (0xC1 255).
        ReadCase{"pcx_true_colour",
                 Pcx(2, 1, 8, 3, 2, {}, {0xC1, 255, 0, 0, 0, 0, 0xC1, 255}),
                 DecodePcx,
                 2,
                 1,
                 {{{0, 0}, "ff0000"}, {{1, 0}, "0000ff"}}},
        ReadCase{"pcx_black_and_white",
                 Pcx(9, 1, 1, 1, 2, {}, {0x80, 0x00}),
                 DecodePcx,
                 9,
                 1,
                 {{{0, 0}, "ffffff"}, {{1, 0}, "000000"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// No size or pixels are expected, as a refused file has no picture to compare.
struct BadCase {
    const char* name;
    Bytes bytes;
    bool (*decode)(const std::vector<uint8_t>&, RgbImage*, std::string*);
};

class PictureRefusedTest : public ::testing::TestWithParam<BadCase> {};

// The reason starts out empty, so the decoder itself must fill it in when it refuses.
TEST_P(PictureRefusedTest, DamagedOrHugeFilesAreRefusedWithAReason) {
    RgbImage image;
    std::string why;
    EXPECT_FALSE(GetParam().decode(GetParam().bytes, &image, &why));
    EXPECT_NE(why, "");
}

// The huge picture claims 60000 x 60000 x 3 bytes, over 10 GB, while holding no pixels at all. The
// short PCX line gives 2 bytes for 64 pixels of 8 bits. The torn PNG stops just after its
// signature, and the torn JPEG announces a 16-byte segment that isn't there.
INSTANTIATE_TEST_SUITE_P(
    Hostile, PictureRefusedTest,
    ::testing::Values(BadCase{"bmp_header_only", Bytes{'B', 'M', 0, 0}, DecodeBmp},
                      BadCase{"bmp_huge", Bmp(60000, 60000, 24, 0, {}, {}), DecodeBmp},
                      BadCase{"bmp_zero_width", Bmp(0, 5, 24, 0, {}, {0, 0, 0, 0}), DecodeBmp},
                      BadCase{"bmp_pixels_past_the_end", Bmp(2, 2, 7, 0, {}, {0}), DecodeBmp},
                      BadCase{"pcx_five_planes", Pcx(2, 1, 8, 5, 2, {}, {0, 0}), DecodePcx},
                      BadCase{"pcx_line_too_short", Pcx(64, 1, 8, 1, 2, {}, {0, 0}), DecodePcx},
                      BadCase{"png_torn", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0},
                              DecodePng},
                      BadCase{"jpeg_torn", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, DecodeJpeg}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexPictureTest, FewColoursStayExactWithBlackAsColourZero) {
    RgbImage image{2, 1, {255, 0, 0, 0, 0, 255}};
    IndexedPicture p;
    IndexPicture(image, 1024, 768, &p);
    EXPECT_FALSE(p.quantised);
    EXPECT_FALSE(p.reduced);
    EXPECT_EQ(p.palette[0] + p.palette[1] + p.palette[2], 0);
    ASSERT_EQ(p.pixels.size(), 2u);
    // Looked up through the palette, so the test doesn't care which entry each colour gets. The
    // colours contain zero bytes, hence memcmp with a length rather than a string compare.
    EXPECT_EQ(std::memcmp(&p.palette[p.pixels[0] * 3], "\xFF\x00\x00", 3), 0);
    EXPECT_EQ(std::memcmp(&p.palette[p.pixels[1] * 3], "\x00\x00\xFF", 3), 0);
}

// Red follows x and green follows y, so all 4096 pixels differ, far more than a palette holds.
TEST(IndexPictureTest, TrueColourIsReducedTo255ColoursAboveBlack) {
    RgbImage image{64, 64, {}};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.rgb.push_back(uint8_t(x * 4));
            image.rgb.push_back(uint8_t(y * 4));
            image.rgb.push_back(uint8_t((x + y) * 2));
        }
    }
    IndexedPicture p;
    IndexPicture(image, 1024, 768, &p);
    EXPECT_TRUE(p.quantised);
    EXPECT_EQ(p.palette[0] + p.palette[1] + p.palette[2], 0);
    // Entry 0 stays out of use even for the pixel at (0, 0), which is itself black.
    for (uint8_t index : p.pixels) ASSERT_GE(index, 1);
}

TEST(IndexPictureTest, BigPictureIsReducedToFitKeepingItsShape) {
    RgbImage image{1600, 1200, std::vector<uint8_t>(1600 * 1200 * 3, 200)};
    IndexedPicture p;
    IndexPicture(image, 1024, 768, &p);
    // Both sides shrink by the same 0.64, which fills the limits exactly.
    EXPECT_TRUE(p.reduced);
    EXPECT_EQ(p.width, 1024);
    EXPECT_EQ(p.height, 768);
    RgbImage tall{100, 3000, std::vector<uint8_t>(100 * 3000 * 3, 50)};
    // Here the height decides: 768 / 3000 = 0.256, and 100 x 0.256 = 25.6 is cut to 25. The result
    // object is used again, so the second call must replace the first picture's values.
    IndexPicture(tall, 1024, 768, &p);
    EXPECT_EQ(p.height, 768);
    EXPECT_EQ(p.width, 25);
}

// The lengths leave out the literal's closing zero. The last sample is a terminal escape sequence,
// which matches no picture signature.
TEST(PictureFormatTest, FirstBytesTellTheFormat) {
    EXPECT_EQ(PictureFormatOf(reinterpret_cast<const uint8_t*>("\x89PNG\r\n\x1A\n"), 8),
              PictureFormat::Png);
    EXPECT_EQ(PictureFormatOf(reinterpret_cast<const uint8_t*>("\xFF\xD8\xFF\xE0"), 4),
              PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatOf(reinterpret_cast<const uint8_t*>("GIF89a"), 6), PictureFormat::Gif);
    EXPECT_EQ(PictureFormatOf(reinterpret_cast<const uint8_t*>("\x1B[0m"), 4),
              PictureFormat::Unknown);
}

}  // namespace
}  // namespace svgakit
