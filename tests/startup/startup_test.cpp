/*
 * Starts the program's own entry point and its command-line parser on an emulated machine and
 * checks the state they leave. The fixture mounts a small host directory as D:, makes the machine
 * current, resets the modules and selects D:. One test runs the whole browser on keys queued
 * beforehand; the others call I_ParseCommandLine directly and read the globals it sets, so each
 * gives those globals a known value first.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/filelist.h"
#include "machine/bios.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/slot.h"

namespace fs = std::filesystem;

namespace {

struct StartupTest : ::testing::Test {
    fs::path root;
    std::unique_ptr<pc::Machine> m;
    StartupTest() {
        root = fs::temp_directory_path() / ("kolbrin-startup-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "SUB");
        std::ofstream(root / "A.ANS") << "hello\r\n";
        pc::Profile p;
        p.mounts.push_back({'D', root.string()});
        m = std::make_unique<pc::Machine>(p);
        // The machine has to be current before the drive is selected and a test runs, as the
        // program's functions are not passed one.
        pc::SetCurrent(m.get());
        I_ResetModules();
        m->dos().drives().SelectDrive('D');
    }
    ~StartupTest() override { fs::remove_all(root); }
};

TEST_F(StartupTest, LeavingTheBrowserReturnsToTheStartDirectory) {
    // The self check reads argv[0], so it names the built, stamped program file.
    fs::path program = fs::path(KOLBRIN_BUILD_DIR) / "kolbrin";
    if (!fs::exists(program)) GTEST_SKIP() << "build/kolbrin is not built";
    std::string argv0 = m->dos().drives().DosPathOf(program.string()).value_or("");
    ASSERT_FALSE(argv0.empty());
    // Down to SUB, Enter into it, Esc to leave.
    for (uint16_t key : {uint16_t(0x5000), uint16_t(0x1C0D), uint16_t(0x011B)}) {
        ASSERT_TRUE(m->bios().PushKey(key));
    }
    char* argv[] = {argv0.data(), nullptr};
    EXPECT_EQ(rt::RunProgram(KOLBRIN_Main, 1, argv), 0);
    EXPECT_EQ(m->dos().drives().current_drive(), 'D');
    EXPECT_EQ(m->dos().drives().CurrentDir('D'), "");
    EXPECT_NE(m->dos().console_output.find("Check out KOLBRIN.NEW for new features."),
              std::string::npos);
}

TEST_F(StartupTest, ModeSwitchMatchingRules) {
    struct Case {
        const char* arg;
        int16_t mode;
    };
    // Case is ignored and text after a known word does no harm, yet VGAW is told apart from VGA:
    // VGAX gives 3, VGAW 2. The character after -M is not checked, so -MXVGAW works like -M:VGAW.
    const Case cases[] = {{"-M:VGA", 3},  {"-M:VGAX", 3},  {"-M:VGAW", 2}, {"-m:s600", 5},
                          {"-MXVGAW", 2}, {"-M:25LNX", 0}, {"-M:50LN", 1}, {"-M:S768", 6},
                          {"-M:XYZ", 4},  {"-M:", 4}};
    for (const Case& c : cases) {
        VideoMode = 4;  // an unmatched word leaves the mode as it was
        char* argv[] = {const_cast<char*>("KOLBRIN.EXE"), const_cast<char*>(c.arg), nullptr};
        I_ParseCommandLine(2, argv);
        EXPECT_EQ(VideoMode, c.mode) << c.arg;
    }
}

TEST_F(StartupTest, AnsiSwitchSetsTheReadingOverTheConfiguration) {
    // Starts from the opposite reading so that the switch has a visible effect; the second call
    // then goes back from modern, with the word in capitals.
    AnsiReading = kAnsiReadingDos;
    char* modern[] = {const_cast<char*>("KOLBRIN.EXE"), const_cast<char*>("--ansi=modern"),
                      nullptr};
    EXPECT_EQ(I_ParseCommandLine(2, modern), 0);  // no file mask
    EXPECT_EQ(AnsiReading, kAnsiReadingModern);
    char* dos[] = {const_cast<char*>("KOLBRIN.EXE"), const_cast<char*>("--ansi=DOS"), nullptr};
    I_ParseCommandLine(2, dos);
    EXPECT_EQ(AnsiReading, kAnsiReadingDos);
}

TEST_F(StartupTest, FileMasksReplaceTheIncludeListWithinItsSlots) {
    IncludeCount = 0;
    SlotCopy(IncludeList[IncludeCount++], "*.CFG");
    // -S takes no value, so "10" becomes the first mask. The next is cut at its line break and put
    // in upper case, and the long one is cut to its slot.
    std::vector<std::string> words = {"KOLBRIN.EXE", "-S", "10", "*.ans\r\nx",
                                      "averyveryverylongmask.ans"};
    // Brings the masks to 43, more than the list holds; the surplus has to be dropped.
    for (int i = 0; i < 40; ++i) words.push_back("m" + std::to_string(i));
    std::vector<char*> argv;
    // The pointers are taken once words is complete, since growing the vector could move the
    // strings they point into.
    for (std::string& w : words) argv.push_back(w.data());
    EXPECT_EQ(I_ParseCommandLine(int(argv.size()), argv.data()), 1);
    EXPECT_EQ(IncludeCount, kMaskListSize);
    EXPECT_STREQ(IncludeList[0], "10");
    EXPECT_STREQ(IncludeList[1], "*.ANS");
    EXPECT_EQ(std::strlen(IncludeList[2]), size_t(kMaskSlot - 1));
}

}  // namespace
