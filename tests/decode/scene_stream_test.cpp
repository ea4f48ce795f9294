// PCBoard, Avatar and TundraDraw: the codes of each stream and the cells they leave.
#include <gtest/gtest.h>

#include "tests/decode/scene_fixture.h"

namespace scenetest {
namespace {

namespace fm = formatmake;

// A stream and the cells it must leave at the given places.
struct StreamCase {
    const char* name;
    std::string bytes;
    // Column, row and the expected cell; places that a case leaves out are not checked.
    std::vector<std::tuple<int, int, Cell>> cells;
    // What the loader returns: the index of the last row, so 0 is a picture of one row.
    int32_t length;
};

class PcbTest : public SceneTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(PcbTest, CodesColourAndPlaceTheText) {
    ASSERT_EQ(PCB_Load(File("PIC.PCB", GetParam().bytes).c_str()), GetParam().length);
    for (const auto& [x, y, cell] : GetParam().cells) {
        EXPECT_EQ(At(x, y), cell) << GetParam().name << " at " << x << "," << y;
    }
}

// @X takes two hex digits of either case; with one, as in @X1, it stays text. @POS counts columns
// from 1, so 10 is x = 9. The 80th character moves the cursor to row 1 at once, so the line end
// after it goes on to row 2 and leaves row 1 blank. A tab goes to the next multiple of 8, and 1Ah
// ends the text.
INSTANTIATE_TEST_SUITE_P(
    Codes, PcbTest,
    testing::Values(
        StreamCase{"ColourCodeIsBackgroundThenForeground",
                   "@X1Fa@x4eb",
                   {{0, 0, {'a', 0x1F}}, {1, 0, {'b', 0x4E}}},
                   0},
        StreamCase{"ClsClearsAndHomes", "xyz\r\n@CLS@q", {{0, 0, {'q', 7}}, {1, 0, {0, 0}}}, 0},
        StreamCase{"PosMovesToAColumn", "@POS:10@P", {{9, 0, {'P', 7}}, {0, 0, {0, 0}}}, 0},
        StreamCase{"UnknownCodesAreText",
                   "@USER@@X1",
                   {{0, 0, {'@', 7}}, {5, 0, {'@', 7}}, {6, 0, {'@', 7}}, {7, 0, {'X', 7}}},
                   0},
        StreamCase{"TheEightiethCharacterWrapsAtOnce",
                   std::string(80, 'a') + "\r\nb",
                   {{79, 0, {'a', 7}}, {0, 1, {0, 0}}, {0, 2, {'b', 7}}},
                   2},
        StreamCase{"TabsAndTheEndMark",
                   "\tT\x1A"
                   "after",
                   {{8, 0, {'T', 7}}, {9, 0, {0, 0}}},
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

class AvatarTest : public SceneTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(AvatarTest, CommandsColourPlaceAndRepeat) {
    ASSERT_EQ(AVT_Load(File("PIC.AVT", GetParam().bytes).c_str()), GetParam().length);
    for (const auto& [x, y, cell] : GetParam().cells) {
        EXPECT_EQ(At(x, y), cell) << GetParam().name << " at " << x << "," << y;
    }
}

// Rows and columns count from 1, so row 3, column 5 is At(4, 2). Printing moves the cursor on,
// which the cursor case relies on: a at (1, 1) leaves it at (2, 1), up gives b at (2, 0), two down
// c at (3, 2), two left d at (2, 2), one right e at (4, 2). The attribute command keeps the low
// seven bits, 9Eh becoming 1Eh, and the blink command sets bit 7 again. A pattern of two
// characters repeated 3 times fills columns 0 to 5.
INSTANTIATE_TEST_SUITE_P(
    Commands, AvatarTest,
    testing::Values(
        StreamCase{"AttributeDropsBlinkAndBlinkSetsIt",
                   std::string("\x16\x01\x9E"
                               "a\x16\x02"
                               "b"),
                   {{0, 0, {'a', 0x1E}}, {1, 0, {'b', 0x9E}}},
                   0},
        StreamCase{
            "ClearScreenGivesAttributeThree", "zz\x0Cq", {{0, 0, {'q', 3}}, {1, 0, {0, 0}}}, 0},
        StreamCase{"RepeatCharacter",
                   std::string("\x19"
                               "#\x05"
                               "!"),
                   {{0, 0, {'#', 7}}, {4, 0, {'#', 7}}, {5, 0, {'!', 7}}},
                   0},
        StreamCase{"MoveToRowAndColumn",
                   std::string("\x16\x08\x03\x05"
                               "M"),
                   {{4, 2, {'M', 7}}},
                   2},
        StreamCase{"CursorUpDownLeftRight",
                   std::string("\x16\x08\x02\x02"
                               "a\x16\x03"
                               "b\x16\x04\x16\x04"
                               "c\x16\x05\x16\x05"
                               "d\x16\x06"
                               "e"),
                   {{1, 1, {'a', 7}},
                    {2, 0, {'b', 7}},
                    {3, 2, {'c', 7}},
                    {2, 2, {'d', 7}},
                    {4, 2, {'e', 7}}},
                   2},
        StreamCase{"ClearToEndOfLine",
                   std::string("abc\x16\x05\x16\x05\x16\x01\x20\x16\x07"),
                   {{0, 0, {'a', 7}}, {1, 0, {' ', 0x20}}, {79, 0, {' ', 0x20}}},
                   0},
        StreamCase{"RepeatPattern",
                   std::string("\x16\x19\x02"
                               "ab\x03"),
                   {{0, 0, {'a', 7}}, {5, 0, {'b', 7}}, {6, 0, {0, 0}}},
                   0},
        StreamCase{
            "ACommandCutShortEndsThePicture", std::string("x\x16\x08\x05"), {{0, 0, {'x', 7}}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class TundraTest : public SceneTest {};

TEST_F(TundraTest, ColoursKeepTheirExactValuesAndTheNearestTextColour) {
    // A writer call changes only the colours it names: B keeps the blue background, C keeps B's
    // foreground, and D keeps both colours of C. TundraPosition takes the row first, so E is
    // At(10, 3).
    const std::string file = fm::TundraHeader() + fm::TundraBoth('A', 0xFF5555, 0x0000AA) +
                             fm::TundraForeground('B', 0x123456) +
                             fm::TundraBackground('C', 0xFFFFFF) + "D" + fm::TundraPosition(3, 10) +
                             "E";
    ASSERT_EQ(TND_Load(File("PIC.TND", file).c_str()), 3);
    EXPECT_EQ(At(0, 0), (Cell{'A', 0x1C}));  // light red on blue
    EXPECT_EQ(At(1, 0).character, 'B');
    // Only the upper nibble is fixed here; the lower must equal B's, whatever text colour is
    // nearest to 123456h.
    EXPECT_EQ(At(2, 0), (Cell{'C', uint8_t(0xF0 | (At(1, 0).attribute & 0x0F))}));
    EXPECT_EQ(At(3, 0).character, 'D');
    EXPECT_EQ(At(10, 3).character, 'E');
    uint8_t fg = 0, bg = 0;
    // LOOK_CellColours gives indices into the table of exact colours, and LOOK_TrueColour turns an
    // index into its value.
    ASSERT_TRUE(LOOK_CellColours(1, 0, &fg, &bg));
    EXPECT_EQ(LOOK_TrueColour(fg), 0x123456u);
    EXPECT_EQ(LOOK_TrueColour(bg), 0x0000AAu);
    ASSERT_TRUE(LOOK_CellColours(2, 0, &fg, &bg));
    EXPECT_EQ(LOOK_TrueColour(bg), 0xFFFFFFu);
    // FF5555h, 0000AAh, 123456h and FFFFFFh: a colour used again takes no new entry.
    EXPECT_EQ(LOOK_TrueColourCount(), 4);
    EXPECT_TRUE(LOOK_BrightBackgrounds());
}

TEST_F(TundraTest, MoreThan256ColoursTakeTheNearestEntry) {
    std::string file = fm::TundraHeader();
    // Foregrounds 0 to 255 fill the table, the first of them sharing black with the background,
    // and the other 44 find it full. The 300 characters end in row 3, as 299 / 80 = 3.
    for (int i = 0; i < 300; ++i) file += fm::TundraBoth('x', uint32_t(i), 0);
    ASSERT_EQ(TND_Load(File("MANY.TND", file).c_str()), 3);
    EXPECT_EQ(LOOK_TrueColourCount(), 256);
    uint8_t fg = 0, bg = 0;
    ASSERT_TRUE(LOOK_CellColours(299 % 80, 299 / 80, &fg, &bg));
    EXPECT_EQ(LOOK_TrueColour(fg), 0x00002Bu);  // 00012Bh is nearest to 00002Bh
}

TEST_F(TundraTest, AWrongSignatureOrACutCommandIsHandled) {
    EXPECT_EQ(TND_Load(File("BAD.TND", "\x18TUNDRA25abc").c_str()), -1);
    // Command 6 needs eight colour bytes after its character, so c is not stored while a and b
    // stay.
    EXPECT_EQ(TND_Load(File("CUT.TND", fm::TundraHeader() + "ab\x06"
                                                            "c\x00")
                           .c_str()),
              0);
    EXPECT_EQ(At(1, 0).character, 'b');
    EXPECT_EQ(At(2, 0), (Cell{0, 0}));
    // With the position far out of range z must not be stored, and nothing came before it to keep.
    EXPECT_EQ(TND_Load(File("FAR.TND",
                            fm::TundraHeader() + fm::TundraPosition(0xFFFFFFFF, 0xFFFFFFFF) + "z")
                           .c_str()),
              -1);
}

// The stream formats lay their characters out at the SAUCE record's width (TInfo1), and at
// 80 columns when there is none or SAUCE detection is off.
struct WidthCase {
    const char* name;
    int32_t (*load)(const char*);
    const char* file_name;
    std::string head;  // what comes before the characters
    uint8_t file_type;
};

class SauceWidthTest : public SceneTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(SauceWidthTest, StreamIsLaidOutAtTheSauceWidth) {
    const WidthCase& c = GetParam();
    // The 41 characters are one more than the SAUCE width, so b alone wraps to row 1.
    const std::string text = c.head + std::string(40, 'a') + "b";
    const std::string file = text + fm::Sauce({.file_size = uint32_t(text.size()),
                                               .data_type = 1,
                                               .file_type = c.file_type,
                                               .tinfo1 = 40});
    ASSERT_EQ(c.load(File(c.file_name, file).c_str()), 1);
    EXPECT_EQ(PictureColumns, 40);
    EXPECT_EQ(At(39, 0).character, 'a');
    EXPECT_EQ(At(0, 1).character, 'b');
    // SetUp turns detection on again for the next test, so it need not be restored here.
    SAUCEDetect = 0;
    ASSERT_EQ(c.load(File(c.file_name, file).c_str()), 0);
    EXPECT_EQ(PictureColumns, 80);
    EXPECT_EQ(At(40, 0).character, 'b');
}

// The heads set a colour or hold the signature and take no cell, so the first a stands in column
// 0.
INSTANTIATE_TEST_SUITE_P(Formats, SauceWidthTest,
                         testing::Values(WidthCase{"PCBoard", PCB_Load, "W.PCB", "@X1F", 4},
                                         WidthCase{"Avatar", AVT_Load, "W.AVT", "\x16\x01\x1F", 5},
                                         WidthCase{"TundraDraw", TND_Load, "W.TND",
                                                   fm::TundraHeader(), 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenetest
