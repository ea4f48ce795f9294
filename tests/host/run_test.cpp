// Whole runs through host::Run, headless, of tiny programs written as DOS programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/program.h"
#include "host/version.h"
#include "runtime/conio.h"
#include "runtime/dir.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"
#include "tests/host/scratch_dir.h"

namespace host {
namespace {

// The tiny programs keep what they saw here, as a DOS program keeps its globals.
bool g_ran = false;
// Copies of the words, not pointers, so they can be checked after host::Run has returned.
std::vector<std::string> g_argv;

// Shows a banner on the console, "HI" on row 5, waits for a key and shows it after "HI".
int KeyEcho(int, char**) {
    // Shows that the program was entered; the tests for early stops expect it to stay false.
    g_ran = true;
    rt::printf("ready\n");
    // Text memory holds two bytes for each cell, the character and then its attribute. A row of 80
    // cells takes 160 bytes, so row 5 starts at offset 800.
    rt::far_ptr<uint8_t> screen = rt::far_ptr<uint8_t>(rt::MK_FP(0xB800, 5 * 160));
    screen[0] = 'H';
    screen[1] = 0x1E;
    screen[2] = 'I';
    screen[3] = 0x1E;
    // Blocks until the script types a key, so a snapshot taken earlier shows "HI" without the
    // third character.
    int c = rt::getch();
    screen[4] = uint8_t(c);
    // An attribute different from the 0x1E of "HI", so the dump shows which cells were written
    // after the key.
    screen[5] = 0x4F;
    rt::printf("got %c\n", c);
    // A status unlike 0, 2 or 255, which other runs here end with, so the tests can tell that it
    // is the program's own.
    return 7;
}

// The DOS directory the program started in, written by RecordArguments. SetUp does not clear it,
// so read it only after a run that entered that program.
std::string g_cwd;
int RecordArguments(int argc, char** argv) {
    g_ran = true;
    g_argv.assign(argv, argv + argc);
    // Starts as an empty string, so there is a terminated string to copy even if getcwd writes
    // nothing.
    char cwd[80] = "";
    rt::getcwd(cwd, sizeof cwd);
    g_cwd = cwd;
    return 0;
}

// Reads keys for ever: only Ctrl-Break ends it.
int ReadKeysForever(int, char**) {
    g_ran = true;
    for (;;) rt::getch();
}

// Returns without doing anything, so a break that reaches it is lost.
void IgnoreBreak() {}

// Takes Ctrl-Break away from DOS and waits for ever: only a forced end stops it.
int IgnoreBreakForever(int, char**) {
    g_ran = true;
    // 0x1B is the interrupt the BIOS raises for Ctrl-Break. With this handler in its place DOS
    // does not learn of the key.
    rt::setvect(0x1B, IgnoreBreak);
    for (;;) rt::delay(50);
}

// Spins on the retrace for ever and makes no DOS call, as a viewer's frame loop does.
int SpinOnRetrace(int, char**) {
    g_ran = true;
    for (;;) {
        // Bit 3 of port 0x3DA is set during vertical retrace. The first loop lets a retrace
        // already under way finish and the second waits for the next to begin, so each round lasts
        // one frame.
        while (rt::inportb(0x3DA) & 0x08) {
        }
        while (!(rt::inportb(0x3DA) & 0x08)) {
        }
    }
}

// Ends the program from inside the break handler; status 3 shows that this handler ran and not the
// default one.
void ExitThree() {
    rt::exit(3);
}

// The same with a Ctrl-Break handler of its own, which ends the program with status 3.
int SpinOnRetraceWithHandler(int argc, char** argv) {
    // 0x23 is the vector DOS calls for Ctrl-Break, one level above the BIOS interrupt 0x1B.
    rt::setvect(0x23, ExitThree);
    return SpinOnRetrace(argc, argv);
}

// Says whether a key was already waiting when the program started.
int KeyWaitingAtStart(int, char**) {
    g_ran = true;
    // Neither answer is 0, so a run ended by a break cannot pass for one of them.
    return rt::kbhit() ? 1 : 2;
}

// Runs a program through host::Run and keeps what it printed in out_ and err_. Each test gets its
// own fixture, and so its own scratch directory.
class HeadlessRun : public testing::Test {
  protected:
    // The globals outlive a test when several run in one process, so they are reset before each
    // one.
    void SetUp() override {
        g_ran = false;
        g_argv.clear();
    }

    std::string Path(const std::string& name) const { return dir_ / name; }

    // Each call replaces script.txt. The temporary stream closes at the end of its statement, so
    // the text is on disk before the host opens it.
    std::string WriteScript(const std::string& text) {
        std::string path = Path("script.txt");
        std::ofstream(path) << text;
        return path;
    }

    // A file that cannot be opened gives an empty string, not an error, so a test that compares
    // two files must also check that they are not empty.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    // Runs the program with "--display=headless" and the given words; keeps its output.
    int Run(int (*entry)(int, char**), std::vector<std::string> words) {
        // The insertion comes before the pointers are taken: it may move the strings, which would
        // leave argv pointing at freed memory.
        words.insert(words.begin(), {"test", "--display=headless"});
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        // argv ends with a null pointer as in main; the count passed below leaves it out.
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = host::Run(int(words.size()), argv.data(), {"TEST.EXE", entry});
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return status;
    }

    // Row `row` of a text dump's characters.
    static std::string DumpRow(const std::string& dump, int row) {
        // Reads row + 1 lines and returns the last, so row 0 is the first line of the dump.
        std::istringstream lines(dump);
        std::string line;
        for (int i = 0; i <= row && std::getline(lines, line); ++i) {
        }
        return line;
    }

    ScratchDir dir_;
    std::string out_, err_;
};

// The snapshot falls at frame 3 and the key at frame 5, so before.png shows the program waiting
// and end.png shows it finished. The dumps are read from .txt files with the same names as the
// pictures.
TEST_F(HeadlessRun, ScriptTypesSnapshotsShowTheScreenAndTheStatusComesBack) {
    std::string script =
        WriteScript("wait 3\nsnapshot " + Path("before.png") + "\nwait 2\ntype x\nwait 5\n");
    int status = Run(KeyEcho, {"--script=" + script, "--snapshot=" + Path("end.png")});
    EXPECT_EQ(status, 7);
    EXPECT_EQ(out_, "ready\ngot x\n");
    // A clean run with a script prints nothing at all on standard error.
    EXPECT_EQ(err_, "");

    std::string before = Read(Path("before.txt"));
    EXPECT_EQ(DumpRow(before, 0).substr(0, 6), "ready ");
    EXPECT_EQ(DumpRow(before, 5).substr(0, 3), "HI ");
    std::string end = Read(Path("end.txt"));
    // "ready" took row 0, so the second line printed is on row 1.
    EXPECT_EQ(DumpRow(end, 1).substr(0, 6), "got x ");
    EXPECT_EQ(DumpRow(end, 5).substr(0, 4), "HIx ");
    // Attributes follow the 25 character rows and an empty line.
    EXPECT_EQ(DumpRow(end, 25), "");
    EXPECT_EQ(DumpRow(end, 26 + 5).substr(0, 8), "1E1E4F07");
    EXPECT_TRUE(std::filesystem::exists(Path("end.png")));
}

TEST_F(HeadlessRun, IdenticalRunsGiveIdenticalSnapshots) {
    std::string script = WriteScript("wait 7\ntype q\n");
    Run(KeyEcho, {"--script=" + script, "--snapshot=" + Path("a.png")});
    Run(KeyEcho, {"--script=" + script, "--snapshot=" + Path("b.png")});
    EXPECT_EQ(Read(Path("a.png")), Read(Path("b.png")));
    // Two missing files would compare equal as empty strings; this rules that out.
    EXPECT_FALSE(Read(Path("a.png")).empty());
}

// Four words go in. --frames=5 and --cpu=386 stay with the host, which leaves two after the
// program's name.
TEST_F(HeadlessRun, ProgramGetsItsOwnFileAndOnlyItsOwnWords) {
    EXPECT_EQ(Run(RecordArguments, {"nosuchfile.ans", "--frames=5", "-d", "--cpu=386"}), 0);
    ASSERT_EQ(g_argv.size(), 3u);
    // argv[0] is the running program file as DOS names it.
    EXPECT_EQ(g_argv[0].substr(0, 3), "C:\\");
    EXPECT_EQ(g_argv[0].substr(g_argv[0].size() - 4), ".EXE");
    EXPECT_EQ(g_argv[1], "nosuchfile.ans");
    EXPECT_EQ(g_argv[2], "-d");
}

// Drive C: is mounted on an empty directory, so the running test file has no DOS name to give as
// argv[0].
TEST_F(HeadlessRun, ProgramFileOutsideEveryDriveStopsTheHostWithStatus2) {
    std::filesystem::create_directories(Path("drive"));
    g_argv.clear();
    EXPECT_EQ(Run(RecordArguments, {"--mount=C:" + Path("drive"), "--frames=5"}), 2);
    EXPECT_NE(err_.find("lies outside every drive"), std::string::npos) << err_;
    EXPECT_TRUE(g_argv.empty()) << "the program never started";
}

TEST_F(HeadlessRun, HostPathsBecomeDosNamesInTheirDirectory) {
    std::filesystem::create_directories(Path("art"));
    std::ofstream(Path("art/Long Picture.ans")) << "x";
    EXPECT_EQ(Run(RecordArguments, {Path("art/Long Picture.ans"), "--frames=5"}), 0);
    ASSERT_EQ(g_argv.size(), 2u);
    // A name too long for DOS arrives in 8.3 form. The exact text is compared, so the same host
    // name must shorten the same way in every run.
    EXPECT_EQ(g_argv[1], "LON~ZKXB.ANS");
    // The directory part of the path became the current directory, and only the file's name was
    // passed on.
    EXPECT_EQ(g_cwd.substr(g_cwd.size() - 4), "\\ART");
    EXPECT_EQ(Run(RecordArguments, {Path("art"), "--frames=5"}), 0);
    EXPECT_EQ(g_argv.size(), 1u);  // a directory is where to start, not a word to pass
    EXPECT_EQ(g_cwd.substr(g_cwd.size() - 4), "\\ART");
}

// The script's clock ends at frame 4, and the break comes there. DOS shows ^C and the program ends
// with status 0.
TEST_F(HeadlessRun, ScriptRunningOutBreaksTheProgramAtItsLastFrame) {
    std::string script = WriteScript("wait 4\n");
    EXPECT_EQ(Run(ReadKeysForever, {"--script=" + script, "--report"}), 0);
    EXPECT_NE(out_.find("^C"), std::string::npos) << out_;
    EXPECT_NE(err_.find("report: frames=4 status=0\n"), std::string::npos) << err_;
}

// The lines after quit do not count: the run ends at frame 6, not at 56.
TEST_F(HeadlessRun, QuitBreaksTheProgramWhereItStands) {
    std::string script = WriteScript("wait 6\nquit\nwait 50\n");
    EXPECT_EQ(Run(ReadKeysForever, {"--script=" + script, "--report"}), 0);
    EXPECT_NE(err_.find("report: frames=6 status=0\n"), std::string::npos) << err_;
}

// This program gives DOS no chance to notice the break, so the host has to deliver it while the
// program polls the port. The frame counts show that it ends on the very frame of the quit, and
// that a frame limit works the same way.
TEST_F(HeadlessRun, QuitEndsAProgramThatMakesNoDosCallAtOnce) {
    std::string script = WriteScript("wait 6\nquit\n");
    EXPECT_EQ(Run(SpinOnRetrace, {"--script=" + script, "--report"}), 0);
    EXPECT_NE(err_.find("report: frames=6 status=0\n"), std::string::npos) << err_;
    // The program's own break handler runs there, as from a DOS call.
    EXPECT_EQ(Run(SpinOnRetraceWithHandler, {"--script=" + script, "--report"}), 3);
    EXPECT_NE(err_.find("report: frames=6 status=3\n"), std::string::npos) << err_;
    EXPECT_EQ(Run(SpinOnRetrace, {"--frames=9", "--report"}), 0);
    EXPECT_NE(err_.find("report: frames=9 status=0\n"), std::string::npos) << err_;
}

// The limit sends a break at frame 10, which the program ignores. The host waits 70 more frames
// and then forces the end at frame 80, with status 255 and "forced" in the report.
TEST_F(HeadlessRun, FrameLimitBreaksThenForcesAnEndSeventyFramesLater) {
    EXPECT_EQ(Run(IgnoreBreakForever, {"--frames=10", "--report"}), 255);
    EXPECT_NE(err_.find("still running 70 frames after Ctrl-Break"), std::string::npos) << err_;
    EXPECT_NE(err_.find("report: frames=80 status=255 forced\n"), std::string::npos) << err_;
}

// The key is pressed at frame 0, and kbhit already sees it in the program's first statement. The
// second run has no script and answers 2, which shows that the key came from the script.
TEST_F(HeadlessRun, EventsAtTimeZeroHappenBeforeTheProgramStarts) {
    std::string script = WriteScript("press Q\nwait 3\n");
    EXPECT_EQ(Run(KeyWaitingAtStart, {"--script=" + script}), 1);
    EXPECT_EQ(Run(KeyWaitingAtStart, {"--frames=3"}), 2);
}

// The message starts with "test", the first word of the command line.
TEST_F(HeadlessRun, UnknownHostOptionStopsBeforeTheRun) {
    EXPECT_EQ(Run(RecordArguments, {"--colour=red"}), 2);
    EXPECT_FALSE(g_ran);
    EXPECT_EQ(err_, "test: unknown host option '--colour=red' (--help lists them)\n");
}

TEST_F(HeadlessRun, BadScriptStopsBeforeTheRunNamingTheLine) {
    std::string script = WriteScript("wait 2\n\ntap Foo\n");
    EXPECT_EQ(Run(RecordArguments, {"--script=" + script}), 2);
    EXPECT_FALSE(g_ran);
    EXPECT_EQ(err_, "test: " + script + ":3: unknown key 'Foo'\n");

    // A script that cannot be read ends the same way, with status 2 before the program is entered.
    EXPECT_EQ(Run(RecordArguments, {"--script=" + Path("missing.txt")}), 2);
    EXPECT_FALSE(g_ran);
    EXPECT_NE(err_.find("cannot read the script"), std::string::npos) << err_;
}

// A missing file given with a host path is an error of the host, which prints it as it was typed.
// The second run passes a bare name, a mask and a switch; none names an existing file, yet the
// program starts.
TEST_F(HeadlessRun, MissingHostPathStopsBeforeTheRun) {
    std::string missing = Path("art/none.ans");
    EXPECT_EQ(Run(RecordArguments, {missing, "--frames=5"}), 2);
    EXPECT_FALSE(g_ran);
    EXPECT_EQ(err_, "test: " + missing + ": no such file or directory\n");
    // DOS names, masks and switches are the program's own to judge.
    EXPECT_EQ(Run(RecordArguments, {"NONE.ANS", Path("*.ans"), "-m:vga", "--frames=5"}), 0);
    EXPECT_TRUE(g_ran);
}

// DOS switches written with "/" are the program's own, as long as no host path of that
// name is there; a word that reads as a path still has to name something.
TEST_F(HeadlessRun, SlashSwitchesReachTheProgramAndMissingPathsStillStop) {
    const std::vector<std::string> switches = {"/H", "/a", "/F", "/M:S768", "/?", "/S"};
    std::vector<std::string> words = switches;
    words.push_back("--frames=5");
    EXPECT_EQ(Run(RecordArguments, words), 0) << err_;
    ASSERT_TRUE(g_ran);
    ASSERT_EQ(g_argv.size(), switches.size() + 1);
    for (size_t i = 0; i < switches.size(); ++i) EXPECT_EQ(g_argv[i + 1], switches[i]);
    for (const char* path : {"/nosuch", "/H/x", "/M:S768/x"}) {
        g_ran = false;
        EXPECT_EQ(Run(RecordArguments, {path, "--frames=5"}), 2) << path;
        EXPECT_FALSE(g_ran) << path;
        EXPECT_EQ(err_, std::string("test: ") + path + ": no such file or directory\n");
    }
}

// A host file that no drive holds is refused, not quietly replaced by the start directory.
TEST_F(HeadlessRun, HostPathOutsideEveryDriveStopsBeforeTheRun) {
    const std::string picture = Path("pic.ans");
    std::ofstream(picture) << "x";
    // C: holds only the test program's own directory (it must lie on a drive).
    const std::string own_dir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    ASSERT_NE(picture.rfind(own_dir, 0), 0u) << "the scratch directory lies beside the program";
    EXPECT_EQ(Run(RecordArguments, {"--mount=C:" + own_dir, picture, "--frames=5"}), 2);
    EXPECT_FALSE(g_ran);
    EXPECT_EQ(err_, "test: " + picture +
                        " lies outside every drive; mount its directory (--mount=D:DIR)\n");
}

// Runs with no window display in the environment and standard input not a terminal.
class NoDisplayRun : public HeadlessRun {
  protected:
    // The base SetUp goes first, to reset the globals. Only variables that were set are saved; the
    // others need no restoring, since they stay unset.
    void SetUp() override {
        HeadlessRun::SetUp();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(variable)) saved_.emplace_back(variable, value);
            unsetenv(variable);
        }
    }
    // Sets back only what was saved.
    void TearDown() override {
        for (auto& [variable, value] : saved_) setenv(variable.c_str(), value.c_str(), 1);
    }
    // Like Run but without --display, so the host chooses for itself. Standard output is not
    // captured here, and out_ is left alone.
    int RunDefault(int (*entry)(int, char**), std::vector<std::string> words) {
        words.insert(words.begin(), "test");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // Standard input from /dev/null: no terminal to take keys from.
        int saved_stdin = dup(0);
        // dup2 makes descriptor 0 a second handle on /dev/null, so null_fd can be closed at once.
        // The copy in saved_stdin brings the real input back after the run.
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        close(null_fd);
        testing::internal::CaptureStderr();
        int status = host::Run(int(words.size()), argv.data(), {"TEST.EXE", entry});
        err_ = testing::internal::GetCapturedStderr();
        dup2(saved_stdin, 0);
        close(saved_stdin);
        return status;
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

// ReadKeysForever would hang if it were started, so the refusal has to come first. With --frames=3
// the same program is broken off and ends with status 0.
TEST_F(NoDisplayRun, NothingToShowOrDriveTheProgramIsAnErrorNotASilentRun) {
    EXPECT_EQ(RunDefault(ReadKeysForever, {}), 2);
    EXPECT_FALSE(g_ran);
    EXPECT_NE(err_.find("no display and no terminal"), std::string::npos) << err_;
    // A script or a frame limit makes it a headless run.
    EXPECT_EQ(RunDefault(ReadKeysForever, {"--frames=3"}), 0);
    EXPECT_TRUE(g_ran);
}

// RecordArguments returns by itself, so this run ends although nothing limits it. With --frames
// the warning must be gone.
TEST_F(HeadlessRun, HeadlessWithNothingToEndTheRunWarnsButStillRuns) {
    EXPECT_EQ(Run(RecordArguments, {}), 0);
    EXPECT_TRUE(g_ran);
    EXPECT_NE(err_.find("warning: headless with no --script or --frames"), std::string::npos)
        << err_;
    EXPECT_EQ(Run(RecordArguments, {"--frames=5"}), 0);
    EXPECT_EQ(err_.find("warning"), std::string::npos) << err_;
}

// The output is compared whole: the first word of the command line, a space, the version and a
// newline.
TEST_F(HeadlessRun, VersionIsPrintedWithoutRunning) {
    EXPECT_EQ(Run(RecordArguments, {"--version"}), 0);
    EXPECT_FALSE(g_ran);
    EXPECT_EQ(out_, std::string("test ") + kVersion + "\n");
}

TEST_F(HeadlessRun, HelpListsTheHostOptionsWithoutRunning) {
    EXPECT_EQ(Run(RecordArguments, {"--help-host"}), 0);
    EXPECT_FALSE(g_ran);
    EXPECT_NE(out_.find("--display=sdl|tty|headless"), std::string::npos) << out_;
    EXPECT_NE(out_.find("--script=FILE"), std::string::npos) << out_;
}

// The directory no/dir does not exist, so the snapshot fails. The script still goes on to type z,
// which KeyEcho needs to return its 7. The message gives the script's line number, 2.
TEST_F(HeadlessRun, FailedSnapshotIsReportedAndTheRunStillEnds) {
    std::string script = WriteScript("wait 1\nsnapshot " + Path("no/dir/x.png") + "\ntype z\n");
    EXPECT_EQ(Run(KeyEcho, {"--script=" + script}), 7);
    EXPECT_NE(err_.find("snapshot (script line 2): cannot write"), std::string::npos) << err_;
}

}  // namespace
}  // namespace host
