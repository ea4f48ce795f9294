/*
 * Writes a decoded picture as a PNG, whole or scaled down. The helpers hide whether the picture is
 * made of cells or pixels: they give its size, a row of palette indices, and the colour behind an
 * index. CheckSize must pass before them, as they index and divide without checks of their own.
 * Rows go to a PngWriter from top to bottom; it remembers a failed row, so the loops merely stop
 * and leave the report to Close.
 */
#include "render/picture_png.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "render/png_out.h"

namespace render {

namespace {

// A 24-bit picture's own palette replaces the 16 text colours. The number of entries also decides
// whether PngWriter packs two pixels a byte.
std::vector<std::array<uint8_t, 3>> Palette(const CellPicture& picture) {
    if (!picture.true_palette.empty()) return picture.true_palette;
    return {picture.palette.begin(), picture.palette.end()};
}

bool CheckSize(const CellPicture& picture, const std::string& path, std::string* error) {
    if (picture.IsPixels()) {
        if (picture.pixel_width > 0 && picture.pixel_height > 0 &&
            picture.pixels.size() >= size_t(picture.pixel_width) * size_t(picture.pixel_height)) {
            return true;
        }
        *error = "cannot write '" + path + "': the picture is empty";
        return false;
    }
    // The font needs at least 256 glyphs, since a character code can be any byte. font_height
    // above zero also protects the division in PictureRow.
    if (picture.columns <= 0 || picture.lines <= 0 || picture.font_height <= 0 ||
        picture.font.size() < size_t(256) * size_t(picture.font_height) ||
        picture.cells.size() < size_t(picture.columns) * size_t(picture.lines)) {
        *error = "cannot write '" + path + "': the picture is empty";
        return false;
    }
    return true;
}

int FullWidth(const CellPicture& picture, const RasterStyle& style) {
    return picture.IsPixels() ? picture.pixel_width : picture.columns * CellWidth(picture, style);
}

int FullHeight(const CellPicture& picture) {
    return picture.IsPixels() ? picture.pixel_height : picture.lines * picture.font_height;
}

// Pixel row y as palette indices.
void PictureRow(const CellPicture& picture, const RasterStyle& style, int y, uint8_t* out) {
    if (picture.IsPixels()) {
        const size_t w = size_t(picture.pixel_width);
        std::copy_n(picture.pixels.data() + size_t(y) * w, w, out);
        return;
    }
    RasterScanLine(picture, style, y / picture.font_height, y % picture.font_height, out);
}

// Returns a reference into the picture, or to a static black for an index beyond the palette, so
// it holds as long as the picture does. Text colours are masked to 0-15 instead.
const std::array<uint8_t, 3>& Colour(const CellPicture& picture, uint8_t index) {
    static const std::array<uint8_t, 3> kBlack{0, 0, 0};
    if (picture.IsPixels()) {
        return index < picture.pixel_palette.size() ? picture.pixel_palette[index] : kBlack;
    }
    if (!picture.true_palette.empty()) {
        return index < picture.true_palette.size() ? picture.true_palette[index] : kBlack;
    }
    return picture.palette[index & 0x0F];
}

}  // namespace

bool WritePicturePng(const CellPicture& picture, const RasterStyle& style, const std::string& path,
                     std::string* error) {
    if (!CheckSize(picture, path, error)) return false;
    const int width = FullWidth(picture, style);
    const int height = FullHeight(picture);
    std::vector<std::array<uint8_t, 3>> palette =
        picture.IsPixels() ? picture.pixel_palette : Palette(picture);
    PngWriter png;
    if (!png.Open(path, width, height, &palette, error)) return false;
    // Cell pictures with at most 16 colours skip the way through one byte a pixel. Pixel pictures
    // take the loop below even at 4 bits, where WriteRow packs them.
    if (!picture.IsPixels() && png.BitsPerPixel() == 4) {
        // A character row at a time, packed as it is drawn (with room for the last word).
        const size_t stride = png.RowBytes();
        std::vector<uint8_t> rows(stride * size_t(picture.font_height) + 8);
        for (int line = 0; line < picture.lines; ++line) {
            RasterPackedLine(picture, style, line, rows.data(), stride);
            for (int scan = 0; scan < picture.font_height; ++scan) {
                // This leaves only the inner loop, but the writer refuses further rows at once and
                // Close returns the failure.
                if (!png.WritePackedRow(rows.data() + size_t(scan) * stride)) break;
            }
        }
        return png.Close(error);
    }
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        PictureRow(picture, style, y, row.data());
        if (!png.WriteRow(row.data())) break;
    }
    return png.Close(error);
}

bool WriteThumbnailPng(const CellPicture& picture, const RasterStyle& style, int width,
                       const std::string& path, std::string* error) {
    if (!CheckSize(picture, path, error)) return false;
    const int full_w = FullWidth(picture, style);
    const int full_h = FullHeight(picture);
    const int out_w = std::min(width, full_w);
    // 720 x 400 at width 240 becomes 240 x 133. The product is taken in 64 bits so that it cannot
    // overflow, and a very wide, flat picture still gets one row.
    const int out_h = std::max(1, int(int64_t(full_h) * out_w / full_w));
    PngWriter png;
    if (!png.Open(path, out_w, out_h, nullptr, error)) return false;
    // Each source pixel falls in one output pixel; an output pixel is the mean of its own.
    std::vector<int> column_of(static_cast<size_t>(full_w));
    // From 720 to 240, columns 0-2 fall in output column 0 and 719 in 239. Worked out once, as it
    // is the same for each row.
    for (int x = 0; x < full_w; ++x) column_of[size_t(x)] = int(int64_t(x) * out_w / full_w);
    const size_t n_out = static_cast<size_t>(out_w);
    std::vector<uint32_t> sums(n_out * 3), counts(n_out);
    std::vector<uint8_t> source(static_cast<size_t>(full_w)), out(n_out * 3);
    int out_y = 0;
    // Ends an output row: divides the sums by their pixel counts, clears both for the next row and
    // writes it. The division rounds down, so 255 and 0 average to 127.
    auto flush = [&] {
        for (int x = 0; x < out_w; ++x) {
            uint32_t n = std::max<uint32_t>(1, counts[size_t(x)]);
            for (int k = 0; k < 3; ++k)
                out[size_t(x * 3 + k)] = uint8_t(sums[size_t(x * 3 + k)] / n);
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        ++out_y;
        return png.WriteRow(out.data());
    };
    for (int y = 0; y < full_h; ++y) {
        const int target = std::min(out_h - 1, int(int64_t(y) * out_h / full_h));
        // Runs before the new row is added, so that it does not mix into the finished one. From
        // 400 to 133 rows, y = 0-3 belong to output row 0, and y = 4 is the first to flush.
        while (out_y < target) {
            if (!flush()) return png.Close(error);
        }
        PictureRow(picture, style, y, source.data());
        for (int x = 0; x < full_w; ++x) {
            const auto& rgb = Colour(picture, source[size_t(x)]);
            const size_t at = size_t(column_of[size_t(x)]);
            sums[at * 3] += rgb[0];
            sums[at * 3 + 1] += rgb[1];
            sums[at * 3 + 2] += rgb[2];
            ++counts[at];
        }
    }
    // The last output row has no later source row to push it out, so it is flushed here.
    while (out_y < out_h) {
        if (!flush()) break;
    }
    return png.Close(error);
}

}  // namespace render
