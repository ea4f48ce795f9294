#include "render/cell_picture.h"

#include <array>
#include <cstring>

namespace render {

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// For a row of 8 dots: 0xFF in each byte (in memory order, leftmost first) where the dot
// is set.
const std::array<uint64_t, 256>& DotMasks() {
    static const std::array<uint64_t, 256> masks = [] {
        std::array<uint64_t, 256> m{};
        for (int dots = 0; dots < 256; ++dots) {
            uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = (dots & (0x80 >> i)) ? 0xFF : 0x00;
            std::memcpy(&m[size_t(dots)], bytes, 8);
        }
        return m;
    }();
    return masks;
}

// For a row of 8 dots: 0xF in each nibble where the dot is set, the leftmost dot in the
// top nibble.
const std::array<uint32_t, 256>& DotNibbles() {
    static const std::array<uint32_t, 256> masks = [] {
        std::array<uint32_t, 256> m{};
        for (int dots = 0; dots < 256; ++dots) {
            for (int i = 0; i < 8; ++i) {
                if (dots & (0x80 >> i)) m[size_t(dots)] |= 0xFu << (28 - 4 * i);
            }
        }
        return m;
    }();
    return masks;
}

void StoreBigEndian(uint8_t* out, uint64_t value) {
    value = __builtin_bswap64(value);
    std::memcpy(out, &value, 8);
}

}  // namespace

int CellWidth(const CellPicture& picture, const RasterStyle& style) {
    if (picture.eight_dots_only) return 8;
    if (picture.sauce_cell_width != 0) return picture.sauce_cell_width == 8 ? 8 : 9;
    return style.cell_width == 8 ? 8 : 9;
}

void RasterScanLine(const CellPicture& picture, const RasterStyle& style, int line, int scan,
                    uint8_t* out) {
    const int width = CellWidth(picture, style);
    const ScreenCell* cell = picture.cells.data() + size_t(line) * size_t(picture.columns);
    const uint8_t* font = picture.font.data() + scan;
    const int height = picture.font_height;
    const std::array<uint64_t, 256>& masks = DotMasks();
    const bool bright = style.bright_backgrounds || picture.bright_backgrounds;
    const bool five_twelve = picture.font.size() >= size_t(512) * size_t(height);
    const size_t first = size_t(line) * size_t(picture.columns);
    const bool true_colour = picture.cell_colours.size() >= first + size_t(picture.columns);
    for (int c = 0; c < picture.columns; ++c, ++cell) {
        const uint8_t ch = cell->character, at = cell->attribute;
        uint8_t fg = at & 0x0F;
        uint8_t bg = bright ? uint8_t(at >> 4) : uint8_t((at >> 4) & 7);
        if (true_colour) {
            fg = picture.cell_colours[first + size_t(c)][0];
            bg = picture.cell_colours[first + size_t(c)][1];
        }
        const size_t glyph = size_t(ch) + (five_twelve && (at & 0x08) ? 256 : 0);
        const uint8_t dots = font[glyph * size_t(height)];
        const uint64_t eight = (bg * kEveryByte) ^ (((fg ^ bg) * kEveryByte) & masks[dots]);
        std::memcpy(out, &eight, 8);
        if (width == 9) out[8] = (ch >= 0xC0 && ch <= 0xDF && (dots & 1)) ? fg : bg;
        out += width;
    }
}

void RasterPackedScanLine(const CellPicture& picture, const RasterStyle& style, int line, int scan,
                          uint8_t* out) {
    const bool nine = CellWidth(picture, style) == 9;
    const ScreenCell* cell = picture.cells.data() + size_t(line) * size_t(picture.columns);
    const uint8_t* font = picture.font.data() + scan;
    const int height = picture.font_height;
    const std::array<uint32_t, 256>& masks = DotNibbles();
    const bool bright = style.bright_backgrounds || picture.bright_backgrounds;
    const bool five_twelve = picture.font.size() >= size_t(512) * size_t(height);
    const size_t first = size_t(line) * size_t(picture.columns);
    const bool true_colour = picture.cell_colours.size() >= first + size_t(picture.columns);
    constexpr uint32_t kEveryNibble = 0x11111111u;
    // A cell's dots as nibbles, 32 bits (8 dots) or 36 (9), leftmost highest.
    auto cell_dots = [&](int c) -> uint64_t {
        const uint8_t ch = cell[c].character, at = cell[c].attribute;
        uint32_t fg = at & 0x0F;
        uint32_t bg = bright ? uint32_t(at >> 4) : uint32_t((at >> 4) & 7);
        if (true_colour) {
            fg = picture.cell_colours[first + size_t(c)][0] & 0x0F;
            bg = picture.cell_colours[first + size_t(c)][1] & 0x0F;
        }
        const size_t glyph = size_t(ch) + (five_twelve && (at & 0x08) ? 256 : 0);
        const uint8_t dots = font[glyph * size_t(height)];
        const uint32_t eight = (bg * kEveryNibble) ^ (((fg ^ bg) * kEveryNibble) & masks[dots]);
        if (!nine) return eight;
        const uint32_t ninth = (ch >= 0xC0 && ch <= 0xDF && (dots & 1)) ? fg : bg;
        return uint64_t(eight) << 4 | ninth;
    };
    const int columns = picture.columns;
    int c = 0;
    if (!nine) {
        for (; c + 1 < columns; c += 2, out += 8)
            StoreBigEndian(out, cell_dots(c) << 32 | cell_dots(c + 1));
        if (c < columns) StoreBigEndian(out, cell_dots(c) << 32);
        return;
    }
    // Two 9-dot cells are 72 bits: nine bytes.
    for (; c + 1 < columns; c += 2, out += 9) {
        const uint64_t a = cell_dots(c), b = cell_dots(c + 1);
        StoreBigEndian(out, a << 28 | b >> 8);
        out[8] = uint8_t(b);
    }
    if (c < columns) StoreBigEndian(out, cell_dots(c) << 28);
}

}  // namespace render
