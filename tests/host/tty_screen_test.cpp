/*
 * Checks how a text screen is turned into terminal bytes and how terminal keys become PC keys, by
 * comparing exact strings and key codes. Screen and Look build a uniform dump and a grey palette;
 * the painter tests then alter one or the other between calls on the same painter, because a later
 * Paint sends only what differs from the one before. The colour cases run as a parameterised
 * suite, and the key test needs no terminal, as it fills in TermKeyKey records by hand.
 */
#include "host/tty_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "host/tty_keys.h"

namespace host {
namespace {

pc::TextDump Screen(int columns, int rows, uint8_t ch = ' ', uint8_t attr = 0x07) {
    pc::TextDump d;
    d.columns = columns;
    d.rows = rows;
    d.chars.assign(size_t(columns * rows), ch);
    d.attrs.assign(size_t(columns * rows), attr);
    return d;
}

TextLook Look() {
    TextLook look;
    // Entry i is a grey with i * 0x11 in each channel, so output can be traced to an index: 7
    // gives 119;119;119 and 8 gives 136;136;136.
    for (int i = 0; i < 16; ++i) look.colours[size_t(i)] = uint32_t(i) * 0x111111u;
    return look;
}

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
    std::string second = painter.Paint(d, Look(), 80, 24, ColourDepth::Rgb24);
    // Terminal positions count from one, so row 1, column 1 becomes 2;2. The colours are sent
    // again although the first paint used the same ones, and 0xDB goes out as the UTF-8 bytes of
    // U+2588.
    EXPECT_EQ(second, "\x1b[2;2H\x1b[38;2;119;119;119;48;2;0;0;0m\xE2\x96\x88");
}

TEST(TextScreenPainter, ClipsToTheTerminalAndShowsBlinkingCellsByPhase) {
    TextScreenPainter painter;
    pc::TextDump d = Screen(80, 25, 'x', 0x8F);
    TextLook look = Look();
    std::string shown = painter.Paint(d, look, 10, 3, ColourDepth::Rgb24);
    EXPECT_EQ(Count(shown, "x"), 30u);
    // The dump stays the same and only the phase flips, yet all 30 visible cells must be sent
    // again, now as spaces.
    look.blink_visible = false;
    std::string hidden = painter.Paint(d, look, 10, 3, ColourDepth::Rgb24);
    EXPECT_EQ(Count(hidden, "x"), 0u);
    EXPECT_EQ(Count(hidden, " "), 30u);
    // Bright backgrounds: bit 7 is the background's, nothing blinks.
    look.blink_mode = false;
    // The high nibble of 0x8F is now background 8, hence 136 in each channel.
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
    EXPECT_NE(out.find("\x1b[2;3H\x1b[?25h"), std::string::npos);
    look.cursor_visible = false;
    // No cell differs from the last paint, so hiding the cursor is the whole output.
    EXPECT_EQ(painter.Paint(Screen(4, 2), look, 80, 24, ColourDepth::Rgb24), "\x1b[?25l");
}

struct DepthCase {
    const char* name;
    const char* colorterm;
    const char* term;
    ColourDepth depth;
    const char* bright_red_fg;  // 0xFF5555 as a foreground
};

class ColourDepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(ColourDepthTest, TerminalGetsTheColoursItHas) {
    EXPECT_EQ(DetectColourDepth(GetParam().colorterm, GetParam().term), GetParam().depth);
    EXPECT_EQ(ColourParameters(0xFF5555, false, GetParam().depth), GetParam().bright_red_fg);
}

// In the 256-colour row, 0xFF5555 maps to the colour cube at red 5, green 1, blue 1: 16 + 36 * 5 +
// 6 + 1 = 203. In the 16-colour rows, 91 is the bright red foreground.
const DepthCase kDepths[] = {
    {"TrueColour", "truecolor", "xterm-256color", ColourDepth::Rgb24, "38;2;255;85;85"},
    {"TwentyFourBit", "24bit", "xterm", ColourDepth::Rgb24, "38;2;255;85;85"},
    {"TwoFiftySix", nullptr, "tmux-256color", ColourDepth::Indexed256, "38;5;203"},
    {"Sixteen", nullptr, "linux", ColourDepth::Indexed16, "91"},
    {"NoTerm", nullptr, nullptr, ColourDepth::Indexed16, "91"},
};

INSTANTIATE_TEST_SUITE_P(Terminals, ColourDepthTest, testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string(info.param.name); });

// The type field tells which member of the code union is valid, so the two must be set together.
TermKeyKey Unicode(long c, int modifiers = 0) {
    TermKeyKey k{};
    k.type = TERMKEY_TYPE_UNICODE;
    k.code.codepoint = c;
    k.modifiers = modifiers;
    return k;
}

TEST(PcKeyFromTerm, CharactersModifiersAndSpecialKeys) {
    // The capital alone must imply shift, since no modifier is passed.
    TtyKey a = PcKeyFromTerm(Unicode('A'));
    EXPECT_EQ(a.key, pc::Key::A);
    EXPECT_TRUE(a.shift);
    TtyKey alt_x = PcKeyFromTerm(Unicode('x', TERMKEY_KEYMOD_ALT));
    EXPECT_EQ(alt_x.key, pc::Key::X);
    EXPECT_TRUE(alt_x.alt);
    EXPECT_FALSE(alt_x.shift);
    EXPECT_EQ(PcKeyFromTerm(Unicode('+')).key, pc::Key::KpPlus);
    EXPECT_EQ(PcKeyFromTerm(Unicode('-')).key, pc::Key::KpMinus);
    TermKeyKey f10{};
    f10.type = TERMKEY_TYPE_FUNCTION;
    f10.code.number = 10;
    f10.modifiers = TERMKEY_KEYMOD_ALT;
    EXPECT_EQ(PcKeyFromTerm(f10).key, pc::Key::F10);
    TermKeyKey down{};
    down.type = TERMKEY_TYPE_KEYSYM;
    down.code.sym = TERMKEY_SYM_DOWN;
    down.modifiers = TERMKEY_KEYMOD_SHIFT;
    TtyKey shift_down = PcKeyFromTerm(down);
    EXPECT_EQ(shift_down.key, pc::Key::Down);
    EXPECT_TRUE(shift_down.shift);
    EXPECT_TRUE(IsCtrlC(Unicode('c', TERMKEY_KEYMOD_CTRL)));
    EXPECT_FALSE(IsCtrlC(Unicode('c')));
    // A character without a PC key gives Key::None.
    EXPECT_EQ(PcKeyFromTerm(Unicode(0x263A)).key, pc::Key::None);
}

}  // namespace
}  // namespace host
