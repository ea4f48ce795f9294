// Writers of the scene's formats from their published descriptions, shared by formatmake
// (the sample and fixture files) and the decoders' tests: XBin with or without its runs,
// Artworx ADF, iCE Draw with its runs, TundraDraw, and the SAUCE record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace formatmake {

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 7;
    bool operator==(const Cell&) const = default;
};

// A picture of cells, row after row.
struct Grid {
    int width = 80;
    int height = 0;
    std::vector<Cell> cells;
    Grid(int w, int h, Cell fill = {}) : width(w), height(h), cells(size_t(w) * size_t(h), fill) {}
    Cell& At(int x, int y) { return cells[size_t(y) * size_t(width) + size_t(x)]; }
    const Cell& At(int x, int y) const { return cells[size_t(y) * size_t(width) + size_t(x)]; }
};

inline void PutWord(std::string& out, unsigned word) {
    out += char(word & 0xFF);
    out += char(word >> 8 & 0xFF);
}

inline void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift & 0xFF);
}

// Glyph g's scan line s is (g * 7 + s * 13) & 0xFF: every glyph and line told apart.
inline std::string PatternFont(int height, int glyphs = 256) {
    std::string font(size_t(height) * size_t(glyphs), '\0');
    for (int g = 0; g < glyphs; ++g) {
        for (int s = 0; s < height; ++s) font[size_t(g * height + s)] = char((g * 7 + s * 13) & 0xFF);
    }
    return font;
}

// 16 colours of 6-bit red, green, blue: entry i is (i * 4, 63 - i * 4, (i * 9) % 64).
inline std::string PatternPalette() {
    std::string palette;
    for (int i = 0; i < 16; ++i) {
        palette += char(i * 4);
        palette += char(63 - i * 4);
        palette += char(i * 9 % 64);
    }
    return palette;
}

struct XBinOptions {
    int font_height = 16;
    std::string palette;  // 48 bytes, or none
    std::string font;     // font_height x 256 (or 512) bytes, or none
    bool compress = false;
    bool non_blink = false;
    bool five_twelve = false;
};

// The runs of one row: a run of the same cell, else of the same character or attribute
// (three or more), else raw cells up to the next run; at most 64 cells each.
inline void XBinRow(std::string& out, const Grid& grid, int y) {
    int x = 0;
    auto same = [&](int from, auto equal) {
        int n = 1;
        while (x + n < grid.width && n < 64 && equal(grid.At(from, y), grid.At(x + n, y))) ++n;
        return n;
    };
    auto cell_eq = [](const Cell& a, const Cell& b) { return a == b; };
    auto char_eq = [](const Cell& a, const Cell& b) { return a.character == b.character; };
    auto attr_eq = [](const Cell& a, const Cell& b) { return a.attribute == b.attribute; };
    while (x < grid.width) {
        const Cell& c = grid.At(x, y);
        if (int n = same(x, cell_eq); n >= 2) {
            out += char(0xC0 | (n - 1));
            out += char(c.character);
            out += char(c.attribute);
            x += n;
        } else if (int k = same(x, char_eq); k >= 3) {
            out += char(0x40 | (k - 1));
            out += char(c.character);
            for (int i = 0; i < k; ++i) out += char(grid.At(x + i, y).attribute);
            x += k;
        } else if (int a = same(x, attr_eq); a >= 3) {
            out += char(0x80 | (a - 1));
            out += char(c.attribute);
            for (int i = 0; i < a; ++i) out += char(grid.At(x + i, y).character);
            x += a;
        } else {
            int n = 1;
            while (x + n < grid.width && n < 64 && !(grid.At(x + n, y) == grid.At(x + n - 1, y))) ++n;
            out += char(n - 1);
            for (int i = 0; i < n; ++i) {
                out += char(grid.At(x + i, y).character);
                out += char(grid.At(x + i, y).attribute);
            }
            x += n;
        }
    }
}

inline std::string XBin(const Grid& grid, const XBinOptions& o = {}) {
    std::string out = "XBIN\x1A";
    PutWord(out, unsigned(grid.width));
    PutWord(out, unsigned(grid.height));
    out += char(o.font_height);
    out += char((o.palette.empty() ? 0 : 1) | (o.font.empty() ? 0 : 2) | (o.compress ? 4 : 0) |
                (o.non_blink ? 8 : 0) | (o.five_twelve ? 16 : 0));
    out += o.palette + o.font;
    for (int y = 0; y < grid.height; ++y) {
        if (o.compress) {
            XBinRow(out, grid, y);
        } else {
            for (int x = 0; x < grid.width; ++x) {
                out += char(grid.At(x, y).character);
                out += char(grid.At(x, y).attribute);
            }
        }
    }
    return out;
}

// A 64-colour EGA palette (192 bytes): entry e is (e, 63 - e, e / 2).
inline std::string EgaPalette() {
    std::string palette;
    for (int e = 0; e < 64; ++e) {
        palette += char(e);
        palette += char(63 - e);
        palette += char(e / 2);
    }
    return palette;
}

inline std::string Adf(const Grid& grid, const std::string& ega_palette, const std::string& font) {
    std::string out(1, '\x01');
    out += ega_palette + font;
    for (const Cell& c : grid.cells) {
        out += char(c.character);
        out += char(c.attribute);
    }
    return out;
}

// iCE Draw: header, cells with 01h 00h runs for three or more equal cells (and for any cell
// that is itself 01h 00h), then the font and palette.
inline std::string Idf(const Grid& grid, const std::string& font, const std::string& palette,
                       bool runs = true) {
    std::string out = "\x04" "1.4";
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, unsigned(grid.width - 1));
    PutWord(out, unsigned(grid.height - 1));
    for (size_t i = 0; i < grid.cells.size();) {
        const Cell& c = grid.cells[i];
        size_t n = 1;
        while (runs && i + n < grid.cells.size() && grid.cells[i + n] == c && n < 65535) ++n;
        const bool token = c.character == 1 && c.attribute == 0;
        if (n >= 3 || token) {
            out += "\x01";
            out += '\0';
            PutWord(out, unsigned(n));
            out += char(c.character);
            out += char(c.attribute);
        } else {
            for (size_t k = 0; k < n; ++k) {
                out += char(c.character);
                out += char(c.attribute);
            }
        }
        i += n;
    }
    return out + font + palette;
}

// TundraDraw pieces.
inline std::string TundraHeader() {
    return std::string("\x18" "TUNDRA24");
}
inline std::string TundraPosition(uint32_t row, uint32_t column) {
    std::string out(1, '\x01');
    PutBigEndian(out, row);
    PutBigEndian(out, column);
    return out;
}
inline std::string TundraBoth(uint8_t character, uint32_t fg, uint32_t bg) {
    std::string out(1, '\x06');
    out += char(character);
    PutBigEndian(out, fg);
    PutBigEndian(out, bg);
    return out;
}
inline std::string TundraForeground(uint8_t character, uint32_t fg) {
    std::string out(1, '\x02');
    out += char(character);
    PutBigEndian(out, fg);
    return out;
}
inline std::string TundraBackground(uint8_t character, uint32_t bg) {
    std::string out(1, '\x04');
    out += char(character);
    PutBigEndian(out, bg);
    return out;
}

struct SauceFields {
    std::string title = "Kolbrin fixture";
    std::string author = "Kolbrin";
    uint32_t file_size = 0;
    uint8_t data_type = 1, file_type = 1;
    uint16_t tinfo1 = 0, tinfo2 = 0;
    uint8_t flags = 0;
    std::string font_name;
};

// 1Ah and the 128-byte record.
inline std::string Sauce(const SauceFields& f) {
    auto field = [](std::string s, size_t n, char pad) {
        s.resize(n, pad);
        return s;
    };
    std::string out = "\x1A" "SAUCE00";
    out += field(f.title, 35, ' ') + field(f.author, 20, ' ') + field("", 20, ' ');
    out += "20260101";
    out += char(f.file_size & 0xFF);
    out += char(f.file_size >> 8 & 0xFF);
    out += char(f.file_size >> 16 & 0xFF);
    out += char(f.file_size >> 24 & 0xFF);
    out += char(f.data_type);
    out += char(f.file_type);
    PutWord(out, f.tinfo1);
    PutWord(out, f.tinfo2);
    PutWord(out, 0);
    PutWord(out, 0);
    out += '\0';
    out += char(f.flags);
    out += field(f.font_name, 22, '\0');
    return out;
}

}  // namespace formatmake
