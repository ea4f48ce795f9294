// GIF files through the kit: what GifInfo reports, what DrawGif puts on the screen, and
// files it refuses without drawing anything.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gif_fixture.h"
#include "kit_fixture.h"
#include "kits/svga/svgakit.h"

namespace {

using giftest::Encode;
using giftest::GifPicture;
using giftest::Pattern;
using giftest::Ramp;
using kittest::KitTest;

// What one GifInfo call returned and wrote. The sizes are signed 16-bit numbers, so a size above
// 32,767 reads back negative; the palette has room for 256 entries of three bytes.
struct Info {
    int16_t result, width, height, colours;
    std::array<uint8_t, 768> palette;
};

class GifTest : public KitTest {
  protected:
    // The palette starts as 0xEE bytes, so a zero found in it afterwards was written by GifInfo.
    // The other fields start at zero.
    Info Read(const std::string& path) {
        Info i{};
        i.palette.fill(0xEE);
        i.result =
            svgakit::GifInfo(path.c_str(), &i.width, &i.height, &i.colours, i.palette.data());
        return i;
    }
    // Every pixel of the screen is 0 except those of the image drawn at (x, y).
    void ExpectDrawn(const giftest::Image& image, int x, int y) {
        // The size comes from the mode that is on, so a mode must be set before this is called.
        const int w = svgakit::ScreenWidth(), h = svgakit::ScreenHeight();
        int mismatches = 0;
        for (int sy = 0; sy < h; ++sy) {
            for (int sx = 0; sx < w; ++sx) {
                // Turns a screen position into one inside the image. For an image with left 5
                // drawn at x 10, screen column 15 gives ix 0 and column 14 gives -1, which is
                // outside.
                const int ix = sx - x - image.left, iy = sy - y - image.top;
                const bool inside = ix >= 0 && iy >= 0 && ix < image.width && iy < image.height;
                const uint8_t want = inside ? image.pixels[size_t(iy * image.width + ix)] : 0;
                // Each mismatch is counted, but just the first four are described; a wholly wrong
                // screen would otherwise print a message per pixel.
                if (Pixel(sx, sy) != want && ++mismatches < 5) {
                    ADD_FAILURE() << "pixel " << sx << "," << sy << " is " << int(Pixel(sx, sy))
                                  << ", not " << int(want);
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
};

TEST_F(GifTest, InfoGivesSizeColourCountAndTheGlobalTable) {
    for (bool gif89 : {false, true}) {
        GifPicture picture;
        picture.width = 40;
        picture.height = 30;
        picture.global_table = Ramp(16);
        picture.images.push_back(Pattern(40, 30, 16));
        picture.gif89 = gif89;
        const std::string bytes = Encode(picture);
        // Makes sure the two passes really read two versions of the format.
        ASSERT_EQ(bytes.substr(0, 6), gif89 ? "GIF89a" : "GIF87a");
        const Info i = Read(MakeFile("SMALL.GIF", bytes));
        EXPECT_EQ(i.result, 1);
        EXPECT_EQ(i.width, 40);
        EXPECT_EQ(i.height, 30);
        EXPECT_EQ(i.colours, 16);
        // Entry 15 of Ramp(16) is (15, 255 - 15, 4 x 15) = (15, 240, 60), so the levels come back
        // with 8 bits and are not scaled down to the DAC's 6.
        EXPECT_EQ(i.palette[15 * 3], 15);
        EXPECT_EQ(i.palette[15 * 3 + 1], 240);
        EXPECT_EQ(i.palette[15 * 3 + 2], 60);
        // Entry 16 starts at byte 48, the first one past the table. Read filled it with 0xEE, so
        // GifInfo has to clear it.
        EXPECT_EQ(i.palette[16 * 3], 0) << "past the table";
    }
}

TEST_F(GifTest, DrawPutsTheImageAtItsCornerAndClipsItToTheScreen) {
    const std::string path = MakeFile("PIC.GIF", giftest::SimpleGif(100, 60));
    const giftest::Image image = Pattern(100, 60, 256);
    ASSERT_EQ(svgakit::Set320x200(), 1);
    // The picture covers columns 110 to 209 and rows 70 to 129, so nothing is clipped yet.
    EXPECT_EQ(svgakit::DrawGif(1, 110, 70, path.c_str()), 1);
    ExpectDrawn(image, 110, 70);
    // At (-30, -20) the first 30 columns and 20 rows fall off the screen; at (250, 170) just 70
    // columns and 30 rows are left on it.
    for (auto [x, y] : {std::pair{-30, -20}, std::pair{250, 170}}) {
        // Setting the mode again has to wipe the previous picture, because ExpectDrawn wants 0
        // everywhere outside the new one.
        ASSERT_EQ(svgakit::Set320x200(), 1);
        EXPECT_EQ(svgakit::DrawGif(1, int16_t(x), int16_t(y), path.c_str()), 1);
        ExpectDrawn(image, x, y);
    }
}

TEST_F(GifTest, DrawInABankedModeCrossesBanks) {
    const std::string path = MakeFile("WIDE.GIF", giftest::SimpleGif(700, 300));
    ASSERT_EQ(svgakit::Set800x600(), 1);
    // The first pixel lies at 150 x 800 + 50 = 120,050 and the last at 449 x 800 + 749 = 359,949,
    // so the picture runs from 64 KB bank 1 to bank 5. Each change of bank falls inside a drawn
    // row: bank 2 starts at column 672 of row 163.
    EXPECT_EQ(svgakit::DrawGif(1, 50, 150, path.c_str()), 1);
    ExpectDrawn(Pattern(700, 300, 256), 50, 150);
}

TEST_F(GifTest, InterlacedPictureDrawsItsRowsInPlace) {
    // The file stores rows 0, 8, 16, 24, 32, then 4, 12 and so on. Drawn in file order, row 8
    // would land on screen row 1. A height of 37 is no multiple of 8, so the passes have 5, 5, 9
    // and 18 rows.
    const std::string path = MakeFile("LACED.GIF", giftest::SimpleGif(64, 37, true));
    ASSERT_EQ(svgakit::Set320x200(), 1);
    EXPECT_EQ(svgakit::DrawGif(1, 0, 0, path.c_str()), 1);
    ExpectDrawn(Pattern(64, 37, 256), 0, 0);
}

TEST_F(GifTest, LocalTableOffsetTransparencyAndOnlyTheFirstImage) {
    GifPicture picture;
    picture.width = 50;
    picture.height = 40;
    // Two global colours against eight local ones, so the reported count tells which table was
    // used.
    picture.global_table = Ramp(2);
    giftest::Image first = Pattern(20, 10, 8, 5, 7);
    first.local_table = Ramp(8);
    // Ramp gives entry 7 a blue of 28; 99 occurs in neither ramp, so it marks the local table.
    for (auto& c : first.local_table) c.Blue = 99;
    picture.images.push_back(first);
    picture.images.push_back(Pattern(50, 40, 2));  // a second frame, never shown
    picture.transparent = 3;                       // shown as the colour it indexes
    const std::string path = MakeFile("ANIM.GIF", Encode(picture));
    const Info i = Read(path);
    EXPECT_EQ(i.result, 1);
    // The size is that of the logical screen, 50 x 40, not the 20 x 10 of the first image.
    EXPECT_EQ(i.width, 50);
    EXPECT_EQ(i.height, 40);
    EXPECT_EQ(i.colours, 8);
    EXPECT_EQ(i.palette[7 * 3 + 2], 99) << "the first image's own table";
    ASSERT_EQ(svgakit::Set320x200(), 1);
    EXPECT_EQ(svgakit::DrawGif(1, 10, 10, path.c_str()), 1);
    ExpectDrawn(first, 10, 10);
    // Image pixel (3, 0) holds (3 + 3 x 0) mod 8 = 3, the transparent index, and the image's own
    // offset (5, 7) is added to the drawing position.
    EXPECT_EQ(Pixel(10 + 5 + 3, 10 + 7), 3) << "the transparent index is drawn";
}

TEST_F(GifTest, PictureLargerThanEveryScreenIsDescribedWithoutDecoding) {
    // The raster is cut short, but the size is what the viewer needs to say it is too big.
    std::string bytes = giftest::SimpleGif(1100, 100);
    bytes.resize(bytes.size() / 2);
    // The hostile cases below expect a 120 x 80 file with a cut raster to be refused; here the
    // width of 1100 is beyond the widest mode, 1024, and the call succeeds.
    const Info i = Read(MakeFile("BIG.GIF", bytes));
    EXPECT_EQ(i.result, 1);
    EXPECT_EQ(i.width, 1100);
    EXPECT_EQ(i.height, 100);
}

TEST_F(GifTest, HugeSizeFieldsAreReportedButNeverDecodedOrDrawn) {
    std::string bytes = giftest::SimpleGif(120, 80);
    // Bytes 6 and 8 hold the screen's width and height. The image descriptor follows 6 bytes of
    // signature, 7 of screen descriptor and 768 of colour table, with its width 5 bytes in and its
    // height 7 bytes in.
    for (size_t at : {size_t(6), size_t(8), size_t(6 + 7 + 768 + 5), size_t(6 + 7 + 768 + 7)}) {
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xFF);
    }
    const std::string path = MakeFile("HUGE.GIF", bytes);
    const Info i = Read(path);
    // 65,535 comes back as -1 in an int16_t, and the cast recovers it.
    EXPECT_EQ(uint16_t(i.width), 65535);
    EXPECT_EQ(uint16_t(i.height), 65535);
    ASSERT_EQ(svgakit::Set320x200(), 1);
    EXPECT_EQ(svgakit::DrawGif(1, 0, 0, path.c_str()), 0);
    EXPECT_EQ(Pixel(0, 0), 0);
}

// Where the first image's descriptor starts in a file of SimpleGif (256-entry global table).
constexpr size_t kImageAt = 6 + 7 + 768;

// A name for the test and a function that builds its file. A plain function pointer is enough
// because the lambdas capture nothing, and no file is encoded until its test runs.
struct HostileCase {
    const char* name;
    std::string (*make)();
};

std::string Truncated(size_t keep) {
    std::string bytes = giftest::SimpleGif(120, 80);
    // Without the min, a keep beyond the end would pad the file with zero bytes instead of leaving
    // it whole.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

std::string WithByte(std::string bytes, size_t at, uint8_t value) {
    bytes[at] = char(value);
    return bytes;
}

// Stores the low byte first, as GIF does: 0xFFF0 becomes F0 FF. Both at and at + 1 must lie inside
// the file.
std::string WithWord(std::string bytes, size_t at, uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
    return bytes;
}

// Offsets from kImageAt: 1 is the image's left edge, 5 its width, 7 its height and 10 the LZW code
// size. Truncated(10) ends inside the screen descriptor (bytes 6 to 12) and Truncated(300) inside
// the colour table (bytes 13 to 780).
const HostileCase kHostile[] = {
    {"Empty", [] { return std::string(); }},
    {"NotAGif", [] { return std::string("PK\3\4 this is no picture at all"); }},
    {"HeaderOnly", [] { return Truncated(6); }},
    {"CutInTheScreenDescriptor", [] { return Truncated(10); }},
    {"CutInTheColourTable", [] { return Truncated(300); }},
    {"CutInTheImageDescriptor", [] { return Truncated(kImageAt + 4); }},
    {"CutInTheRaster", [] { return Truncated(kImageAt + 400); }},
    {"CutBeforeTheRasterEnds", [] { return Truncated(giftest::SimpleGif(120, 80).size() - 3); }},
    {"ZeroScreenSize", [] { return WithWord(WithWord(giftest::SimpleGif(120, 80), 6, 0), 8, 0); }},
    {"ZeroImageSize", [] { return WithWord(giftest::SimpleGif(120, 80), kImageAt + 5, 0); }},
    {"ImageWiderThanTheScreen",
     [] { return WithWord(giftest::SimpleGif(120, 80), kImageAt + 5, 0xFFFF); }},
    {"ImageTallerThanTheScreen",
     [] { return WithWord(giftest::SimpleGif(120, 80), kImageAt + 7, 0xFFFF); }},
    {"ImageOffsetOutOfTheScreen",
     [] { return WithWord(giftest::SimpleGif(120, 80), kImageAt + 1, 0xFFF0); }},
    {"SizesBeyondTheData",
     [] {
         std::string bytes = giftest::SimpleGif(120, 80);
         // Screen and image grow together to 1000 x 700, so the image still fits its screen and
         // the largest mode. What disagrees is the raster, which has 9,600 pixels for 700,000
         // places.
         for (size_t at : {size_t(6), kImageAt + 5}) bytes = WithWord(bytes, at, 1000);
         for (size_t at : {size_t(8), kImageAt + 7}) bytes = WithWord(bytes, at, 700);
         return bytes;
     }},
    {"LzwCodeSizeZero", [] { return WithByte(giftest::SimpleGif(120, 80), kImageAt + 10, 0); }},
    {"LzwCodeSizeTwelve", [] { return WithByte(giftest::SimpleGif(120, 80), kImageAt + 10, 12); }},
    {"LzwCodeSizeHuge", [] { return WithByte(giftest::SimpleGif(120, 80), kImageAt + 10, 0xFF); }},
    {"GarbledRaster",
     [] {
         std::string bytes = giftest::SimpleGif(120, 80);
         // Starts at the first data byte, after the code size and the first block's length, and
         // stops before the last two bytes, the raster's terminator and the file's trailer.
         for (size_t at = kImageAt + 12; at < bytes.size() - 2; at += 7) bytes[at] = char(0xFF);
         return bytes;
     }},
    {"NoImage",
     [] {
         std::string bytes = giftest::SimpleGif(120, 80).substr(0, kImageAt);
         // The semicolon is the GIF trailer, so the file ends properly but holds no image.
         return bytes + ";";
     }},
};

class HostileGifTest : public GifTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileGifTest, IsRefusedAndNothingIsDrawn) {
    const std::string bytes = GetParam().make();
    // For files that reach into the raster, a good file is read first. Its result of 1 shows that
    // the undamaged picture is accepted, and sizes kept from it would show up in the zero checks
    // below.
    if (bytes.size() > kImageAt + 10 && bytes.substr(0, 3) == "GIF") {
        ASSERT_EQ(Read(MakeFile("GOOD.GIF", giftest::SimpleGif(120, 80))).result, 1);
    }
    const std::string path = MakeFile("BAD.GIF", bytes);
    const Info i = Read(path);
    EXPECT_EQ(i.result, 0);
    EXPECT_EQ(i.width, 0);
    EXPECT_EQ(i.height, 0);
    EXPECT_EQ(i.colours, 0);
    ASSERT_EQ(svgakit::Set320x200(), 1);
    EXPECT_EQ(svgakit::DrawGif(1, 0, 0, path.c_str()), 0);
    // Counts over the whole screen, so a picture drawn in part before the refusal is noticed too.
    int drawn = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) drawn += Pixel(x, y) != 0;
    }
    EXPECT_EQ(drawn, 0);
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostileGifTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, MissingFileIsRefused) {
    // Drive D: is mounted on the scratch directory, so it is the file that is missing and not the
    // drive.
    EXPECT_EQ(Read("D:\\NOSUCH.GIF").result, 0);
    EXPECT_EQ(svgakit::DrawGif(1, 0, 0, "D:\\NOSUCH.GIF"), 0);
}

}  // namespace
