/*
 * Writes small ANSI files to the scratch drive, decodes them into the line store under the DOS
 * reading and compares the stored cells, the reported length and the picture globals with what the
 * bytes should give. Tables of cases drive the cursor moves, the colours and the three memory
 * profiles. Further tests put several tagged files side by side and follow the bitmap action,
 * which decodes a picture and then renames the caller's path. Store and globals are shared by
 * successive loads within a test, and several tests load twice to see what is cleared and what
 * carries over.
 */
#include "decode/ansi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ansi_fixture.h"
#include "browser/config.h"
#include "decode/picture.h"
#include "startup/debug.h"
#include "store/line_store.h"
#include "store/reader.h"

namespace ansitest {
namespace {

using AnsiDecodeTest = AnsiTest;

TEST_F(AnsiDecodeTest, SinglePictureGeometry) {
    Load("A");
    EXPECT_EQ(PictureColumns, 80);
    EXPECT_EQ(LinesPerPage, 97);
}

TEST_F(AnsiDecodeTest, ClearScreenHomesTheCursorAndKeepsWhatWasDrawn) {
    // The length follows the cursor, which the last J took back to row 0.
    EXPECT_EQ(Load("ABCD\nEFGH\n" + Csi("2J") + "xy\n" + Csi("0J") + Csi("J") + "z"), -1);
    // Each J only moves the cursor home: xy overwrites AB, then z overwrites x, and CD is left
    // from the first row.
    EXPECT_EQ(Text(0, 0, 4), "zyCD");
    EXPECT_EQ(Text(1, 0, 4), "EFGH");
}

struct MoveCase {
    const char* name;
    std::string bytes;  // ends with the marker "*"
    Position expected;
};

class AnsiMoveTest : public AnsiDecodeTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AnsiMoveTest, MarkerLandsWhereTheSequencesPutTheCursor) {
    // Start away from the top left, so a move to it shows.
    Load("\n\n\n\n\n\n      " + GetParam().bytes);
    EXPECT_EQ(Find('*'), GetParam().expected);
}

// Sequences count from 1 and positions from 0, so 3;7H is {2, 6}. Numbers are scanned in order and
// the scan ends at the first that does not fit: ;5H loses its column, and "3 ;7H" keeps the 3 but
// falls back to column 0. A negative count reverses the move, 6 - (-3) = 9.
const MoveCase kMoves[] = {
    {"HomeWithoutNumbers", Csi("H*"), {0, 0}},
    {"RowOnly", Csi("5H*"), {4, 0}},
    {"ColumnWithoutRowIsLost", Csi(";5H*"), {0, 0}},
    {"RowAndColumn", Csi("3;7H*"), {2, 6}},
    {"ZeroesHeldAtTopLeft", Csi("0;0H*"), {0, 0}},
    {"BlanksAndSignsAsScanned", Csi(" 3; +7H*"), {2, 6}},
    {"BlankBeforeSemicolonEndsScan", Csi("3 ;7H*"), {2, 0}},
    {"Up", Csi("2A*"), {4, 6}},
    {"UpWithoutNumberIsOne", Csi("A*"), {5, 6}},
    {"UpHeldAtZero", Csi("99A*"), {0, 6}},
    {"UpZeroStays", Csi("0A*"), {6, 6}},
    {"Down", Csi("3B*"), {9, 6}},
    {"Right", Csi("4C*"), {6, 10}},
    {"Left", Csi("2D*"), {6, 4}},
    {"LeftHeldAtZero", Csi("40D*"), {6, 0}},
    {"NegativeCountMovesTheOtherWay", Csi("-3D*"), {6, 9}},
    {"SaveAndRestore", Csi("s") + Csi("1;1H") + "ab" + Csi("u*"), {6, 6}},
    {"ModeSettingIgnored", Csi("?7h*"), {6, 6}},
    {"UnknownFinalIgnored", Csi("5Z") + Csi("3f*"), {6, 6}},
    {"EscWithoutBracketDropsTwoBytes", std::string(1, kEsc) + "Q*", {6, 6}},
    {"CarriageReturnDoesNothing", "\r\r*", {6, 6}},
    {"LineFeedGoesToColumnZero", "\n*", {7, 0}},
};

// The generator names each test after its case, so a failure shows the case and not an index.
// Names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Moves, AnsiMoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColourCase {
    const char* name;
    std::string sequences;
    uint8_t attribute;
};

class AnsiColourTest : public AnsiDecodeTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(AnsiColourTest, CharacterTakesTheAttribute) {
    Load(GetParam().sequences + "X");
    // Also proves that the sequences were consumed without drawing anything or moving the cursor.
    EXPECT_EQ(Text(0, 0, 1), "X");
    EXPECT_EQ(Cell(0, 0).attribute, GetParam().attribute);
}

// ANSI numbers colours with red as 1 and blue as 4, the attribute the other way round, so 1;44;37
// gives 0x1F. In this reading blink, underline, reverse and negative numbers reset to 0x07, while
// a bare m changes nothing. Only four numbers count: in 30;40;1;37;41 the 41 is the fifth, so the
// background stays black and the result is 0x0F.
const ColourCase kColours[] = {
    {"Default", "", 0x07},
    {"BoldWhiteOnBlue", Csi("1;44;37m"), 0x1F},
    {"Red", Csi("31m"), 0x04},
    {"Blue", Csi("34m"), 0x01},
    {"YellowAndCyanBackground", Csi("33;46m"), 0x36},
    {"BareSequenceKeepsColours", Csi("1;32m") + Csi("m"), 0x0A},
    {"ZeroResets", Csi("1;32;41m") + Csi("0m"), 0x07},
    {"BlinkResets", Csi("1;32;41m") + Csi("5m"), 0x07},
    {"UnderlineResets", Csi("1;32;41m") + Csi("4m"), 0x07},
    {"ReverseResets", Csi("1;32;41m") + Csi("7m"), 0x07},
    {"NegativeResets", Csi("1;32;41m") + Csi("-1m"), 0x07},
    {"TwoClearsBold", Csi("1;32m") + Csi("2m"), 0x02},
    {"IgnoredNumbers", Csi("41;38;39;48;99m"), 0x47},
    {"OnlyFourNumbersApply", Csi("30;40;1;37;41m"), 0x0F},
    {"EmptyNumberEndsTheList", Csi("1;;31m"), 0x0F},
    {"WhiteBackgroundNeverBlinks", Csi("1;47;30m"), 0x78},
    {"ColoursCarryAcrossSequences", Csi("44m") + Csi("1m") + Csi("33m"), 0x1E},
    // Parameter text keeps 21 characters: the 31 falls beyond them, the final m still acts.
    {"ParameterTextCutAt21", Csi("44;" + std::string(30, ' ') + "31m"), 0x17},
};

INSTANTIATE_TEST_SUITE_P(Colours, AnsiColourTest, ::testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnsiDecodeTest, TabsGoToTheNextMultipleOfFourWithoutDrawing) {
    // From column 2 the tab goes to 4; from column 4, already a multiple, it goes on to 8.
    Load("AB\tC\nABCD\tE\n");
    EXPECT_EQ(Find('C'), (Position{0, 4}));
    // Skipped cells keep character 0 and attribute 0; a tab does not write blanks in the current
    // colour.
    EXPECT_TRUE(Blank(0, 2));
    EXPECT_TRUE(Blank(0, 3));
    EXPECT_EQ(Find('E'), (Position{1, 8}));
}

TEST_F(AnsiDecodeTest, TabAtColumn78PutsTheNextCharacterInTheSpareCell) {
    // The next multiple of four after 78 is 80, one past the last visible column. X is stored
    // there, in the first of the record's two spare cells, and only then does the line wrap.
    EXPECT_EQ(Load(std::string(78, '.') + "\tXY"), 0);
    EXPECT_EQ(Cell(0, 80).character, 'X');
    EXPECT_EQ(Cell(0, 80).attribute, 0x07);
    EXPECT_TRUE(Blank(0, 81));
    EXPECT_EQ(Text(1, 0, 1), "Y");
}

TEST_F(AnsiDecodeTest, HundredCharactersWrapAfterColumn79) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += char('0' + i % 10);
    EXPECT_EQ(Load(text), 0);
    EXPECT_EQ(Text(0, 0, 80), text.substr(0, 80));
    // An ordinary run wraps as soon as column 79 is written, so the spare cell stays untouched.
    EXPECT_TRUE(Blank(0, 80));
    EXPECT_EQ(Text(1, 0, 20), text.substr(80));
    EXPECT_TRUE(Blank(1, 20));
    EXPECT_EQ(PictureLength, 0);
}

// The length is the cursor's final row less one. Three line feeds end on row 3 and give 2; without
// the last one the cursor is on row 2 and gives 1. A one-row picture without a line feed therefore
// reports -1, the same as an empty file.
TEST_F(AnsiDecodeTest, LengthIsTheLastRowWithAFinalLineFeedAndOneLessWithout) {
    EXPECT_EQ(Load("A\nB\nC\n"), 2);
    EXPECT_EQ(Load("A\nB\nC"), 1);
    EXPECT_EQ(Load("A"), -1);
    EXPECT_EQ(Load(""), -1);
    EXPECT_EQ(PictureLength, -1);
}

TEST_F(AnsiDecodeTest, ControlCharactersAndHighBytesAreDrawn) {
    // The list form keeps the leading zero byte. Tab, line feed, carriage return, the end mark
    // 0x1A and escape are left out because the decoder acts on them.
    const std::string bytes = {0, 1, 7, 8, 11, 12, 14, 25, 28, 31, 127, char(0xB0), char(0xFF)};
    Load(bytes);
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(Cell(0, int32_t(i)).character, uint8_t(bytes[i])) << i;
        EXPECT_EQ(Cell(0, int32_t(i)).attribute, 0x07) << i;
    }
}

TEST_F(AnsiDecodeTest, NothingAfterTheEndMarkIsRead) {
    const std::string sauce = "SAUCE00" + Csi("2J") + "\nXYZ";
    EXPECT_EQ(Load("AB\n" + Csi("1;31m") + "CD\x1a" + sauce), 0);
    EXPECT_EQ(Text(0, 0, 2), "AB");
    EXPECT_EQ(Text(1, 0, 2), "CD");
    EXPECT_TRUE(Blank(1, 2));
    EXPECT_TRUE(Blank(2, 0));
    EXPECT_EQ(RD_AtEnd, 1);
}

TEST_F(AnsiDecodeTest, EscapeEscapeLeavesTheBracketAsText) {
    // The second escape is dropped as the byte after the first, so the bracket no longer opens a
    // sequence. The 0m is drawn instead of obeyed, and the bold red 0x0C holds for all four
    // characters.
    Load(Csi("1;31m") + std::string(1, kEsc) + Csi("0m") + "!");
    EXPECT_EQ(Text(0, 0, 4), "[0m!");
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Cell(0, x).attribute, 0x0C) << x;
}

TEST_F(AnsiDecodeTest, FinalLetterIsConsumedEvenAfterLongParameters) {
    // Parameters past the kept length are still skipped up to the final letter; otherwise the
    // surplus fives would be drawn before the X.
    Load(Csi(std::string(40, '5') + "m") + "X");
    // The explicit length keeps the zero in the expected text, which stands for the blank cell
    // after X.
    EXPECT_EQ(Text(0, 0, 2), std::string("X\0", 2));
}

TEST_F(AnsiDecodeTest, ColumnBeyondTheRecordIsDroppedAndWraps) {
    EXPECT_EQ(Load(Csi("100C") + "X" + "Y"), 0);
    for (int x = 0; x < 82; ++x) EXPECT_TRUE(Blank(0, x)) << x;
    EXPECT_EQ(Text(1, 0, 1), "Y");
    // Nothing of line 0's stray cell reached line 1's record.
    for (int x = 1; x < 82; ++x) EXPECT_TRUE(Blank(1, x)) << x;
}

TEST_F(AnsiDecodeTest, EachLoadStartsFromAClearedStoreAndDefaultColours) {
    Load(Csi("1;31m") + "ABC\nDEF\n");
    Load("X");
    EXPECT_EQ(Cell(0, 0).character, 'X');
    EXPECT_EQ(Cell(0, 0).attribute, 0x07);
    EXPECT_TRUE(Blank(0, 1));
    EXPECT_TRUE(Blank(1, 0));
}

TEST_F(AnsiDecodeTest, SavedPositionSurvivesIntoTheNextFile) {
    Load("\n\n\n  " + Csi("s"));
    Load(Csi("u") + "*");
    EXPECT_EQ(Find('*'), (Position{3, 2}));
}

TEST_F(AnsiDecodeTest, MissingFileGivesAnEmptyPicture) {
    Load("OLD\n");
    EXPECT_EQ(ANSI_LoadPicture("D:\\NOSUCH.ANS"), -1);
    EXPECT_EQ(PictureLength, -1);
    EXPECT_TRUE(Blank(0, 0));
    EXPECT_EQ(ANSI_Decode(nullptr, 0, 82), -1);
}

TEST_F(AnsiDecodeTest, BadCodeIsLoggedInDebugMode) {
    DebugMode = 1;
    Load(Csi("5Z") + "X");
    std::string top;
    // Joins the top four screen rows without breaks, so a message that runs over the end of a row
    // is still found.
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 80; ++c) top += char(Char(row, c));
    }
    EXPECT_NE(top.find("Bad ANSI code! Code=Z"), std::string::npos);
    EXPECT_NE(top.find("ANSI_View: Opening ANSI file, D:\\PIC.ANS..."), std::string::npos);
    EXPECT_EQ(Cell(0, 0).character, 'X');
}

// A file of `lines` numbered lines.
std::string NumberedLines(int lines) {
    // The carriage return is ignored by the decoder. Each line ends in a line feed, so an uncut
    // picture of n lines has length n - 1.
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

class AnsiLineLimitTest : public AnsiTest, public ::testing::WithParamInterface<MemoryProfile> {
  protected:
    // Replaces the base set-up instead of calling it, so the machine starts once, with the memory
    // of the profile under test.
    void SetUp() override { Start(GetParam()); }
};

TEST_P(AnsiLineLimitTest, ThousandLineFileIsCutAtTheLineLimit) {
    const int32_t length = Load(NumberedLines(1000));
    ASSERT_EQ(int32_t(LineLimit), GetParam().line_limit);
    // The limits are 776, 12416 and 970 lines. The first and last cut the file, giving lengths 775
    // and 969; the default holds all 1000 lines and gives 999.
    const int32_t kept = std::min<int32_t>(1000, LineLimit);
    EXPECT_EQ(length, kept - 1);
    EXPECT_EQ(PictureLength, kept - 1);
    const std::string last = "line " + std::to_string(kept - 1);
    EXPECT_EQ(Text(kept - 1, 0, int32_t(last.size())), last);
    EXPECT_TRUE(Blank(kept - 1, int32_t(last.size())));
    EXPECT_EQ(Text(0, 0, 6), "line 0");
    // The store says whether the picture went on past it.
    EXPECT_EQ(PictureCut, 1000 > LineLimit ? 1 : 0);
    if (PictureCut) {
        EXPECT_EQ(PictureCutAt, int32_t(LineLimit));
    }
    // A short picture afterwards must clear the flag, or it would be taken for a cut one.
    Load(NumberedLines(3));
    EXPECT_EQ(PictureCut, 0);
}

TEST_P(AnsiLineLimitTest, PictureEndingExactlyAtTheLimitIsNotCut) {
    // The last line feed leaves the cursor on the row just past the limit, but nothing follows
    // there, so this does not count as cut.
    Load(NumberedLines(int(LineLimit)));
    EXPECT_EQ(PictureCut, 0);
}

// An instantiation covers the whole suite, so the tests defined below it also run with each memory
// profile.
INSTANTIATE_TEST_SUITE_P(Memory, AnsiLineLimitTest, ::testing::ValuesIn(kMemoryProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(AnsiLineLimitTest, CountingACutPictureGivesTheFilesLinesAndChangesNothing) {
    Load(Csi("1;31m") + NumberedLines(1000) + "end");
    const uint8_t cut = PictureCut;
    const int32_t cut_at = PictureCutAt, length = PictureLength;
    const std::string first = Text(0, 0, 6);
    // The 1000 lines plus the unfinished "end" make 1001. The answer is the same for each profile,
    // so the count goes past the line limit, and the checks below show that it leaves the loaded
    // picture alone.
    EXPECT_EQ(ANSI_CountLines("D:\\PIC.ANS"), 1001);
    EXPECT_EQ(PictureCut, cut);
    EXPECT_EQ(PictureCutAt, cut_at);
    EXPECT_EQ(PictureLength, length);
    EXPECT_EQ(Text(0, 0, 6), first);
    EXPECT_EQ(ANSI_CountLines("D:\\NONE.ANS"), -1);
}

TEST_P(AnsiLineLimitTest, MovesDownStopAtTheLineLimit) {
    const int32_t length = Load(Csi("30000B") + "X\n" + NumberedLines(3));
    EXPECT_EQ(length, GetParam().line_limit - 1);
    EXPECT_TRUE(Blank(0, 0));
}

// Tagged pictures: files side by side in bands of 80 columns.
class AnsiTaggedTest : public AnsiTest {
  protected:
    // Writes the files as TAG0.ANS, TAG1.ANS and so on, and passes their paths as one run of
    // fixed-size slots. The list must not be empty, since the address of the first slot is taken.
    int32_t LoadTagged(const std::vector<std::string>& files) {
        names.assign(files.size(), {});
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string name = "TAG" + std::to_string(i) + ".ANS";
            MakeFile(name, files[i]);
            SlotCopy(names[i].slot, ("D:\\" + name).c_str());
        }
        return ANSI_LoadTagged(&names[0].slot, int16_t(names.size()));
    }
    // A vector cannot hold bare arrays, so each is wrapped; the elements then lie one after
    // another as the slot array that ANSI_LoadTagged takes.
    struct Slot {
        char slot[kAnsiTagSlot];
    };
    std::vector<Slot> names;
};

TEST_F(AnsiTaggedTest, GeometryFollowsTheNumberOfFiles) {
    struct {
        int files;
        int16_t columns, lines_per_page;
    } const kCases[] = {{1, 80, 100}, {2, 160, 50}, {3, 240, 33}};
    // The lines per page are 100 shared among the files and rounded down, so three files give 33.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.files);
        std::vector<std::string> files;
        for (int i = 0; i < c.files; ++i) files.push_back(std::string(1, char('a' + i)) + "\n");
        EXPECT_EQ(LoadTagged(files), 0);
        EXPECT_EQ(PictureColumns, c.columns);
        EXPECT_EQ(LinesPerPage, c.lines_per_page);
        for (int i = 0; i < c.files; ++i) EXPECT_EQ(Cell(0, 80 * i).character, 'a' + i);
    }
}

TEST_F(AnsiTaggedTest, FilesStandSideBySideWithTheLongestLength) {
    // Alone, the files would give 1, 3 and -1; the picture takes the largest.
    const int32_t length = LoadTagged({"A\nA\n", Csi("1;31m") + "B\nB\nB\nB\n", "C"});
    EXPECT_EQ(length, 3);
    EXPECT_EQ(PictureLength, 3);
    EXPECT_EQ(Text(1, 0, 1), "A");
    EXPECT_EQ(Text(3, 80, 1), "B");
    EXPECT_EQ(Cell(3, 80).attribute, 0x0C);
    // Each file starts with the default colours.
    EXPECT_EQ(Cell(0, 160).character, 'C');
    EXPECT_EQ(Cell(0, 160).attribute, 0x07);
}

TEST_F(AnsiTaggedTest, SpareColumnsFallOnTheNextBandUnlessItsFileDrawsThere) {
    // Leaves X in cell 80, which is the first band's spare cell and also the second band's column
    // 0. An empty second file lets it stand, while a Q drawn there replaces it.
    const std::string spill = std::string(78, '.') + "\tXY";
    LoadTagged({spill, ""});
    EXPECT_EQ(Cell(0, 80).character, 'X');
    LoadTagged({spill, "Q"});
    EXPECT_EQ(Cell(0, 80).character, 'Q');
    // The last band's spare cell is the record's own.
    LoadTagged({"", spill});
    EXPECT_EQ(Cell(0, 160).character, 'X');
}

TEST_F(AnsiTaggedTest, MissingFileContributesNothing) {
    names.assign(2, {});
    MakeFile("REAL.ANS", "R\nR\n");
    SlotCopy(names[0].slot, "D:\\GONE.ANS");
    SlotCopy(names[1].slot, "D:\\REAL.ANS");
    // The absent file keeps its band, so R still stands at column 80 and not at 0. Only when no
    // file can be read is the result -1.
    EXPECT_EQ(ANSI_LoadTagged(&names[0].slot, 2), 1);
    EXPECT_TRUE(Blank(0, 0));
    EXPECT_EQ(Text(1, 80, 1), "R");
    SlotCopy(names[1].slot, "D:\\GONE.ANS");
    EXPECT_EQ(ANSI_LoadTagged(&names[0].slot, 2), -1);
}

// The bitmap's name: the extension replaced, within the room the path has.
TEST_F(AnsiDecodeTest, BmpNameReplacesTheExtensionWithinItsRoom) {
    // The room includes the final zero, so 13 leaves 12 characters and TWELVECHARSX is cut to
    // eight before .BMP. The name ends at its first dot: A.B.C becomes A.BMP.
    struct {
        const char* before;
        size_t room;
        const char* after;
    } const kCases[] = {
        {"PIC.ANS", 13, "PIC.BMP"},           {"NAME", 13, "NAME.BMP"},
        {"LONGNAME", 13, "LONGNAME.BMP"},     {"A.B.C", 13, "A.BMP"},
        {"TWELVECHARSX", 13, "TWELVECH.BMP"}, {"PIC.ANS", 6, "P.BMP"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.before);
        char path[32] = {};
        std::memset(path, '#', sizeof path);
        std::strcpy(path, c.before);
        PIC_MakeBmpName(path, c.room);
        EXPECT_STREQ(path, c.after);
        // Bytes beyond both the room and the original text must still hold the filler, which shows
        // that nothing was written past the end.
        for (size_t i = std::max(c.room, std::strlen(c.before) + 1); i < sizeof path; ++i) {
            EXPECT_EQ(path[i], '#') << i;
        }
    }
}

// Writing a BMP names the path after it and shows nothing; a bitmap that was not written
// (here: no picture to read) leaves the path as it was.
TEST_F(AnsiDecodeTest, BmpActionRenamesThePathOnlyWhenTheBitmapIsWritten) {
    struct {
        const char* before;
        size_t room;
        const char* after;
    } const kCases[] = {
        {"D:\\PIC.ANS", 13, "D:\\PIC.BMP"},
        {"D:\\GONE.ANS", 13, "D:\\GONE.ANS"},
        {"D:\\EMPTY.ANS", 13, "D:\\EMPTY.ANS"},
    };
    MakeFile("PIC.ANS", "hello\nworld\n");
    MakeFile("EMPTY.ANS", "");
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.before) + " in " + std::to_string(c.room));
        char path[32] = {};
        std::memset(path, '#', sizeof path);
        std::strcpy(path, c.before);
        // The result is 0 in all three cases, so only the path tells a caller whether a bitmap was
        // written.
        EXPECT_EQ(ANSI_View(path, kAnsiActionBmp, c.room), 0);
        EXPECT_STREQ(path, c.after);
        for (size_t i = std::max(c.room, std::strlen(c.before) + 1); i < sizeof path; ++i) {
            EXPECT_EQ(path[i], '#') << i;
        }
    }
}

TEST_F(AnsiDecodeTest, BmpActionDecodesThePictureFirst) {
    char path[kAnsiNameRoom] = "D:\\PIC.ANS";
    MakeFile("PIC.ANS", "hello\nworld\n");
    EXPECT_EQ(ANSI_View(path, kAnsiActionBmp, sizeof path), 0);
    EXPECT_STREQ(path, "D:\\PIC.BMP");
    // The decoded picture stays in the store after the bitmap is written: two line feeds give
    // length 1.
    EXPECT_EQ(PictureLength, 1);
    EXPECT_EQ(Text(1, 0, 5), "world");
}

TEST_F(AnsiTaggedTest, NoTagsShowNothing) {
    Load("KEPT");
    // One empty slot, since an array cannot have size zero; the counts passed below are what say
    // there are no tags.
    const char none[1][kAnsiTagSlot] = {};
    EXPECT_EQ(ANSI_ViewTagged(none, 0), 0);
    EXPECT_EQ(ANSI_LoadTagged(none, -3), -1);
    // With no files to load, both calls return before clearing the store, so the earlier picture
    // survives.
    EXPECT_EQ(Text(0, 0, 4), "KEPT");
}

}  // namespace
}  // namespace ansitest
