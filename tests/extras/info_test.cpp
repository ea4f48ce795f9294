// The information screen through the headless host: a tiny program sets up what the screen
// reports, shows it, and the script photographs the text before pressing the closing key.
#include "extras/info.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "browser/filelist.h"
#include "host/program.h"
#include "kits/svga/svgakit.h"
#include "runtime/dos.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/host/headless_run.h"
#include "tests/host/scratch_dir.h"
#include "textview/input.h"

namespace {

// Each test fills `g_setting`, then `Show` writes a key script and runs `InfoProgram` on a
// headless machine with the given options. `InfoProgram` copies the setting into the program's own
// globals and leaves `g_key` and `g_far_k` behind for the test, since its signature has no room
// for either. `Show` returns the photographed text as rows, which `ExpectRows` compares with the
// list built by `Expected`. `Expected` reads `g_far_k`, so it must be called after `Show`.
struct Setting {
    int16_t chipset = kChipsetVesa;
    std::vector<std::string> tags;
};
Setting g_setting;
uint16_t g_key = 0;
unsigned g_far_k = 0;  // free far heap in KB as the screen was shown

int InfoProgram(int, char**) {
    I_ResetModules();
    MOUSE_Detect();
    if (I_InitMem() != 0) return 99;
    ChipsetCode = g_setting.chipset;
    CommandInterpreter = "C:\\COMMAND.COM";
    FileListCount = 5;
    FileCount = 3;
    TagCount = int16_t(g_setting.tags.size());
    for (size_t i = 0; i < g_setting.tags.size(); ++i) {
        std::snprintf(TagList[i], kTagSlot, "%s", g_setting.tags[i].c_str());
    }
    // Measured right before the screen is shown, so that both see the same heap; the division
    // drops any part of a KB.
    g_far_k = unsigned(rt::farcoreleft() / 1024);
    g_key = INFO_Screen();
    return 0;
}

// "Build date/time: " and the compiler's build date and time: "Dec 21 2026 02:35:11", the
// day padded with a blank below 10.
bool IsBuildLine(const std::string& row) {
    const std::string head = "Build date/time: ";
    const std::string shape = "Aaa 99 9999 99:99:99";
    // Position 4 is the first digit of the day, the one place where a blank may stand for a digit:
    // "Dec  1 2026 02:35:11" passes. The size check below also keeps the indexing in the loop
    // inside the row.
    if (row.size() != head.size() + shape.size() || row.compare(0, head.size(), head) != 0)
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = row[head.size() + i];
        const bool ok = shape[i] == 'A'   ? std::isupper(static_cast<unsigned char>(c))
                        : shape[i] == 'a' ? std::islower(static_cast<unsigned char>(c))
                        : shape[i] == '9'
                            ? (std::isdigit(static_cast<unsigned char>(c)) || (i == 4 && c == ' '))
                            : c == shape[i];
        if (!ok) return false;
    }
    return true;
}

class InfoScreen : public testing::Test {
  protected:
    void SetUp() override {
        // The globals outlive a test, so a chipset or tag list set by one would otherwise reach
        // the next.
        g_setting = Setting{};
        g_key = 0;
    }
    // Shows the screen on a machine with these options; the rows of its text, right-trimmed.
    std::vector<std::string> Show(std::vector<std::string> machine) {
        const std::string script = dir_ / "script.txt";
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the run reads it. The snapshot must come before Enter, which
        // closes the screen.
        std::ofstream(script) << "wait 20\nsnapshot " << (dir_ / "info.png")
                              << "\ntap Enter\nwait 10\n";
        std::vector<std::string> words = {"info", "--display=headless", "--script=" + script};
        words.insert(words.end(), machine.begin(), machine.end());
        EXPECT_EQ(RunHeadless(words, {"INFO.EXE", InfoProgram}, &err_), 0) << err_;
        std::ifstream in(dir_ / "info.txt");
        std::vector<std::string> rows;
        std::string line;
        for (int r = 0; r < 25 && std::getline(in, line); ++r) {
            // On a blank row `find_last_not_of` gives npos, and npos + 1 wraps to 0, which leaves
            // an empty string.
            rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
        return rows;
    }
    // The report as expected: these lines between the header and the memory lines.
    std::vector<std::string> Expected(std::vector<std::string> detected, std::string video,
                                      std::string memory, std::string tags) {
        // With nothing detected the video line lands on row 6, memory on 7, the tag line on 10 and
        // "Press a key..." on 12; each detected line moves these down by one. "BUILD" is a
        // placeholder that `ExpectRows` checks by shape, as the time changes with each build.
        std::vector<std::string> rows = {"Information screen for Kolbrin v0.65k",
                                         std::string(78, '-'), "BUILD", "",
                                         "Kolbrin detects the following:"};
        rows.insert(rows.end(), detected.begin(), detected.end());
        for (const std::string& row :
             {std::string(), video, memory,
              "Far core DOS memory available: " + std::to_string(g_far_k) + "k",
              std::string("Comspec=C:\\COMMAND.COM"), tags, std::string(),
              std::string("Press a key...")}) {
            rows.push_back(row);
        }
        return rows;
    }
    static void ExpectRows(const std::vector<std::string>& rows,
                           std::vector<std::string> expected) {
        ASSERT_GE(rows.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] == "BUILD") {
                EXPECT_TRUE(IsBuildLine(rows[i])) << rows[i];
            } else {
                EXPECT_EQ(rows[i], expected[i]) << "row " << i;
            }
        }
        for (size_t i = expected.size(); i < rows.size(); ++i)
            EXPECT_EQ(rows[i], "") << "row " << i;
    }

    host::ScratchDir dir_;
    std::string err_;
};

// The 3 and 5 are the `FileCount` and `FileListCount` set in `InfoProgram`.
const char kNoTags[] = "Taglist contains 0 files, Filelist contains 3/5 files/entries.";

TEST_F(InfoScreen, NothingDetectedWithoutEmsShowsTheEightPageStore) {
    const auto rows = Show({"--mouse=0", "--ems=0"});
    ExpectRows(rows, Expected({}, "Video card: VESA compatible SuperVGA",
                              "128k available for data (800 lines of ANSI)", kNoTags));
    // Scan code 1C in the high byte and carriage return 0D in the low byte: the script's Enter.
    EXPECT_EQ(g_key, 0x1C0D);  // the closing key comes back
}

TEST_F(InfoScreen, EveryDetectionInOrderWithEms) {
    const auto rows = Show({"--desqview=2.60", "--windows", "--4dos", "--dos=20.00"});
    // Both memory lines work out at 100 lines per 16k: 128k gives 800, 2048k gives 12800.
    ExpectRows(rows,
               Expected({"  Microsoft compatible mouse.", "  Desqview Multitasking OS",
                         "  Microsoft Windows OS", "  OS/2 Operating System",
                         "  4DOS/NDOS Command Interpreter"},
                        "Video card: VESA compatible SuperVGA",
                        "EMS Active, 2048k available for data (12800 lines of ANSI)", kNoTags));
}

TEST_F(InfoScreen, UnknownChipsetIsStockVgaWithAnEmptyLineAfter) {
    g_setting.chipset = 0;
    auto rows = Show({"--mouse=0", "--ems=0"});
    ASSERT_GE(rows.size(), 9u);
    EXPECT_EQ(rows[6], "Video card: Stock VGA");
    EXPECT_EQ(rows[7], "");
    EXPECT_EQ(rows[8], "128k available for data (800 lines of ANSI)");
    // The name itself ends in a line feed, which is where the empty row 7 comes from and why
    // memory moves to row 8.
    EXPECT_STREQ(INFO_ChipsetName(21), "Stock VGA\n");
    EXPECT_STREQ(INFO_ChipsetName(1), "Acumos AVGA2/3 SuperVGA");
    EXPECT_STREQ(INFO_ChipsetName(20), "Primus P2000 SuperVGA");
}

TEST_F(InfoScreen, TaggedNamesFollowTheCountsAndWrapWithTheConsole) {
    g_setting.tags = {"A.ANS"};
    auto rows = Show({"--mouse=0", "--ems=0"});
    ASSERT_GE(rows.size(), 13u);
    // The first name follows the full stop with no blank between; the blank after the name is lost
    // to the trimming in `Show`.
    EXPECT_EQ(rows[10], "Taglist contains 1 files, Filelist contains 3/5 files/entries.A.ANS");
    EXPECT_EQ(rows[11], "");
    EXPECT_EQ(rows[12], "Press a key...");

    g_setting.tags.push_back("LONGNAME.ANS");
    for (int i = 0; i < 10; ++i) g_setting.tags.push_back("PICTURE" + std::to_string(i) + ".ANS");
    rows = Show({"--mouse=0", "--ems=0"});
    std::string joined;
    // The text before the names is 63 characters and "A.ANS " takes 6, so LONGNAME.ANS starts at
    // column 69 and its last letter falls on the next row. All 212 characters fill rows 10 to 12.
    // Padding each row back to 80 restores blanks trimmed at a row's end, so the joined text keeps
    // its columns.
    for (size_t r = 10; r < 13; ++r) {
        std::string row = rows[r];
        row.resize(80, ' ');
        joined += row;
    }
    std::string expected =
        "Taglist contains 12 files, Filelist contains 3/5 files/entries.A.ANS LONGNAME.ANS ";
    for (int i = 0; i < 10; ++i) expected += "PICTURE" + std::to_string(i) + ".ANS ";
    // Only the first 212 of the 240 joined characters are compared; the rest is padding.
    EXPECT_EQ(joined.substr(0, expected.size()), expected);
    EXPECT_EQ(rows[13], "");
    EXPECT_EQ(rows[14], "Press a key...");
}

}  // namespace
