/*
 * Runs the DOS-style C library calls in rt against a real host directory and checks both what the
 * calls return and what lands on disk. The fixture builds a fresh directory, mounts it as drive E:
 * of an emulated machine and makes that machine current, since the rt calls take no machine
 * argument. Tests then go in through DOS paths and, where bytes matter, read the host file
 * directly, after the stream is closed so that buffered text has been written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/dir.h"
#include "runtime/io.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"

namespace fs = std::filesystem;

namespace {

struct RuntimeFilesTest : ::testing::Test {
    fs::path root;
    std::unique_ptr<pc::Machine> m;
    RuntimeFilesTest() {
        // Process id and test name together keep tests that run at the same time out of each
        // other's directory.
        root = fs::temp_directory_path() /
               ("kolbrin-rt-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        // The literal is split because a hex escape takes every hex digit that follows: joined,
        // the "af" of "after" would become part of \x1A. The file is 5 + 5 + 1 + 5 = 16 bytes, and
        // the temporary stream closes it at the end of this statement.
        std::ofstream(root / "dos.txt", std::ios::binary) << "one\r\ntwo\r\n\x1A"
                                                             "after";
        pc::Profile p;
        p.mounts.push_back({'E', root.string()});
        m = std::make_unique<pc::Machine>(p);
        pc::SetCurrent(m.get());
        rt::ResetRuntime();
    }
    // Streams are closed while their files still exist; the machine, a member, outlives this body.
    ~RuntimeFilesTest() override {
        rt::CloseAllStreams();
        fs::remove_all(root);
    }
    // Reads the bytes as the host has them, with no text translation. A file that cannot be opened
    // gives an empty string, so a missing file shows up as a mismatch.
    std::string HostText(const std::string& rel) {
        std::ifstream in(root / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(RuntimeFilesTest, TextModeReadsLinesAndStopsAtCtrlZ) {
    rt::FILE* f = rt::fopen("E:\\DOS.TXT", "r");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(rt::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(rt::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "two\n");
    EXPECT_EQ(rt::fgets(line, sizeof line, f), nullptr);
    EXPECT_TRUE(rt::feof(f));
    rt::fclose(f);

    // Binary mode keeps the CRs and reads on past Ctrl-Z, so all 16 bytes arrive although 64 were
    // asked for.
    rt::FILE* b = rt::fopen("E:\\DOS.TXT", "rb");
    char raw[64] = {};
    EXPECT_EQ(rt::fread(raw, 1, sizeof raw, b), 16u);
    EXPECT_EQ(std::string(raw, 16), std::string("one\r\ntwo\r\n\x1A"
                                                "after",
                                                16));
    rt::fclose(b);
}

TEST_F(RuntimeFilesTest, TextModeWritesCrLfAndBinaryDoesNot) {
    rt::FILE* t = rt::fopen("E:\\OUT.TXT", "w");
    ASSERT_NE(t, nullptr);
    rt::fprintf(t, "a=%d\nb\n", 5);
    rt::fclose(t);
    EXPECT_EQ(HostText("OUT.TXT"), "a=5\r\nb\r\n");
    // The lower-case DOS path has to create an upper-case host name, which the lookup of OUT.BIN
    // below depends on where host names are case-sensitive.
    rt::FILE* b = rt::fopen("e:\\out.bin", "wb");
    rt::fputs("x\ny", b);
    rt::fclose(b);
    EXPECT_EQ(HostText("OUT.BIN"), "x\ny");
    rt::FILE* a = rt::fopen("E:\\OUT.TXT", "a");
    rt::fputs("c\n", a);
    rt::fclose(a);
    EXPECT_EQ(HostText("OUT.TXT"), "a=5\r\nb\r\nc\r\n");
}

TEST_F(RuntimeFilesTest, StreamsLeftOpenAreFlushedAtExit) {
    int status = rt::RunProgram(
        [](int, char**) {
            // The stream is deliberately left open: RunProgram has to write out its buffer before
            // it returns the status.
            rt::FILE* f = rt::fopen("E:\\LEFT.TXT", "w");
            rt::fputs("kept", f);
            return 3;
        },
        0, nullptr);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(HostText("LEFT.TXT"), "kept");
}

TEST_F(RuntimeFilesTest, MissingFileSetsErrnoAndPerrorText) {
    EXPECT_EQ(rt::fopen("E:\\NONE.TXT", "r"), nullptr);
    EXPECT_EQ(rt::errno_code, rt::kErrNoEntry);
    // perror words the error that the failed fopen left behind, so no other rt call may come
    // between them.
    rt::perror("NONE.TXT");
    EXPECT_NE(m->dos().console_output.find("NONE.TXT: No such file or directory\n"),
              std::string::npos);
    EXPECT_EQ(rt::open("Q:\\X", rt::kOpenRead), -1);
}

TEST_F(RuntimeFilesTest, FindFirstAndNextWalkADirectory) {
    std::set<std::string> names;
    rt::ffblk block;
    // FA_DIREC lets directories into the results, without which SUB would be missing. The names go
    // into a set because the order of the entries is not part of the check.
    for (int done = rt::findfirst("E:\\*.*", &block, rt::FA_DIREC); done == 0;
         done = rt::findnext(&block)) {
        names.insert(block.ff_name);
        if (std::string(block.ff_name) == "DOS.TXT") {
            EXPECT_EQ(block.ff_fsize, 16u);
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"SUB", "DOS.TXT"}));
    EXPECT_EQ(rt::findfirst("E:\\*.XYZ", &block, 0), -1);
}

TEST_F(RuntimeFilesTest, DrivesAndCurrentDirectory) {
    // Drives count from 0 for A:, so 4 is E: and 7 below is H:.
    rt::setdisk(4);
    EXPECT_EQ(rt::getdisk(), 4);
    EXPECT_EQ(rt::chdir("SUB"), 0);
    char cwd[80];
    ASSERT_NE(rt::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "E:\\SUB");
    // Three levels up from a directory one level deep stops at the root and still succeeds; the
    // relative mkdir below relies on being there.
    EXPECT_EQ(rt::chdir("..\\..\\.."), 0);
    ASSERT_NE(rt::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "E:\\");
    EXPECT_EQ(rt::mkdir("NEWDIR"), 0);
    EXPECT_TRUE(fs::is_directory(root / "NEWDIR"));
    EXPECT_EQ(rt::setdisk(7), 26);  // H: is not there: the drive stays
    EXPECT_EQ(rt::getdisk(), 4);
}

TEST_F(RuntimeFilesTest, FnsplitCutsEachPartToItsSlot) {
    struct Case {
        const char* path;
        const char *drive, *dir, *name, *ext;
        int flags;
    };
    const Case cases[] = {
        {"C:\\ART\\PIC.ANS", "C:", "\\ART\\", "PIC", ".ANS",
         rt::DRIVE | rt::DIRECTORY | rt::FILENAME | rt::EXTENSION},
        {"*.ANS", "", "", "*", ".ANS", rt::WILDCARDS | rt::FILENAME | rt::EXTENSION},
        {"README", "", "", "README", "", rt::FILENAME},
        {"..", "", "..", "", "", rt::DIRECTORY},
        {"VERYLONGNAME.TEXT", "", "", "VERYLONG", ".TEX", rt::FILENAME | rt::EXTENSION},
    };
    for (const Case& c : cases) {
        // The slots start uninitialised and all four are compared, so fnsplit has to terminate
        // each one, even for a part the path lacks.
        char drive[rt::MAXDRIVE], dir[rt::MAXDIR], name[rt::MAXFILE], ext[rt::MAXEXT];
        EXPECT_EQ(rt::fnsplit(c.path, drive, dir, name, ext), c.flags) << c.path;
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
    char merged[rt::MAXPATH];
    // Neither the directory's closing backslash nor the extension's dot is given; fnmerge adds
    // both.
    rt::fnmerge(merged, "D:", "\\ART", "PIC", "ANS");
    EXPECT_STREQ(merged, "D:\\ART\\PIC.ANS");
}

TEST_F(RuntimeFilesTest, EnvironmentLookup) {
    ASSERT_NE(rt::getenv("COMSPEC"), nullptr);
    // The host's shell, as a DOS program path.
    std::string comspec = rt::getenv("comspec");
    EXPECT_EQ(comspec.substr(0, 3), "C:\\");
    EXPECT_EQ(comspec.substr(comspec.size() - 4), ".EXE");
    ASSERT_NE(rt::getenv("PROMPT"), nullptr);
    EXPECT_EQ(rt::getenv("NOSUCHVARIABLE"), nullptr);
}

TEST_F(RuntimeFilesTest, MachineThatStartsNoProgramsHasNoHostShellOrSearchPath) {
    pc::Profile p;
    p.host_search_path = false;
    pc::Machine quiet(p);
    pc::SetCurrent(&quiet);
    ASSERT_NE(rt::getenv("COMSPEC"), nullptr);
    EXPECT_STREQ(rt::getenv("COMSPEC"), "C:\\COMMAND.COM");
    ASSERT_NE(rt::getenv("PATH"), nullptr);
    EXPECT_STREQ(rt::getenv("PATH"), "");
    ASSERT_NE(rt::getenv("PROMPT"), nullptr);
    // quiet is destroyed when this test returns, so the fixture's machine has to be current again
    // before the tear-down closes streams.
    pc::SetCurrent(m.get());
}

}  // namespace
