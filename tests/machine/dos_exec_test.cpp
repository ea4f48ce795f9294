/*
 * Starts host programs through the DOS exec call and checks their arguments, working directory,
 * exit code and start errors. The fixture builds a small tree of scripts, mounts it as D: and
 * makes ART the current directory. Tests then call Execute directly or go through interrupt 21h
 * with the parameters laid out in emulated memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/dos.h"
#include "machine/machine.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

struct DosExecTest : ::testing::Test {
    fs::path root;
    std::unique_ptr<Machine> m;
    DosExecTest() {
        // The process id and test name keep runs side by side out of each other's directory.
        root = fs::temp_directory_path() /
               ("kolbrin-exec-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "art");
        // Records its arguments and working directory in args.txt, in whatever directory it was
        // started from.
        Make("tool", "#!/bin/sh\necho \"$@\" > args.txt\npwd >> args.txt\nexit 7\n", 0755);
        Make("noexec.sh", "#!/bin/sh\nexit 0\n", 0644);
        Make("run.bat", "@echo off\r\necho hi\r\n", 0755);
        Make("art/pic.ans", "x", 0644);
        Profile p;
        p.mounts.push_back({'D', root.string()});
        m = std::make_unique<Machine>(p);
        SetCurrent(m.get());
        m->dos().drives().SelectDrive('D');
        m->dos().drives().ChangeDir("D:\\ART");
    }
    ~DosExecTest() override { fs::remove_all(root); }
    void Make(const std::string& rel, const std::string& text, mode_t mode) {
        std::ofstream(root / rel, std::ios::binary) << text;
        ::chmod((root / rel).c_str(), mode);
    }
};

TEST_F(DosExecTest, HostProgramGetsHostPathsAndItsExitCodeComesBack) {
    uint16_t status = 0;
    ASSERT_EQ(m->dos().Execute("D:\\TOOL.EXE", " PIC.ANS /x  word", &status), 0);
    EXPECT_EQ(status, 7);
    std::ifstream in(root / "art" / "args.txt");
    std::stringstream got;
    got << in.rdbuf();
    fs::path art = fs::canonical(root / "art");
    // PIC.ANS names an existing file and becomes its host path, while /x and word pass unchanged
    // and the extra blanks vanish. The file is found in art, not beside the tool, which shows that
    // the DOS current directory was used.
    EXPECT_EQ(got.str(), (art / "pic.ans").string() + " /x word\n" + art.string() + "\n");
}

TEST_F(DosExecTest, ReturnCodeThroughInt21) {
    const std::string program = "D:\\TOOL.EXE";
    // A DOS command tail is a length byte, the text and a carriage return that the length leaves
    // out.
    const std::string tail = "\x02 A\r";
    for (size_t i = 0; i <= program.size(); ++i)
        m->mem[Linear(0x6000, uint16_t(i))] = i < program.size() ? uint8_t(program[i]) : 0;
    for (size_t i = 0; i < tail.size(); ++i)
        m->mem[Linear(0x6000, uint16_t(0x100 + i))] = uint8_t(tail[i]);
    // In the parameter block at ES:BX, offset 2 holds the tail's offset and offset 4 its segment.
    m->mem.SetWord(Linear(0x6000, 0x202), 0x100);
    m->mem.SetWord(Linear(0x6000, 0x204), 0x6000);
    Registers r;
    r.ax = 0x4B00;
    r.ds = r.es = 0x6000;
    r.dx = 0;
    r.bx = 0x200;
    m->Interrupt(0x21, r);
    ASSERT_FALSE(r.carry());
    Registers code;
    code.set_ah(0x4D);
    m->Interrupt(0x21, code);
    // AL is the exit code and AH the way the program ended, so 7 in the whole of AX also means a
    // normal end.
    EXPECT_EQ(code.ax, 7);
}

TEST_F(DosExecTest, ProgramsThatCannotStartGiveDosErrors) {
    struct Case {
        const char* program;
        uint16_t error;
    };
    // RUN.BAT has its execute bit set, so its error comes from its contents or type, whereas
    // NOEXEC.SH fails for want of that bit. A missing directory gives a different error from a
    // missing file.
    const Case cases[] = {
        {"D:\\MISSING.EXE", doserr::kFileNotFound}, {"D:\\NOEXEC.SH", doserr::kAccessDenied},
        {"D:\\RUN.BAT", doserr::kBadFormat},        {"D:\\ART", doserr::kAccessDenied},
        {"D:\\NOPE\\X.EXE", doserr::kPathNotFound},
    };
    for (const Case& c : cases) {
        uint16_t status = 0;
        EXPECT_EQ(m->dos().Execute(c.program, "", &status), c.error) << c.program;
    }
}

TEST_F(DosExecTest, ExecutableWithoutExtensionShowsAsExe) {
    std::vector<DirEntry> entries = m->dos().drives().List(root.string(), true);
    bool found = false;
    for (const DirEntry& e : entries) found = found || e.dos_name == "TOOL.EXE";
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace pc
