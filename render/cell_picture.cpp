/*
 * Turns character cells into rows of colour indices, either one index a byte (RasterScanLine) or
 * two a byte for a whole character row (RasterPackedLine). Both look up a glyph's byte for the
 * scan line, widen its dots to a mask through a table built on first use, and mix foreground and
 * background with one xor instead of a branch a dot. Both take the cell width from CellWidth, so
 * they agree on the row length. Neither checks sizes: the picture must hold the cells and glyphs
 * asked for, and the caller provides the room behind `out`.
 */
#include "render/cell_picture.h"

#include <array>
#include <cstring>
#include <vector>

namespace render {

namespace {

// Multiplying a byte by this repeats it eight times: 0x07 becomes 0x0707070707070707. A factor of
// at most 0xFF never carries into the next byte.
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// For a row of 8 dots: 0xFF in each byte (in memory order, leftmost first) where the dot
// is set.
const std::array<uint64_t, 256>& DotMasks() {
    static const std::array<uint64_t, 256> masks = [] {
        std::array<uint64_t, 256> m{};
        for (int dots = 0; dots < 256; ++dots) {
            uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = (dots & (0x80 >> i)) ? 0xFF : 0x00;
            // Copied as bytes, not shifted together, so that storing the word again puts the
            // leftmost dot at the lowest address whatever the machine's byte order.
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
                // For dots 0x81 the outer two nibbles are set: 0xF000000F.
                if (dots & (0x80 >> i)) m[size_t(dots)] |= 0xFu << (28 - 4 * i);
            }
        }
        return m;
    }();
    return masks;
}

// The swap brings the top byte first in memory on a little-endian machine. Eight bytes are written
// even when fewer count, so callers need room behind the row.
void StoreBigEndian(uint8_t* out, uint64_t value) {
    value = __builtin_bswap64(value);
    std::memcpy(out, &value, 8);
}

}  // namespace

// The picture's own 8-dot font decides first, then its SAUCE wish, then the style. A value other
// than 8 becomes 9, so callers need to tell only two widths apart.
int CellWidth(const CellPicture& picture, const RasterStyle& style) {
    if (picture.eight_dots_only) return 8;
    if (picture.sauce_cell_width != 0) return picture.sauce_cell_width == 8 ? 8 : 9;
    return style.cell_width == 8 ? 8 : 9;
}

void RasterScanLine(const CellPicture& picture, const RasterStyle& style, int line, int scan,
                    uint8_t* out) {
    const int width = CellWidth(picture, style);
    const ScreenCell* cell = picture.cells.data() + size_t(line) * size_t(picture.columns);
    // Already moved on by `scan`, so that glyph x height below lands on the byte of this scan
    // line.
    const uint8_t* font = picture.font.data() + scan;
    const int height = picture.font_height;
    const std::array<uint64_t, 256>& masks = DotMasks();
    const bool bright = style.bright_backgrounds || picture.bright_backgrounds;
    const bool five_twelve = picture.font.size() >= size_t(512) * size_t(height);
    const size_t first = size_t(line) * size_t(picture.columns);
    // Cell colours are used only if they reach to the end of this row; otherwise the whole row
    // falls back to its attributes.
    const bool true_colour = picture.cell_colours.size() >= first + size_t(picture.columns);
    for (int c = 0; c < picture.columns; ++c, ++cell) {
        const uint8_t ch = cell->character, at = cell->attribute;
        uint8_t fg = at & 0x0F;
        // Without bright backgrounds bit 7 is dropped: attribute 9Fh gets background 1, not 9.
        uint8_t bg = bright ? uint8_t(at >> 4) : uint8_t((at >> 4) & 7);
        if (true_colour) {
            fg = picture.cell_colours[first + size_t(c)][0];
            bg = picture.cell_colours[first + size_t(c)][1];
        }
        const size_t glyph = size_t(ch) + (five_twelve && (at & 0x08) ? 256 : 0);
        const uint8_t dots = font[glyph * size_t(height)];
        // Where the mask is set, bg ^ (fg ^ bg) leaves fg; elsewhere bg stays. With fg 7 and bg 1
        // the difference is 6, and 1 ^ 6 = 7.
        const uint64_t eight = (bg * kEveryByte) ^ (((fg ^ bg) * kEveryByte) & masks[dots]);
        std::memcpy(out, &eight, 8);
        if (width == 9) out[8] = (ch >= 0xC0 && ch <= 0xDF && (dots & 1)) ? fg : bg;
        out += width;
    }
}

void RasterPackedLine(const CellPicture& picture, const RasterStyle& style, int line, uint8_t* out,
                      size_t stride) {
    const bool nine = CellWidth(picture, style) == 9;
    const int columns = picture.columns;
    const int height = picture.font_height;
    const ScreenCell* cells = picture.cells.data() + size_t(line) * size_t(columns);
    const bool bright = style.bright_backgrounds || picture.bright_backgrounds;
    const bool five_twelve = picture.font.size() >= size_t(512) * size_t(height);
    const size_t first = size_t(line) * size_t(columns);
    const bool true_colour = picture.cell_colours.size() >= first + size_t(columns);
    constexpr uint32_t kEveryNibble = 0x11111111u;
    // What every scan line of the row needs of each cell, worked out once: its glyph, its
    // background in every nibble, foreground xor background in every nibble, and the
    // colour of its ninth dot where set (the foreground for line-drawing characters).
    struct Cell {
        const uint8_t* glyph;
        uint32_t background, difference;
        uint8_t ninth_set, ninth_clear;
    };
    std::vector<Cell> row(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const uint8_t ch = cells[c].character, at = cells[c].attribute;
        uint32_t fg = at & 0x0F;
        uint32_t bg = bright ? uint32_t(at >> 4) : uint32_t((at >> 4) & 7);
        if (true_colour) {
            // Cut to four bits, because a larger index times kEveryNibble would carry into the
            // neighbouring dots.
            fg = picture.cell_colours[first + size_t(c)][0] & 0x0F;
            bg = picture.cell_colours[first + size_t(c)][1] & 0x0F;
        }
        const size_t glyph = size_t(ch) + (five_twelve && (at & 0x08) ? 256 : 0);
        const bool line_drawing = ch >= 0xC0 && ch <= 0xDF;
        row[size_t(c)] = {picture.font.data() + glyph * size_t(height), bg * kEveryNibble,
                          (fg ^ bg) * kEveryNibble, uint8_t(line_drawing ? fg : bg), uint8_t(bg)};
    }
    const std::array<uint32_t, 256>& masks = DotNibbles();
    const Cell* const begin = row.data();
    const Cell* const end = begin + columns;
    for (int scan = 0; scan < height; ++scan, out += stride) {
        uint8_t* to = out;
        // A cell's dots as nibbles, 32 bits (8 dots) or 36 (9), leftmost highest.
        auto eight = [&masks, scan](const Cell& cell) -> uint64_t {
            // The same xor as in RasterScanLine, on nibbles: 8 dots in the low 32 bits of the
            // result.
            return cell.background ^ (cell.difference & masks[cell.glyph[scan]]);
        };
        auto with_ninth = [&eight, scan](const Cell& cell) -> uint64_t {
            return eight(cell) << 4 | ((cell.glyph[scan] & 1) ? cell.ninth_set : cell.ninth_clear);
        };
        const Cell* cell = begin;
        if (!nine) {
            for (; cell + 1 < end; cell += 2, to += 8)
                StoreBigEndian(to, eight(cell[0]) << 32 | eight(cell[1]));
            // Only the upper four bytes belong to this cell; the other four spill past the row.
            // The next scan line overwrites them, which is why the rows are drawn from the top
            // down and the last needs spare room.
            if (cell < end) StoreBigEndian(to, eight(cell[0]) << 32);
            continue;
        }
        // Two 9-dot cells are 72 bits: nine bytes.
        for (; cell + 1 < end; cell += 2, to += 9) {
            const uint64_t a = with_ninth(cell[0]), b = with_ninth(cell[1]);
            // The 36 bits of a fill the top of the word and the upper 28 of b the rest; the low 8
            // bits of b go into the ninth byte.
            StoreBigEndian(to, a << 28 | b >> 8);
            to[8] = uint8_t(b);
        }
        // A single 9-dot cell is four and a half bytes; the shift leaves the unused low nibble
        // zero.
        if (cell < end) StoreBigEndian(to, with_ninth(cell[0]) << 28);
    }
}

}  // namespace render
