#include "host/tty_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "machine/cp437.h"

namespace host {

namespace {

int Channel(uint32_t rgb, int shift) {
    return int((rgb >> shift) & 0xFF);
}

int Distance(uint32_t a, uint32_t b) {
    int dr = Channel(a, 16) - Channel(b, 16), dg = Channel(a, 8) - Channel(b, 8),
        db = Channel(a, 0) - Channel(b, 0);
    return dr * dr + dg * dg + db * db;
}

// The 16 colours of the terminal's SGR 30-37 and 90-97, as the VGA shows them.
constexpr uint32_t kAnsi16[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                  0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                  0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

int Nearest16(uint32_t rgb) {
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (Distance(rgb, kAnsi16[i]) < Distance(rgb, kAnsi16[best])) best = i;
    }
    return best;
}

// The nearest entry of the 6x6x6 cube (16-231) or the grey ramp (232-255).
int Nearest256(uint32_t rgb) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i) {
            if (std::abs(v - kLevels[i]) < std::abs(v - kLevels[best])) best = i;
        }
        return best;
    };
    int r = level(Channel(rgb, 16)), g = level(Channel(rgb, 8)), b = level(Channel(rgb, 0));
    int cube = 16 + 36 * r + 6 * g + b;
    uint32_t cube_rgb =
        uint32_t(kLevels[r]) << 16 | uint32_t(kLevels[g]) << 8 | uint32_t(kLevels[b]);
    int mean = (Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0)) / 3;
    int grey_step = std::clamp((mean - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * grey_step;
    uint32_t grey_rgb = uint32_t(grey) * 0x010101u;
    return Distance(rgb, grey_rgb) < Distance(rgb, cube_rgb) ? 232 + grey_step : cube;
}

bool Contains(const char* text, const char* what) {
    return text != nullptr && std::strstr(text, what) != nullptr;
}

}  // namespace

ColourDepth DetectColourDepth(const char* colorterm, const char* term) {
    if (Contains(colorterm, "truecolor") || Contains(colorterm, "24bit")) return ColourDepth::Rgb24;
    if (Contains(term, "256")) return ColourDepth::Indexed256;
    return ColourDepth::Indexed16;
}

std::string ScreenLines(const pc::TextDump& dump, int cursor_row) {
    std::vector<std::string> lines;
    const int last = std::min(cursor_row, dump.rows - 1);
    for (int row = 0; row <= last; ++row) {
        std::string line;
        size_t kept = 0;
        for (int column = 0; column < dump.columns; ++column) {
            const size_t i = size_t(row) * size_t(dump.columns) + size_t(column);
            const uint8_t ch = i < dump.chars.size() ? dump.chars[i] : 0;
            pc::Utf8Append(line, ch == 0 ? U' ' : pc::Cp437ToUnicode(ch));
            if (ch != 0 && ch != ' ') kept = line.size();
        }
        line.resize(kept);
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::string ColourParameters(uint32_t rgb, bool background, ColourDepth depth) {
    switch (depth) {
        case ColourDepth::Rgb24:
            return std::string(background ? "48;2;" : "38;2;") + std::to_string(Channel(rgb, 16)) +
                   ";" + std::to_string(Channel(rgb, 8)) + ";" + std::to_string(Channel(rgb, 0));
        case ColourDepth::Indexed256:
            return std::string(background ? "48;5;" : "38;5;") + std::to_string(Nearest256(rgb));
        case ColourDepth::Indexed16:
        default: {
            int index = Nearest16(rgb);
            int base = index < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
            return std::to_string(base + (index & 7));
        }
    }
}

std::string TextScreenPainter::Paint(const pc::TextDump& dump, const TextLook& look,
                                     int term_columns, int term_rows, ColourDepth depth) {
    std::string out;
    const int columns = std::min(dump.columns, term_columns);
    const int rows = std::min(dump.rows, term_rows);
    if (columns != columns_ || rows != rows_ || sent_.size() != size_t(columns) * size_t(rows)) {
        sent_.assign(size_t(std::max(columns, 0)) * size_t(std::max(rows, 0)),
                     Sent{U'\xFFFF', 0, 0});
        columns_ = columns;
        rows_ = rows;
        out += "\x1b[0m\x1b[2J";
    }
    int at_row = -1, at_column = -1;  // where the terminal's cursor is, when known
    uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t i = size_t(row) * size_t(dump.columns) + size_t(column);
            const uint8_t ch = i < dump.chars.size() ? dump.chars[i] : 0;
            const uint8_t at = i < dump.attrs.size() ? dump.attrs[i] : 0;
            Sent cell;
            cell.fg = look.colours[at & 0x0F];
            cell.bg = look.colours[look.blink_mode ? (at >> 4) & 7 : at >> 4];
            const bool hidden = look.blink_mode && (at & 0x80) && !look.blink_visible;
            const char32_t glyph = i < look.glyphs.size() ? look.glyphs[i]
                                   : ch == 0              ? U' '
                                                          : pc::Cp437ToUnicode(ch);
            cell.glyph = hidden ? U' ' : glyph;
            Sent& last = sent_[size_t(row) * size_t(columns) + size_t(column)];
            if (last == cell) continue;
            last = cell;
            if (at_row != row || at_column != column) {
                out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
            }
            if (cell.fg != fg || cell.bg != bg) {
                out += "\x1b[" + ColourParameters(cell.fg, false, depth) + ";" +
                       ColourParameters(cell.bg, true, depth) + "m";
                fg = cell.fg;
                bg = cell.bg;
            }
            pc::Utf8Append(out, cell.glyph);
            at_row = row;
            at_column = column + 1;
        }
    }
    const bool cursor = look.cursor_visible && look.cursor_row < rows &&
                        look.cursor_column < columns && look.cursor_row >= 0 &&
                        look.cursor_column >= 0;
    const int cursor_row = cursor ? look.cursor_row : -1;
    const int cursor_column = cursor ? look.cursor_column : -1;
    const bool moved = at_row >= 0;  // drawing moved the terminal's cursor
    if (cursor && (moved || cursor_row != cursor_row_ || cursor_column != cursor_column_)) {
        out += "\x1b[" + std::to_string(cursor_row + 1) + ";" + std::to_string(cursor_column + 1) +
               "H";
        if (cursor_row_ < 0) out += "\x1b[?25h";
    } else if (!cursor && cursor_row_ != -1) {
        out += "\x1b[?25l";
    }
    cursor_row_ = cursor_row;
    cursor_column_ = cursor_column;
    return out;
}

}  // namespace host
