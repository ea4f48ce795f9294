#include "host/tty_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/tty_keys.h"

namespace host {
namespace {

// parameters is what stands between "ESC [" and the final byte.
struct KittyCase {
    const char* name;
    const char* parameters;
    char final_byte;
    pc::Key key;
    bool shift, ctrl, release;
};

class KittyKeyTest : public testing::TestWithParam<KittyCase> {};

TEST_P(KittyKeyTest, ReportBecomesThePcKeyAndItsEvent) {
    KittyKey k;
    ASSERT_TRUE(ParseKittyKey(GetParam().parameters, GetParam().final_byte, &k));
    TtyKey pc_key = PcKeyFromTerm(k.key);
    EXPECT_EQ(pc_key.key, GetParam().key);
    EXPECT_EQ(pc_key.shift, GetParam().shift);
    EXPECT_EQ(pc_key.ctrl, GetParam().ctrl);
    EXPECT_EQ(k.release, GetParam().release);
}

// The second number is 1 plus the modifier bits, Shift 1 and Ctrl 4, so 2 means Shift and 5 means
// Ctrl. After the colon, 1 is a press, 2 a repeat and 3 a release; a repeat must not count as a
// release.
const KittyCase kKittyCases[] = {
    {"LetterRelease", "97;1:3", 'u', pc::Key::A, false, false, true},
    {"ShiftedLetterRelease", "97;2:3", 'u', pc::Key::A, true, false, true},
    {"CtrlLetterPress", "99;5:1", 'u', pc::Key::C, false, true, false},
    {"DownRelease", "1;1:3", 'B', pc::Key::Down, false, false, true},
    {"ShiftUpRepeat", "1;2:2", 'A', pc::Key::Up, true, false, false},
    {"EnterRelease", "13;1:3", 'u', pc::Key::Enter, false, false, true},
    {"KeypadPlusRelease", "57413;1:3", 'u', pc::Key::KpPlus, false, false, true},
    {"PageDownRelease", "6;1:3", '~', pc::Key::PgDn, false, false, true},
    {"F5Release", "15;1:3", '~', pc::Key::F5, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Reports, KittyKeyTest, testing::ValuesIn(kKittyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// libtermkey calls "CSI ; u" a key but sets no symbol: whatever is left there is no key.
TEST(TtyKeys, SymbolLibtermkeyLeftUnsetIsNoKey) {
    for (int sym : {-1094795586, -1, int(TERMKEY_N_SYMS), int(TERMKEY_N_SYMS) + 100}) {
        TermKeyKey key{};
        key.type = TERMKEY_TYPE_KEYSYM;
        std::memcpy(&key.code.sym, &sym, sizeof sym);
        EXPECT_EQ(PcKeyFromTerm(key).key, pc::Key::None) << sym;
    }
}

TEST(TtyInputSplitter, KittyReportsComeOutInOrderAndTheRestPassesWhole) {
    TtyInputSplitter splitter;
    std::vector<InputPiece> pieces;
    splitter.Feed("a\x1b[97;1:3u\x1b[<0;10;4M\x1b[B", &pieces);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].bytes, "a");
    EXPECT_TRUE(pieces[1].is_key);
    EXPECT_TRUE(pieces[1].key.release);
    // The mouse report and the plain arrow are not Kitty key reports, so they stay together as one
    // raw piece.
    EXPECT_EQ(pieces[2].bytes, "\x1b[<0;10;4M\x1b[B");
}

TEST(TtyInputSplitter, UnfinishedSequenceWaitsForItsEndOrTheFlush) {
    TtyInputSplitter splitter;
    std::vector<InputPiece> pieces;
    // The report breaks off before its event number, so no piece may come out yet. The "3B" below
    // completes it as the release of the Down key.
    splitter.Feed("\x1b[1;1:", &pieces);
    EXPECT_TRUE(pieces.empty());
    EXPECT_TRUE(splitter.holding());
    splitter.Feed("3B", &pieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].is_key);
    splitter.Feed("\x1b", &pieces);  // a lone Esc: the Esc key once nothing follows
    EXPECT_EQ(splitter.Flush(), "\x1b");
    EXPECT_FALSE(splitter.holding());
}

struct GarbageCase {
    const char* name;
    std::vector<std::string> reads;  // what the terminal gave, read by read
    std::string passed;              // what reaches libtermkey
};

class TtyInputGarbageTest : public testing::TestWithParam<GarbageCase> {};

// Only whole characters reach libtermkey, which would read a C1 byte as Esc and a letter:
// 98h as Alt-X, 9Bh as the start of a CSI.
TEST_P(TtyInputGarbageTest, OnlyWholeUtf8CharactersPass) {
    TtyInputSplitter splitter;
    std::vector<InputPiece> pieces;
    for (const std::string& bytes : GetParam().reads) splitter.Feed(bytes, &pieces);
    std::string passed;
    for (const InputPiece& piece : pieces) {
        EXPECT_FALSE(piece.is_key);
        passed += piece.bytes;
    }
    passed += splitter.Flush();
    EXPECT_EQ(passed, GetParam().passed);
}

std::string AllC1Bytes() {
    std::string bytes;
    for (int b = 0x80; b <= 0x9F; ++b) bytes += char(b);
    return bytes;
}

const GarbageCase kGarbageCases[] = {
    {"C1BytesAreDropped", {AllC1Bytes()}, ""},
    {"C1BytesAmongLettersLeaveTheLetters", {"a\x98x\x9b[B\x9bz"}, "ax[Bz"},
    {"WholeCharactersPass", {"\xc3\xa9\xe2\x82\xac"}, "\xc3\xa9\xe2\x82\xac"},
    {"CharacterSplitOverTwoReadsPasses", {"\xe2\x82", "\xac!"}, "\xe2\x82\xac!"},
    {"BrokenCharacterIsDropped", {"\xe2\x82x"}, "x"},
    {"CharacterNeverFinishedIsDropped", {"q\xe2\x82"}, "q"},
    {"BytesNoCharacterBeginsWithAreDropped",
     {"\xc0\xc1\xf5\xff\xfe"
      "1"},
     "1"},
    {"EscSequencesStillPass", {"\x1b[A\x90\x1bOP"}, "\x1b[A\x1bOP"},
    // libtermkey crashed on these: control sequences with intermediate bytes are no keys.
    {"SequencesWithIntermediatesAreDropped",
     {"a\x1b[.R\x1b[ R\x1b[$A\x1b[1.R\x1b[?.R\x1b[?2026;2$yb"},
     "ab"},
    {"SequenceWithIntermediatesSplitOverTwoReadsIsDropped", {"\x1b[1$", "Rz"}, "z"},
    // libtermkey reads on to the first byte 40h-7Fh: control characters and high bytes on
    // the way make the sequence no key either (a crash the terminal fuzz target found).
    {"SequencesWithControlOrHighBytesAreDropped",
     {"a\x1b[\r #!;\xeb#Q\x1b[1\x1b[b\x1b[2\xc3\xa9Rc"},
     "abc"},
    {"SequenceNeverEndedWithAnIntermediateIsDroppedAtTheFlush", {"x\x1b[1 \r"}, "x"},
    // libtermkey reads outside its key table for a private sequence with a key's final byte.
    {"PrivateSequencesAreDroppedButTheRepliesTheLinkReads",
     {"a\x1b[<A\x1b[?5A\x1b[>1;2c\x1b[=1Z\x1b[?1;2Rb\x1b[<0;1;1m\x1b[?62;22c\x1b[?1u"},
     "ab\x1b[<0;1;1m\x1b[?62;22c\x1b[?1u"},
    {"PrivateSequenceSplitOverTwoReadsIsDropped", {"\x1b[<1", "Az"}, "z"},
    {"SequenceWithANumberPastEveryCharacterIsDropped",
     {"a\x1b[27;;54017431073599822121~\x1b[27;5;1114112~\x1b[27;5;97~b"},
     "a\x1b[27;5;97~b"},
    // An Esc before what is dropped goes with it: libtermkey would join it to what follows
    // ("ESC" + gap + "[#S" as "ESC [ # S").
    {"EscBeforeADroppedSequenceGoesWithIt", {"\x1b\x1b[.R[#S"}, "[#S"},
    {"EscBeforeAHighByteGoes", {"\x1b\x89[#S"}, "[#S"},
    {"EscsBeforeAHighByteGo", {"\x1b\x1b\xf2['B"}, "['B"},
    {"EscBeforeABrokenCharacterGoes", {"x\x1b\x1b\xc3[.R"}, "x[.R"},
    {"EscsBeforeEscWaitForWhatFollows", {"a\x1b\x1b", "\x1b[.Rb"}, "ab"},
    {"EscBeforeAHeldSequenceWaitsWithIt", {"\x1b\x1b[", "1$R[#S"}, "[#S"},
    {"ControlStringNeverEndedHoldingASequenceIsDroppedAtTheFlush", {"\x1b\x1b_\x1b[=A"}, ""},
    {"EscsAndAnUnfinishedSequencePassAtTheFlush", {"\x1b\x1b[1;5"}, "\x1b\x1b[1;5"},
    {"EscBeforeEscAndAKeyPasses", {"\x1b\x1b[A"}, "\x1b\x1b[A"},
    {"MouseAndCursorReportsStillPass",
     {"\x1b[<0;10;5M\x1b[1;2R\x1b[?1u"},
     "\x1b[<0;10;5M\x1b[1;2R\x1b[?1u"},
};

INSTANTIATE_TEST_SUITE_P(Bytes, TtyInputGarbageTest, testing::ValuesIn(kGarbageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal's answers in control strings (the kitty graphics reply, an OSC) come whole,
// however they are split over reads, and are never keys; one never ended is dropped.
TEST(TtyInputSplitter, ControlStringsComeWholeAsReplies) {
    TtyInputSplitter splitter;
    std::vector<InputPiece> pieces;
    splitter.Feed("a\x1b_Gi=31;", &pieces);
    splitter.Feed("OK\x1b\\b\x1b]11;rgb:0/0/0\ac", &pieces);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].bytes, "a");
    EXPECT_TRUE(pieces[1].is_reply);
    EXPECT_EQ(pieces[1].bytes, "_Gi=31;OK");
    EXPECT_EQ(pieces[2].bytes, "b");
    EXPECT_TRUE(pieces[3].is_reply);
    EXPECT_EQ(pieces[3].bytes, "]11;rgb:0/0/0");
    EXPECT_EQ(pieces[4].bytes, "c");
    pieces.clear();
    splitter.Feed("\x1bPq#0;2;0;0;0", &pieces);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(splitter.Flush(), "");
}

}  // namespace
}  // namespace host
