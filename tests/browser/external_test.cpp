/*
 * Checks how external programs are launched from the browser by really running small shell
 * scripts. The fixture plants the scripts in a scratch directory, mounts it as drive E: of a fresh
 * machine and makes E:\ART current. A test then fills in a mask row, a function key slot or the
 * command interpreter, triggers the run, and compares the console text with the lines the script
 * left in args.txt. Reading either result also clears it, so one test can make several runs in
 * turn.
 */
#include "browser/external.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/config.h"
#include "browser/filelist.h"
#include "machine/bios.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "tests/host/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A program that writes its argument count and each argument on a line of args.txt, in
// the directory it runs in, with its own name first.
std::string Recorder(const std::string& who) {
    // The shell's printf repeats its format until the arguments run out, which gives one line per
    // argument. A script called with two arguments therefore writes its own name, 2, and the two
    // arguments. An argument split by a shell shows up as a higher count and an extra line.
    return "#!/bin/sh\nprintf '%s\\n' " + who + " \"$#\" \"$@\" > args.txt\n";
}

class ExternalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Make("util/view", Recorder("util"), 0755);
        Make("dos/view", Recorder("dos"), 0755);
        Make("util/batty.bat", "@echo off\r\necho ran > RAN\r\n", 0755);
        Make("here", Recorder("here"), 0755);  // in the current directory only
        Make("art/title.ans", "x", 0644);
        // util stands before dos here although D sorts before U, so a program present in both
        // shows whether the search follows PATH as written or the alphabet.
        std::string path = (dir.root() / "util").string() + ":" + (dir.root() / "dos").string();
        pc::Profile profile;
        profile.mounts.push_back({'E', dir.root().string()});
        {
            // The scratch PATH is in force only while the machine is constructed. The old value is
            // copied first because setenv may invalidate the pointer getenv returned, and a PATH
            // that was unset is unset again rather than left empty.
            std::optional<std::string> saved;
            if (const char* old = ::getenv("PATH")) saved = old;
            ::setenv("PATH", path.c_str(), 1);
            machine = std::make_unique<pc::Machine>(profile);
            saved ? (void)::setenv("PATH", saved->c_str(), 1) : (void)::unsetenv("PATH");
        }
        pc::SetCurrent(machine.get());
        I_ResetModules();
        machine->dos().drives().SelectDrive('E');
        machine->dos().drives().ChangeDir("E:\\ART");
    }
    void TearDown() override {
        // The configuration is reset while the machine is still current; the machine itself is
        // destroyed later, with the fixture.
        DIR_ResetConfig();
        pc::SetCurrent(nullptr);
    }
    // Binary mode keeps the CR LF pairs of the batch file as given. The temporary stream is closed
    // at the end of its statement, so the file is complete before its mode is set.
    void Make(const std::string& rel, const std::string& text, mode_t mode) {
        fs::create_directories((dir.root() / rel).parent_path());
        std::ofstream(dir.root() / rel, std::ios::binary) << text;
        ::chmod((dir.root() / rel).c_str(), mode);
    }
    // Rows are tried in the order they are added here. strncpy stops one byte short of the field
    // and leaves that last byte alone, so the terminator of a full-length text comes from the row
    // being zero beforehand.
    void External(const char* mask, const char* command, uint8_t pause = 0) {
        ExternalEntry& e = ExternalTable[ExternalCount++];
        std::strncpy(e.mask, mask, sizeof e.mask - 1);
        std::strncpy(e.command, command, sizeof e.command - 1);
        e.pause = pause;
    }
    // An empty result means that no script ran in ART. The file is removed after reading, so a
    // later call cannot see the arguments of an earlier run.
    std::vector<std::string> Args() {
        std::ifstream in(dir.root() / "art" / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        fs::remove(dir.root() / "art" / "args.txt");
        return lines;
    }
    std::string Console() {
        std::string text = machine->dos().console_output;
        machine->dos().console_output.clear();
        return text;
    }
    // canonical throws if the file does not exist, so make the file before asking for its host
    // path.
    std::string Host(const std::string& rel) { return fs::canonical(dir.root() / rel).string(); }

    // Declared before the machine so that it is destroyed after it: the directory outlives the
    // drive mounted on it.
    host::ScratchDir dir;
    std::unique_ptr<pc::Machine> machine;
};

// The example configuration's External line, taken as it is but for its comment mark,
// hands the program the file's name (and waits for a key after it, for its "=").
TEST_F(ExternalTest, TheExampleExternalLinePassesTheFileName) {
    std::ifstream example(std::string(KOLBRIN_SOURCE_DIR) + "/docs/KOLBRIN.CNF");
    std::string line, external;
    while (std::getline(example, line)) {
        // The prefix test accepts a match at position 0 only, and substr(1) drops the comment
        // mark. If several lines match, the last one is kept.
        if (line.rfind("#External=", 0) == 0) external = line.substr(1);
    }
    ASSERT_FALSE(external.empty());
    Make("util/list", Recorder("list"), 0755);
    Make("art/notes.txt", "x", 0644);
    Make("KOLBRIN.CNF", external + "\n", 0644);
    DIR_LoadConfig("E:\\KOLBRIN.CNF");
    ASSERT_EQ(ExternalCount, 1);
    EXPECT_EQ(ExternalTable[0].pause, 1);
    ExternalTable[0].pause = 0;  // no key to wait for here
    DIR_RunExternal("notes.txt");
    EXPECT_EQ(Args(), (std::vector<std::string>{"list", "1", Host("art/notes.txt")}));
}

TEST_F(ExternalTest, DollarFBecomesTheNameAndTheProgramIsFoundInAlphabeticalPathOrder) {
    External("*.ANS", "VIEW $F -Q");
    DIR_RunExternal("title.ans");
    // The console shows the DOS name, while the script receives the full host path in the same
    // place.
    EXPECT_EQ(Console(), "Executing external command: E:\\DOS\\view.exe title.ans -Q\n");
    EXPECT_EQ(Args(), (std::vector<std::string>{"dos", "2", Host("art/title.ans"), "-Q"}));
}

TEST_F(ExternalTest, OnlyUpperCaseDollarFIsReplacedAndOnlyItsFirstOccurrence) {
    External("*.ANS", "VIEW $f $F $F");
    DIR_RunExternal("title.ans");
    // The count is 3: $f stays as typed, the first $F becomes the host path, and the second $F
    // arrives literally, not expanded by a shell.
    EXPECT_EQ(Args(), (std::vector<std::string>{"dos", "3", "$f", Host("art/title.ans"), "$F"}));
}

TEST_F(ExternalTest, TheFirstMatchingMaskInTableOrderWins) {
    External("*.TXT", "VIEW text");
    External("TITLE.*", "VIEW first");
    External("*.ANS", "VIEW second");
    DIR_RunExternal("title.ans");
    // Both TITLE.* and *.ANS match, and the earlier row wins. The count of 1 also shows that the
    // file name is not appended when the command has no $F.
    EXPECT_EQ(Args(), (std::vector<std::string>{"dos", "1", "first"}));
}

TEST_F(ExternalTest, NoMatchingMaskDoesNothingAtAll) {
    External("*.GIF", "VIEW $F");
    DIR_RunExternal("title.ans");
    EXPECT_EQ(Console(), "");
    EXPECT_TRUE(Args().empty());
}

TEST_F(ExternalTest, OpeningAnExternalEntryNoMaskMatchesOrTheViewerItselfDoesNothing) {
    FileEntry entries[2] = {};
    FileEntry* const saved = FileList;
    FileList = entries;
    std::strcpy(entries[0].name, "title.ans");  // typed EXT by a description line
    entries[0].type = FT_EXTERNAL;
    std::strcpy(entries[1].name, "kolbrin.exe");
    entries[1].type = FT_EXE;
    entries[0].tag = entries[1].tag = 0xFF;
    FileListCount = FileCount = 2;
    TagCount = 0;
    External("*.GIF", "VIEW $F");
    // The checks in this test are EXPECT, not ASSERT, so a failure still reaches the lines that
    // point FileList away from the local array.
    EXPECT_EQ(DIR_OpenEntry(0), kOpenBack);
    EXPECT_EQ(DIR_OpenEntry(1), kOpenBack);
    EXPECT_EQ(Console(), "");
    EXPECT_TRUE(Args().empty());
    FileList = saved;
    FileListCount = FileCount = 0;
}

TEST_F(ExternalTest, AProgramOnlyInTheCurrentDirectoryIsNotFoundAndNothingRuns) {
    machine->dos().drives().ChangeDir("E:\\");
    External("*.ANS", "HERE $F");
    DIR_RunExternal("title.ans");
    // The two spaces enclose an empty program path: the message is printed even though the search
    // found nothing. A run would have left args.txt in the root, which is current here, so Args()
    // would look in the wrong place.
    EXPECT_EQ(Console(), "Executing external command:  title.ans\n");
    EXPECT_FALSE(fs::exists(dir.root() / "args.txt"));
}

TEST_F(ExternalTest, ABatchFileIsHandedOverUnchangedAndDoesNotStart) {
    External("*.ANS", "BATTY $F");
    DIR_RunExternal("title.ans");
    EXPECT_EQ(Console(), "Executing external command: E:\\UTIL\\batty.bat title.ans\n");
    EXPECT_FALSE(fs::exists(dir.root() / "art" / "RAN"));
}

TEST_F(ExternalTest, ACommandThatWouldNotFitIsNotRunRatherThanCut) {
    External("*.ANS", "VIEW $F");
    // With $F replaced, the command is longer than 140 characters. The empty console shows that it
    // is refused before the executing message is printed.
    const std::string name(140, 'n');
    DIR_RunExternal(name.c_str());
    EXPECT_EQ(Console(), "");
    EXPECT_TRUE(Args().empty());
}

// Host names that a shell would take apart or act on reach the program as one argument
// each, and nothing in them runs.
TEST_F(ExternalTest, FileNamesWithShellCharactersStayOneArgumentAndRunNothing) {
    const std::vector<std::string> hostile = {"a;touch PWNED.ans", "$(touch PWNED).ans",
                                              "it's \"q\".ans", "two words.ans", "`touch PWNED`"};
    for (const std::string& name : hostile) Make("art/" + name, "x", 0644);
    External("*", "VIEW $F");
    // The files are run by the DOS names the drive lists for them, and the list is taken before
    // the loop, so the args.txt files written during it are not in it.
    std::vector<pc::DirEntry> entries =
        machine->dos().drives().List((dir.root() / "art").string(), true);
    int checked = 0;
    for (const pc::DirEntry& e : entries) {
        if (e.dos_name == "TITLE.ANS") continue;
        DIR_RunExternal(e.dos_name.c_str());
        std::vector<std::string> args = Args();
        // Three lines are the script's name, the count and one path. Split at its space, "two
        // words.ans" would give four.
        ASSERT_EQ(args.size(), 3u) << e.dos_name;
        EXPECT_EQ(args[1], "1") << e.dos_name;
        // Only the directory is compared, because the loop does not know which host name lies
        // behind a given DOS name.
        EXPECT_EQ(fs::path(args[2]).parent_path(), Host("art")) << e.dos_name;
        ++checked;
    }
    // Guards against a listing that left names out, which would let the loop pass without testing
    // them.
    EXPECT_EQ(checked, int(hostile.size()));
    for (const auto& f : fs::recursive_directory_iterator(dir.root())) {
        const std::string made = f.path().filename().string();
        EXPECT_TRUE(made != "PWNED" && made != "PWNED.ans") << f.path();
    }
}

TEST_F(ExternalTest, AFunctionKeyRunsItsProgramAndAnEmptySlotDoesNothing) {
    rt::far_void table = rt::farcalloc(kFunctionKeys, sizeof(FunctionKeyEntry));
    FunctionKeyTable = rt::far_ptr<FunctionKeyEntry>(table).native();
    // Slots count from 0, so index 2 is Alt-F3. farcalloc zeroes the table, which leaves slot 3
    // empty for the check below.
    std::strcpy(FunctionKeyTable[2].program, "E:\\UTIL\\view.exe");
    std::strcpy(FunctionKeyTable[2].arguments, "one two");
    DIR_RunFunctionKey(2);
    EXPECT_NE(Console().find("Executing Alt-F3, \"E:\\UTIL\\view.exe one two\". . ."),
              std::string::npos);
    EXPECT_EQ(Args(), (std::vector<std::string>{"util", "2", "one", "two"}));
    DIR_RunFunctionKey(3);
    DIR_RunFunctionKey(10);
    EXPECT_EQ(Console(), "");
    FunctionKeyTable = nullptr;
}

// A function key whose program is not on PATH runs nothing and says nothing on the screen;
// in debug mode the log names the program it looked for.
TEST_F(ExternalTest, AFunctionKeyWhoseProgramIsMissingIsNotedInTheDebugLog) {
    rt::far_void table = rt::farcalloc(kFunctionKeys, sizeof(FunctionKeyEntry));
    FunctionKeyTable = rt::far_ptr<FunctionKeyEntry>(table).native();
    Make("KOLBRIN.CNF", "FunctionAF2=NOSUCH one\nFunctionAF3=view\n", 0644);
    // The table has to exist before the load, which stores the FunctionAF lines in it: FunctionAF2
    // lands in slot 1.
    DIR_LoadConfig("E:\\KOLBRIN.CNF");
    // Reads a row of text screen memory, where a cell is a character byte followed by an attribute
    // byte and 80 cells make 160 bytes. Row 1, column 2 is at 0xB8000 + 160 + 4 = 0xB80A4.
    auto log_row = [this](int row) {
        std::string text;
        for (int c = 2; c < 78; ++c) text += char(machine->Read8(0xB8000 + row * 160 + c * 2));
        return text;
    };
    // The first run, with debug mode off, proves that the text found after the second run comes
    // from debug mode.
    DIR_RunFunctionKey(1);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(log_row(1).find("NOSUCH"), std::string::npos);
    DebugMode = 1;
    DIR_RunFunctionKey(1);
    DebugMode = 0;
    EXPECT_EQ(Console(), "");
    EXPECT_NE(log_row(1).find("Alt-F2, NOSUCH: not found on PATH"), std::string::npos)
        << log_row(1);
    EXPECT_TRUE(Args().empty());
    DBG_Reset();
    FunctionKeyTable = nullptr;
}

TEST_F(ExternalTest, TheShellRunsTheCommandInterpreterWithNoArguments) {
    const char* saved = CommandInterpreter;
    CommandInterpreter = "E:\\UTIL\\view.exe";
    DIR_RunShell();
    // Restored before the checks, so the outcome of the test does not affect later ones.
    CommandInterpreter = saved;
    EXPECT_NE(Console().find("Kolbrin Swapping out...\n"), std::string::npos);
    EXPECT_EQ(Args(), (std::vector<std::string>{"util", "0"}));
}

}  // namespace
