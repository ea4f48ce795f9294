// UTF-8 ANSI: telling it from CP437 art, its characters as CP437 shows them, and its 24-bit
// colours kept exactly beside the nearest text colours.
#include "decode/unicode.h"

#include <gtest/gtest.h>

#include "browser/config.h"
#include "store/look.h"
#include "tests/decode/ansi_fixture.h"
#include "tools/formatmake/format_writer.h"

namespace {

struct DetectCase {
    const char* name;
    std::string bytes;
    bool utf8;
};

class Utf8DetectTest : public testing::TestWithParam<DetectCase> {};

TEST_P(Utf8DetectTest, TellsUtf8ArtFromCp437Art) {
    const std::string& b = GetParam().bytes;
    EXPECT_EQ(UNI_IsUtf8Bytes(reinterpret_cast<const uint8_t*>(b.data()), b.size()),
              GetParam().utf8);
}

// A byte order mark settles it. Without one, the bytes before an end mark have to be well-formed
// UTF-8 and hold a block or box character: accented letters alone do not count, since C3h A9h can
// be two CP437 characters as well. One bad sequence is enough for CP437: C0h 80h is overlong, EDh
// A0h 80h is the surrogate D800h, and a sequence cut by the end is bad too.
INSTANTIATE_TEST_SUITE_P(
    Files, Utf8DetectTest,
    testing::Values(
        DetectCase{"ByteOrderMark", "\xEF\xBB\xBFplain", true},
        DetectCase{"FullBlockAndBoxLine", "\x1b[31m\xE2\x96\x88\xE2\x94\x80 x", true},
        DetectCase{"Cp437BlocksAndLines", "\x1b[31m\xDB\xDB\xC4\xC4\xB0\xB1", false},
        DetectCase{"Cp437TextThatLooksLikeASequence", "\xE2\x96 caf\xE9", false},
        DetectCase{"Utf8WithoutBlockOrBoxCharacters", "caf\xC3\xA9 na\xC3\xAFve", false},
        DetectCase{"OverlongSequence", "\xE2\x96\x88\xC0\x80", false},
        DetectCase{"Surrogate", "\xE2\x96\x88\xED\xA0\x80", false},
        DetectCase{"SequenceCutByTheEnd", "\xE2\x96\x88\xE2\x96", false},
        DetectCase{"Cp437AfterTheEndMarkIsNotLookedAt", "\xE2\x96\x88\x1A\xDB\xC4", true},
        DetectCase{"PlainAscii", "hello", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MapCase {
    const char* name;
    char32_t code;
    uint8_t cp437;
};

class Cp437MapTest : public testing::TestWithParam<MapCase> {};

TEST_P(Cp437MapTest, GivesTheCp437CharacterOrTheNearestGlyph) {
    EXPECT_EQ(UNI_ToCp437(GetParam().code), GetParam().cp437);
}

// Braille goes by the number of dots, one bit each in the low byte: 09h has two and is light, 1Fh
// five and medium, FFh eight and dark. Sextants number their six cells as bits from the top left,
// row by row, and the codes start at pattern 1: 1FB02h is pattern 3, the top row. The codes skip
// the two patterns that are plain halves, so 1FB38h is pattern 59, with five cells set. A
// character with no near glyph gives '?'.
INSTANTIATE_TEST_SUITE_P(
    Characters, Cp437MapTest,
    testing::Values(MapCase{"Ascii", U'A', 'A'}, MapCase{"FullBlock", 0x2588, 0xDB},
                    MapCase{"LowerHalf", 0x2584, 0xDC}, MapCase{"UpperHalf", 0x2580, 0xDF},
                    MapCase{"LeftHalf", 0x258C, 0xDD}, MapCase{"RightHalf", 0x2590, 0xDE},
                    MapCase{"LightShade", 0x2591, 0xB0}, MapCase{"DarkShade", 0x2593, 0xB2},
                    MapCase{"DoubleCorner", 0x2554, 0xC9}, MapCase{"LightCross", 0x253C, 0xC5},
                    MapCase{"Smiley", 0x263A, 0x01}, MapCase{"House", 0x2302, 0x7F},
                    MapCase{"Sigma", 0x03A3, 0xE4}, MapCase{"NonBreakingSpace", 0x00A0, 0xFF},
                    MapCase{"HeavyHorizontalIsLight", 0x2501, 0xC4},
                    MapCase{"HeavyVerticalIsLight", 0x2503, 0xB3},
                    MapCase{"DashedVerticalIsLight", 0x2506, 0xB3},
                    MapCase{"RoundedCornerIsSquare", 0x256D, 0xDA},
                    MapCase{"HeavyTeeIsLight", 0x2523, 0xC3},
                    MapCase{"LowerOneEighthIsUnderscore", 0x2581, '_'},
                    MapCase{"LowerFiveEighthsIsLowerHalf", 0x2585, 0xDC},
                    MapCase{"ThreeQuadrantsAreFull", 0x259F, 0xDB},
                    MapCase{"DiagonalQuadrantsAreMediumShade", 0x259A, 0xB1},
                    MapCase{"OneUpperQuadrantIsUpperHalf", 0x2598, 0xDF},
                    MapCase{"AccentedLetterCp437Lacks", 0x00C0, 'A'},
                    MapCase{"EmptyBrailleIsBlank", 0x2800, ' '},
                    MapCase{"BrailleOfTwoDotsIsLightShade", 0x2809, 0xB0},
                    MapCase{"BrailleOfFiveDotsIsMediumShade", 0x281F, 0xB1},
                    MapCase{"FullBrailleIsDarkShade", 0x28FF, 0xB2},
                    MapCase{"SextantTopRowIsUpperHalf", 0x1FB02, 0xDF},
                    MapCase{"SextantBottomFourIsLowerHalf", 0x1FB39, 0xDC},
                    MapCase{"SextantTopTwoLeftIsLeftHalf", 0x1FB04, 0xDD},
                    MapCase{"SextantOfFiveIsFull", 0x1FB38, 0xDB},
                    MapCase{"SextantOfOneTopCellIsUpperHalf", 0x1FB00, 0xDF},
                    MapCase{"BlackCircleIsBullet", 0x25CF, 0x07},
                    MapCase{"PlayTriangleIsPointer", 0x25B6, 0x10},
                    MapCase{"FarAwayCharacter", 0x1F600, '?'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnicodeDecodeTest, RejectsWhatIsNotWellFormed) {
    const uint8_t block[] = {0xE2, 0x96, 0x88}, overlong[] = {0xE0, 0x80, 0x80},
                  wrong[] = {0xE2, 0x41, 0x88};
    // 2h, 16h and 08h from the three bytes make 2000h + 580h + 8h = 2588h.
    EXPECT_EQ(UNI_Decode(block, 3), char32_t(0x2588));
    EXPECT_EQ(UNI_Decode(overlong, 3), char32_t(0xFFFD));
    EXPECT_EQ(UNI_Decode(wrong, 3), char32_t(0xFFFD));
    // The length is a limit: the third byte is in the array but does not count.
    EXPECT_EQ(UNI_Decode(block, 2), char32_t(0xFFFD));
}

TEST(UnicodeColourTest, Xterm256ColoursAreTheCubeGreysAndTextColours) {
    EXPECT_EQ(UNI_Colour256(1), 0xAA0000u);  // ANSI red is VGA colour 4
    EXPECT_EQ(UNI_Colour256(12), 0x5555FFu);
    EXPECT_EQ(UNI_Colour256(16), 0x000000u);
    // The cube starts at 16 and adds 36 * red + 6 * green + blue, so 196 = 16 + 36 * 5 is full
    // red.
    EXPECT_EQ(UNI_Colour256(196), 0xFF0000u);
    EXPECT_EQ(UNI_Colour256(232), 0x080808u);
    // Greys run from 232 in steps of 10: 8 + 23 * 10 = 238, or EEh.
    EXPECT_EQ(UNI_Colour256(255), 0xEEEEEEu);
}

class Utf8AnsiTest : public ansitest::AnsiTest {};

TEST_F(Utf8AnsiTest, CharactersAreShownByTheirCp437Codes) {
    // The literal is split after ADh because A is itself a hex digit and would join the escape.
    Load(
        "\xEF\xBB\xBF\xE2\x96\x88\xE2\x94\x80\xE2\x95\xAD"
        "A\xC3\xA9");
    EXPECT_EQ(Cell(0, 0).character, 0xDB);  // the byte order mark takes no cell
    EXPECT_EQ(Cell(0, 1).character, 0xC4);
    EXPECT_EQ(Cell(0, 2).character, 0xDA);
    EXPECT_EQ(Cell(0, 3).character, 'A');
    EXPECT_EQ(Cell(0, 4).character, 0x82);  // e acute
    EXPECT_EQ(Cell(0, 5).character, 0);
}

TEST_F(Utf8AnsiTest, Cp437ArtKeepsItsBytes) {
    // DBh opens a two-byte sequence and C4h cannot continue it, so the whole file is read as
    // CP437.
    Load("\xDB\xC4\xE2\x96");
    EXPECT_EQ(Cell(0, 0).character, 0xDB);
    EXPECT_EQ(Cell(0, 1).character, 0xC4);
    EXPECT_EQ(Cell(0, 2).character, 0xE2);
    EXPECT_FALSE(LOOK_HasColours());
}

TEST_F(Utf8AnsiTest, TwentyFourBitColoursKeepTheirValuesBesideTheNearestTextColour) {
    Load(
        "\xE2\x96\x88\x1b[38;2;255;85;85;48;2;0;0;170m\xE2\x96\x88\x1b[38;5;46m\xE2\x96\x88"
        "\x1b[0;93;104mx\x1b[31;42my");
    // Cell takes the row first and LOOK_CellColours the column, so this and the call below mean
    // the same cell.
    EXPECT_EQ(Cell(0, 1).attribute, 0x1C);  // light red on blue
    uint8_t fg = 0, bg = 0;
    ASSERT_TRUE(LOOK_CellColours(1, 0, &fg, &bg));
    EXPECT_EQ(LOOK_TrueColour(fg), 0xFF5555u);
    EXPECT_EQ(LOOK_TrueColour(bg), 0x0000AAu);
    ASSERT_TRUE(LOOK_CellColours(2, 0, &fg, &bg));
    // Cube colour 46 is 16 + 6 * 5, full green.
    EXPECT_EQ(LOOK_TrueColour(fg), 0x00FF00u);
    // 00AA00h is off by 55h in green alone; 55FF55h is off by 55h in both red and blue, so it is
    // farther.
    EXPECT_EQ(Cell(0, 2).attribute & 0x0F, 0x02);  // nearest: green, not 55FF55h
    // Bright colours: the background's exact value is bright, its attribute dark.
    EXPECT_EQ(Cell(0, 3).attribute, 0x1E);
    ASSERT_TRUE(LOOK_CellColours(3, 0, &fg, &bg));
    EXPECT_EQ(LOOK_TrueColour(bg), 0x5555FFu);
    // Plain SGR colours after exact ones are plain again.
    EXPECT_EQ(Cell(0, 4).attribute, 0x24);
    // A plain colour after exact ones still has an entry in the table, by its VGA value.
    ASSERT_TRUE(LOOK_CellColours(4, 0, &fg, &bg));
    EXPECT_EQ(LOOK_TrueColour(fg), 0xAA0000u);
    EXPECT_EQ(LOOK_TrueColour(bg), 0x00AA00u);
    // The cell before any exact colour has none: it keeps its attribute's.
    EXPECT_FALSE(LOOK_CellColours(0, 0, &fg, &bg));
}

TEST_F(Utf8AnsiTest, TheModernReadingTakesTwentyFourBitColoursInCp437ArtToo) {
    AnsiReading = kAnsiReadingModern;
    Load("\xDB\x1b[38;2;1;2;3m\xDB");
    // Put back before the checks, since a failed ASSERT leaves the test and the setting could
    // reach later ones; the second load below needs it as well.
    AnsiReading = kAnsiReadingDos;
    EXPECT_EQ(Cell(0, 1).character, 0xDB);
    uint8_t fg = 0, bg = 0;
    ASSERT_TRUE(LOOK_CellColours(1, 0, &fg, &bg));
    EXPECT_EQ(LOOK_TrueColour(fg), 0x010203u);
    // The DOS reading of the same file ignores the colour.
    Load("\xDB\x1b[38;2;1;2;3m\xDB");
    EXPECT_FALSE(LOOK_HasColours());
    EXPECT_EQ(Cell(0, 1).attribute, 0x07);
}

TEST_F(Utf8AnsiTest, ASauceFontNameSaysUtf8) {
    SAUCEDetect = 1;
    formatmake::SauceFields sauce;
    sauce.font_name = "UTF-8";
    // These two bytes alone would count as CP437, having no block or box character; the font name
    // is what makes them one character, 82h, and not two cells.
    Load("\xC3\xA9" + formatmake::Sauce(sauce));
    EXPECT_EQ(Cell(0, 0).character, 0x82);
    EXPECT_EQ(Cell(0, 1).character, 0);
}

}  // namespace
