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
    const bool bright = style.bright_backgrounds || picture.sauce_bright_backgrounds;
    for (int c = 0; c < picture.columns; ++c, ++cell) {
        const uint8_t ch = cell->character, at = cell->attribute;
        const uint8_t fg = at & 0x0F;
        const uint8_t bg = bright ? uint8_t(at >> 4) : uint8_t((at >> 4) & 7);
        const uint8_t dots = font[size_t(ch) * size_t(height)];
        const uint64_t eight = (bg * kEveryByte) ^ (((fg ^ bg) * kEveryByte) & masks[dots]);
        std::memcpy(out, &eight, 8);
        if (width == 9) out[8] = (ch >= 0xC0 && ch <= 0xDF && (dots & 1)) ? fg : bg;
        out += width;
    }
}

}  // namespace render
