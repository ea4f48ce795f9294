/*
 * Checks the script language that drives a run: text goes in, and a list of events with frame
 * numbers comes out, or one message naming the line at fault. Most tests are tables, where each
 * row becomes its own test: ParseCase rows go through MustParse and ExpectEvents, ErrorCase rows
 * go straight to ParseScript. Mouse events have fields that the Expected struct lacks, so they are
 * checked by hand. The last tests go through LoadScript, with real files in a scratch directory.
 */
#include "host/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/scratch_dir.h"

namespace host {
namespace {

using Kind = ScriptEvent::Kind;
using pc::Key;

// An event as the tests write it: frame, kind, and the key or the snapshot's path.
struct Expected {
    // Counted from the start of the script, not from the event before.
    uint64_t frame;
    Kind kind;
    // The defaults let a row name only what its kind uses. They are still compared, so a Quit
    // event must carry no key and no path.
    Key key = Key::None;
    std::string path = {};
};

// A refusal fails the test but does not stop it; the caller then gets an empty Script. "t.txt" is
// only a name for messages, and no such file is opened.
Script MustParse(const std::string& text) {
    std::string error;
    std::optional<Script> script = ParseScript(text, "t.txt", &error);
    EXPECT_TRUE(script.has_value()) << error;
    return script.value_or(Script{});
}

void ExpectEvents(const Script& script, const std::vector<Expected>& expected) {
    // The loop below indexes both lists by the same number, so a different length has to stop it
    // here. ASSERT leaves this function only: the calling test goes on to its next check.
    ASSERT_EQ(script.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the event's number to any failure in this round, which the four checks below would
        // not show.
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(script.events[i].frame, expected[i].frame);
        EXPECT_EQ(script.events[i].kind, expected[i].kind);
        EXPECT_EQ(script.events[i].key, expected[i].key);
        EXPECT_EQ(script.events[i].path, expected[i].path);
    }
}

// One script and what it must turn into. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores and must be unique in the table.
struct ParseCase {
    const char* name;
    const char* text;
    std::vector<Expected> events;
    // Where the script's clock stands after the last command that counts. It can be later than the
    // last event: "wait 3" after a release at frame 7 gives 10.
    uint64_t end_frame;
};

// Holds no state; it only ties the table below to the test.
class ScriptParseTest : public testing::TestWithParam<ParseCase> {};

// The end frame is checked apart from the events, since a closing wait moves the clock without
// adding an event.
TEST_P(ScriptParseTest, GivesTheEventsAtTheirFrames) {
    const ParseCase& c = GetParam();
    Script script = MustParse(c.text);
    ExpectEvents(script, c.events);
    EXPECT_EQ(script.end_frame, c.end_frame);
}

// The clock moves with wait and with each hold. A tap holds for 2 frames unless told otherwise,
// and the next command starts at its release: "tap F10 5" ends at 5, where Enter goes down. type
// leaves one free frame between characters, so "aB!" presses at 0, 3 and 6 and ends at 8, with no
// gap after the last. Shift goes down before its key and comes up after it, in the same frames.
// press and release take no time, and quit stops the clock for good.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptParseTest,
    testing::Values(ParseCase{"Empty", "", {}, 0},
                    ParseCase{"WaitMovesTheClock",
                              "wait 5\npress A\nwait 2\nrelease A\nwait 3",
                              {{5, Kind::Press, Key::A}, {7, Kind::Release, Key::A}},
                              10},
                    ParseCase{"WaitZero", "wait 0\npress B", {{0, Kind::Press, Key::B}}, 0},
                    ParseCase{"TapHoldsTwoFrames",
                              "wait 1\ntap Esc",
                              {{1, Kind::Press, Key::Esc}, {3, Kind::Release, Key::Esc}},
                              3},
                    ParseCase{"TapHoldsAsToldThenTheClockGoesOn",
                              "tap F10 5\ntap Enter",
                              {{0, Kind::Press, Key::F10},
                               {5, Kind::Release, Key::F10},
                               {5, Kind::Press, Key::Enter},
                               {7, Kind::Release, Key::Enter}},
                              7},
                    ParseCase{"TypeTapsEachCharacterWithShiftWhereNeeded",
                              "type aB!",
                              {{0, Kind::Press, Key::A},
                               {2, Kind::Release, Key::A},
                               {3, Kind::Press, Key::LShift},
                               {3, Kind::Press, Key::B},
                               {5, Kind::Release, Key::B},
                               {5, Kind::Release, Key::LShift},
                               {6, Kind::Press, Key::LShift},
                               {6, Kind::Press, Key::D1},
                               {8, Kind::Release, Key::D1},
                               {8, Kind::Release, Key::LShift}},
                              8},
                    ParseCase{"TypeKeepsInnerSpaces",
                              "type a b",
                              {{0, Kind::Press, Key::A},
                               {2, Kind::Release, Key::A},
                               {3, Kind::Press, Key::Space},
                               {5, Kind::Release, Key::Space},
                               {6, Kind::Press, Key::B},
                               {8, Kind::Release, Key::B}},
                              8},
                    ParseCase{"ComboPressesInOrderAndReleasesInReverse",
                              "combo Ctrl+Alt+Del",
                              {{0, Kind::Press, Key::Ctrl},
                               {0, Kind::Press, Key::Alt},
                               {0, Kind::Press, Key::Del},
                               {2, Kind::Release, Key::Del},
                               {2, Kind::Release, Key::Alt},
                               {2, Kind::Release, Key::Ctrl}},
                              2},
                    ParseCase{"ComboWithAHold",
                              "combo Alt+X 4",
                              {{0, Kind::Press, Key::Alt},
                               {0, Kind::Press, Key::X},
                               {4, Kind::Release, Key::X},
                               {4, Kind::Release, Key::Alt}},
                              4},
                    ParseCase{"SnapshotPathKeepsItsSpaces",
                              "wait 9\nsnapshot out dir/shot 1.png",
                              {{9, Kind::Snapshot, Key::None, "out dir/shot 1.png"}},
                              9},
                    ParseCase{"QuitEndsTheScriptAndLaterLinesNeverRun",
                              "wait 3\nquit\nwait 10\ntap A\nquit",
                              {{3, Kind::Quit}},
                              3},
                    ParseCase{"CommentsBlankLinesCrLfAndIndentation",
                              "# start\r\n\r\n   wait 2  \r\n\t# more\r\n  press   Space\r\n",
                              {{2, Kind::Press, Key::Space}},
                              2},
                    ParseCase{"CommandsIgnoreCase",
                              "WAIT 1\nPress a\nTAP kpplus",
                              {{1, Kind::Press, Key::A},
                               {1, Kind::Press, Key::KpPlus},
                               {3, Kind::Release, Key::KpPlus}},
                              3},
                    ParseCase{"KeypadDigitsNameTheKeysTheySitOn",
                              "press Kp8\npress KpDot\npress Kp0",
                              {{0, Kind::Press, Key::KpUp},
                               {0, Kind::Press, Key::KpDel},
                               {0, Kind::Press, Key::KpIns}},
                              0}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// A click with a position becomes three events: move, down and up. With the first move, the held
// button, its release and the arrow key that makes seven.
TEST(ScriptMouse, MovesClicksAndHeldButtons) {
    Script script =
        MustParse("mouse 40 12\nclick left 5 3\nhold right\nwait 3\nrelease right\nrelease Left\n");
    const auto& e = script.events;
    // Stops the test if the count is wrong, because the lines below index up to e[6].
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0].kind, Kind::MouseMove);
    EXPECT_EQ(e[0].column, 40);
    EXPECT_EQ(e[0].row, 12);
    EXPECT_EQ(e[1].kind, Kind::MouseMove);
    EXPECT_EQ(e[1].column, 5);
    EXPECT_EQ(e[2].kind, Kind::MouseDown);
    // Buttons are numbered: left is 1 and right is 2.
    EXPECT_EQ(e[2].button, 1);
    EXPECT_EQ(e[3].kind, Kind::MouseUp);
    // The click began at frame 0, so its release falls exactly one default hold later.
    EXPECT_EQ(e[3].frame, kDefaultHoldFrames);
    EXPECT_EQ(e[4].kind, Kind::MouseDown);
    // hold only presses; the button stays down until a release line names it.
    EXPECT_EQ(e[4].button, 2);
    EXPECT_EQ(e[5].kind, Kind::MouseUp);
    // The click moved the clock on by its hold and the wait by 3 more, so this release comes at
    // their sum.
    EXPECT_EQ(e[5].frame, kDefaultHoldFrames + 3);
    // The right button was let go: "release Left" is the arrow key.
    EXPECT_EQ(e[6].kind, Kind::Release);
    EXPECT_EQ(e[6].key, Key::Left);
}

// Each name is used in a tap, so it must be known as a key that can be pressed and released. Long
// runs are tried at their ends: F1 and F12, A and Z, 0 and 9.
TEST(ScriptKeyNames, EveryDocumentedNameIsAKey) {
    const char* names[] = {
        "Esc",     "Enter",   "Space",   "Tab",    "Backspace", "Up",     "Down",    "Left",
        "Right",   "Home",    "End",     "PgUp",   "PgDn",      "Ins",    "Del",     "KpUp",
        "KpDown",  "KpLeft",  "KpRight", "KpHome", "KpEnd",     "KpPgUp", "KpPgDn",  "KpIns",
        "KpDel",   "Kp0",     "Kp5",     "Kp9",    "KpDot",     "KpPlus", "KpMinus", "KpEnter",
        "KpSlash", "NumLock", "LShift",  "RShift", "Ctrl",      "Alt",    "F1",      "F12",
        "A",       "Z",       "0",       "9"};
    for (const char* name : names) {
        std::string error;
        // The message names the key that was refused, which tells the names in this loop apart.
        EXPECT_TRUE(ParseScript(std::string("tap ") + name, "t.txt", &error)) << error;
    }
}

// A script with one fault and the full message expected, which starts with the file's name and the
// line number.
struct ErrorCase {
    const char* name;
    // A view and not a plain C string, because a C string would end at the NUL byte that one of
    // the cases contains.
    std::string_view text;
    const char* message;
};

class ScriptErrorTest : public testing::TestWithParam<ErrorCase> {};

// No script may come back when there is an error, not even the events before the bad line.
TEST_P(ScriptErrorTest, NamesTheLineAndTheFault) {
    std::string error;
    EXPECT_FALSE(ParseScript(GetParam().text, "t.txt", &error).has_value());
    EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptErrorTest,
    testing::Values(
        ErrorCase{"UnknownKey", "# keys\nwait 1\npress Foo", "t.txt:3: unknown key 'Foo'"},
        ErrorCase{"UnknownCommand", "jump 3", "t.txt:1: unknown command 'jump'"},
        ErrorCase{"MouseNeedsNumbers", "mouse move 10 10",
                  "t.txt:1: the column must be a number from 0 to 79, not 'move'"},
        ErrorCase{"MouseOffScreen", "mouse 80 0",
                  "t.txt:1: the column must be a number from 0 to 79, not '80'"},
        ErrorCase{"ClickUnknownButton", "click up",
                  "t.txt:1: unknown mouse button 'up' (left, right or middle)"},
        ErrorCase{"ClickHalfAPosition", "click left 3",
                  "t.txt:1: click takes a column and a row, or neither"},
        ErrorCase{"ReleaseMiddleNotHeld", "release middle",
                  "t.txt:1: release middle: the button is not held"},
        ErrorCase{"WaitWithoutCount", "wait", "t.txt:1: wait needs a number of frames"},
        ErrorCase{"WaitNegative", "wait -1",
                  "t.txt:1: wait must be a number of frames from 0 to 6048000, not '-1'"},
        ErrorCase{"WaitNotANumber", "wait 2x",
                  "t.txt:1: wait must be a number of frames from 0 to 6048000, not '2x'"},
        ErrorCase{"WaitHuge", "wait 99999999999999999999999",
                  "t.txt:1: wait must be a number of frames from 0 to 6048000, not "
                  "'99999999999999999999999'"},
        ErrorCase{"ScriptTooLong", "wait 6048000\nwait 1",
                  "t.txt:2: the script runs past 6048000 frames"},
        ErrorCase{"WaitExtraWord", "wait 1 2", "t.txt:1: unexpected '2'"},
        ErrorCase{"PressWithoutKey", "press", "t.txt:1: press needs a key name"},
        ErrorCase{"ReleaseWithoutKey", "release  ", "t.txt:1: release needs a key name"},
        ErrorCase{"PressTwoKeys", "press A B", "t.txt:1: unexpected 'B'"},
        ErrorCase{"TapWithoutKey", "tap", "t.txt:1: tap needs a key name"},
        ErrorCase{"TapUnknownKey", "tap Foo 3", "t.txt:1: unknown key 'Foo'"},
        ErrorCase{"TapZeroHold", "tap A 0", "t.txt:1: the hold must be at least 1 frame"},
        ErrorCase{"TapBadHold", "tap A x",
                  "t.txt:1: the hold must be a number of frames from 1 to 6048000, not 'x'"},
        ErrorCase{"TypeNothing", "type", "t.txt:1: type needs text"},
        ErrorCase{"TypeUntypable", "type caf\xC3\xA9", "t.txt:1: cannot type '\\xC3'"},
        ErrorCase{"ComboEmpty", "combo",
                  "t.txt:1: combo needs keys joined by '+', as in "
                  "Ctrl+Alt+Del"},
        ErrorCase{"ComboDanglingPlus", "combo Ctrl+", "t.txt:1: unknown key ''"},
        ErrorCase{"ComboUnknownPart", "combo Ctrl+Foo+X", "t.txt:1: unknown key 'Foo'"},
        ErrorCase{"SnapshotWithoutFile", "snapshot",
                  "t.txt:1: snapshot needs a file name, as in snapshot shot.png"},
        ErrorCase{"QuitWithWords", "quit now", "t.txt:1: unexpected 'now'"},
        ErrorCase{"ErrorsAfterQuitStillCount", "quit\npress Foo", "t.txt:2: unknown key 'Foo'"},
        ErrorCase{"NulByte", std::string_view("wait 1\nwa\0it", 12),
                  "t.txt:2: a NUL byte: this is not a text file"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

class ScriptFileTest : public testing::Test {
  protected:
    // Made anew for each test and removed with it, so no test sees another's files.
    ScratchDir dir_;
};

// The same path is loaded twice, first with a fault and then without.
TEST_F(ScriptFileTest, LoadsAFileAndNamesItInErrors) {
    std::string path = dir_ / "keys.txt";
    std::ofstream(path) << "wait 4\ntap Esc\nwait 1\npress Nope\n";
    std::string error;
    EXPECT_FALSE(LoadScript(path, &error).has_value());
    // The message starts with the path as it was given to LoadScript, in the place where the other
    // tests have "t.txt".
    EXPECT_EQ(error, path + ":4: unknown key 'Nope'");

    // Opening the stream again empties the file first, so nothing of the faulty script remains.
    std::ofstream(path) << "wait 4\ntap Esc\n";
    std::optional<Script> script = LoadScript(path, &error);
    ASSERT_TRUE(script.has_value()) << error;
    // Four frames of waiting and a tap of 2 make 6.
    EXPECT_EQ(script->end_frame, 6u);
}

// Both failures must give an error and no script; an empty script would look like a valid one that
// ends at frame 0.
TEST_F(ScriptFileTest, MissingFileOrDirectoryIsAnError) {
    std::string error;
    std::string missing = dir_ / "none.txt";
    EXPECT_FALSE(LoadScript(missing, &error).has_value());
    EXPECT_EQ(error, "cannot read the script '" + missing + "': No such file or directory");
    // On Linux a directory can be opened for reading and fails only when it is read, so a check of
    // the opening alone would let it through. Only the first part of the message is compared here,
    // not the system's reason.
    EXPECT_FALSE(LoadScript(dir_.root().string(), &error).has_value());
    EXPECT_NE(error.find("cannot read the script"), std::string::npos) << error;
}

}  // namespace
}  // namespace host
