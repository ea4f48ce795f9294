// Text screens as terminal output: cells drawn as characters (code page 437 as Unicode) in
// the screen's own colours, 24-bit where the terminal has them, else the nearest of 256 or
// of 16, and only the cells that changed since the last frame sent.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/frame.h"

namespace host {

enum class ColourDepth : uint8_t { Rgb24, Indexed256, Indexed16 };

// From $COLORTERM and $TERM: 24-bit when COLORTERM says truecolor or 24bit, 256 when TERM
// names 256 colours, else 16.
ColourDepth DetectColourDepth(const char* colorterm, const char* term);

// The SGR parameters that select this colour as foreground or background.
std::string ColourParameters(uint32_t rgb, bool background, ColourDepth depth);

// The text screen as plain lines of UTF-8, each ended by a line feed: the rows from the top
// to the cursor's row, without trailing blanks, and without the blank rows after the last
// written one. What a PC leaves on its screen when a program ends, for the terminal's
// normal screen once the program has given it back.
std::string ScreenLines(const pc::TextDump& dump, int cursor_row);

// How the screen's rows sit in a terminal with fewer rows: each terminal row shows one
// screen row as text, or two as half blocks. Pairs are merged where they lose fewest letters
// and digits (art and blank rows first, so the words and the status bar stay text). A pair
// that must be merged although one of its rows holds words and the other none (a status
// bar's line beside its frame) shows the row of words as text instead.
// Empty when even two rows a terminal row do not fit.
struct RowSpan {
    int first, count;
    int text = -1;  // of two rows, the one shown as text; -1: both as half blocks
    bool operator==(const RowSpan&) const = default;
};
std::vector<RowSpan> PlanRows(const pc::TextDump& dump, int term_rows);

// The line shown instead of a screen the terminal is too small for.
std::string SizeRequest(int columns, int rows, int term_columns, int term_rows);

struct TextLook {
    std::array<uint32_t, 16> colours{};  // 0x00RRGGBB of the 16 attribute colours
    bool blink_mode = true;              // attribute bit 7 blinks (else: bright background)
    bool blink_visible = true;           // the blink phase: blinking cells show their glyph
    bool cursor_visible = false;
    int cursor_row = 0, cursor_column = 0;
    // The character of each cell when not the code page's (host/tty_labels.h); empty: the
    // dump's characters as code page 437.
    std::vector<char32_t> glyphs;
    // How much of each glyph's cell its ink covers, in sixteenths: the colour of a cell
    // shown as half a block mixes its ink and paper so.
    std::array<uint8_t, 256> ink{};
};

class TextScreenPainter {
  public:
    // Terminal output that turns what was sent last into this screen: its rows as text
    // where the terminal has them, two rows in half blocks where it has fewer (PlanRows),
    // or the size it needs (SizeRequest). Everything is sent after Invalidate(). A band of
    // rows that moved up or down since the last frame is scrolled by the terminal (a
    // scroll region, DECSTBM, with SU or SD) and only the rows it opens are sent.
    std::string Paint(const pc::TextDump& dump, const TextLook& look, int term_columns,
                      int term_rows, ColourDepth depth);
    void Invalidate() {
        sent_.clear();
        cursor_row_ = cursor_column_ = -2;
    }
    void SetScrollRegions(bool on) { scroll_regions_ = on; }
    // The screen row shown at a terminal row (for the mouse).
    int ScreenRowAt(int terminal_row) const;

  private:
    struct Sent {
        char32_t glyph;
        uint32_t fg, bg;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> Layout(const pc::TextDump& dump, const TextLook& look, int term_columns,
                             int term_rows);
    std::string ScrollRegion(const std::vector<Sent>& grid);
    int TerminalRowOf(int screen_row) const;  // -1: not a row of its own
    std::vector<Sent> sent_;
    std::vector<RowSpan> plan_;
    int columns_ = 0, rows_ = 0;
    bool scroll_regions_ = true;
    // The terminal cursor as last sent: shown at row, column, or hidden (row -1).
    int cursor_row_ = -2, cursor_column_ = -2;
};

}  // namespace host
