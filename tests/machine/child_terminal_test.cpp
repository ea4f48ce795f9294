/*
 * Runs shell scripts as DOS children of a machine and checks what their terminal does to the
 * emulated screen and keyboard. The fixture mounts a scratch directory as D:, and its helpers
 * write a script there, execute it through DOS and read the result back from text memory or from
 * files the script left. The parameterised tests at the end start no child and only ask how a BIOS
 * key code is turned into bytes.
 */
#include "machine/child_terminal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "../host/scratch_dir.h"
#include "machine/bios.h"
#include "machine/dos.h"
#include "machine/machine.h"

namespace pc {
namespace {

// Each cell takes two bytes, the character and then its attribute, so a row of 80 cells is 160
// bytes.
constexpr uint32_t kText = 0xB8000;

class ChildTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Profile p;
        p.mounts.push_back({'D', scratch.root().string()});
        m = std::make_unique<Machine>(p);
        SetCurrent(m.get());
        m->dos().drives().SelectDrive('D');
    }
    void TearDown() override { SetCurrent(nullptr); }
    uint16_t Run(const std::string& script) {
        std::ofstream(scratch / "child", std::ios::binary) << "#!/bin/sh\n" << script;
        ::chmod((scratch / "child").c_str(), 0755);
        // Starts at a value no script here exits with, so a status that was never stored cannot
        // pass for a real one.
        uint16_t status = 0xFFFF;
        EXPECT_EQ(m->dos().Execute("D:\\CHILD.EXE", "", &status), 0);
        return status;
    }
    std::string Row(int row) {
        std::string text;
        for (int c = 0; c < 80; ++c) text += char(m->Read8(kText + uint32_t(row * 160 + c * 2)));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    uint8_t Attr(int row, int column) {
        return m->Read8(kText + uint32_t(row * 160 + column * 2 + 1));
    }
    void Type(const std::string& keys) {
        // Enter carries its scan code 0x1C above the character. The other keys get scan code 0,
        // with the character alone in the low byte.
        for (char c : keys) m->bios().PushKey(c == '\r' ? 0x1C0D : uint16_t(uint8_t(c)));
    }
    host::ScratchDir scratch;
    std::unique_ptr<Machine> m;
};

TEST_F(ChildTerminalTest, OutputContinuesBelowWhatTheScreenShowedWithItsColours) {
    const char line[] = "Swapping out...";
    for (int i = 0; line[i] != '\0'; ++i) m->Write8(kText + uint32_t(i * 2), uint8_t(line[i]));
    m->mem[0x450] = 0;  // the cursor at the start of row 1
    m->mem[0x451] = 1;
    EXPECT_EQ(
        Run("printf '\\033[31mred\\033[0m \\033[1;33;44mYB\\033[0m \\342\\224\\200\\n'\nexit 3\n"),
        3);
    EXPECT_EQ(Row(0), "Swapping out...");
    // The three octal bytes are UTF-8 for U+2500, which must end up as the single code page 437
    // byte 0xC4.
    EXPECT_EQ(Row(1), "red YB \xC4");
    EXPECT_EQ(Attr(1, 0), 0x04);  // red on black
    // Terminal colours and PC attributes swap the red and blue bits: yellow 3 becomes 6, bold adds
    // 8 to give 0xE, and blue 4 becomes 1 in the high half.
    EXPECT_EQ(Attr(1, 4), 0x1E);  // bold yellow on blue
    EXPECT_EQ(Attr(1, 7), 0x07);
}

TEST_F(ChildTerminalTest, TheScreenScrollsLikeATerminal) {
    Run("i=1; while [ $i -le 30 ]; do echo line$i; i=$((i+1)); done\n");
    // The newline after line30 leaves the cursor on the empty row 24, so rows 0 to 23 hold line7
    // to line30.
    EXPECT_EQ(Row(23), "line30");
    EXPECT_EQ(Row(0), "line7");
}

TEST_F(ChildTerminalTest, KeysWaitingForTheMachineGoToTheChild) {
    Type("hi there\r");
    Run("read line\necho \"got $line\" > got.txt\n");
    std::ifstream in(scratch / "got.txt");
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "got hi there");
}

TEST_F(ChildTerminalTest, TheChildRunsOnATerminalOfEightyByTwentyFive) {
    Run("stty size > size.txt; test -t 0 && echo tty >> size.txt\n");
    std::ifstream in(scratch / "size.txt");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "25 80\ntty\n");
}

struct KeyCase {
    const char* name;
    uint16_t code;
    const char* bytes;
};

class ChildTerminalKeyTest : public ChildTerminalTest,
                             public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ChildTerminalKeyTest, BiosKeysBecomeTerminalBytes) {
    ChildTerminal terminal(*m);
    EXPECT_EQ(terminal.KeyBytes(GetParam().code), GetParam().bytes);
}

// A zero or 0xE0 low byte means the scan code decides, as for Up and GreyLeft. The AltB string is
// split because "\x1bb" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChildTerminalKeyTest,
    ::testing::Values(KeyCase{"Letter", 0x1E61, "a"}, KeyCase{"Enter", 0x1C0D, "\r"},
                      KeyCase{"Backspace", 0x0E08, "\x7f"}, KeyCase{"CtrlC", 0x2E03, "\x03"},
                      KeyCase{"Escape", 0x011B, "\x1b"}, KeyCase{"Up", 0x4800, "\x1b[A"},
                      KeyCase{"GreyLeft", 0x4BE0, "\x1b[D"}, KeyCase{"Home", 0x4700, "\x1b[H"},
                      KeyCase{"Delete", 0x5300, "\x1b[3~"}, KeyCase{"F1", 0x3B00, "\x1bOP"},
                      KeyCase{"AltB", 0x3000,
                              "\x1b"
                              "b"},
                      KeyCase{"Pound", 0x049C, "\xc2\xa3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pc
