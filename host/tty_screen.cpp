/*
 * Draws a text screen on a terminal by sending what differs from what was sent before. Paint calls
 * Layout, which fits the rows with PlanRows and builds a grid of wanted cells; ScrollRegion may
 * then move rows the terminal already has, and Paint writes the cells that still differ. The
 * member sent_ mirrors the terminal, so the returned bytes must reach it complete and in order, or
 * later calls skip cells that are wrong there. TerminalRowOf and ScreenRowAt translate rows by the
 * plan of the last Layout.
 */
#include "host/tty_screen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "machine/cp437.h"

namespace host {

namespace {

// A row with this many letters and digits holds words, not art with a letter in it.
constexpr int kWordsShownAlone = 8;

int Channel(uint32_t rgb, int shift) {
    return int((rgb >> shift) & 0xFF);
}

// Squared distance, which is enough for comparing; the largest value, 3 * 255 * 255 = 195,075,
// fits an int.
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
    // FF8700h has levels 5, 2 and 0, so it is 16 + 180 + 12 + 0 = 208.
    int cube = 16 + 36 * r + 6 * g + b;
    uint32_t cube_rgb =
        uint32_t(kLevels[r]) << 16 | uint32_t(kLevels[g]) << 8 | uint32_t(kLevels[b]);
    int mean = (Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0)) / 3;
    // Adding 5 rounds to the nearest step, and the clamp keeps very dark and very light means on
    // the ramp. 808080h has mean 128, step 12 and grey 128, an exact match, so index 244 beats the
    // cube's 135.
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
            // kept is a length in bytes, not columns, as one character may take several bytes of
            // UTF-8; cutting there drops trailing blanks without splitting a character.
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

// Gives just the numbers, without the CSI and the final m, so that Paint can join ink and paper in
// one sequence.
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

std::vector<RowSpan> PlanRows(const pc::TextDump& dump, int term_rows) {
    const int rows = dump.rows;
    std::vector<RowSpan> plan;
    if (rows <= 0 || term_rows <= 0) return plan;
    if (term_rows >= rows) {
        for (int r = 0; r < rows; ++r) plan.push_back({r, 1});
        return plan;
    }
    const int merges = rows - term_rows;
    // Each merge uses up two rows: 25 rows on 13 lines need 12 merges (24 rows) and fit; on 12
    // lines they need 13 (26 rows) and do not. The empty plan makes Layout show a message.
    if (merges * 2 > rows) return plan;  // not even two rows a terminal row fit
    // What a row's words would lose in half-blocks: its letters and digits.
    std::vector<int> words(size_t(rows), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < dump.columns; ++c) {
            const size_t i = size_t(r) * size_t(dump.columns) + size_t(c);
            const uint8_t ch = i < dump.chars.size() ? dump.chars[i] : 0;
            if ((ch >= '0' && ch <= '9') || ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z')) {
                ++words[size_t(r)];
            }
        }
    }
    // A pair of a row of words and one without shows the words as text: all that is lost
    // is the other row's picture, which costs less than any letter.
    auto text_row = [&](int r) {
        const int a = words[size_t(r)], b = words[size_t(r) + 1];
        if (a >= kWordsShownAlone && b == 0) return r;
        if (b >= kWordsShownAlone && a == 0) return r + 1;
        return -1;
    };
    auto pair_cost = [&](int r) {
        // A row of words beside one without letters costs 1 and two rows without any cost 0;
        // otherwise each letter costs 4, so one lost letter weighs more than a lost picture row.
        return text_row(r) >= 0 ? 1 : 4 * (words[size_t(r)] + words[size_t(r) + 1]);
    };
    // The pairs of rows to merge, fewest letters lost: cost[r][m] for rows r.. with m
    // merges still to make.
    constexpr int kNone = INT_MAX / 2;
    std::vector<std::vector<int>> cost(size_t(rows) + 2,
                                       std::vector<int>(size_t(merges) + 1, kNone));
    // Past the last row the one possible state is no merges left. kNone marks what cannot be done,
    // and is half of INT_MAX so that adding a pair's cost does not overflow.
    cost[size_t(rows)][0] = 0;
    // From the bottom up, since a row needs the results for r + 1 (left alone) and r + 2 (merged
    // with the next).
    for (int r = rows - 1; r >= 0; --r) {
        for (int m = 0; m <= merges; ++m) {
            int best = cost[size_t(r) + 1][size_t(m)];
            if (m > 0 && r + 1 < rows) {
                best = std::min(best, pair_cost(r) + cost[size_t(r) + 2][size_t(m) - 1]);
            }
            cost[size_t(r)][size_t(m)] = best;
        }
    }
    // Follows the table from the top, merging wherever that reaches the lowest cost, so ties merge
    // the upper rows first. The plan ends with exactly term_rows entries.
    for (int r = 0, m = merges; r < rows;) {
        if (m > 0 && r + 1 < rows &&
            cost[size_t(r)][size_t(m)] == pair_cost(r) + cost[size_t(r) + 2][size_t(m) - 1]) {
            plan.push_back({r, 2, text_row(r)});
            r += 2;
            --m;
        } else {
            plan.push_back({r, 1});
            ++r;
        }
    }
    return plan;
}

std::string SizeRequest(int columns, int rows, int term_columns, int term_rows) {
    return "This " + std::to_string(columns) + "x" + std::to_string(rows) +
           " screen needs a terminal of " + std::to_string(columns) + "x" +
           std::to_string((rows + 1) / 2) + " at least (" + std::to_string(columns) + "x" +
           std::to_string(rows) + " to read it all); this one is " + std::to_string(term_columns) +
           "x" + std::to_string(term_rows) + ".";
}

namespace {

// A colour that does not show (the ink of a blank, the paper of a full block).
constexpr uint32_t kAnyColour = 0xFE000000;

uint32_t Mix(uint32_t fg, uint32_t bg, int ink) {  // ink 0..16
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // ink is in sixteenths, and the added 8 rounds to nearest: 170 on 0 with ink 4 gives (680
        // + 8) / 16 = 43.
        const int v = (Channel(fg, shift) * ink + Channel(bg, shift) * (16 - ink) + 8) / 16;
        out |= uint32_t(v) << shift;
    }
    return out;
}

// The words of text wrapped into lines of at most width characters.
std::vector<std::string> Wrap(const std::string& text, int width) {
    // width must be at least 1, or the loop that cuts long words would not end; Layout passes
    // columns_, which it has raised to 1 or more.
    std::vector<std::string> lines;
    std::string line, word;
    auto add = [&] {
        if (word.empty()) return;
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        // A word this long has already pushed out any line before it, so its pieces keep their
        // order. What is left of it starts the new line.
        while (int(word.size()) > width) {
            lines.push_back(word.substr(0, size_t(width)));
            word.erase(0, size_t(width));
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            add();
        } else {
            word += c;
        }
    }
    add();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// Builds the cells wanted on the terminal and sets plan_, columns_ and rows_ on the way, so Paint
// must save the old sizes before calling it. An empty plan_ afterwards means the grid holds the
// message, not the screen.
std::vector<TextScreenPainter::Sent> TextScreenPainter::Layout(const pc::TextDump& dump,
                                                               const TextLook& look,
                                                               int term_columns, int term_rows) {
    const int columns = std::min(dump.columns, term_columns);
    plan_ = dump.columns <= term_columns ? PlanRows(dump, term_rows) : std::vector<RowSpan>{};
    std::vector<Sent> grid;
    if (plan_.empty()) {
        // Too small to show the screen: a line (or a few) saying what it needs.
        columns_ = std::max(term_columns, 1);
        const std::vector<std::string> lines =
            Wrap(SizeRequest(dump.columns, dump.rows, term_columns, term_rows), columns_);
        rows_ = std::max(1, std::min<int>(term_rows, int(lines.size())));
        grid.assign(size_t(columns_) * size_t(rows_), Sent{U' ', 0xFFFFFF, 0x000000});
        for (int r = 0; r < rows_; ++r) {
            for (size_t c = 0; c < lines[size_t(r)].size() && int(c) < columns_; ++c) {
                grid[size_t(r) * size_t(columns_) + c].glyph = char32_t(lines[size_t(r)][c]);
            }
        }
        return grid;
    }
    columns_ = columns;
    rows_ = int(plan_.size());
    grid.resize(size_t(columns_) * size_t(rows_));
    auto cell = [&](int row, int column) {
        const size_t i = size_t(row) * size_t(dump.columns) + size_t(column);
        const uint8_t ch = i < dump.chars.size() ? dump.chars[i] : 0;
        const uint8_t at = i < dump.attrs.size() ? dump.attrs[i] : 0;
        Sent out;
        out.fg = look.colours[at & 0x0F];
        // In blink mode attribute bit 7 means blinking, which leaves three bits for the paper;
        // otherwise all four pick a colour.
        out.bg = look.colours[look.blink_mode ? (at >> 4) & 7 : at >> 4];
        const bool hidden = look.blink_mode && (at & 0x80) && !look.blink_visible;
        const char32_t glyph = i < look.glyphs.size() ? look.glyphs[i]
                               : ch == 0              ? U' '
                                                      : pc::Cp437ToUnicode(ch);
        out.glyph = hidden ? U' ' : glyph;
        // A hidden blinking cell has ink 0, so in a merged row it mixes to pure paper.
        return std::make_pair(out, hidden ? 0 : int(look.ink[ch]));
    };
    for (int r = 0; r < rows_; ++r) {
        const RowSpan span = plan_[size_t(r)];
        const size_t row_start = size_t(r) * size_t(columns_);
        for (int c = 0; c < columns_; ++c) {
            Sent& out = grid[size_t(r) * size_t(columns_) + size_t(c)];
            // A single row, or the row of words in a pair, is shown as text; the pair's other row
            // is dropped.
            if (span.count == 1 || span.text >= 0) {
                out = cell(span.count == 1 ? span.first : span.text, c).first;
                continue;
            }
            // Two rows in one: the upper half block in the upper cell's colour on the
            // lower one's, each cell's colour its ink and paper mixed as its glyph has them.
            auto [upper, upper_ink] = cell(span.first, c);
            auto [lower, lower_ink] = cell(span.first + 1, c);
            out = Sent{U'\u2580', Mix(upper.fg, upper.bg, upper_ink),
                       Mix(lower.fg, lower.bg, lower_ink)};
        }
        // A blank shows no ink and a full block no paper: neither is sent for it, so art of
        // blocks and blanks needs few colour changes.
        for (size_t c = row_start; c < row_start + size_t(columns_); ++c) {
            if (grid[c].glyph == U' ') grid[c].fg = kAnyColour;
            if (grid[c].glyph == U'\u2588') grid[c].bg = kAnyColour;
        }
    }
    return grid;
}

// Gives -1 for both rows of a merged pair, even if one is shown as text, so Paint shows no cursor
// there.
int TextScreenPainter::TerminalRowOf(int screen_row) const {
    for (size_t r = 0; r < plan_.size(); ++r) {
        if (screen_row >= plan_[r].first && screen_row < plan_[r].first + plan_[r].count) {
            return plan_[r].count == 1 ? int(r) : -1;
        }
    }
    return -1;
}

// Clamps rows outside the plan to its ends. A merged pair answers with the row shown as text, else
// with its upper one; without a plan the answer is 0.
int TextScreenPainter::ScreenRowAt(int terminal_row) const {
    if (plan_.empty()) return 0;
    const RowSpan& span = plan_[size_t(std::clamp(terminal_row, 0, int(plan_.size()) - 1))];
    return span.text >= 0 ? span.text : span.first;
}

// Looks for rows of the old picture that reappear at another height and lets the terminal scroll
// them, then changes sent_ the same way so that Paint's comparison still holds. grid and sent_
// must have the same size, which Paint checks first.
std::string TextScreenPainter::ScrollRegion(const std::vector<Sent>& grid) {
    // The rows that changed: a picture moving by whole rows changes a band of them.
    const size_t width = size_t(columns_);
    auto same = [&](int new_row, int old_row) {
        return std::equal(grid.begin() + long(size_t(new_row) * width),
                          grid.begin() + long(size_t(new_row + 1) * width),
                          sent_.begin() + long(size_t(old_row) * width));
    };
    int top = 0, bottom = rows_;
    while (top < bottom && same(top, top)) ++top;
    while (bottom > top && same(bottom - 1, bottom - 1)) --bottom;
    const int band = bottom - top;
    if (band < 3) return "";
    int best_shift = 0, best_rows = 0;
    // A positive shift means the picture moved up: new row r equals old row r + shift. On a tie
    // the shift tried first is kept.
    for (int shift = -(band - 1); shift < band; ++shift) {
        if (shift == 0) continue;
        int rows = 0;
        for (int r = top; r < bottom; ++r) {
            const int old_row = r + shift;
            if (old_row >= top && old_row < bottom && same(r, old_row)) ++rows;
        }
        if (rows > best_rows) {
            best_rows = rows;
            best_shift = shift;
        }
    }
    // Worth it when more rows come from the terminal's own scrolling than it costs to say.
    if (best_rows < 2 || best_rows * 2 < band - std::abs(best_shift)) return "";
    // The region is the rows that moved and the ones they moved from, so rows that stayed
    // (a status bar, its frame) are left alone.
    int first = bottom, last = top - 1;
    for (int r = top; r < bottom; ++r) {
        const int old_row = r + best_shift;
        if (old_row >= top && old_row < bottom && same(r, old_row)) {
            first = std::min(first, r);
            last = std::max(last, r);
        }
    }
    // Example, counting from 0: with shift 1 and rows 2 to 10 matching, they came from 3 to 11, so
    // top is 2 and bottom 12. With shift -1 and rows 3 to 11 matching, the region is the same.
    top = best_shift > 0 ? first : first + best_shift;
    bottom = best_shift > 0 ? last + best_shift + 1 : last + 1;
    // Colours are reset first, as many terminals fill opened rows with the current background.
    // Region rows count from 1 and include the last, so bottom needs no + 1.
    std::string out = "\x1b[0m\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom) + "r";
    out += "\x1b[" + std::to_string(std::abs(best_shift)) + (best_shift > 0 ? "S" : "T");
    // Makes the whole screen the region again. This also moves the cursor, which is why Paint
    // looks for this sequence before deciding whether to place it again.
    out += "\x1b[r";
    // The terminal moved the band's rows; the rows it opened are blank, as not yet sent.
    std::vector<Sent> moved(sent_.begin() + long(size_t(top) * width),
                            sent_.begin() + long(size_t(bottom) * width));
    for (int r = top; r < bottom; ++r) {
        const int old_row = r + best_shift;
        for (size_t c = 0; c < width; ++c) {
            // Read from the copy, since rows of sent_ may already be overwritten. U+FFFF marks a
            // cell with nothing known on it, so that it differs from the grid and is sent.
            sent_[size_t(r) * width + c] = old_row >= top && old_row < bottom
                                               ? moved[size_t(old_row - top) * width + c]
                                               : Sent{U'\xFFFF', 0, 0};
        }
    }
    return out;
}

std::string TextScreenPainter::Paint(const pc::TextDump& dump, const TextLook& look,
                                     int term_columns, int term_rows, ColourDepth depth) {
    std::string out;
    const int old_columns = columns_, old_rows = rows_;
    std::vector<Sent> grid = Layout(dump, look, term_columns, term_rows);
    // A new size makes the old positions useless: the cells are all marked unsent and the terminal
    // is cleared, with colours reset first so that it clears to its default background.
    if (columns_ != old_columns || rows_ != old_rows || sent_.size() != grid.size()) {
        sent_.assign(grid.size(), Sent{U'\xFFFF', 0, 0});
        out += "\x1b[0m\x1b[2J";
    } else if (scroll_regions_) {
        out += ScrollRegion(grid);
    }
    int at_row = -1, at_column = -1;  // where the terminal's cursor is, when known
    // No colour is known at the start of a call; this value lies outside 0x00RRGGBB, so the first
    // colour that shows is sent.
    uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const Sent& cell = grid[size_t(row) * size_t(columns_) + size_t(column)];
            Sent& last = sent_[size_t(row) * size_t(columns_) + size_t(column)];
            if (last == cell) continue;
            last = cell;
            if (at_row != row || at_column != column) {
                out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
            }
            // A colour that does not show is not sent, and leaves fg or bg as it is for the next
            // cell.
            const bool new_fg = cell.fg != kAnyColour && cell.fg != fg;
            const bool new_bg = cell.bg != kAnyColour && cell.bg != bg;
            if (new_fg || new_bg) {
                out += "\x1b[";
                if (new_fg) out += ColourParameters(cell.fg, false, depth);
                if (new_fg && new_bg) out += ";";
                if (new_bg) out += ColourParameters(cell.bg, true, depth);
                out += "m";
                if (new_fg) fg = cell.fg;
                if (new_bg) bg = cell.bg;
            }
            pc::Utf8Append(out, cell.glyph);
            at_row = row;
            // After the last column this equals columns_, which no cell has, so the next row
            // starts with an explicit move and does not rely on the terminal's wrapping.
            at_column = column + 1;
        }
    }
    const int shown_row = plan_.empty() ? -1 : TerminalRowOf(look.cursor_row);
    const bool cursor = look.cursor_visible && shown_row >= 0 && look.cursor_column < columns_ &&
                        look.cursor_column >= 0;
    const int cursor_row = cursor ? shown_row : -1;
    const int cursor_column = cursor ? look.cursor_column : -1;
    // Writing cells or setting the scroll region takes the cursor away, so it must be put back
    // even if its place is unchanged.
    const bool moved = at_row >= 0 || out.find("\x1b[r") != std::string::npos;
    if (cursor && (moved || cursor_row != cursor_row_ || cursor_column != cursor_column_)) {
        out += "\x1b[" + std::to_string(cursor_row + 1) + ";" + std::to_string(cursor_column + 1) +
               "H";
        // A negative cursor_row_ says the cursor was not shown before; it is turned on after the
        // move, so it does not flash at the old place.
        if (cursor_row_ < 0) out += "\x1b[?25h";
    } else if (!cursor && cursor_row_ != -1) {
        out += "\x1b[?25l";
    }
    cursor_row_ = cursor_row;
    cursor_column_ = cursor_column;
    return out;
}

}  // namespace host
