/*
 * Turns a picture file into 8-bit indexed pixels and puts them on the screen. LoadPicture reads
 * the whole file, tells the format from its first bytes, has the matching decoder produce RGB, and
 * passes that to IndexPicture, which shrinks it to the given limits and reduces it to at most 256
 * colours. Index 0 is kept for black throughout, so both ways of choosing colours number theirs
 * from 1. DrawPicture then copies the indexes into video memory, clipped by the shared Screen, so
 * a graphics mode must be set first; it does not use the picture's palette, which is left to the
 * caller.
 */
#include "kits/svga/picture.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "kits/svga/screen.h"
#include "runtime/io.h"

namespace svgakit {

namespace {

// Area averaging: each shown pixel is the mean of the stored pixels it covers.
RgbImage Reduce(const RgbImage& in, int width, int height) {
    RgbImage out;
    out.width = width;
    out.height = height;
    out.rgb.assign(size_t(width) * size_t(height) * 3, 0);
    std::vector<uint64_t> sums(static_cast<size_t>(width) * 3);
    std::vector<uint32_t> counts(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const int y0 = int(int64_t(y) * in.height / height);
        // The ranges meet without gaps: 5 rows reduced to 2 give rows 0 to 1 and 2 to 4. Taking at
        // least one row, and below one column, keeps every count above zero for the division
        // later.
        const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * in.height / height));
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (int sy = y0; sy < y1; ++sy) {
            const uint8_t* row = &in.rgb[size_t(sy) * size_t(in.width) * 3];
            for (int x = 0; x < width; ++x) {
                const int x0 = int(int64_t(x) * in.width / width);
                const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * in.width / width));
                for (int sx = x0; sx < x1; ++sx) {
                    for (int k = 0; k < 3; ++k) sums[size_t(x) * 3 + size_t(k)] += row[sx * 3 + k];
                }
                counts[size_t(x)] += uint32_t(x1 - x0);
            }
        }
        uint8_t* out_row = &out.rgb[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                const uint64_t n = counts[size_t(x)];
                // Adding half the count rounds to the nearest value: 3 and 4 sum to 7, and (7 + 1)
                // / 2 = 4.
                out_row[x * 3 + k] = uint8_t((sums[size_t(x) * 3 + size_t(k)] + n / 2) / n);
            }
        }
    }
    return out;
}

// The picture's own colours, when it has at most 255 of them other than black.
bool ExactColours(const RgbImage& image, IndexedPicture* out) {
    std::unordered_map<uint32_t, uint8_t> index;
    // The entry is reserved even when the picture has no black. Its palette bytes are not written
    // here; they rely on IndexPicture having cleared the palette.
    index[0] = 0;  // black is colour 0
    const size_t count = size_t(image.width) * size_t(image.height);
    out->pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &image.rgb[i * 3];
        const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        auto it = index.find(key);
        if (it == index.end()) {
            // The map counts black, so a 256th other colour stops the work here with pixels only
            // partly filled; Quantise then fills them anew. Below this limit the new number is at
            // most 255 and fits a byte.
            if (index.size() >= 256) return false;
            const uint8_t n = uint8_t(index.size());
            it = index.emplace(key, n).first;
            std::memcpy(&out->palette[n * 3], p, 3);
        }
        // Colours are numbered as they first appear: red, black, red, white becomes 1, 0, 1, 2.
        out->pixels[i] = it->second;
    }
    return true;
}

// More colours: libimagequant finds 255, dithered, shifted up by one past black.
void Quantise(const RgbImage& image, IndexedPicture* out) {
    const size_t count = size_t(image.width) * size_t(image.height);
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&rgba[i * 4], &image.rgb[i * 3], 3);
        rgba[i * 4 + 3] = 255;
    }
    // If quantising fails, the pixels keep this 0 and the picture is black.
    out->pixels.assign(count, 0);
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 255);
    // The library reads the caller's buffer rather than a copy, so rgba has to outlive input.
    liq_image* input = liq_image_create_rgba(attr, rgba.data(), image.width, image.height, 0);
    liq_result* result = nullptr;
    if (input != nullptr && liq_image_quantize(input, attr, &result) == LIQ_OK) {
        liq_set_dithering_level(result, 1.0f);
        liq_write_remapped_image(result, input, out->pixels.data(), out->pixels.size());
        // Fetched after remapping, which can still refine the palette. It belongs to result, so
        // its entries must be copied before liq_result_destroy.
        const liq_palette* palette = liq_get_palette(result);
        for (unsigned i = 0; i < palette->count && i < 255; ++i) {
            out->palette[(i + 1) * 3] = palette->entries[i].r;
            out->palette[(i + 1) * 3 + 1] = palette->entries[i].g;
            out->palette[(i + 1) * 3 + 2] = palette->entries[i].b;
        }
        // Matches the palette entries stored one place up. With at most 255 colours the highest
        // index is 254, so the sum cannot wrap round to 0.
        for (uint8_t& p : out->pixels) p = uint8_t(p + 1);
        liq_result_destroy(result);
    }
    if (input != nullptr) liq_image_destroy(input);
    liq_attr_destroy(attr);
}

}  // namespace

// Fails with a reason in why for a null path, an empty file, one longer than largest, or a read
// that stops early; in that last case bytes already has its full size, so its contents must not be
// used.
bool ReadWholeFile(const char* path, long largest, std::vector<uint8_t>* bytes, std::string* why) {
    const int handle = path != nullptr ? rt::open(path, rt::kOpenRead | rt::kOpenBinary) : -1;
    if (handle < 0) {
        *why = "cannot be opened";
        return false;
    }
    const long length = rt::filelength(handle);
    bool ok = length > 0 && length <= largest;
    if (!ok) *why = length <= 0 ? "is empty" : "is too large a file";
    if (ok) {
        bytes->resize(size_t(length));
        size_t done = 0;
        while (ok && done < bytes->size()) {
            // A read may return less than asked, so done advances by what arrived. 70000 bytes
            // read without shortfall take chunks of 32768, 32768 and 4464.
            const unsigned chunk = unsigned(std::min<size_t>(bytes->size() - done, 0x8000));
            const int got = rt::read(handle, bytes->data() + done, chunk);
            ok = got > 0;
            if (ok) done += size_t(got);
        }
        if (!ok) *why = "cannot be read";
    }
    rt::close(handle);
    return ok;
}

// Goes by content, not by the file's extension. Each test checks size before looking at head, so a
// short file is Unknown rather than read past its end.
PictureFormat PictureFormatOf(const uint8_t* head, size_t size) {
    auto starts = [&](const char* magic, size_t n) {
        return size >= n && std::memcmp(head, magic, n) == 0;
    };
    if (starts("\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
    if (starts("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureFormat::Gif;
    if (size >= 18 && head[0] == 'B' && head[1] == 'M') return PictureFormat::Bmp;
    // PCX has no long signature, only a marker, a version and an encoding byte, so this weaker
    // test comes last.
    if (size >= 4 && head[0] == 0x0A && head[1] <= 5 && head[2] == 1) return PictureFormat::Pcx;
    return PictureFormat::Unknown;
}

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Gif:
            return "GIF";
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Pcx:
            return "PCX";
        case PictureFormat::Bmp:
            return "BMP";
        default:
            return "unknown";
    }
}

// Expects a width and height above zero, since it divides by them. The source size is that of the
// decoded image, which for a large JPEG may already be scaled down. reduced is set when shrinking
// and otherwise left as it came.
void IndexPicture(const RgbImage& image, int max_width, int max_height, IndexedPicture* out) {
    out->source_width = image.width;
    out->source_height = image.height;
    std::memset(out->palette, 0, sizeof out->palette);
    const RgbImage* shown = &image;
    RgbImage smaller;
    if (image.width > max_width || image.height > max_height) {
        // The largest size of the same shape that fits.
        int width = max_width;
        // Width is tried first: 1600 x 1000 into 640 x 480 gives 640 x 400. For 1000 x 1600 the
        // height would be 1024, so it becomes 480 and the width 300.
        int height = int(int64_t(image.height) * max_width / image.width);
        if (height > max_height) {
            height = max_height;
            width = int(int64_t(image.width) * max_height / image.height);
        }
        // A very long, thin picture can round to nothing: 10000 x 10 into 640 x 480 gives height
        // 0, raised to 1.
        smaller = Reduce(image, std::max(width, 1), std::max(height, 1));
        shown = &smaller;
        out->reduced = true;
    }
    out->width = shown->width;
    out->height = shown->height;
    out->quantised = !ExactColours(*shown, out);
    if (out->quantised) Quantise(*shown, out);
}

bool LoadPicture(const char* path, int max_width, int max_height, IndexedPicture* out,
                 std::string* why) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kLargestPictureFile, &bytes, why)) return false;
    // Stored before decoding, so the format is known to the caller even when the decoder refuses
    // the file.
    out->format = PictureFormatOf(bytes.data(), bytes.size());
    RgbImage image;
    bool ok = false;
    switch (out->format) {
        case PictureFormat::Gif:
            ok = DecodeGifRgb(bytes, &image, why);
            break;
        case PictureFormat::Png:
            ok = DecodePng(bytes, &image, why);
            break;
        case PictureFormat::Jpeg:
            ok = DecodeJpeg(bytes, &image, why);
            break;
        case PictureFormat::Pcx:
            ok = DecodePcx(bytes, &image, why);
            break;
        case PictureFormat::Bmp:
            ok = DecodeBmp(bytes, &image, why);
            break;
        default:
            *why = "is no picture Kolbrin knows";
            break;
    }
    if (!ok) return false;
    // IndexPicture divides by these sizes and reads rgb without checks of its own, so the
    // decoder's result is checked here.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < size_t(image.width) * size_t(image.height) * 3) {
        *why = "has no picture in it";
        return false;
    }
    IndexPicture(image, max_width, max_height, out);
    return true;
}

void DrawPicture(const IndexedPicture& p, int x, int y) {
    const int from = std::max(x, Screen.clip_left);
    // Both clip edges are inclusive, hence the - 1 here and the + 1 in the run length. With x =
    // -10, width 100 and clip 0 to 319, columns 0 to 89 are drawn, and each row starts at its 11th
    // pixel.
    const int to = std::min(x + p.width - 1, Screen.clip_right);
    if (from > to) return;
    for (int row = 0; row < p.height; ++row) {
        const int sy = y + row;
        if (sy < Screen.clip_top || sy > Screen.clip_bottom) continue;
        const uint8_t* pixels = &p.pixels[size_t(row) * size_t(p.width) + size_t(from - x)];
        // Video memory is addressed as one line of pixels: row 2, column 5 on a 320-wide screen is
        // offset 645.
        WriteRun(uint32_t(sy) * uint32_t(Screen.width) + uint32_t(from), pixels, to - from + 1);
    }
}

}  // namespace svgakit
