/*
 * Rewrites a text screen so that runs of picture glyphs read as names, and returns the Unicode
 * character for each cell. LabelCells takes each row into a vector of Cell, finds runs from left
 * to right with RunAt, makes room for longer names with MakeRoom, and copies the row back only if
 * something changed. Character, attribute and glyph move together as one Cell, so shifted text
 * keeps its colours.
 */
#include "host/tty_labels.h"

#include <string>

#include "machine/cp437.h"

namespace host {

namespace {

struct Cell {
    uint8_t ch, attr;
    char32_t glyph;
};

bool IsBlank(const Cell& c) {
    return c.glyph == U' ' && (c.ch == ' ' || c.ch == 0);
}

// The single and double frame lines of code page 437.
bool IsFrame(const Cell& c) {
    return c.ch >= 0xB3 && c.ch <= 0xDA;
}

// A blank at p that can go: the row goes on with another blank, a frame line or its end.
int RemovableBlank(const std::vector<Cell>& row, size_t from) {
    for (size_t p = from; p < row.size(); ++p) {
        if (IsFrame(row[p])) return -1;
        if (!IsBlank(row[p])) continue;
        // A lone blank between two words stays, or the words would join: in "ab cd  " position 2
        // is passed over and 5 is taken.
        if (p + 1 == row.size() || IsBlank(row[p + 1]) || IsFrame(row[p + 1])) return int(p);
    }
    return -1;
}

// Makes `extra` more cells at `end` by taking blanks further along; false, with the row as
// it was, when there are not so many.
bool MakeRoom(std::vector<Cell>& row, size_t end, size_t extra) {
    std::vector<Cell> tried = row;
    // Each round shifts the cells before the blank right by one, which frees cell end + n; the
    // next search starts after it. A freed cell holds stale content until the caller writes the
    // name.
    for (size_t n = 0; n < extra; ++n) {
        const int p = RemovableBlank(tried, end + n);
        if (p < 0) return false;
        for (size_t q = size_t(p); q > end + n; --q) tried[q] = tried[q - 1];
    }
    row = std::move(tried);
    return true;
}

// The codes must rise by one from label.first over the whole run; 0 means no match.
size_t RunAt(const std::vector<Cell>& row, size_t column, const pc::GlyphLabel& label) {
    if (column + label.cells > row.size()) return 0;
    for (size_t i = 0; i < label.cells; ++i) {
        if (row[column + i].ch != uint8_t(label.first + i)) return 0;
    }
    return label.cells;
}

// Example: 1Fh becomes F1h, but 71h in blink mode, where the top bit would make the cap blink.
uint8_t TurnedRound(uint8_t attr, bool blink_mode) {
    const uint8_t fg = attr & 0x0F, bg = attr >> 4;
    return uint8_t((blink_mode ? fg & 7 : fg) << 4 | (blink_mode ? bg & 7 : bg));
}

}  // namespace

std::vector<char32_t> LabelCells(const std::vector<const pc::GlyphLabel*>& labels, bool blink_mode,
                                 pc::TextDump& dump) {
    const size_t columns = size_t(std::max(dump.columns, 0));
    const size_t cells = columns * size_t(std::max(dump.rows, 0));
    dump.chars.resize(cells, 0);
    dump.attrs.resize(cells, 0);
    std::vector<char32_t> glyphs(cells);
    for (size_t i = 0; i < cells; ++i) {
        glyphs[i] = dump.chars[i] == 0 ? U' ' : pc::Cp437ToUnicode(dump.chars[i]);
    }
    if (labels.empty() || columns == 0) return glyphs;
    for (size_t r = 0; r < size_t(dump.rows); ++r) {
        std::vector<Cell> row(columns);
        for (size_t c = 0; c < columns; ++c) {
            const size_t i = r * columns + c;
            row[c] = {dump.chars[i], dump.attrs[i], glyphs[i]};
        }
        bool changed = false;
        for (size_t c = 0; c < columns;) {
            const pc::GlyphLabel* found = nullptr;
            // When several labels match here, the last in the list wins.
            for (const pc::GlyphLabel* label : labels) {
                if (RunAt(row, c, *label) != 0) found = label;
            }
            if (found == nullptr) {
                ++c;
                continue;
            }
            const size_t run = found->cells;
            const uint8_t attr = TurnedRound(row[c].attr, blink_mode);
            std::string text;
            // Names are tried in list order and the first that fits is taken; MakeRoom may then
            // have changed the row already. If none fits, text stays empty and the run turns into
            // blanks.
            for (const std::string& t : found->texts) {
                if (t.size() <= run || MakeRoom(row, c + run, t.size() - run)) {
                    text = t;
                    break;
                }
            }
            text.resize(std::max(text.size(), run), ' ');
            for (size_t k = 0; k < text.size() && c + k < columns; ++k) {
                row[c + k] = {uint8_t(text[k]), attr, char32_t(uint8_t(text[k]))};
            }
            // Skips the written name, so its letters are not searched for labels.
            c += text.size();
            changed = true;
        }
        if (!changed) continue;
        for (size_t c = 0; c < columns; ++c) {
            const size_t i = r * columns + c;
            dump.chars[i] = row[c].ch;
            dump.attrs[i] = row[c].attr;
            glyphs[i] = row[c].glyph;
        }
    }
    return glyphs;
}

}  // namespace host
