/*
 * Tests reading archives as directory trees, first through the pack interface and then through the
 * DOS file services. Packs are written to a temporary directory by the packmake helpers, opened
 * with OpenPath and compared by their member paths, contents and status codes. The cases cover
 * names that try to leave the pack, links, duplicates, encryption, damage, oversized members and
 * packs within packs. The last fixture mounts the temporary directory as D: and goes through
 * interrupt 0x21, where a pack behaves as a read-only directory.
 */
#include "machine/pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "machine/dos.h"
#include "machine/machine.h"
#include "tools/packmake/pack_writer.h"

namespace fs = std::filesystem;

namespace pc::pack {
namespace {

// One name as stored in an archive and the path it must become. The first field becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct ConfineCase {
    const char* name;
    const char* stored;
    const char* confined;
};

class ConfineTest : public ::testing::TestWithParam<ConfineCase> {};

TEST_P(ConfineTest, MemberNamesStayInsideThePack) {
    EXPECT_EQ(Confine(GetParam().stored), GetParam().confined);
}

// In "a/../../b/./c" the first ".." takes back "a", the second finds nothing left and is dropped,
// and so is ".", which leaves "b/c". A drive letter and a leading slash vanish, backslashes become
// slashes and an escape character becomes "_". A name with nothing left gives an empty path.
INSTANTIATE_TEST_SUITE_P(
    Names, ConfineTest,
    ::testing::Values(ConfineCase{"plain", "art/pic.ans", "art/pic.ans"},
                      ConfineCase{"climbing", "../../etc/passwd", "etc/passwd"},
                      ConfineCase{"climbing_midway", "a/../../b/./c", "b/c"},
                      ConfineCase{"absolute", "/etc/passwd", "etc/passwd"},
                      ConfineCase{"drive_letter", "C:\\DOS\\X.ANS", "DOS/X.ANS"},
                      ConfineCase{"backslashes", "sub\\pic.ans", "sub/pic.ans"},
                      ConfineCase{"control_characters", "a\x1b[2Jb", "a_[2Jb"},
                      ConfineCase{"nothing_left", "../..", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct PackTest : ::testing::Test {
    fs::path dir;
    PackTest() {
        dir = fs::temp_directory_path() /
              ("kolbrin-pack-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~PackTest() override { fs::remove_all(dir); }
    // Writes a pack and returns its path. The writer returns an empty string on success and a
    // message otherwise. EXPECT is needed because ASSERT cannot be used in a function that returns
    // a value, so after a failed write the path is returned all the same.
    std::string Make(const std::string& name, const std::string& format,
                     const std::vector<packmake::Entry>& entries) {
        const std::string path = (dir / name).string();
        EXPECT_EQ(packmake::Write(path, format, entries), "");
        return path;
    }
    // Directories get a trailing slash, so a file and a directory of the same path stay distinct.
    // Being a set, the result says nothing of order or of a path listed twice.
    static std::set<std::string> Paths(const Pack& p) {
        std::set<std::string> out;
        for (const Member& m : p.members()) out.insert(m.path + (m.directory ? "/" : ""));
        return out;
    }
};

TEST_F(PackTest, ListsEveryFormatWithImpliedDirectoriesAndReadsMembers) {
    for (const char* format : {"zip", "7z", "tar", "tgz", "cpio"}) {
        SCOPED_TRACE(format);
        auto p = OpenPath(Make(std::string("p.") + format, format,
                               {packmake::File("FILE_ID.DIZ", "Group pack\r\n"),
                                packmake::File("art/sub/pic.ans", "\x1b[31mred")}));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->problem(), "");
        EXPECT_EQ(Paths(*p),
                  (std::set<std::string>{"FILE_ID.DIZ", "art/", "art/sub/", "art/sub/pic.ans"}));
        // Only what lies directly under the given directory is named, here the root, and
        // directories come without a slash.
        EXPECT_EQ(p->Names(""), (std::vector<std::string>{"FILE_ID.DIZ", "art"}));
        Contents c = p->Read("art/sub/pic.ans");
        ASSERT_EQ(c.status, Status::Ok) << c.message;
        EXPECT_EQ(std::string(c.bytes->begin(), c.bytes->end()), "\x1b[31mred");
        EXPECT_EQ(p->Read("art").status, Status::IsDirectory);
        EXPECT_EQ(p->Read("nope").status, Status::NotFound);
    }
}

// Of eight members four remain, plus the implied directory DOS. Both links are left out, the
// second "dup.ans" gives way to the first, and "abs.ans/under.ans" is dropped because "abs.ans" is
// already a file and cannot be a directory as well.
TEST_F(PackTest, HostileMembersAreConfinedLinksLeftOutDuplicatesKeepTheFirst) {
    auto p = OpenPath(Make(
        "hostile.tar", "tar",
        {packmake::File("../../escape.ans", "up"), packmake::File("/abs.ans", "abs"),
         packmake::File("C:\\DOS\\drive.ans", "drive"), packmake::Link("link.ans", "/etc/passwd"),
         packmake::Link("hard.ans", "abs.ans", true), packmake::File("dup.ans", "first"),
         packmake::File("dup.ans", "second"),
         packmake::File("abs.ans/under.ans", "under a file")}));
    ASSERT_TRUE(p);
    EXPECT_EQ(Paths(*p),
              (std::set<std::string>{"escape.ans", "abs.ans", "DOS/", "DOS/drive.ans", "dup.ans"}));
    Contents c = p->Read("dup.ans");
    ASSERT_EQ(c.status, Status::Ok);
    EXPECT_EQ(std::string(c.bytes->begin(), c.bytes->end()), "first");
}

TEST_F(PackTest, EncryptedMemberIsListedAndRefusedWithAMessage) {
    auto p = OpenPath(Make("secret.zip", "zip", {packmake::Secret("hidden.ans", "hidden")}));
    ASSERT_TRUE(p);
    const Member* m = p->Find("hidden.ans");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->encrypted);
    Contents c = p->Read("hidden.ans");
    EXPECT_EQ(c.status, Status::Encrypted);
    EXPECT_EQ(c.message, "hidden.ans is encrypted: not read");
}

TEST_F(PackTest, DamagedPacksSayWhyAndKeepWhatWasListed) {
    const std::string good =
        Make("good.zip", "zip",
             {packmake::File("a.ans", std::string(4000, 'a')), packmake::File("b.ans", "b")});
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A ZIP keeps its directory at the end, so the first half of one has lost it. Each of the
    // three must still open to an object, with the reason in problem(); for the empty file that
    // text is not checked.
    for (const Case& c : {Case{"cut.zip", bytes.substr(0, bytes.size() / 2)},
                          Case{"junk.zip", std::string("this is no pack at all\n")},
                          Case{"empty.zip", std::string()}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        auto p = OpenPath((dir / c.name).string());
        ASSERT_TRUE(p);
        for (const Member& m : p->members()) p->Read(m.path);  // no crash, whatever it says
        if (std::string(c.name) != "empty.zip") {
            EXPECT_NE(p->problem(), "");
        }
    }
}

TEST_F(PackTest, BombIsRefusedByTheSizeBound) {
    // The zeros run 16 MiB past the limit but compress to a small file. The refusal gives no bytes
    // at all, and the other member stays readable.
    auto p = OpenPath(Make("bomb.zip", "zip",
                           {packmake::Zeros("zeros.bin", kMemberLimit + (16u << 20)),
                            packmake::File("small.ans", "ok")}));
    ASSERT_TRUE(p);
    Contents c = p->Read("zeros.bin");
    EXPECT_EQ(c.status, Status::TooLarge);
    EXPECT_NE(c.message.find("too large"), std::string::npos);
    EXPECT_FALSE(c.bytes);
    EXPECT_EQ(p->Read("small.ans").status, Status::Ok);
}

TEST_F(PackTest, BombUnderTheSizeBoundIsRefusedByItsRatio) {
    // 40 MiB of zeros shrink to a tiny fraction of that, so the ratio gives the member away. The
    // status is the same as for the size bound.
    auto p = OpenPath(Make("ratio.zip", "zip", {packmake::Zeros("zeros.bin", 40u << 20)}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Read("zeros.bin").status, Status::TooLarge);
}

TEST_F(PackTest, PackInsidePackOpens) {
    const std::string inner = Make("inner.zip", "zip", {packmake::File("deep/x.ans", "deep")});
    std::string bytes;
    {
        std::ifstream in(inner, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The bytes of the ZIP become a plain member of a 7z pack, so the inner pack is opened from a
    // member and in another format than the outer one.
    auto p = OpenPath(Make("outer.7z", "7z", {packmake::File("INNER.ZIP", bytes)}));
    ASSERT_TRUE(p);
    std::shared_ptr<Pack> in = p->Inner("INNER.ZIP");
    ASSERT_TRUE(in);
    Contents c = in->Read("deep/x.ans");
    ASSERT_EQ(c.status, Status::Ok);
    EXPECT_EQ(std::string(c.bytes->begin(), c.bytes->end()), "deep");
}

// Content comes first: a ZIP signature counts under any name, and the LHA one is found at offset
// 2. Gzip may wrap a single file, so there the name decides: TGZ is a pack, ANS.GZ is not. When
// the content tells nothing, a ZIP extension is enough, so a broken archive is still taken for a
// pack.
TEST(LooksLikePackTest, ByContentThenByName) {
    const uint8_t zip[] = {'P', 'K', 3, 4, 0};
    const uint8_t lha[] = {0x20, 0, '-', 'l', 'h', '5', '-', 0};
    const uint8_t gzip[] = {0x1F, 0x8B, 8, 0};
    const uint8_t ansi[] = {0x1B, '[', '0', 'm'};
    EXPECT_TRUE(LooksLikePack("ART.DAT", zip, sizeof zip));
    EXPECT_TRUE(LooksLikePack("ART", lha, sizeof lha));
    EXPECT_TRUE(LooksLikePack("ART.TGZ", gzip, sizeof gzip));
    EXPECT_FALSE(LooksLikePack("PIC.ANS.GZ", gzip, sizeof gzip));
    EXPECT_FALSE(LooksLikePack("PIC.ANS", ansi, sizeof ansi));
    EXPECT_TRUE(LooksLikePack("BROKEN.ZIP", ansi, sizeof ansi));
}

// Through the DOS file services: a pack is a read-only directory.
struct PackDosTest : PackTest {
    std::unique_ptr<Machine> m;
    static constexpr uint16_t kData = 0x5000, kDta = 0x5800;
    PackDosTest() {
        // Written before the machine is built, and the only file in the directory, which the
        // read-only test relies on.
        Make("ART.ZIP", "zip",
             {packmake::File("FILE_ID.DIZ", "A pack"), packmake::File("sub/pic.ans", "0123456789"),
              packmake::File("my own art piece 2024.ans", "long")});
        Profile p;
        p.mounts.push_back({'D', dir.string()});
        m = std::make_unique<Machine>(p);
        SetCurrent(m.get());
        Registers r;
        r.set_ah(0x1A);
        r.ds = kDta;
        r.dx = 0;
        m->Interrupt(0x21, r);
    }
    // Stores the path at offset 0 and a second name at 0x400, with ES:DI pointing to the latter
    // for renames. Both are written on each call, and DX stays 0, so a read through this helper
    // puts its data over the path.
    Registers Call(uint16_t ax, const std::string& path = "", uint16_t cx = 0, uint16_t bx = 0,
                   const std::string& second = "") {
        for (size_t i = 0; i <= path.size(); ++i)
            m->mem[Linear(kData, uint16_t(i))] = i < path.size() ? uint8_t(path[i]) : 0;
        for (size_t i = 0; i <= second.size(); ++i)
            m->mem[Linear(kData, uint16_t(0x400 + i))] = i < second.size() ? uint8_t(second[i]) : 0;
        Registers r;
        r.ax = ax;
        r.cx = cx;
        r.bx = bx;
        r.ds = r.es = kData;
        r.dx = 0;
        r.di = 0x400;
        m->Interrupt(0x21, r);
        return r;
    }
    // Lists files and directories alike through mask 0x10. The set ends when find next sets carry.
    std::set<std::string> Find(const std::string& pattern) {
        std::set<std::string> names;
        Registers r = Call(0x4E00, pattern, 0x10);
        while (!r.carry()) {
            std::string s;
            for (uint16_t off = 0x1E; m->mem[Linear(kDta, off)] != 0; ++off)
                s += char(m->mem[Linear(kDta, off)]);
            names.insert(s);
            r = Call(0x4F00);
        }
        return names;
    }
};

TEST_F(PackDosTest, FindOpenReadAndSeekWorkInsideAPack) {
    EXPECT_EQ(Find("D:\\*.*"), (std::set<std::string>{"ART.ZIP"}));
    EXPECT_EQ(Find("D:\\ART.ZIP\\*.*"),
              (std::set<std::string>{".", "..", "FILE_ID.DIZ", "SUB", "MYO~2QHP.ANS"}));
    // The current directory belongs to a drive, so D: must be the current one before "PIC.ANS" can
    // be found without a drive letter.
    Registers select;
    select.ax = 0x0E00;
    select.dx = 3;  // D:
    m->Interrupt(0x21, select);
    EXPECT_FALSE(Call(0x3B00, "D:\\ART.ZIP\\SUB").carry());  // chdir
    Registers open = Call(0x3D00, "PIC.ANS");
    ASSERT_FALSE(open.carry());
    Registers seek = Call(0x4200, "", 0, open.ax);  // CX:DX = 0: to the start...
    Registers r;
    // Call fixes DX at 0 and can only seek to the start, so this seek to 4 needs its own
    // registers. Three bytes from offset 4 of "0123456789" are "456".
    r.ax = 0x4200;
    r.bx = open.ax;
    r.cx = 0;
    r.dx = 4;
    m->Interrupt(0x21, r);
    ASSERT_FALSE(r.carry());
    Registers read = Call(0x3F00, "", 3, open.ax);
    ASSERT_FALSE(read.carry());
    EXPECT_EQ(read.ax, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m->mem[Linear(kData, 0)]), 3), "456");
    (void)seek;
    Registers attrs = Call(0x4300, "PIC.ANS");
    EXPECT_EQ(attrs.cx & 0x01, 0x01);  // read-only
    // Two steps up from SUB lead out of the pack to the root of the drive, as with ordinary
    // directories.
    EXPECT_FALSE(Call(0x3B00, "..\\..").carry());
    EXPECT_FALSE(Call(0x3B00, "D:\\").carry());
}

TEST_F(PackDosTest, EveryChangeFailsAsOnAReadOnlyDiskAndNothingAppears) {
    struct Case {
        const char* name;
        uint16_t ax;
        const char* path;
        const char* second;
    };
    // A rename is refused both within the pack and from it to the drive, although the drive itself
    // could take the file. Each case must give the same error, access denied.
    for (const Case& c :
         {Case{"create", 0x3C00, "D:\\ART.ZIP\\NEW.ANS", ""},
          Case{"create_over", 0x3C00, "D:\\ART.ZIP\\FILE_ID.DIZ", ""},
          Case{"open_to_write", 0x3D01, "D:\\ART.ZIP\\FILE_ID.DIZ", ""},
          Case{"delete", 0x4100, "D:\\ART.ZIP\\FILE_ID.DIZ", ""},
          Case{"rename", 0x5600, "D:\\ART.ZIP\\FILE_ID.DIZ", "D:\\OUT.DIZ"},
          Case{"rename_in", 0x5600, "D:\\ART.ZIP\\SUB\\PIC.ANS", "D:\\ART.ZIP\\PIC.ANS"},
          Case{"make_directory", 0x3900, "D:\\ART.ZIP\\NEWDIR", ""},
          Case{"remove_directory", 0x3A00, "D:\\ART.ZIP\\SUB", ""}}) {
        SCOPED_TRACE(c.name);
        Registers r = Call(c.ax, c.path, 0, 0, c.second);
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, doserr::kAccessDenied);
    }
    // Looks at the host directory itself, so a file left behind by a refused call would show even
    // if DOS did not list it.
    std::set<std::string> on_disk;
    for (const auto& e : fs::directory_iterator(dir)) on_disk.insert(e.path().filename().string());
    EXPECT_EQ(on_disk, (std::set<std::string>{"ART.ZIP"}));
    EXPECT_EQ(Find("D:\\ART.ZIP\\*.*"),
              (std::set<std::string>{".", "..", "FILE_ID.DIZ", "SUB", "MYO~2QHP.ANS"}));
}

}  // namespace
}  // namespace pc::pack
