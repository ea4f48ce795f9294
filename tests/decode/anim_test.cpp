// The ANIM player on a fresh machine: files written into a scratch directory, played onto the
// text screen, and the screen's bytes read back.
#include "decode/anim.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../store/store_fixture.h"
#include "machine/keyboard.h"
#include "tests/test_names.h"
#include "textview/textscreen.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr uint32_t kScreenBytes = 4000;

std::string Csi(const std::string& parameters) {
    return std::string(1, kEsc) + "[" + parameters;
}

// `count` characters, each row of 80 holding the letter of its row number.
std::string RowLetters(int count) {
    std::string text;
    // The alphabet starts again after 26 rows: character 2,079 is still a Z, character 2,080 is an
    // A.
    for (int i = 0; i < count; ++i) text += char('A' + (i / 80) % 26);
    return text;
}

// Each test gets a fresh machine, plays small files through the reader and looks at the text
// memory. ANIM_Reset runs before and after a test, so nothing a play leaves in the player reaches
// the next one. TearDown releases the reader before the base class takes down its own set-up.
class AnimTest : public storetest::StoreTest {
  protected:
    void SetUp() override {
        Boot();
        ASSERT_EQ(I_InitMem(), 0);
        ANIM_Reset();
        TXT_SetTextMode(25);  // blanks on grey: 20h 07h in every cell
    }
    void TearDown() override {
        RD_Release();
        ANIM_Reset();
        StoreTest::TearDown();
    }
    // Calls ANIM_Play directly, so the reader's flags are set by hand: RD_AtEnd is cleared of an
    // earlier play's end, and RD_Quiet is raised for this play only. It does not call ANIM_Reset;
    // a test that plays several files and wants each to start fresh has to do that itself.
    void Play(const std::string& bytes) {
        RD_AtEnd = 0;
        RD_Quiet = 1;
        ANIM_Play(MakeFile("PLAY.ANM", bytes).c_str());
        RD_Quiet = 0;
    }
    // Press and release are serviced separately, so the machine handles the one before the other
    // arrives. A test taps before it plays, and the key then waits for the player to find it.
    void Tap(pc::Key key) {
        machine->keyboard().Press(key);
        machine->Service();
        machine->keyboard().Release(key);
        machine->Service();
    }
    std::string Row(int row, int column = 0, int count = 80) {
        std::string text;
        for (int x = column; x < column + count; ++x) text += char(Char(row, x));
        return text;
    }
    // Where the cursor is: the cell a marker lands in.
    std::pair<int, int> CursorAfter(const std::string& bytes) {
        // Byte 1 is drawn like a letter, so the first cell holding it is where the cursor stood;
        // the bytes under test must not draw a 1 themselves. The marker moves the cursor on as
        // well: drawn at row 24, column 79 it would scroll the screen and be found on row 23.
        Play(bytes + "\x01");
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (Char(y, x) == 1) return {y, x};
            }
        }
        return {-1, -1};
    }
};

struct WrapCase {
    int characters;
    char top_row;     // the letter row 0 holds afterwards
    char bottom_row;  // what row 24 holds: the mode's blanks, or zeros scrolled in
};

class AnimWrapTest : public AnimTest, public testing::WithParamInterface<WrapCase> {};

// 1,920 characters fill rows 0 to 23 and leave row 24 untouched. With 2,000 the last character
// fills row 24 and the wrap scrolls at once, without waiting for another byte: row 0 then holds B
// and row 24 is empty. Each further 80 characters scroll once more, giving C and D.
TEST_P(AnimWrapTest, WrapsAtColumn80AndScrollsAfterAFullScreen) {
    Play(RowLetters(GetParam().characters));
    EXPECT_EQ(Row(0), std::string(80, GetParam().top_row));
    EXPECT_EQ(Row(24), std::string(80, GetParam().bottom_row));
    // A scroll brings in cells whose attribute is zero too, while the mode's own blanks carry 07h.
    EXPECT_EQ(Attr(24, 40), GetParam().bottom_row == ' ' ? 0x07 : 0x00);
}

INSTANTIATE_TEST_SUITE_P(Anim, AnimWrapTest,
                         testing::Values(WrapCase{1920, 'A', ' '}, WrapCase{2000, 'B', '\0'},
                                         WrapCase{2080, 'C', '\0'}, WrapCase{2160, 'D', '\0'}),
                         [](const auto& info) {
                             return "Characters" + std::to_string(info.param.characters);
                         });

// One character short of a full screen: the cursor rests on column 79 of row 24, so there is no
// wrap and no scroll. Y is the 25th letter, for row 24.
TEST_F(AnimTest, ShortRowStaysWhereTheWrapLeftIt) {
    Play(RowLetters(1999));
    EXPECT_EQ(Row(24, 0, 79), std::string(79, 'Y'));
    EXPECT_EQ(Char(24, 79), ' ');
}

// The first 24 of the 30 line feeds lead down to row 24 and the other 6 scroll, so L6 is on top
// and L29 on row 23. As the carriage return does nothing, it is the line feed that goes back to
// column 0.
TEST_F(AnimTest, LineFeedsScrollAndCarriageReturnsAreIgnored) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "L" + std::to_string(i) + "\r\n";
    Play(text);
    EXPECT_EQ(Row(0, 0, 3), "L6 ");
    EXPECT_EQ(Row(23, 0, 3), std::string("L29"));
    EXPECT_EQ(Row(24, 0, 3), std::string(3, '\0'));
}

TEST_F(AnimTest, ByteEightTabsToEightColumnsAndByteNineIsDrawn) {
    // The cursor goes from 2 to 8, where c lands, then from 9 over 16 to 24, where d lands. The
    // literal is in pieces because c and d are hex digits and would be read as part of the \x08
    // before them.
    Play(
        "ab\x08"
        "c\x08\x08"
        "d\t");
    EXPECT_EQ(Char(0, 8), 'c');
    EXPECT_EQ(Char(0, 24), 'd');
    EXPECT_EQ(Char(0, 25), 9);
}

// The last stop is column 72; from 75 the next multiple of 8 is 80, which is column 0 of the row
// below.
TEST_F(AnimTest, TabPastTheLastStopStartsTheNextRow) {
    EXPECT_EQ(CursorAfter(std::string(75, 'x') + "\x08"), std::make_pair(1, 0));
}

class AnimClearTest : public AnimTest, public testing::WithParamInterface<const char*> {};

// The number before J makes no difference: each form clears everything. Clearing writes zeros, not
// blanks in the current blue, yet the colour itself stays, so Q comes out as 1Fh, bright white on
// blue. The loop starts at byte 2 to skip Q's own cell.
TEST_P(AnimClearTest, ClearsAllOfTheScreenToBlackAndHomes) {
    Play(Csi("1;44m") + "XYZ\n\nabc" + Csi(GetParam()) + "Q");
    EXPECT_EQ(Char(0, 0), 'Q');
    EXPECT_EQ(Attr(0, 0), 0x1F);
    for (uint32_t at = 2; at < kScreenBytes; ++at) {
        ASSERT_EQ(machine->Read8(storetest::kText + at), 0) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Anim, AnimClearTest, testing::Values("2J", "J", "0J", "1;2J"),
                         [](const auto& info) { return testnames::Identifier(info.param); });

struct MoveCase {
    const char* sequence;
    int row, column;
};

class AnimMoveTest : public AnimTest, public testing::WithParamInterface<MoveCase> {};

// Rows and columns in the sequence count from 1, so 11;21 is row 10, column 20 here.
TEST_P(AnimMoveTest, MovesTheCursorFromRow10Column20) {
    EXPECT_EQ(CursorAfter(Csi("11;21H") + GetParam().sequence),
              std::make_pair(GetParam().row, GetParam().column));
}

// H acts only with two numbers: 5;10 goes to row 4, column 9, while a bare H or a single 5 leaves
// the cursor at 10, 20. A missing count means 1, and a negative one turns the direction round: -3A
// goes from row 10 down to 13. f, z, K and ?7h move nothing.
INSTANTIATE_TEST_SUITE_P(
    Anim, AnimMoveTest,
    testing::Values(
        MoveCase{"\x1b[H", 10, 20}, MoveCase{"\x1b[5H", 10, 20}, MoveCase{"\x1b[5;10H", 4, 9},
        MoveCase{"\x1b[5;10f", 10, 20}, MoveCase{"\x1b[A", 9, 20}, MoveCase{"\x1b[4A", 6, 20},
        MoveCase{"\x1b[40A", 0, 20}, MoveCase{"\x1b[3B", 13, 20}, MoveCase{"\x1b[C", 10, 21},
        MoveCase{"\x1b[7C", 10, 27}, MoveCase{"\x1b[5D", 10, 15}, MoveCase{"\x1b[99D", 10, 0},
        MoveCase{"\x1b[s\x1b[1;1Hab\x1b[u", 10, 20}, MoveCase{"\x1b[?7h\x1b[1z\x1b[2K", 10, 20},
        // Off the screen, brought back to its edge.
        MoveCase{"\x1b[200C", 10, 79}, MoveCase{"\x1b[99999C", 10, 79}, MoveCase{"\x1b[0;0H", 0, 0},
        MoveCase{"\x1b[-4;-9H", 0, 0}, MoveCase{"\x1b[30;70H", 24, 69},
        MoveCase{"\x1b[3;100H", 2, 79}, MoveCase{"\x1b[-3A", 13, 20}),
    [](const auto& info) { return testnames::Identifier(info.param.sequence); });

// From row 0 the cursor would go to row 30, six rows too far, but the screen scrolls by one row
// only: B moves to the top and X from row 23 to row 22.
TEST_F(AnimTest, MoveDownOffTheScreenScrollsOnceAndStaysOnTheLastRow) {
    Play(RowLetters(80 * 24) + Csi("1;1H") + Csi("30B") + "*");
    EXPECT_EQ(Row(0), std::string(80, 'B'));
    EXPECT_EQ(Row(22), std::string(80, 'X'));
    EXPECT_EQ(Char(24, 0), '*');
    EXPECT_EQ(Row(24, 1, 79), std::string(79, '\0'));
}

// The edge is a real cell: 500C stops on column 79, x is drawn there, and only that drawing wraps.
TEST_F(AnimTest, WritingAtColumn79WrapsAfterAMoveToTheEdge) {
    EXPECT_EQ(CursorAfter(Csi("500C") + "x"), std::make_pair(1, 0));
    EXPECT_EQ(Char(0, 79), 'x');
}

struct ColourCase {
    const char* parameters;
    uint8_t attribute;
};

class AnimColourTest : public AnimTest, public testing::WithParamInterface<ColourCase> {};

// The attribute before the case is 1Ah: bright green (2 + 8) on blue (1 in the high half).
// Whatever a case does not change must survive from it.
TEST_P(AnimColourTest, GivesTheAttributeAfterBrightGreenOnBlue) {
    Play(Csi("1;32;44m") + Csi(GetParam().parameters) + "X");
    EXPECT_EQ(Attr(0, 0), GetParam().attribute);
}

// Codes apply from left to right. 5 and 7 reset to 07h just as 0 does, so 1;5;31 loses its
// brightness and gives 04h; 2 removes only the brightness, 1Ah to 12h. Four numbers count at most:
// in 0;31;32;33;34 the 34 is dropped and 33 decides, 06h instead of 01h.
INSTANTIATE_TEST_SUITE_P(
    Anim, AnimColourTest,
    testing::Values(ColourCase{"m", 0x1A},  // no number: nothing applied
                    ColourCase{"0m", 0x07}, ColourCase{"5m", 0x07}, ColourCase{"7m", 0x07},
                    ColourCase{"1;5;31m", 0x04}, ColourCase{"40;37m", 0x0F},
                    ColourCase{"0;40;37m", 0x07}, ColourCase{"0;37;40m", 0x07},
                    ColourCase{"2m", 0x12}, ColourCase{"33m", 0x1E}, ColourCase{"45m", 0x5A},
                    ColourCase{"0;1;44;33m", 0x1E}, ColourCase{"5;47;30m", 0x70},
                    ColourCase{"38;39;48;99m", 0x1A}, ColourCase{"0;31;32;33;34m", 0x06}),
    [](const auto& info) { return testnames::Identifier(info.param.parameters); });

TEST_F(AnimTest, EndMarkEndsPlayback) {
    // In two pieces because c is a hex digit and would join the \x1a.
    Play(
        "ab\x1a"
        "cd");
    EXPECT_EQ(Row(0, 0, 4), "ab  ");
}

TEST_F(AnimTest, EscapeWithoutBracketDropsTheNextByte) {
    Play("a\x1bXbc");
    EXPECT_EQ(Row(0, 0, 3), "abc");
}

TEST_F(AnimTest, LongParametersAreCutAndTheFinalLetterStillActs) {
    // Only "3;" and 19 zeros are kept: the 4 is lost, the H still moves.
    Play(Csi(std::string(40, '1') + "m") + Csi("3;" + std::string(30, '0') + "4H") + "*");
    // Row 3 is index 2, and the column, left with zeros only, is brought to 0. The cut run of ones
    // before it is no known colour, so the attribute stays 07h.
    EXPECT_EQ(Char(2, 0), '*');
    EXPECT_EQ(Attr(2, 0), 0x07);
}

TEST_F(AnimTest, MissingFileLeavesTheScreenAlone) {
    // Play would create the file it plays, so the player is called directly, with the end flag
    // cleared by hand.
    RD_AtEnd = 0;
    ANIM_Play("D:\\NOFILE.ANM");
    EXPECT_EQ(Row(0), std::string(80, ' '));
    EXPECT_EQ(RD_Open(MakeFile("OK.ANM", "x").c_str()), 0) << "the reader was left open";
    RD_Close();
}

struct KeyCase {
    const char* name;
    bool num_lock;
    pc::Key key;
    int16_t result;
};

class AnimKeyTest : public AnimTest, public testing::WithParamInterface<KeyCase> {};

// The key is already waiting when ANIM_View starts, and the player looks for it after drawing a
// byte, so exactly the A appears.
TEST_P(AnimKeyTest, KeyWaitingStopsPlaybackAfterOneByteAndDecides) {
    if (GetParam().num_lock) Tap(pc::Key::NumLock);
    Tap(GetParam().key);
    const std::string path = MakeFile("KEY.ANM", "ABCDEF");
    EXPECT_EQ(ANIM_View(path.c_str()), GetParam().result);
    EXPECT_EQ(Row(0, 0, 3), "A  ");
    EXPECT_EQ(RD_Quiet, 0);
}

// The keypad keys are tried with Num Lock off and on, as it changes what they send: Del and the
// dot both give 2, Ins and zero both give 3.
INSTANTIATE_TEST_SUITE_P(Anim, AnimKeyTest,
                         testing::Values(KeyCase{"KeypadDelete", false, pc::Key::KpDel, 2},
                                         KeyCase{"KeypadDot", true, pc::Key::KpDel, 2},
                                         KeyCase{"Period", false, pc::Key::Period, 2},
                                         KeyCase{"KeypadInsert", false, pc::Key::KpIns, 3},
                                         KeyCase{"KeypadZero", true, pc::Key::KpIns, 3},
                                         KeyCase{"Zero", false, pc::Key::D0, 3},
                                         KeyCase{"Escape", false, pc::Key::Esc, 0},
                                         KeyCase{"LetterS", false, pc::Key::S, 0},
                                         KeyCase{"Enter", false, pc::Key::Enter, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimTest, ViewStartsFromHomeInGreyWhateverTheLastPlayLeft) {
    Play(Csi("1;31;44m") + Csi("10;10H") + Csi("s"));
    // Tapped after Play, since a waiting key would stop that play at its first byte, and before
    // ANIM_View, which holds the last frame until a key comes.
    Tap(pc::Key::Esc);
    // The key stops playback after the first byte.
    const std::string path = MakeFile("TWO.ANM", "Z");
    EXPECT_EQ(ANIM_View(path.c_str()), 0);
    EXPECT_EQ(Char(0, 0), 'Z');
    EXPECT_EQ(Attr(0, 0), 0x07);
}

// Hostile files: whatever they hold, every write stays inside the 4,000 bytes of the screen.
class AnimHostileTest : public AnimTest {
  protected:
    // 5Ah differs from the zeros that clearing and scrolling write and from the mode's 20h 07h, so
    // either running past the end shows up.
    void FillOutside() {
        for (uint32_t at = kScreenBytes; at < 2 * kScreenBytes; ++at) {
            machine->Write8(storetest::kText + at, 0x5A);
        }
    }
    void ExpectOutsideUntouched() {
        for (uint32_t at = kScreenBytes; at < 2 * kScreenBytes; ++at) {
            ASSERT_EQ(machine->Read8(storetest::kText + at), 0x5A) << at;
        }
    }
};

TEST_F(AnimHostileTest, RandomBytesStayOnTheScreen) {
    // One fixed seed for all rounds: every run plays the same six files, and each differs from the
    // others because the generator runs on.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        FillOutside();
        std::string bytes;
        for (int i = 0; i < 12000; ++i) {
            // Plenty of escapes, digits and finals, so the odd sequences really happen.
            const uint32_t r = random() % 10;
            bytes += r == 0   ? char(kEsc)
                     : r == 1 ? '['
                     : r < 4  ? char('0' + random() % 10)
                     : r == 4 ? ';'
                              : char(random() % 256);
        }
        // Every file starts from a reset player, so a failure belongs to the file of that round
        // and not to the state left by an earlier one.
        ANIM_Reset();
        Play(bytes);
        ExpectOutsideUntouched();
    }
}

TEST_F(AnimHostileTest, HugeCountsAndCutSequencesStayOnTheScreen) {
    // Moves far past each edge with drawing after them, tabs and letters in the last cell, where
    // the wrap scrolls, files that end inside a sequence, and parameters far longer than what is
    // kept of them.
    const std::vector<std::string> files = {
        Csi("32767;32767H") + "x" + Csi("99999999999C") + "\x08\x08\x08y" + Csi("32767B") + "z",
        Csi("-32768;-32768H") + Csi("-99999A") + Csi("-99999B") + Csi("-99999C") + "w",
        Csi("25;80H") +
            "\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08"
            "abc",
        Csi("25;80H") + "ab" + Csi("25;80Hc\n\n\n"),
        Csi("12;"),
        std::string(1, kEsc),
        Csi(std::string(5000, ';') + "H") + "q",
    };
    for (const std::string& bytes : files) {
        FillOutside();
        ANIM_Reset();
        Play(bytes);
        ExpectOutsideUntouched();
    }
}

}  // namespace
