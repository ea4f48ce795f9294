// Pictures of every kind the kit shows: GIF (giflib), PNG (libpng), JPEG (libjpeg-turbo),
// PCX and BMP (the kit's own readers), told apart by their first bytes. Each is decoded to
// true colour, reduced to fit the largest screen asked for (area averaging) when bigger,
// and shown in 256 colours: its own colours when it has no more than 255, else reduced
// to 255 by libimagequant, dithered. Colour 0 is always black, the colour a mode is
// cleared to, so the screen around a picture is black.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace svgakit {

// Files beyond this are refused; decoded pictures beyond kLargestPixels too.
constexpr long kLargestPictureFile = 64L * 1024 * 1024;
constexpr long kLargestPixels = 32L * 1024 * 1024;

// Reads a whole file of 1 .. largest bytes through DOS; false with the reason in *why.
bool ReadWholeFile(const char* path, long largest, std::vector<uint8_t>* bytes, std::string* why);

enum class PictureFormat : uint8_t { Unknown, Gif, Png, Jpeg, Pcx, Bmp };
PictureFormat PictureFormatOf(const uint8_t* head, size_t size);
const char* PictureFormatName(PictureFormat format);

// True colour, 3 bytes (red, green, blue) a pixel, rows top down.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Each returns true with the picture, or false with the reason in *why.
bool DecodeGifRgb(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why);
bool DecodePng(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why);
bool DecodeJpeg(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why);
bool DecodePcx(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why);
bool DecodeBmp(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why);

// A picture ready for a 256-colour mode.
struct IndexedPicture {
    int width = 0, height = 0;                // as shown
    int source_width = 0, source_height = 0;  // as stored
    bool reduced = false;                     // made smaller to fit
    bool quantised = false;                   // more than 255 colours, reduced to 255
    PictureFormat format = PictureFormat::Unknown;
    std::vector<uint8_t> pixels;  // width x height indexes
    uint8_t palette[768] = {};    // 8-bit red, green, blue; entry 0 black
};

// The picture a true-colour image makes within max_width x max_height.
void IndexPicture(const RgbImage& image, int max_width, int max_height, IndexedPicture* out);
// Reads a file through DOS and makes its picture; false with the reason in *why.
bool LoadPicture(const char* path, int max_width, int max_height, IndexedPicture* out,
                 std::string* why);
// Draws it with its top-left corner at (x, y), clipped to the screen.
void DrawPicture(const IndexedPicture& picture, int x, int y);

}  // namespace svgakit
