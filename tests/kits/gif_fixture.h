// GIF files made for the tests with giflib's encoder, in memory: a logical screen, one or
// two images (interlaced or not, with a local colour table or none), an optional graphic
// control block with a transparent index, and the version the file declares.
#pragma once
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace giftest {

struct Image {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<uint8_t> pixels;            // width x height indexes, rows from the top
    std::vector<GifColorType> local_table;  // empty: the global table
};

struct GifPicture {
    int width = 0, height = 0;
    std::vector<GifColorType> global_table;  // a power of two entries, or empty
    std::vector<Image> images;
    int transparent = -1;  // graphic control block before the first image
    bool gif89 = true;
};

inline int Append(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), size_t(count));
    return count;
}

inline std::string Encode(const GifPicture& picture) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    if (gif == nullptr) return out;
    EGifSetGifVersion(gif, picture.gif89);
    auto map_of = [](const std::vector<GifColorType>& table) -> ColorMapObject* {
        if (table.empty()) return nullptr;
        return GifMakeMapObject(int(table.size()), table.data());
    };
    ColorMapObject* global = map_of(picture.global_table);
    EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global);
    for (size_t i = 0; i < picture.images.size(); ++i) {
        const Image& image = picture.images[i];
        if (i == 0 && picture.transparent >= 0) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = picture.transparent;
            GifByteType block[4];
            EGifGCBToExtension(&gcb, block);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        ColorMapObject* local = map_of(image.local_table);
        // giflib forgets (without freeing) the previous image's local table when the next
        // image has none: free it here.
        if (local == nullptr && gif->Image.ColorMap != nullptr) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced,
                         local);
        std::vector<GifPixelType> row(static_cast<size_t>(image.width));
        auto put_row = [&](int y) {
            for (int x = 0; x < image.width; ++x)
                row[size_t(x)] = image.pixels[size_t(y * image.width + x)];
            EGifPutLine(gif, row.data(), image.width);
        };
        if (image.interlaced) {
            static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kStart[pass]; y < image.height; y += kStep[pass]) put_row(y);
            }
        } else {
            for (int y = 0; y < image.height; ++y) put_row(y);
        }
        GifFreeMapObject(local);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    return out;
}

// A table of n colours: entry i is (i, 255 - i, 4 i), so every entry differs.
inline std::vector<GifColorType> Ramp(int n) {
    std::vector<GifColorType> table(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) table[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(4 * i)};
    return table;
}

// An image whose pixel (x, y) is (x + 3 y) mod colours.
inline Image Pattern(int width, int height, int colours, int left = 0, int top = 0) {
    Image image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.pixels[size_t(y * width + x)] = uint8_t((x + 3 * y) % colours);
    }
    return image;
}

inline std::string SimpleGif(int width, int height, bool interlaced = false) {
    GifPicture picture;
    picture.width = width;
    picture.height = height;
    picture.global_table = Ramp(256);
    picture.images.push_back(Pattern(width, height, 256));
    picture.images[0].interlaced = interlaced;
    return Encode(picture);
}

}  // namespace giftest
