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

}  // namespace render
