// The modern reading of ANSI files: the attributes as ECMA-48 has them and the SAUCE width.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ansi_fixture.h"
#include "browser/config.h"
#include "browser/sauce.h"
#include "decode/ansi.h"
#include "store/line_store.h"

namespace ansitest {
namespace {

// A SAUCE record (with its end-of-file mark) for a character file of `file_type` (1 ANSI)
// and `width` columns.
std::string SauceRecordBytes(uint8_t file_type, uint16_t width) {
    SauceBlock block{};
    // Spaces fill the text fields, which SAUCE pads with blanks; the numeric fields would
    // otherwise read as 0x20 bytes, so each of them is set explicitly below.
    std::memset(&block, ' ', sizeof block);
    std::memcpy(block.ID, "SAUCE", 5);
    std::memcpy(block.Version, "00", 2);
    std::memcpy(block.Date, "20260101", 8);
    block.FileSize = 0;
    block.DataType = 1;
    block.FileType = file_type;
    block.TInfo1 = width;
    block.TInfo2 = block.TInfo3 = block.TInfo4 = 0;
    block.Comments = 0;
    block.TFlags = 0;
    std::memset(block.TInfoS, 0, sizeof block.TInfoS);
    // The size is passed so that the zero bytes inside the record are kept; building from the
    // pointer alone would stop at the first of them.
    return std::string("\x1a") + std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

// Runs the base set-up first, then switches to the modern reading with SAUCE detection on. Both
// are globals that outlive a test, so TearDown puts them back for the tests that expect the DOS
// reading.
class AnsiModernTest : public AnsiTest {
  protected:
    void SetUp() override {
        AnsiTest::SetUp();
        AnsiReading = kAnsiReadingModern;
        SAUCEDetect = 1;
    }
    void TearDown() override {
        AnsiReading = kAnsiReadingDos;
        SAUCEDetect = 0;
        AnsiTest::TearDown();
    }
};

struct ModernColourCase {
    const char* name;
    std::string sequences;
    uint8_t attribute;
};

class AnsiModernColourTest : public AnsiModernTest,
                             public ::testing::WithParamInterface<ModernColourCase> {};

TEST_P(AnsiModernColourTest, CharacterTakesTheAttributeAsEcma48Has) {
    Load(GetParam().sequences + "X");
    EXPECT_EQ(Cell(0, 0).attribute, GetParam().attribute);
}

// The low four bits are the foreground with bold as 8, the next three the background, and bit 7 is
// blink. So 1;32;41 gives green 2 + 8 and red 4, 0x4A, and blink makes it 0xCA. Reverse swaps only
// the two three-bit colours: 1;31;44 is 0x1C and becomes 0x49, bold staying below.
const ModernColourCase kModernColours[] = {
    {"BlinkSetsBitSeven", Csi("1;32;41m") + Csi("5m"), 0xCA},
    {"RapidBlinkSetsBitSeven", Csi("6m"), 0x87},
    {"BlinkOffClearsIt", Csi("5;44m") + Csi("25m"), 0x17},
    {"ReverseSwapsTheColours", Csi("31;44m") + Csi("7m"), 0x41},
    {"ReverseKeepsBrightOnTheForeground", Csi("1;31;44m") + Csi("7m"), 0x49},
    {"ReverseOffSwapsBack", Csi("31;44;7m") + Csi("27m"), 0x14},
    {"UnderlineChangesNothing", Csi("1;32;41m") + Csi("4m"), 0x4A},
    {"DoubleUnderlineChangesNothing", Csi("1;32m") + Csi("21m"), 0x0A},
    {"NormalIntensityClearsBold", Csi("1;32m") + Csi("22m"), 0x02},
    {"TwentyThreeToTwentyNineKeepTheRest", Csi("1;36;45m") + Csi("23;24;26;28;29m"), 0x5B},
    {"DefaultForegroundAndBackground", Csi("1;32;41m") + Csi("39;49m"), 0x0F},
    // 38;5;5 is colour 5 (magenta) of the 256, not blink; 31 is overridden by it.
    {"IndexedColourNumbersAreNotAttributes", Csi("31;38;5;5;44m"), 0x15},
    {"DirectColourNumbersAreNotAttributes", Csi("48;2;7;5;1;33m"), 0x06},
    {"ZeroResetsBlinkAndReverse", Csi("5;7;31m") + Csi("0m"), 0x07},
    {"BareSequenceResets", Csi("1;32;41m") + Csi("m"), 0x07},
    {"EmptyNumberIsZero", Csi("1;;31m"), 0x04},
    {"MoreThanFourNumbersApply", Csi("30;40;1;37;41;5m"), 0xCF},
};

INSTANTIATE_TEST_SUITE_P(Colours, AnsiModernColourTest, ::testing::ValuesIn(kModernColours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnsiModernTest, SauceWidthLaysThePictureOutAtThatManyColumns) {
    // The row fills columns 0 to 131 exactly, so the b shows where the wrap happens.
    const std::string row(132, 'a');
    Load(row + "b" + SauceRecordBytes(1, 132));
    EXPECT_EQ(PictureColumns, 132);
    EXPECT_EQ(Text(0, 130, 2), "aa");
    EXPECT_EQ(Text(1, 0, 1), "b");
    // Records of 134 cells: as many as a page of 80-column records had room for.
    EXPECT_EQ(LinesPerPage, 97 * 82 / 134);
}

TEST_F(AnsiModernTest, NarrowSauceWidthWrapsEarlier) {
    Load("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH" + SauceRecordBytes(1, 40));
    EXPECT_EQ(PictureColumns, 40);
    EXPECT_EQ(Text(1, 0, 4), "EFGH");
}

TEST_F(AnsiModernTest, WidthOnlyFromACharacterRecordAndOnlyWithSauceOn) {
    Load("x" + SauceRecordBytes(5, 132));  // 5: not a character file type with a width
    EXPECT_EQ(PictureColumns, 80);
    // The same valid record that gives 132 columns above must have no effect once detection is
    // off.
    SAUCEDetect = 0;
    Load("x" + SauceRecordBytes(1, 132));
    EXPECT_EQ(PictureColumns, 80);
}

TEST_F(AnsiTest, DosReadingIgnoresTheSauceWidth) {
    SAUCEDetect = 1;
    Load(std::string(100, 'a') + SauceRecordBytes(1, 132));
    // AnsiTest does not restore this setting itself, so the test does.
    SAUCEDetect = 0;
    EXPECT_EQ(PictureColumns, 80);
    EXPECT_EQ(Text(1, 0, 20), std::string(20, 'a'));
}

}  // namespace
}  // namespace ansitest
