/*
 * Checks the debug message window by reading the character and attribute bytes it leaves in the
 * text memory of an emulated machine, and the environment detection by running it on machines
 * built from different profiles. The window tests share a fixture that makes its machine current,
 * resets the modules and then logs, so each starts with an empty window and debug mode off. Key
 * presses for the pause tests go in through the BIOS keyboard interrupt before the pause is
 * called. Detection tests build their own machine, since a profile has to be filled in before the
 * machine is made from it.
 */
#include "startup/debug.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/config.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/bios.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"

namespace {

// Colour text memory: 80 cells a row, two bytes a cell, the character first and its attribute
// after it. Row 1, column 2 is at offset 160 + 4 = 164.
constexpr uint32_t kText = 0xB8000;

struct DebugLogTest : ::testing::Test {
    pc::Machine m;
    DebugLogTest() {
        // The machine is made current before the reset, so the reset already runs against m and
        // not against a machine from an earlier test.
        pc::SetCurrent(&m);
        I_ResetModules();
        DebugMode = 0;
    }
    // The flag and the logged lines outlive the fixture, so they are cleared here. The destructor
    // body runs while m still exists; members are destroyed after it.
    ~DebugLogTest() override {
        DebugMode = 0;
        DBG_Reset();
    }
    uint8_t Char(int row, int column) { return m.Read8(kText + uint32_t(row * 160 + column * 2)); }
    uint8_t Attr(int row, int column) {
        return m.Read8(kText + uint32_t(row * 160 + column * 2 + 1));
    }
    // The message area of window row 1..4, trailing blanks dropped.
    std::string Message(int row) {
        std::string text;
        for (int c = 2; c < 78; ++c) text += char(Char(row, c));
        // On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the result is
        // the empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(DebugLogTest, WindowIsDrawnCellForCell) {
    // An empty message draws the whole window while leaving its rows blank, so the inside can be
    // checked as spaces.
    DBG_Log("%s", "");
    // A stretch of equal cells in one row, with both end columns included.
    struct Run {
        int row, first, last;
        uint8_t ch, attr;
    };
    // The low four bits of an attribute are the text colour and the high four the background. 0x8F
    // therefore asks for background 8, which shows only while blinking is off; with blinking on,
    // the top bit would make the cell blink instead.
    const Run runs[] = {
        {0, 0, 0, 0xDB, 0x7F},   {0, 1, 77, 0xDF, 0x8F},  {0, 78, 78, 0xDF, 0x7F},
        {0, 79, 79, 0xDC, 0x78}, {5, 0, 0, 0xDF, 0x7F},   {5, 1, 1, 0xDC, 0x78},
        {5, 2, 78, 0xDF, 0x8F},  {5, 79, 79, 0xDB, 0x78},
    };
    for (const Run& run : runs) {
        for (int c = run.first; c <= run.last; ++c) {
            EXPECT_EQ(Char(run.row, c), run.ch) << "row " << run.row << " column " << c;
            EXPECT_EQ(Attr(run.row, c), run.attr) << "row " << run.row << " column " << c;
        }
    }
    for (int row = 1; row <= 4; ++row) {
        const Run inner[] = {{row, 0, 0, 0xDB, 0x7F},
                             {row, 1, 1, 0xDB, 0x78},
                             {row, 2, 77, ' ', 0x70},
                             {row, 78, 78, 0xDB, 0x7F},
                             {row, 79, 79, 0xDB, 0x78}};
        for (const Run& run : inner) {
            for (int c = run.first; c <= run.last; ++c) {
                EXPECT_EQ(Char(row, c), run.ch) << "row " << row << " column " << c;
                EXPECT_EQ(Attr(row, c), run.attr) << "row " << row << " column " << c;
            }
        }
    }
}

TEST_F(DebugLogTest, MessagesFillRowsInOrderInBlackOnGrey) {
    DBG_Log("I_InitMem: Allocating File Buffer...");
    // This message ends in a line feed and the one before does not, yet each takes exactly one
    // row.
    DBG_Log("Buffer allocated OK.\n");
    EXPECT_EQ(Message(1), "I_InitMem: Allocating File Buffer...");
    EXPECT_EQ(Message(2), "Buffer allocated OK.");
    EXPECT_EQ(Message(3), "");
    EXPECT_EQ(Message(4), "");
    for (int c = 2; c < 78; ++c) EXPECT_EQ(Attr(1, c), 0x70);
}

TEST_F(DebugLogTest, FifthMessagePushesTheFirstOut) {
    // Five messages meet four rows, so the oldest is dropped and the others move up by one.
    for (int i = 1; i <= 5; ++i) DBG_Log("message %d\n", i);
    EXPECT_EQ(Message(1), "message 2");
    EXPECT_EQ(Message(2), "message 3");
    EXPECT_EQ(Message(3), "message 4");
    EXPECT_EQ(Message(4), "message 5");
    DBG_Log("message %d", 6);
    EXPECT_EQ(Message(1), "message 3");
    EXPECT_EQ(Message(4), "message 6");
}

TEST_F(DebugLogTest, FormatsLikePrintf) {
    DBG_Log("I_InitMem: Far core avail before alloc: %luk.\n", 590UL);
    DBG_Log("I_InitMem: Allocated %dk of EMS. (%u lines)\n", 128, 800u);
    EXPECT_EQ(Message(1), "I_InitMem: Far core avail before alloc: 590k.");
    EXPECT_EQ(Message(2), "I_InitMem: Allocated 128k of EMS. (800 lines)");
}

TEST_F(DebugLogTest, MessageIsCutAtTheFirstCharacterOutsidePrintableAscii) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // 0x7E, the tilde, is the last character kept and 0x7F the first one cut. The blank before the
    // cut in the box case is dropped by Message, not by the log.
    const Case cases[] = {
        {"with feed\n", "with feed"},
        {"before\tafter", "before"},
        {"box \xC9\xCD\xBB drawn", "box"},
        {"tilde ~ stays\x7F gone", "tilde ~ stays"},
        {"\rnothing", ""},
        {"cr\r\nlf", "cr"},
    };
    for (const Case& c : cases) {
        // Starts the window afresh, so each case lands in row 1 and not below the previous one.
        DBG_Reset();
        DBG_Log("%s", c.message);
        EXPECT_EQ(Message(1), c.shown) << c.message;
    }
}

TEST_F(DebugLogTest, LongMessageStaysInsideTheWindow) {
    const std::string long_text(150, 'x');
    const uint8_t below = Char(6, 0);
    DBG_Log("%s", long_text.c_str());
    // The message area is columns 2 to 77, which is 76 characters; the other 74 of the 150 are
    // lost.
    EXPECT_EQ(Message(1), std::string(76, 'x'));
    EXPECT_EQ(Char(1, 78), 0xDB);
    EXPECT_EQ(Attr(1, 78), 0x7F);
    EXPECT_EQ(Char(1, 79), 0xDB);
    EXPECT_EQ(Char(2, 2), ' ');    // nothing spills into the next row
    EXPECT_EQ(Char(6, 0), below);  // nor below the window
}

TEST_F(DebugLogTest, TurnsOnBrightBackgrounds) {
    // Bit 3 of this register chooses between blinking and bright backgrounds. It is checked first,
    // or the test would prove nothing on a machine that started with the bit clear.
    ASSERT_NE(m.vga().attr[0x10] & 0x08, 0);  // mode 3 starts with blinking
    DBG_Log("x");
    EXPECT_EQ(m.vga().attr[0x10] & 0x08, 0);
}

TEST_F(DebugLogTest, NextMessageAfterAScreenChangeBringsBackEveryLine) {
    DBG_Log("one");
    DBG_Log("two");
    // Setting the mode clears the screen, so the earlier lines can only come back from a copy kept
    // outside video memory.
    m.vga().SetMode(0x03);
    ASSERT_EQ(Char(1, 2), ' ');
    DBG_Log("three");
    EXPECT_EQ(Message(1), "one");
    EXPECT_EQ(Message(2), "two");
    EXPECT_EQ(Message(3), "three");
}

// Queues a key as if it had been typed, through function 05h of interrupt 16h. CH holds the scan
// code and CL the character, so 0x1C0D is Enter and 0x011B is Esc.
void PushKey(uint16_t code) {
    rt::REGS r{};
    r.h.ah = 0x05;
    r.x.cx = code;
    rt::int86(0x16, &r, &r);
}

TEST_F(DebugLogTest, PauseLogsAndTakesOneKeyInDebugMode) {
    DebugMode = 1;
    PushKey(0x1C0D);
    PushKey(0x011B);
    Debug_Pause();
    EXPECT_EQ(Message(1), "Debug_Pause: Press a key...");
    // bioskey(1) looks at the next key without removing it.
    EXPECT_EQ(rt::bioskey(1), 0x011B);  // only the first key was taken
}

TEST_F(DebugLogTest, PauseDoesNothingOutsideDebugMode) {
    PushKey(0x1C0D);
    const uint8_t corner = Char(0, 0);
    Debug_Pause();
    EXPECT_EQ(Char(0, 0), corner);  // no window drawn
    // The key is still waiting, so the call neither took it nor waited for one.
    EXPECT_EQ(rt::bioskey(1), 0x1C0D);
}

struct DetectCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*setup)(pc::Profile&);
    int16_t desqview, windows, os2, xdos;
};

struct DetectTest : ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, AnswersFromTheMachine) {
    const DetectCase& c = GetParam();
    pc::Profile profile;
    c.setup(profile);
    pc::Machine m(profile);
    pc::SetCurrent(&m);
    rt::ResetRuntime();
    // Cleared first, so the version compared below must come from this detection and not from an
    // earlier case.
    DesqviewMajor = DesqviewMinor = 0;
    EXPECT_EQ(I_DetectDesqview(), c.desqview);
    if (c.desqview != 0) {
        EXPECT_EQ(DesqviewMajor, profile.desqview_major);
        EXPECT_EQ(DesqviewMinor, profile.desqview_minor);
    }
    EXPECT_EQ(I_DetectWin() != 0, c.windows != 0);
    if (c.windows != 0) {
        EXPECT_EQ(I_DetectWin(), c.windows);
    }
    EXPECT_EQ(I_DetectOS2(), c.os2);
    EXPECT_EQ(I_DetectXDOS(), c.xdos);
}

// A DOS major version of 10 or 20 stands for OS/2 1.x or 2.x, while 30 must not be taken for a
// third. The last case turns on several environments at once to show that each detection answers
// independently of the others.
INSTANTIATE_TEST_SUITE_P(
    Profiles, DetectTest,
    ::testing::Values(DetectCase{"PlainDos", [](pc::Profile&) {}, 0, 0, 0, 0},
                      DetectCase{"Desqview",
                                 [](pc::Profile& p) {
                                     p.desqview = true;
                                     p.desqview_major = 2;
                                     p.desqview_minor = 4;
                                 },
                                 1, 0, 0, 0},
                      DetectCase{"WindowsEnhanced",
                                 [](pc::Profile& p) { p.windows_enhanced = true; }, 0, 0x03, 0, 0},
                      DetectCase{"Os2OneX", [](pc::Profile& p) { p.dos_major = 10; }, 0, 0, 1, 0},
                      DetectCase{"Os2TwoX", [](pc::Profile& p) { p.dos_major = 20; }, 0, 0, 2, 0},
                      DetectCase{"Dos30IsNotOs2", [](pc::Profile& p) { p.dos_major = 30; }, 0, 0, 0,
                                 0},
                      DetectCase{"FourDos", [](pc::Profile& p) { p.four_dos = true; }, 0, 0, 0, 1},
                      DetectCase{"Ndos", [](pc::Profile& p) { p.ndos = true; }, 0, 0, 0, 2},
                      DetectCase{"FourDosWinsOverNdos",
                                 [](pc::Profile& p) {
                                     p.four_dos = true;
                                     p.ndos = true;
                                 },
                                 0, 0, 0, 1},
                      DetectCase{"Everything",
                                 [](pc::Profile& p) {
                                     p.desqview = true;
                                     p.windows_enhanced = true;
                                     p.dos_major = 20;
                                     p.ndos = true;
                                 },
                                 1, 0x03, 2, 2}),
    [](const ::testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

}  // namespace
