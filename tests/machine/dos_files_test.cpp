/*
 * Checks the DOS file services by raising interrupt 0x21 and comparing two views of the result:
 * registers and guest memory on one side, the host directory mounted as drive D: on the other. A
 * fixture builds that directory and a Machine for each test, and a derived one adds symbolic links
 * that stay inside the drive or lead out of it. Helpers place zero-terminated names in one guest
 * segment, issue the call and read back what it left. That segment is shared: a name put at offset
 * 0 replaces the one before, so longer-lived buffers sit at higher offsets.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "machine/dos.h"
#include "machine/machine.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

constexpr uint16_t kData = 0x5000;  // where the test puts names and buffers
// Segment of the disk transfer area, where a search leaves each entry it finds. It lies 0x8000
// bytes above kData, so offsets up to 0x7FFF in kData do not reach it.
constexpr uint16_t kDta = 0x5800;

struct DosFilesTest : ::testing::Test {
    fs::path root;
    std::unique_ptr<Machine> m;

    DosFilesTest() {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's directories.
        root = fs::temp_directory_path() /
               ("kolbrin-dos-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "art" / "sub");
        Write("art/pic.ans", "ANSI");
        Write("art/long picture name.ans", "LONG");
        Write("art/.dotfile", "x");
        Write("readme.txt", "hello");
        Profile p;
        p.mounts.push_back({'D', root.string()});
        m = std::make_unique<Machine>(p);
        SetCurrent(m.get());
        Registers r;
        // Function 0x1A makes DS:DX the transfer area. Find reads its names from kDta, so this
        // must come before any search.
        r.set_ah(0x1A);
        r.ds = kDta;
        r.dx = 0;
        m->Interrupt(0x21, r);
    }
    // The body runs before the members are destroyed, so the machine may still hold files open
    // here. A POSIX host lets open files be unlinked.
    ~DosFilesTest() override { fs::remove_all(root); }

    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    // Stores a string in guest memory with its closing zero: the loop runs one step past the last
    // character, so "Q:\" fills offsets 0 to 2 and puts the zero at 3. An empty string still
    // writes that one zero byte.
    void Put(const std::string& s, uint16_t off = 0) {
        for (size_t i = 0; i <= s.size(); ++i)
            m->mem[Linear(kData, uint16_t(off + i))] = i < s.size() ? uint8_t(s[i]) : 0;
    }
    // Reads up to the first zero byte with no other bound, so the caller must know that a
    // terminated string is there.
    std::string Get(uint16_t seg, uint16_t off) {
        std::string s;
        for (uint8_t c; (c = m->mem[Linear(seg, off)]) != 0; ++off) s += char(c);
        return s;
    }
    // Runs one service with DS:DX at offset 0 of kData and returns the registers as the service
    // left them. The path is stored even when it is empty, so every call overwrites at least the
    // byte at offset 0. A service that needs DS:SI, ES:DI or another DX has to fill its own
    // Registers.
    Registers Call(uint16_t ax, const std::string& path = "", uint16_t cx = 0, uint16_t bx = 0) {
        Put(path);
        Registers r;
        r.ax = ax;
        r.cx = cx;
        r.bx = bx;
        r.ds = kData;
        r.dx = 0;
        m->Interrupt(0x21, r);
        return r;
    }
    // Collects names with find first (0x4E) and find next (0x4F) until carry is set, so no match
    // and a failed search both give an empty set. Each find next stores an empty path over the
    // pattern, which means the search has to go on without reading the pattern again. The name of
    // a found entry starts at offset 0x1E of the transfer area.
    std::set<std::string> Find(const std::string& pattern, uint8_t mask) {
        std::set<std::string> names;
        Registers r = Call(0x4E00, pattern, mask);
        while (!r.carry()) {
            names.insert(Get(kDta, 0x1E));
            r = Call(0x4F00);
        }
        return names;
    }
};

// The mask adds kinds of entry to the ordinary files: 0x02 the hidden ones, 0x10 the directories.
// The dotfile counts as hidden, so it appears under 0x02 but not under 0x10. A host name too long
// for 8.3 is listed under an alias, which must come out the same each time because the test spells
// it out.
TEST_F(DosFilesTest, SearchesByAttributeWithStableAliases) {
    EXPECT_EQ(Find("D:\\ART\\*.*", 0), (std::set<std::string>{"PIC.ANS", "LON~MI2G.ANS"}));
    EXPECT_EQ(Find("D:\\ART\\*.*", 0x02),
              (std::set<std::string>{"PIC.ANS", "LON~MI2G.ANS", "DOT~I601"}));
    EXPECT_EQ(Find("D:\\ART\\*.*", 0x10),
              (std::set<std::string>{".", "..", "SUB", "PIC.ANS", "LON~MI2G.ANS"}));
    EXPECT_EQ(Find("D:\\*.*", 0x10), (std::set<std::string>{"ART", "README.TXT"}));  // a root
    // The alias opens the file, in any case, on every call of the run.
    Registers r = Call(0x3D00, "d:\\art\\lon~mi2g.ans");
    ASSERT_FALSE(r.carry());
    Registers close = Call(0x3E00, "", 0, r.ax);
    EXPECT_FALSE(close.carry());
    // The wildcard is matched against the alias, in upper case, as the other names are.
    EXPECT_EQ(Find("D:\\ART\\L*.*", 0), (std::set<std::string>{"LON~MI2G.ANS"}));
    Registers none = Call(0x4E00, "D:\\ART\\*.XYZ", 0);
    EXPECT_TRUE(none.carry());
    EXPECT_EQ(none.ax, doserr::kNoMoreFiles);
}

TEST_F(DosFilesTest, HiddenFileMadeByTheProgramIsNotListed) {
    // CX carries the attributes of the new file. Its name has no leading dot, so the hidden bit
    // found later must stem from this call and not from the name.
    Registers r = Call(0x3C00, "D:\\KOLBRIN.SWP", 0x02);
    ASSERT_FALSE(r.carry());
    Call(0x3E00, "", 0, r.ax);
    EXPECT_TRUE(fs::exists(root / "KOLBRIN.SWP"));
    EXPECT_EQ(Find("D:\\*.*", 0), (std::set<std::string>{"README.TXT"}));
    EXPECT_EQ(Find("D:\\*.SWP", 0x02), (std::set<std::string>{"KOLBRIN.SWP"}));
    Registers a = Call(0x4300, "D:\\KOLBRIN.SWP");
    EXPECT_EQ(a.cx & 0x02, 0x02);
    EXPECT_FALSE(Call(0x4100, "D:\\KOLBRIN.SWP").carry());
    EXPECT_FALSE(fs::exists(root / "KOLBRIN.SWP"));
}

TEST_F(DosFilesTest, ReadOnlyFileCannotBeDeletedOrWritten) {
    ::chmod((root / "readme.txt").c_str(), 0444);
    Registers a = Call(0x4300, "D:\\README.TXT");
    EXPECT_EQ(a.cx & 0x01, 0x01);
    // A POSIX host lets a file be unlinked whatever its own mode is, as long as the directory is
    // writable. The refusal therefore has to come from the DOS side.
    Registers del = Call(0x4100, "D:\\README.TXT");
    EXPECT_TRUE(del.carry());
    EXPECT_EQ(del.ax, doserr::kAccessDenied);
    Registers open = Call(0x3D01, "D:\\README.TXT");
    EXPECT_TRUE(open.carry());
    EXPECT_EQ(open.ax, doserr::kAccessDenied);
    EXPECT_TRUE(fs::exists(root / "readme.txt"));
}

TEST_F(DosFilesTest, PathsStayInsideTheirDrive) {
    ASSERT_FALSE(Call(0x3B00, "D:\\ART\\SUB").carry());
    // Four steps up from a directory two levels deep: the surplus ".." parts stop at the root of
    // the drive, and the call still succeeds.
    ASSERT_FALSE(Call(0x3B00, "D:..\\..\\..\\..").carry());
    Registers r;
    r.set_ah(0x47);
    // This function counts drives from 1 for A:, so 4 is D:. Selecting and asking for the current
    // drive (0x0E and 0x19) count from 0.
    r.set_dl(4);
    r.ds = kData;
    r.si = 0x100;
    m->Interrupt(0x21, r);
    EXPECT_EQ(Get(kData, 0x100), "");  // at the root of D:
    Registers truename = Call(0x6000, "");
    // Must follow the Call above, which puts an empty string at offset 0. The ".." parts at the
    // root and the "." are dropped, and the rest comes back in upper case as a full path.
    Put("D:\\..\\..\\art\\.\\pic.ans");
    truename.ax = 0x6000;
    truename.ds = kData;
    truename.si = 0;
    truename.es = kData;
    truename.di = 0x200;
    m->Interrupt(0x21, truename);
    EXPECT_FALSE(truename.carry());
    EXPECT_EQ(Get(kData, 0x200), "D:\\ART\\PIC.ANS");
}

// Symbolic links: one inside the drive that leads inside it works as its target; one that
// leads out of it (or a loop) is there, but nothing is read, written, deleted or renamed
// through it, as if it were a read-only file.
struct DosLinkTest : DosFilesTest {
    // Initialised after the base constructor has run, so root is already set. The directory lies
    // beside root, not in it, and is therefore no part of the mounted drive.
    fs::path outside = root.string() + "-outside";
    DosLinkTest() {
        fs::create_directories(outside);
        std::ofstream(outside / "secret.txt") << "SECRET";
        fs::create_symlink(outside / "secret.txt", root / "art" / "out.txt");
        // A relative target is resolved from the directory of the link: from art, "../.." is the
        // parent of root, where the outside directory lies.
        fs::create_symlink("../../" + outside.filename().string() + "/secret.txt",
                           root / "art" / "climb.txt");
        fs::create_symlink("loop2", root / "art" / "loop1");
        fs::create_symlink("loop1", root / "art" / "loop2");
        fs::create_symlink(outside, root / "gone");
        fs::create_symlink("pic.ans", root / "art" / "in.ans");
        fs::create_symlink(root / "readme.txt", root / "art" / "abs.txt");
        fs::create_symlink("art", root / "pictures");
    }
    // The base destructor removes root afterwards. Removing a tree deletes the links themselves
    // and does not follow them.
    ~DosLinkTest() override { fs::remove_all(outside); }
    // The file's bytes through DOS, or "!" and the error.
    std::string ReadAll(const std::string& path) {
        Registers open = Call(0x3D00, path);
        if (open.carry()) return "!" + std::to_string(open.ax);
        // Separate registers, because Call would fix DX at 0. At most 100 bytes are read, which is
        // enough for the short files used here.
        Registers r;
        r.ax = 0x3F00;
        r.bx = open.ax;
        r.cx = 100;
        r.ds = kData;
        r.dx = 0x300;
        m->Interrupt(0x21, r);
        std::string bytes;
        for (uint16_t i = 0; i < r.ax; ++i) bytes += char(m->mem[Linear(kData, 0x300 + i)]);
        Call(0x3E00, "", 0, open.ax);
        return bytes;
    }
    // Canonical path of a name: DS:SI points to the input, ES:DI to a result buffer at 0x200,
    // clear of the input. An error gives "!".
    std::string TrueName(const std::string& path) {
        Put(path);
        Registers r;
        r.ax = 0x6000;
        r.ds = kData;
        r.si = 0;
        r.es = kData;
        r.di = 0x200;
        m->Interrupt(0x21, r);
        return r.carry() ? "!" : Get(kData, 0x200);
    }
    // Reads the file through the host, so the check does not depend on the service under test.
    std::string Secret() {
        std::ifstream in(outside / "secret.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(DosLinkTest, LinksLeadingOutsideReachNothing) {
    for (const char* name : {"D:\\ART\\OUT.TXT", "D:\\ART\\CLIMB.TXT", "D:\\ART\\LOOP1"}) {
        SCOPED_TRACE(name);
        // ReadAll gives the error number in decimal, and 5 is access denied. A loop is refused
        // with the same number as a link that leads out.
        EXPECT_EQ(ReadAll(name), "!5");
        EXPECT_EQ(Call(0x3D01, name).ax, doserr::kAccessDenied);
        Registers create = Call(0x3C00, name);
        EXPECT_TRUE(create.carry());
        EXPECT_EQ(create.ax, doserr::kAccessDenied);
        Registers del = Call(0x4100, name);
        EXPECT_TRUE(del.carry());
        EXPECT_EQ(del.ax, doserr::kAccessDenied);
        Put("D:\\ART\\MOVED.TXT", 0x400);
        Registers rename;
        rename.ax = 0x5600;
        Put(name);
        rename.ds = rename.es = kData;
        rename.dx = 0;
        rename.di = 0x400;
        m->Interrupt(0x21, rename);
        EXPECT_TRUE(rename.carry());
        EXPECT_EQ(Call(0x4300, name).cx & 0x01, 0x01) << "shown read-only";
    }
    EXPECT_EQ(Secret(), "SECRET");
    EXPECT_TRUE(fs::is_symlink(root / "art" / "out.txt"));
    EXPECT_TRUE(fs::is_symlink(root / "art" / "climb.txt"));
    EXPECT_FALSE(fs::exists(root / "art" / "MOVED.TXT"));
    // A search shows them as empty files (which the browser never lists).
    Registers find = Call(0x4E00, "D:\\ART\\OUT.TXT", 0);
    ASSERT_FALSE(find.carry());
    // Offset 0x1A holds the file size, of which the low word is read. A search that followed the
    // link would report the six bytes of SECRET.
    EXPECT_EQ(m->Read16(Linear(kDta, 0x1A)), 0);
}

TEST_F(DosLinkTest, DirectoryLinkLeadingOutsideIsNoWayOut) {
    EXPECT_TRUE(Call(0x3B00, "D:\\GONE").carry());
    // Error 3 is path not found: an outward link in the middle of a path is no directory to pass
    // through, whereas one at the end of a path gives error 5.
    EXPECT_EQ(ReadAll("D:\\GONE\\SECRET.TXT"), "!3");
    EXPECT_TRUE(Call(0x4E00, "D:\\GONE\\*.*", 0).carry());
    EXPECT_TRUE(Call(0x3C00, "D:\\GONE\\NEW.TXT").carry());
    EXPECT_FALSE(fs::exists(outside / "NEW.TXT"));
    EXPECT_TRUE(Call(0x3900, "D:\\GONE\\SUB").carry());
    EXPECT_FALSE(fs::exists(outside / "SUB"));
}

TEST_F(DosLinkTest, LinksInsideWorkAsTheirTarget) {
    EXPECT_EQ(ReadAll("D:\\ART\\IN.ANS"), "ANSI");
    EXPECT_EQ(ReadAll("D:\\ART\\ABS.TXT"), "hello");  // an absolute link into the drive
    EXPECT_EQ(ReadAll("D:\\PICTURES\\PIC.ANS"), "ANSI");
    EXPECT_EQ(TrueName("D:\\ART\\IN.ANS"), "D:\\ART\\PIC.ANS");
    EXPECT_EQ(TrueName("D:\\PICTURES\\PIC.ANS"), "D:\\ART\\PIC.ANS");
    // The name of an outward link is returned as it stands, so the path of its target does not
    // show.
    EXPECT_EQ(TrueName("D:\\ART\\OUT.TXT"), "D:\\ART\\OUT.TXT");
    // Written through, the target changes and the link stays a link.
    Registers create = Call(0x3C00, "D:\\ART\\IN.ANS");
    ASSERT_FALSE(create.carry());
    // Three bytes over a file that held the four of "ANSI". Had the create not emptied the target,
    // the later read would give "NEWI".
    Put("NEW", 0x300);
    Registers w;
    w.ax = 0x4000;
    w.bx = create.ax;
    w.cx = 3;
    w.ds = kData;
    w.dx = 0x300;
    m->Interrupt(0x21, w);
    Call(0x3E00, "", 0, create.ax);
    EXPECT_TRUE(fs::is_symlink(root / "art" / "in.ans"));
    EXPECT_EQ(ReadAll("D:\\ART\\PIC.ANS"), "NEW");
    // Deleting the link deletes the link.
    EXPECT_FALSE(Call(0x4100, "D:\\ART\\IN.ANS").carry());
    EXPECT_FALSE(fs::is_symlink(root / "art" / "in.ans"));
    EXPECT_EQ(ReadAll("D:\\ART\\PIC.ANS"), "NEW");
}

TEST_F(DosFilesTest, UnmappedDriveFailsQuietly) {
    Registers r = Call(0x3B00, "Q:\\");
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, doserr::kPathNotFound);
    Registers open = Call(0x3D00, "Q:\\X.ANS");
    EXPECT_TRUE(open.carry());
    Registers find = Call(0x4E00, "Q:\\*.*", 0);
    EXPECT_TRUE(find.carry());
    // The result of the select call itself is not checked. The refusal shows in the current drive,
    // which has to stay what it was.
    Registers select;
    select.set_ah(0x0E);
    select.set_dl(16);  // Q:
    m->Interrupt(0x21, select);
    Registers current;
    current.set_ah(0x19);
    m->Interrupt(0x21, current);
    EXPECT_EQ(current.al(), 2);  // still C:
}

TEST_F(DosFilesTest, WriteReadSeekAndTruncate) {
    Registers c = Call(0x3C00, "D:\\NEW.DAT");
    ASSERT_FALSE(c.carry());
    uint16_t h = c.ax;
    Put("0123456789", 0x300);
    Registers w;
    w.set_ah(0x40);
    w.bx = h;
    w.cx = 10;
    w.ds = kData;
    w.dx = 0x300;
    m->Interrupt(0x21, w);
    EXPECT_EQ(w.ax, 10);
    Registers s;
    s.ax = 0x4200;
    s.bx = h;
    s.cx = 0;
    s.dx = 4;
    m->Interrupt(0x21, s);
    EXPECT_EQ(s.ax, 4);
    // A write of zero bytes cuts the file at its current position: ten bytes written, position
    // moved to 4, so four remain. The seek to the end that follows must then report 4.
    Registers cut;
    cut.set_ah(0x40);
    cut.bx = h;
    cut.cx = 0;
    m->Interrupt(0x21, cut);
    Registers end;
    end.ax = 0x4202;
    end.bx = h;
    m->Interrupt(0x21, end);
    EXPECT_EQ(end.ax, 4);
    Call(0x3E00, "", 0, h);
    EXPECT_EQ(fs::file_size(root / "NEW.DAT"), 4u);
    // Handle 17 lies within the table of 20 but was not opened.
    Registers bad = Call(0x3E00, "", 0, 17);
    EXPECT_TRUE(bad.carry());
    EXPECT_EQ(bad.ax, doserr::kInvalidHandle);
}

TEST_F(DosFilesTest, HandleTableRunsOutWithError4) {
    int opened = 0;
    Registers r;
    // The bound of 30 lies above the size of the table, so the loop ends even if the limit is not
    // enforced.
    for (int i = 0; i < 30; ++i) {
        r = Call(0x3D00, "D:\\README.TXT");
        if (r.carry()) break;
        ++opened;
    }
    EXPECT_EQ(opened, 15);  // 20 handles, five of them the standard devices
    EXPECT_EQ(r.ax, doserr::kTooManyOpenFiles);
}

TEST_F(DosFilesTest, ParseFileNameIntoControlBlock) {
    Put("  d:pic*.a?s rest");
    Registers r;
    // Bit 0 of AL asks for leading separators to be skipped, here the two spaces.
    r.ax = 0x2901;
    r.ds = kData;
    r.si = 0;
    r.es = kData;
    r.di = 0x400;
    m->Interrupt(0x21, r);
    EXPECT_EQ(r.al(), 1);  // wildcards
    EXPECT_EQ(m->mem[Linear(kData, 0x400)], 4);
    std::string name;
    // Byte 0 is the drive, counted from 1. Bytes 1 to 11 are the name and extension without a dot,
    // padded to 8 and 3, so "pic*" becomes PIC and five question marks.
    for (int i = 1; i < 12; ++i) name += char(m->mem[Linear(kData, uint16_t(0x400 + i))]);
    EXPECT_EQ(name, "PIC?????A?S");
    // Two spaces, "d:", "pic*", the dot and "a?s" make 2 + 2 + 4 + 1 + 3 = 12, so SI stops at the
    // space before "rest".
    EXPECT_EQ(r.si, 12);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST_F(DosFilesTest, OverlongNamesAndBadHandlesGiveDosErrors) {
    std::string long_path = "D:\\" + std::string(300, 'A');
    for (uint16_t function : {0x3D00, 0x3C00, 0x4100, 0x4300, 0x3B00, 0x4E00}) {
        Registers r = Call(function, long_path, 0);
        EXPECT_TRUE(r.carry()) << std::hex << function;
        EXPECT_TRUE(r.ax == doserr::kPathNotFound || r.ax == doserr::kFileNotFound)
            << std::hex << function << " gave " << r.ax;
    }
    // The last slot of the table, the first number past it and the largest value a register can
    // hold.
    for (uint16_t handle : {uint16_t(19), uint16_t(20), uint16_t(0xFFFF)}) {
        Registers read = Call(0x3F00, "", 10, handle);
        EXPECT_TRUE(read.carry());
        EXPECT_EQ(read.ax, doserr::kInvalidHandle);
        Registers seek = Call(0x4200, "", 0, handle);
        EXPECT_TRUE(seek.carry());
    }
    // The file exists and can be read, so only the access mode 7 in AL can cause this error.
    Registers bad_access = Call(0x3D07, "D:\\README.TXT");
    EXPECT_TRUE(bad_access.carry());
    EXPECT_EQ(bad_access.ax, doserr::kInvalidAccess);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// Host files whose names are DOS device names are reached as files; a device name alone
// with no host file of that name is still the device.
TEST_F(DosFilesTest, HostFilesNamedAsDevicesAreFiles) {
    Write("art/con.ans", "CONSOLE ART");
    Write("art/aux", "AUX FILE");
    Write("art/com1.txt", "PORT");
    Write("art/clock$", "TICK");
    fs::create_directory(root / "art" / "con");
    for (const char* name :
         {"D:\\ART\\CON.ANS", "D:\\ART\\AUX", "D:\\ART\\COM1.TXT", "D:\\ART\\CLOCK$"}) {
        Registers o = Call(0x3D00, name);
        ASSERT_FALSE(o.carry()) << name;
        Registers info = Call(0x4400, "", 0, o.ax);
        EXPECT_EQ(info.dx & 0x80, 0) << name << " opened as a device";
        // Bit 7 of DX marks a device. The read is skipped for one, since reading the console could
        // wait for a key.
        if ((info.dx & 0x80) == 0) {
            EXPECT_EQ(Call(0x3F00, "", 4, o.ax).ax, 4) << name;
        }
        Call(0x3E00, "", 0, o.ax);
    }
    // A new file named after a device, in a directory named after one, is a file too.
    Registers made = Call(0x3C00, "D:\\ART\\CON\\CON.DSC");
    ASSERT_FALSE(made.carry());
    Put("x", 0x300);
    Registers w;
    w.set_ah(0x40);
    w.bx = made.ax;
    w.cx = 1;
    w.ds = kData;
    w.dx = 0x300;
    m->Interrupt(0x21, w);
    Call(0x3E00, "", 0, made.ax);
    EXPECT_EQ(fs::file_size(root / "art" / "con" / "CON.DSC"), 1u);
    // NUL, with no file of that name, swallows what is written and leaves no file.
    Registers nul = Call(0x3C00, "D:\\ART\\NUL");
    ASSERT_FALSE(nul.carry());
    EXPECT_EQ(Call(0x4400, "", 0, nul.ax).dx & 0x80, 0x80);
    Call(0x3E00, "", 0, nul.ax);
    EXPECT_FALSE(fs::exists(root / "art" / "NUL"));
}

// Puts the old name at offset 0 and the new one at 0x100, which leaves room for 255 characters and
// the zero. Call is not used because it does not set ES:DI, where the service expects the new
// name.
Registers Rename(DosFilesTest& t, uint16_t ax, const std::string& from, const std::string& to) {
    t.Put(from, 0);
    t.Put(to, 0x100);
    Registers r;
    r.ax = ax;
    r.ds = r.es = kData;
    r.dx = 0;
    r.di = 0x100;
    t.m->Interrupt(0x21, r);
    return r;
}

std::string HostText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DosFilesTest, ReplacingRenameTakesTheNameOfAnExistingFileInOneStep) {
    Write("art/NEW.TMP", "new");
    Write("art/OLD.DSC", "old");
    // The ordinary rename never takes a name that is there.
    EXPECT_TRUE(Rename(*this, 0x5600, "D:\\ART\\NEW.TMP", "D:\\ART\\OLD.DSC").carry());
    Registers r = Rename(*this, 0x56FF, "D:\\ART\\NEW.TMP", "D:\\ART\\OLD.DSC");
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(HostText(root / "art" / "OLD.DSC"), "new");
    EXPECT_FALSE(fs::exists(root / "art" / "NEW.TMP"));
    // A read-only file and a directory are not replaced.
    Write("art/NEW.TMP", "newer");
    // Without the owner's write permission the file counts as read-only, and the replacing rename
    // must leave both its name and its content alone.
    fs::permissions(root / "art" / "OLD.DSC", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_TRUE(Rename(*this, 0x56FF, "D:\\ART\\NEW.TMP", "D:\\ART\\OLD.DSC").carry());
    EXPECT_EQ(HostText(root / "art" / "OLD.DSC"), "new");
    EXPECT_TRUE(Rename(*this, 0x56FF, "D:\\ART\\NEW.TMP", "D:\\ART\\SUB").carry());
    EXPECT_TRUE(fs::is_directory(root / "art" / "sub"));
    // To a free name it is the ordinary rename.
    EXPECT_FALSE(Rename(*this, 0x56FF, "D:\\ART\\NEW.TMP", "D:\\ART\\FRESH.DSC").carry());
    // The content "newer" also shows that the two refused renames left the source in place.
    EXPECT_EQ(HostText(root / "art" / "FRESH.DSC"), "newer");
}

// Two names of one file (a hard link) have one identity; two files have two.
TEST_F(DosFilesTest, FileIdentityTellsOneFileFromTwo) {
    fs::create_hard_link(root / "art" / "pic.ans", root / "art" / "PIC.BMP");
    Write("art/other.ans", "OTHER");
    auto identity = [&](const char* name) {
        Registers o = Call(0x3D00, name);
        EXPECT_FALSE(o.carry()) << name;
        Registers i;
        i.ax = 0x71A6;
        i.bx = o.ax;
        i.ds = kData;
        i.dx = 0x400;
        m->Interrupt(0x21, i);
        EXPECT_FALSE(i.carry()) << name;
        Registers c;
        c.set_ah(0x68);  // commit: a file's data out to the disk
        c.bx = o.ax;
        m->Interrupt(0x21, c);
        EXPECT_FALSE(c.carry());
        Call(0x3E00, "", 0, o.ax);
        std::string id;
        // Bytes 28 to 31 hold the volume's serial number and 44 to 51 the file's index, which
        // together name one file. The size and link count between them are left out, as they are
        // no part of the identity.
        for (int k = 28; k < 52; ++k) {
            if (k < 32 || k >= 44) id += char(m->mem[Linear(kData, uint16_t(0x400 + k))]);
        }
        return id;
    };
    const std::string picture = identity("D:\\ART\\PIC.ANS");
    EXPECT_EQ(identity("D:\\ART\\PIC.BMP"), picture);
    EXPECT_NE(identity("D:\\ART\\OTHER.ANS"), picture);
}

// A full disk (the file size limit stands in for it) is a write of fewer bytes, as DOS
// reports it, not a refusal.
TEST_F(DosFilesTest, FullDiskIsAShortWriteNotAnError) {
    Registers c = Call(0x3C00, "D:\\FULL.DAT");
    ASSERT_FALSE(c.carry());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit raises SIGXFSZ, whose default action ends the process. Ignored, it turns
    // into a failed write that the machine can handle. Limit and signal action belong to the whole
    // process, so both are put back before the checks, and no ASSERT may stand between setting and
    // restoring them.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Put("0123456789", 0x300);
    Registers w;
    w.set_ah(0x40);
    w.bx = c.ax;
    w.cx = 10;
    w.ds = kData;
    w.dx = 0x300;
    m->Interrupt(0x21, w);
    // Keeps the handle and buffer. AX must be set again because the first write returned its count
    // there. The file is now at its limit, so this write takes nothing.
    Registers again = w;
    again.ax = 0x4000;
    again.cx = 10;
    m->Interrupt(0x21, again);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(w.carry());
    EXPECT_EQ(w.ax, 4);
    EXPECT_FALSE(again.carry());
    EXPECT_EQ(again.ax, 0);
    Call(0x3E00, "", 0, c.ax);
}

}  // namespace
}  // namespace pc
