/*
 * Paints small hand-made text screens into strings and checks the escape sequences, letters and
 * blocks in them, with no real terminal involved. A painter remembers what it last sent, so the
 * order of Paint calls within a test matters: the first gives a full picture, later ones give the
 * difference from it. Table-driven cases cover how rows are merged for a short terminal and how
 * colours are written at each depth. The last test turns libtermkey keys into PC keys.
 */
#include "host/tty_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tty_keys.h"

namespace host {
namespace {

// Cells are stored row by row, so row r, column c is index r * columns + c; the tests change
// single cells on that basis.
pc::TextDump Screen(int columns, int rows, uint8_t ch = ' ', uint8_t attr = 0x07) {
    pc::TextDump d;
    d.columns = columns;
    d.rows = rows;
    d.chars.assign(size_t(columns * rows), ch);
    d.attrs.assign(size_t(columns * rows), attr);
    return d;
}

// Colour i has i * 17 in all three channels, so a number in the output leads back to its index: 7
// gives 119, 8 gives 136, 15 gives 255.
TextLook Look() {
    TextLook look;
    for (int i = 0; i < 16; ++i) look.colours[size_t(i)] = uint32_t(i) * 0x111111u;
    return look;
}

// Counts in the raw bytes, escape sequences included, so a letter that also ends a sequence, such
// as m or H, would be counted too.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TextScreenPainter, SendsEverythingFirstThenOnlyTheCellsThatChanged) {
    TextScreenPainter painter;
    pc::TextDump d = Screen(4, 2, 'a');
    std::string first = painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24);
    EXPECT_EQ(Count(first, "a"), 8u);
    EXPECT_EQ(painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24), "");
    d.chars[5] = 0xDB;  // row 1, column 1: a full block
    // Index 5 in a 4-column screen is row 1, column 1 from zero, which the terminal counts as 2;2.
    // Attribute 07h has ink 7, hence 119.
    std::string second = painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24);
    // A full block shows no paper: only its ink colour is sent.
    EXPECT_EQ(second, "\x1b[2;2H\x1b[38;2;119;119;119m\xE2\x96\x88");
}

TEST(TextScreenPainter, ShowsBlinkingCellsByPhase) {
    TextScreenPainter painter;
    // 8Fh sets bit 7 over ink 15: a blinking cell in blink mode, a cell on background 8 otherwise.
    pc::TextDump d = Screen(10, 3, 'x', 0x8F);
    TextLook look = Look();
    std::string shown = painter.Paint(d, look, 10, 3, ColourDepth::Rgb24);
    EXPECT_EQ(Count(shown, "x"), 30u);
    look.blink_visible = false;
    std::string hidden = painter.Paint(d, look, 10, 3, ColourDepth::Rgb24);
    // In the hidden phase the cells must be overwritten with spaces, or the old letters would stay
    // on the terminal.
    EXPECT_EQ(Count(hidden, "x"), 0u);
    EXPECT_EQ(Count(hidden, " "), 30u);
    // Bright backgrounds: bit 7 is the background's, nothing blinks.
    look.blink_mode = false;
    // The blink phase is still hidden here, yet the cells must show: background 8 gives 8 * 17 =
    // 136.
    std::string bright = painter.Paint(d, look, 10, 3, ColourDepth::Rgb24);
    EXPECT_NE(bright.find("48;2;136;136;136"), std::string::npos) << bright;
}

TEST(TextScreenPainter, ShowsTheCursorWhereTheCardHasIt) {
    TextScreenPainter painter;
    TextLook look = Look();
    look.cursor_visible = true;
    look.cursor_row = 1;
    look.cursor_column = 2;
    std::string out = painter.Paint(Screen(4, 2), look, 80, 24, ColourDepth::Rgb24);
    // Row 1, column 2 from zero is 2;3 for the terminal; the cursor is moved there before it is
    // shown.
    EXPECT_NE(out.find("\x1b[2;3H\x1b[?25h"), std::string::npos);
    look.cursor_visible = false;
    // The screen is a new object with equal contents, so no cell is sent again, just the hiding of
    // the cursor.
    EXPECT_EQ(painter.Paint(Screen(4, 2), look, 80, 24, ColourDepth::Rgb24), "\x1b[?25l");
}

// Rows of a screen by their letters: 'a' a row with a letter, 'w' a row of words (eight
// letters), '.' a blank or art row.
pc::TextDump Rows(const std::string& kinds) {
    // Rows start as full blocks, which count as art, so a letter other than a or w in kinds also
    // gives an art row.
    pc::TextDump d = Screen(8, int(kinds.size()), 0xDB);
    for (size_t r = 0; r < kinds.size(); ++r) {
        if (kinds[r] == 'a') d.chars[r * 8] = 'a';
        if (kinds[r] == 'w') std::fill_n(d.chars.begin() + long(r * 8), 8, uint8_t('w'));
    }
    return d;
}

struct PlanCase {
    const char* name;
    const char* rows;
    int term_rows;
    // First dump row, number of rows sharing the terminal row and, where given, the dump row whose
    // words stay text. Empty means no plan fits.
    std::vector<RowSpan> plan;
};

class PlanRowsTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanRowsTest, MergesTheRowsWithFewestWords) {
    EXPECT_EQ(PlanRows(Rows(GetParam().rows), GetParam().term_rows), GetParam().plan);
}

// A terminal row takes at most two dump rows, so n rows in t need n - t merges: 6 in 5 takes one,
// while 5 in 2 would need three pairs out of five rows.
const PlanCase kPlans[] = {
    {"FitsAsItIs", "a.a", 3, {{0, 1}, {1, 1}, {2, 1}}},
    {"OneRowShortMergesArtNotTheStatusBar", "aa..aa", 5, {{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}}},
    {"HalfTheRowsMergesEveryPair", "aaaa", 2, {{0, 2}, {2, 2}}},
    {"LessThanHalfFitsNothing", "aaaaa", 2, {}},
    // A 50-line screen in 25 rows: the status bar's words stay text beside its frame.
    {"WordsBesideARowWithoutShowAsText", "..w.aa", 3, {{0, 2}, {2, 2, 2}, {4, 2}}},
    {"WordsBelowARowWithoutShowAsText", "...w", 2, {{0, 2}, {2, 2, 3}}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, PlanRowsTest, testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextScreenPainter, RowsThatDoNotFitShareCellsAsHalfBlocks) {
    TextScreenPainter painter;
    pc::TextDump d = Screen(2, 4, 0xDB, 0x0F);  // full blocks, white
    d.attrs[2] = d.attrs[3] = 0x01;             // row 1 blue
    TextLook look = Look();
    look.ink[0xDB] = 16;
    std::string out = painter.Paint(d, look, 80, 2, ColourDepth::Rgb24);
    // Upper half white on the blue of row 1 below it; then white on white.
    EXPECT_NE(out.find("\x1b[38;2;255;255;255;48;2;17;17;17m\xE2\x96\x80\xE2\x96\x80"),
              std::string::npos)
        << out;
    // Two columns by two terminal rows. Even the white on white pair goes out as upper half
    // blocks.
    EXPECT_EQ(Count(out, "\xE2\x96\x80"), 4u);
}

TEST(TextScreenPainter, TooSmallATerminalGetsTheSizeItNeeds) {
    TextScreenPainter painter;
    std::string out = painter.Paint(Screen(80, 25, 'q'), Look(), 60, 20, ColourDepth::Rgb24);
    EXPECT_EQ(Count(out, "q"), 0u);
    EXPECT_NE(out.find("needs"), std::string::npos) << out;
    // Rows can be halved but columns cannot: 25 rows need 13, and all 80 columns are needed. Here
    // 20 rows would do; the width of 60 is what fails.
    EXPECT_NE(SizeRequest(80, 25, 60, 20).find("80x13 at least"), std::string::npos);
    EXPECT_NE(SizeRequest(80, 25, 60, 20).find("this one is 60x20"), std::string::npos);
}

// A picture moving up a row: the terminal scrolls the band of rows that moved, and only the
// row it opens is sent; the status bar below the band stays.
TEST(TextScreenPainter, RowsMovedByWholeRowsAreScrolledByTheTerminal) {
    TextScreenPainter painter;
    pc::TextDump d = Screen(3, 6);
    auto fill = [&](int first_line) {
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) d.chars[size_t(r * 3 + c)] = uint8_t('A' + first_line + r);
        }
        for (int c = 0; c < 3; ++c) d.chars[size_t(15 + c)] = '=';
    };
    fill(0);
    painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24);
    fill(1);
    std::string up = painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24);
    // Colours are reset first, as many terminals fill the opened row with the current background.
    // Then the region is set to rows 1 to 5, scrolled by one and released, so later output is not
    // confined to it.
    EXPECT_EQ(up.substr(0, 17), "\x1b[0m\x1b[1;5r\x1b[1S\x1b[r") << up;
    EXPECT_EQ(Count(up, "F"), 3u);
    EXPECT_EQ(Count(up, "B") + Count(up, "C") + Count(up, "E"), 0u) << up;
    fill(0);
    std::string down = painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24);
    EXPECT_EQ(down.substr(0, 17), "\x1b[0m\x1b[1;5r\x1b[1T\x1b[r") << down;
    EXPECT_EQ(Count(down, "A"), 3u);
    painter.SetScrollRegions(false);
    fill(1);
    // The same one-row move with regions off must not touch the scroll region.
    EXPECT_EQ(Count(painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24), "\x1b[r"), 0u);
}

struct DepthCase {
    const char* name;
    // Null stands for an environment variable that is not set.
    const char* colorterm;
    const char* term;
    ColourDepth depth;
    const char* bright_red_fg;  // 0xFF5555 as a foreground
};

class ColourDepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(ColourDepthTest, TerminalGetsTheColoursItHas) {
    EXPECT_EQ(DetectColourDepth(GetParam().colorterm, GetParam().term), GetParam().depth);
    // Uses the expected depth, not the detected one, so a detection failure does not upset this
    // check.
    EXPECT_EQ(ColourParameters(0xFF5555, false, GetParam().depth), GetParam().bright_red_fg);
}

// COLORTERM wins over a TERM that promises just 256 colours. In the 256-colour cube, FF5555h is
// nearest to levels 5, 1, 1: 16 + 36 * 5 + 6 + 1 = 203. With 16 colours it is bright red, 90 + 1.
const DepthCase kDepths[] = {
    {"TrueColour", "truecolor", "xterm-256color", ColourDepth::Rgb24, "38;2;255;85;85"},
    {"TwentyFourBit", "24bit", "xterm", ColourDepth::Rgb24, "38;2;255;85;85"},
    {"TwoFiftySix", nullptr, "tmux-256color", ColourDepth::Indexed256, "38;5;203"},
    {"Sixteen", nullptr, "linux", ColourDepth::Indexed16, "91"},
    {"NoTerm", nullptr, nullptr, ColourDepth::Indexed16, "91"},
};

INSTANTIATE_TEST_SUITE_P(Terminals, ColourDepthTest, testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string(info.param.name); });

TermKeyKey Unicode(long c, int modifiers = 0) {
    TermKeyKey k{};
    k.type = TERMKEY_TYPE_UNICODE;
    k.code.codepoint = c;
    k.modifiers = modifiers;
    return k;
}

TEST(PcKeyFromTerm, CharactersModifiersAndSpecialKeys) {
    TtyKey a = PcKeyFromTerm(Unicode('A'));
    EXPECT_EQ(a.key, pc::Key::A);
    // No modifier was passed, so shift has to come from the capital letter itself.
    EXPECT_TRUE(a.shift);
    TtyKey alt_x = PcKeyFromTerm(Unicode('x', TERMKEY_KEYMOD_ALT));
    EXPECT_EQ(alt_x.key, pc::Key::X);
    EXPECT_TRUE(alt_x.alt);
    EXPECT_FALSE(alt_x.shift);
    EXPECT_EQ(PcKeyFromTerm(Unicode('+')).key, pc::Key::KpPlus);
    EXPECT_EQ(PcKeyFromTerm(Unicode('-')).key, pc::Key::KpMinus);
    TermKeyKey f10{};
    // The code field is a union, so type must name the member that is set.
    f10.type = TERMKEY_TYPE_FUNCTION;
    f10.code.number = 10;
    f10.modifiers = TERMKEY_KEYMOD_ALT;
    EXPECT_EQ(PcKeyFromTerm(f10).key, pc::Key::F10);
    TermKeyKey down{};
    down.type = TERMKEY_TYPE_KEYSYM;
    down.code.sym = TERMKEY_SYM_DOWN;
    down.modifiers = TERMKEY_KEYMOD_SHIFT;
    // A special key has no upper case, so here shift comes from the modifier bits.
    TtyKey shift_down = PcKeyFromTerm(down);
    EXPECT_EQ(shift_down.key, pc::Key::Down);
    EXPECT_TRUE(shift_down.shift);
    EXPECT_TRUE(IsCtrlC(Unicode('c', TERMKEY_KEYMOD_CTRL)));
    EXPECT_FALSE(IsCtrlC(Unicode('c')));
    // A character with no key on the PC keyboard gives None.
    EXPECT_EQ(PcKeyFromTerm(Unicode(0x263A)).key, pc::Key::None);
}

}  // namespace
}  // namespace host
