#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/sauce.h"
#include "browser/screen.h"
#include "data/browser_screen.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/dir.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/slot.h"
#include "tests/host/scratch_dir.h"
#include "tests/test_names.h"

namespace fs = std::filesystem;

namespace {

// The current directory is D:\PACK1 in the test's own directory, the system date 7 March
// 1994; the list is a table of the test's own.
class DescriptionTest : public ::testing::Test {
  protected:
    // The directory has to exist before the machine can change into it, and the drive is selected
    // first; disk 3 is D:, counting from A: as 0. The fixed date makes the written header
    // predictable.
    DescriptionTest() {
        pc::Profile profile;
        profile.mounts.push_back({'D', dir.root().string()});
        profile.year = 1994;
        profile.month = 3;
        profile.day = 7;
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        I_ResetModules();
        // Set after the module reset, so that the reset cannot undo it.
        FileList = entries;
        fs::create_directory(pack);
        rt::setdisk(3);
        // GoogleTest's ASSERT macros cannot be used in a constructor, hence EXPECT.
        EXPECT_EQ(rt::chdir("D:\\PACK1"), 0);
    }
    ~DescriptionTest() override {
        // Runs while the machine and the table still exist, as members are destroyed after this
        // body.
        I_ResetModules();
        FileList = nullptr;
    }

    // Appends an entry and returns a reference that stays valid, because the table is a fixed
    // array. There is no bounds check, so a test must stay within kFileListSize.
    FileEntry& Add(const char* name, uint8_t type = FT_ANSI, const char* description = "",
                   const char* author = "") {
        FileEntry& e = entries[FileListCount++];
        // Counts each addition as a file. A test that adds directories or drives has to set
        // FileCount back itself.
        FileCount = FileListCount;
        e.type = type;
        e.tag = 0xFF;
        SlotCopy(e.name, name);
        SlotCopy(e.description, description);
        // The author goes through the setter because a full field has no terminator to rely on.
        DIR_SetAuthor(e, author);
        return e;
    }

    // Creates the file from the host's side and returns the path by which the emulated DOS knows
    // it.
    std::string Put(const std::string& name, const std::string& bytes) {
        std::ofstream(pack / name, std::ios::binary) << bytes;
        return "D:\\PACK1\\" + name;
    }

    // The description file as written in D:\PACK1.
    std::string Written() {
        std::ifstream in(pack / "PACK1.DSC", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Takes the length from DIR_AuthorLength, since a 20-character author fills the field and
    // cannot be read as a C string.
    static std::string Author(const FileEntry& e) {
        return std::string(e.author, size_t(DIR_AuthorLength(e)));
    }

    std::string Logged(int row) {
        std::string line;
        for (int column = 2; column < 78; ++column) {
            line += char(machine->Read8(0xB8000 + uint32_t(row * 160 + column * 2)));
        }
        // On an empty row the search finds nothing and returns npos; adding 1 makes that 0, so the
        // whole line is erased and the result is empty.
        return line.erase(line.find_last_not_of(' ') + 1);
    }

    host::ScratchDir dir;
    // Initialized from dir, so it has to be declared after it.
    const fs::path pack = dir.root() / "PACK1";
    std::unique_ptr<pc::Machine> machine;
    // Zeroed so that comparing whole entries byte by byte gives a definite answer.
    FileEntry entries[kFileListSize] = {};
};

struct LineCase {
    const char* line;
    uint8_t type;
    const char* description;
    const char* author;
};

// Without this GoogleTest would print the raw bytes of the case, pointers included, and the text
// would change between runs.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class DescriptionLineTest : public DescriptionTest,
                            public ::testing::WithParamInterface<LineCase> {};

TEST_P(DescriptionLineTest, LineSetsTheNamedEntry) {
    // A neighbour in slot 0 that the line does not name; it shows up a write to the wrong entry.
    Add("other.ans", FT_GIF, "untouched", "nobody");
    FileEntry& readme = Add("readme.txt", FT_GIF);
    const std::string path = Put("FILES.DSC", std::string(GetParam().line) + "\r\n");
    DIR_LoadDescription(path.c_str());
    EXPECT_EQ(readme.type, GetParam().type);
    EXPECT_STREQ(readme.description, GetParam().description);
    EXPECT_EQ(Author(readme), GetParam().author);
    EXPECT_STREQ(entries[0].description, "untouched");
    EXPECT_EQ(entries[0].type, FT_GIF);
}

// The last case is 82 characters long, so two cuts apply. The 79-character line limit leaves 23
// letters of the author, and the field then keeps 20 of them, up to "t"; the description keeps 37
// of its 40 digits, ending in "6".
INSTANTIATE_TEST_SUITE_P(
    Lines, DescriptionLineTest,
    ::testing::Values(
        LineCase{"readme.txt,ANSI,Notes,Me", FT_ANSI, "Notes", "Me"},
        // Absent fields, and empty ones, read as a single blank.
        LineCase{"readme.txt,ANSI", FT_ANSI, " ", " "},
        LineCase{"readme.txt,ANSI,Notes", FT_ANSI, "Notes", " "},
        LineCase{"readme.txt,ANSI,,", FT_ANSI, " ", " "},
        // A comma cuts the description; the author is the whole rest of the line.
        LineCase{"readme.txt,ANSI,Notes, and more,Me", FT_ANSI, "Notes", " and more,Me"},
        LineCase{"README.TXT,gif,Picture,Me", FT_GIF, "Picture", "Me"},
        // The type word is matched by its beginning; an unknown one gives no type.
        LineCase{"readme.txt,ANIMATION,Moves,Me", FT_ANIM, "Moves", "Me"},
        LineCase{"readme.txt,EXT,Viewer,Me", FT_EXTERNAL, "Viewer", "Me"},
        LineCase{"readme.txt,TEXT,Notes,Me", FT_NONE, "Notes", "Me"},
        LineCase{"readme.txt,,Notes,Me", FT_NONE, "Notes", "Me"},
        // Fields longer than the entry's are cut to it.
        LineCase{"readme.txt,BIN,0123456789012345678901234567890123456789,"
                 "abcdefghijklmnopqrstuvwxyz",
                 FT_BIN, "0123456789012345678901234567890123456", "abcdefghijklmnopqrst"}),
    [](const auto& info) { return testnames::Identifier(info.param.line); });

class IgnoredLineTest : public DescriptionTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(IgnoredLineTest, LineLeavesTheListAlone) {
    FileEntry& readme = Add("readme.txt", FT_GIF, "kept", "kept too");
    // The copy covers the whole entry, so a change to the tag or to bytes behind a terminator
    // would be noticed as well.
    const FileEntry before = readme;
    const std::string path = Put("FILES.DSC", std::string(GetParam()) + "\r\n");
    DIR_LoadDescription(path.c_str());
    EXPECT_EQ(std::memcmp(&readme, &before, sizeof before), 0);
}

// The near misses "readme.tx" and "readme.txt.bak" show that the file name has to match in full,
// unlike the type word.
INSTANTIATE_TEST_SUITE_P(Lines, IgnoredLineTest,
                         ::testing::Values("# readme.txt,ANSI,Notes,Me",
                                           " readme.txt,ANSI,Notes,Me", "_readme.txt,ANSI,Notes,Me",
                                           "", "readme.txt", "readme.txt ANSI Notes Me",
                                           "readme.tx,ANSI,Notes,Me",
                                           "readme.txt.bak,ANSI,Notes,Me",
                                           "unlisted.ans,ANSI,Notes,Me"),
                         [](const auto& info) { return testnames::Identifier(info.param); });

TEST_F(DescriptionTest, OverlongLineIsCutAndItsRestIsNoLine) {
    FileEntry& first = Add("first.ans", FT_GIF);
    FileEntry& second = Add("second.ans", FT_GIF);
    // 28 characters and 60 dashes make 88, so the cut at 79 falls among the dashes and the
    // stowaway text lies wholly beyond it. The author field then keeps "Author " and 13 dashes, 20
    // characters.
    const std::string head = "first.ans,ANSI,Short,Author " + std::string(60, '-');
    ASSERT_GT(head.size(), 79u);
    Put("FILES.DSC", head + "second.ans,BIN,Stowaway,X\r\nsecond.ans,RIP,Own line,Y");
    DIR_LoadDescription("D:\\PACK1\\FILES.DSC");
    EXPECT_EQ(first.type, FT_ANSI);
    EXPECT_STREQ(first.description, "Short");
    EXPECT_EQ(Author(first), "Author -------------");
    // The second line has no line end at all and is still read, without any stray byte.
    EXPECT_EQ(second.type, FT_RIP);
    EXPECT_STREQ(second.description, "Own line");
    EXPECT_EQ(Author(second), "Y");
}

TEST_F(DescriptionTest, LaterLineForTheSameFileWins) {
    FileEntry& pic = Add("pic.ans");
    // Bare line feeds serve as line ends here, without carriage returns.
    Put("FILES.DSC", "pic.ans,BIN,First,A\npic.ans,ZMR,Second,B\n");
    DIR_LoadDescription("D:\\PACK1\\FILES.DSC");
    EXPECT_EQ(pic.type, FT_ZMR);
    EXPECT_STREQ(pic.description, "Second");
}

TEST_F(DescriptionTest, OpeningIsLoggedEitherWay) {
    // The messages appear in debug mode, one per screen row, beginning on row 1.
    DebugMode = 1;
    Put("FILES.DSC", "# nothing\n");
    DIR_LoadDescription("D:\\PACK1\\FILES.DSC");
    DIR_LoadDescription("D:\\PACK1\\NONE.DSC");
    EXPECT_EQ(Logged(1), "DIR_LoadDescription: D:\\PACK1\\FILES.DSC opened OK.");
    EXPECT_EQ(Logged(2), "DIR_LoadDescription: No description file exists. (D:\\PACK1\\NONE.DSC)");
}

TEST_F(DescriptionTest, WrittenFileHasItsHeaderAndOneLinePerFile) {
    Add("pic.ans", FT_ANSI, "A picture", "Me");
    Add("tune.zmr", FT_ZMR, "A tune", "You");
    DIR_WriteDescriptions();
    // Month and day are written without leading zeros, and the lines follow the order of the list.
    EXPECT_EQ(Written(),
              "# Kolbrin Description File \r\n"
              "# Created by KOLBRIN.EXE on 3/7/1994\r\n"
              "###############################################\r\n"
              "pic.ans,ANSI,A picture,Me\r\n"
              "tune.zmr,ZMR,A tune,You\r\n");
}

TEST_F(DescriptionTest, FileIsNamedAfterTheDirectoryOrDotDscAtARoot) {
    char name[24];
    DIR_DescriptionFileName(name, sizeof name);
    EXPECT_STREQ(name, "PACK1.DSC");
    ASSERT_EQ(rt::chdir("D:\\"), 0);
    // At a root there is no directory name to use, so the extension is all that remains.
    DIR_DescriptionFileName(name, sizeof name);
    EXPECT_STREQ(name, ".DSC");
}

TEST_F(DescriptionTest, ExistingFileIsTruncated) {
    // The old text is longer than the new file and the new text has no lower-case x, so a leftover
    // tail would be found. A line without a comma is also not carried over as a description.
    Put("PACK1.DSC", std::string(500, 'x'));
    Add("pic.ans", FT_ANSI, "A picture", "Me");
    DIR_WriteDescriptions();
    EXPECT_EQ(Written().find('x'), std::string::npos);
}

// Needs a DOS that accepts a name with an empty base, which the machine does not do yet.
TEST_F(DescriptionTest, WritingAtARootMakesDotDsc) {
    ASSERT_EQ(rt::chdir("D:\\"), 0);
    Add("pic.ans", FT_ANSI, "A picture", "Me");
    DIR_WriteDescriptions();
    std::ifstream in(dir.root() / ".DSC", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("\r\npic.ans,ANSI,A picture,Me\r\n"), std::string::npos);
}

TEST_F(DescriptionTest, WriterTakesFileEntriesOnlyAndEveryTypeGetsAWord) {
    Add("a.ans", FT_ANSI);
    Add("b.ans", FT_ANIM);
    Add("c.bin", FT_BIN);
    Add("d.gif", FT_GIF);
    Add("e.jpg", FT_JPEG);
    Add("f.pcx", FT_PCX);
    Add("g.rip", FT_RIP);
    Add("h.zmr", FT_ZMR);
    Add("i.arj", FT_EXTERNAL);
    Add("j.exe", FT_EXE);
    Add("k.xyz", FT_NONE);
    // 99 stands for a type without a word of its own; it is written as NONE, like FT_NONE.
    Add("l.xyz", 99, "Broken", "Type");
    // Files come first in the list, and FileCount marks where they end. Add raised it for the
    // directory and the drive, so it is set back for the writer to stop after twelve entries.
    const int files = FileCount;
    Add("SUBDIR", FT_DIRECTORY, "<-- Directory");
    Add("[C:]", FT_DRIVE, "<-- Disk Drive");
    FileCount = int16_t(files);
    DIR_WriteDescriptions();

    std::istringstream text(Written());
    std::vector<std::string> lines;
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected strings end in one.
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u + 12u);
    const std::vector<std::string> body(lines.begin() + 3, lines.end());
    EXPECT_EQ(body,
              (std::vector<std::string>{
                  "a.ans,ANSI,,\r", "b.ans,ANIM,,\r", "c.bin,BIN,,\r", "d.gif,GIF,,\r",
                  "e.jpg,JPEG,,\r", "f.pcx,PCX,,\r", "g.rip,RIP,,\r", "h.zmr,ZMR,,\r",
                  "i.arj,EXT,,\r", "j.exe,EXE,,\r", "k.xyz,NONE,,\r", "l.xyz,NONE,Broken,Type\r"}));
}

TEST_F(DescriptionTest, WriterTakesLineEndsOutOfDescriptions) {
    FileEntry& pic = Add("pic.ans", FT_ANSI, "Two\r\nlines\n", "Me");
    DIR_WriteDescriptions();
    // The writer cleans the entry itself, not just its output. A line end left in place would
    // break the record into two lines, and the second would be read as another file's.
    EXPECT_STREQ(pic.description, "Twolines");
    const std::string text = Written();
    EXPECT_NE(text.find("\r\npic.ans,ANSI,Twolines,Me\r\n"), std::string::npos);
}

TEST_F(DescriptionTest, FullFieldsAreWrittenWithoutRunningOn) {
    FileEntry& pic = Add("longname.ans");
    // With no terminator in either field, a writer that treated them as C strings would run on
    // into the bytes behind them. The X and Y below are visible characters that would then turn up
    // in the output.
    std::memset(pic.description, 'd', sizeof pic.description);  // no NUL anywhere
    DIR_SetAuthor(pic, "abcdefghijklmnopqrstuvwxyz");
    pic.reserved[0] = 'X';
    entries[1].type = 'Y';
    DIR_WriteDescriptions();
    const std::string text = Written();
    EXPECT_NE(
        text.find("\r\nlongname.ans,ANSI," + std::string(37, 'd') + ",abcdefghijklmnopqrst\r\n"),
        std::string::npos);
}

// The first entry fills both fields to their limits, 37 and 20 characters, and the second has a
// comma in its author, which survives because the author is the rest of the line. photo.gif uses
// single blanks because an empty field would come back as a blank and not compare equal.
TEST_F(DescriptionTest, WrittenFileReadsBackAsTheSameEntries) {
    Add("moving.ans", FT_ANIM, "A 37-character description for a film", "abcdefghijklmnopqrst");
    Add("panel.bin", FT_BIN, "Panel", "Somebody, Else");
    Add("photo.gif", FT_GIF, " ", " ");
    Add("pack.arj", FT_EXTERNAL, "An archive", "Packer");
    Add("setup.exe", FT_EXE, "Installer", "Vendor");
    Add("mystery", FT_NONE, "Who knows", "?");
    Add("readme.1st", FT_ANSI, "Read me first!", "The Crew");
    // Taken before writing, because the entries are wiped below.
    const std::vector<FileEntry> written(entries, entries + FileCount);
    DIR_WriteDescriptions();

    for (int i = 0; i < FileCount; ++i) {
        FileEntry& e = entries[i];
        // Wipes what the loader has to supply; the name stays because the loader finds the entry
        // by it.
        e.type = FT_ANSI;
        std::memset(e.description, 0, sizeof e.description);
        std::memset(e.author, 0, sizeof e.author);
    }
    DIR_LoadDescription("D:\\PACK1\\PACK1.DSC");
    for (int i = 0; i < FileCount; ++i) {
        SCOPED_TRACE(written[size_t(i)].name);
        // Comparing all bytes also proves that nothing is left behind the terminators.
        EXPECT_EQ(std::memcmp(&entries[i], &written[size_t(i)], sizeof(FileEntry)), 0);
        EXPECT_STREQ(entries[i].description, written[size_t(i)].description);
        EXPECT_EQ(Author(entries[i]), Author(written[size_t(i)]));
    }
}

TEST_F(DescriptionTest, LaterShorterLineLeavesNoTailOnTheScreen) {
    Add("pic.ans");
    Put("FILES.DSC",
        "pic.ans,ANSI,A long first description,Somebody Else\n"
        "pic.ans,ANSI,Short,Me\n");
    DIR_LoadDescription("D:\\PACK1\\FILES.DSC");
    // Draws from entry 0 with -1 as the highlighted row, so no row is highlighted.
    DIR_DrawRows(0, -1);
    std::string description, author;
    for (int i = 0; i < kDescriptionCells; ++i) {
        const uint8_t ch =
            machine->Read8(0xB8000u + 2 * (kListTopRow * 80 + kDescriptionColumn + i));
        // Character 0 also shows as an empty cell, so both count as blank; letters left from the
        // longer first line would still differ.
        description += ch == 0 ? ' ' : char(ch);
    }
    for (int i = 0; i < kAuthorCells; ++i) {
        const uint8_t ch = machine->Read8(0xB8000u + 2 * (kListTopRow * 80 + kAuthorColumn + i));
        author += ch == 0 ? ' ' : char(ch);
    }
    EXPECT_EQ(description, "Short" + std::string(size_t(kDescriptionCells) - 5, ' '));
    EXPECT_EQ(author, "Me" + std::string(size_t(kAuthorCells) - 2, ' '));
}

TEST_F(DescriptionTest, LinesOfUnlistedFilesAreKeptInTheirOrder) {
    // The old file mixes what must go and what must stay. Its header and remark go, and so do both
    // lines for pic.ans, as names match in any case; lines of files not in the list are carried
    // over.
    Put("PACK1.DSC",
        "# Kolbrin Description File \r\n"
        "# Created by KOLBRIN.EXE on 1/2/1993\r\n"
        "###############################################\r\n"
        "zeta.gif,GIF,Hidden by the mask,Zed\r\n"
        "pic.ans,ANSI,Old text,Old\r\n"
        "# a remark\r\n"
        "alpha.bin,BIN,Removed from the list,Al\r\n"
        "PIC.ANS,BIN,Old text in capitals,Old\r\n"
        "long.ans,ANSI," +
            std::string(100, 'x') + ",End\r\n" + "last.ans,ANSI,No line end,L");
    Add("pic.ans", FT_ANSI, "New text", "New");
    ASSERT_EQ(DIR_WriteDescriptions(), 0);
    // The listed file comes first, then the kept lines in their old order. The long one is copied
    // whole, beyond the 79 characters the loader would use, and the last one gains the line end it
    // lacked.
    EXPECT_EQ(Written(),
              "# Kolbrin Description File \r\n"
              "# Created by KOLBRIN.EXE on 3/7/1994\r\n"
              "###############################################\r\n"
              "pic.ans,ANSI,New text,New\r\n"
              "zeta.gif,GIF,Hidden by the mask,Zed\r\n"
              "alpha.bin,BIN,Removed from the list,Al\r\n"
              "long.ans,ANSI," +
                  std::string(100, 'x') + ",End\r\n" + "last.ans,ANSI,No line end,L\r\n");
}

// The old file stays whole when the new one cannot be written; nothing is left beside it.
TEST_F(DescriptionTest, UncreatableNewFileLeavesTheOldOne) {
    const std::string old = "pic.ans,ANSI,Old text,Old\r\n";
    Put("PACK1.DSC", old);
    // Every name a scratch file could take is taken.
    for (int n = 0; n < 100; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "KOLBRIN.$%02d", n);
        fs::create_directory(pack / name);
    }
    Add("pic.ans", FT_ANSI, "New text", "New");
    EXPECT_EQ(DIR_WriteDescriptions(), -1);
    EXPECT_EQ(Written(), old);
}

// A file of the user's that happens to have a scratch-like name is never written or moved:
// the new file is made under a name that was free.
TEST_F(DescriptionTest, FilesOfTheUsersWithScratchNamesAreLeftAlone) {
    Put("PACK1.$$$", "my own notes");
    Put("KOLBRIN.$00", "taken");
    Add("pic.ans", FT_ANSI, "New text", "New");
    EXPECT_EQ(DIR_WriteDescriptions(), 0);
    EXPECT_NE(Written().find("pic.ans,ANSI,New text,New"), std::string::npos);
    std::ifstream mine(pack / "PACK1.$$$", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "my own notes");
    std::ifstream taken(pack / "KOLBRIN.$00", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "taken");
    EXPECT_FALSE(fs::exists(pack / "KOLBRIN.$01"));
}

// A kill may come at any moment: before every DOS call of the writer, the description file
// is there and whole, the old one or the new one.
TEST_F(DescriptionTest, DescriptionFileIsWholeAtEveryStepOfTheWrite) {
    const std::string old = "pic.ans,ANSI,Old text,Old\r\n";
    Put("PACK1.DSC", old);
    Add("pic.ans", FT_ANSI, "New text", "New");
    std::vector<std::string> seen;
    const uint32_t dos = machine->Vector(0x21);
    const pc::NativeHandler services = *machine->NativeAt(dos);
    machine->SetVector(0x21, machine->InstallNative([&](pc::Registers& r) {
        seen.push_back(fs::exists(pack / "PACK1.DSC") ? Written() : std::string("(none)"));
        services(r);
    }));
    EXPECT_EQ(DIR_WriteDescriptions(), 0);
    machine->SetVector(0x21, dos);
    const std::string written = Written();
    EXPECT_NE(written.find("pic.ans,ANSI,New text,New"), std::string::npos);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i] == old || seen[i] == written) << "before call " << i << ": " << seen[i];
    }
}

TEST_F(DescriptionTest, WriteErrorLeavesTheOldFileWhole) {
    std::string old;
    for (int i = 0; i < 40; ++i) old += "old" + std::to_string(i) + ".ans,ANSI,Old text,Old\r\n";
    Put("PACK1.DSC", old);
    for (int i = 0; i < 40; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "new%02d.ans", i);
        Add(name, FT_ANSI, "A new description that takes room", "Somebody");
    }
    // A file may grow to 1,000 bytes only: the writer's second block fails, as on a full disk.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int16_t result = DIR_WriteDescriptions();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Written(), old);
    EXPECT_FALSE(fs::exists(pack / "KOLBRIN.$00"));
}

TEST_F(DescriptionTest, ReadOnlyOldFileIsKeptAndReported) {
    const std::string old = "pic.ans,ANSI,Old text,Old\r\n";
    Put("PACK1.DSC", old);
    fs::permissions(pack / "PACK1.DSC", fs::perms::owner_write, fs::perm_options::remove);
    Add("pic.ans", FT_ANSI, "New text", "New");
    EXPECT_EQ(DIR_WriteDescriptions(), -1);
    fs::permissions(pack / "PACK1.DSC", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Written(), old);
    EXPECT_FALSE(fs::exists(pack / "KOLBRIN.$00"));
}

// The list builder: description files first, SAUCE only for files they leave undescribed.
class DescribedListTest : public DescriptionTest {
  protected:
    // Builds a 128-byte SAUCE record filled with blanks. The title starts at byte 7 and may have
    // 35 characters before it would run into the author at byte 42.
    static std::string Record(const std::string& title, uint8_t data_type, uint8_t file_type) {
        std::string r(128, ' ');
        r.replace(0, 5, "SAUCE");
        r.replace(7, title.size(), title);
        r.replace(42, 6, "Artist");
        r[94] = char(data_type);
        r[95] = char(file_type);
        return r;
    }
    // Searches the files in the current list, where names are in lower case, and returns null if
    // there is none. The pointer leads into the list itself, so look the entry up again after the
    // list is rebuilt.
    const FileEntry* Entry(const char* name) {
        for (int i = 0; i < FileCount; ++i) {
            if (std::strcmp(FileList[i].name, name) == 0) return &FileList[i];
        }
        return nullptr;
    }
};

TEST_F(DescribedListTest, DescribedFileSkipsSauce) {
    SAUCEDetect = 1;
    Put("DESCR.ANS", "art" + Record("From the record", 1, 2));
    Put("OTHER.ANS", "art" + Record("Other record", 5, 0));
    // The file is not named after the directory and is read all the same. It names one of the two
    // pictures; the other falls back on its record.
    Put("ART.DSC", "# Kolbrin Description File \r\ndescr.ans,ZMR,From the file,Writer\r\n");
    DIR_InitFileList();
    const FileEntry* described = Entry("descr.ans");
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->type, FT_ZMR);
    EXPECT_STREQ(described->description, "From the file");
    EXPECT_EQ(Author(*described), "Writer");
    const FileEntry* other = Entry("other.ans");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->type, FT_BIN);
    EXPECT_STREQ(other->description, "Other record");
}

TEST_F(DescribedListTest, DescriptionsFoundBySauceSurviveWithoutIt) {
    SAUCEDetect = 1;
    Put("MOVIE.ANS", "art" + Record("Moving", 1, 2));
    Put("PANEL.XB", "art" + Record("Panel", 5, 0));
    Put("PLAIN.ANS", "no record at all");
    DIR_InitFileList();
    // A copy, because the second DIR_InitFileList rebuilds the list these entries come from.
    const std::vector<FileEntry> found(FileList, FileList + FileCount);
    DIR_WriteDescriptions();

    SAUCEDetect = 0;
    DIR_InitFileList();
    ASSERT_EQ(FileCount, int(found.size()) + 1);  // the new .DSC file is listed too
    for (const FileEntry& before : found) {
        SCOPED_TRACE(before.name);
        const FileEntry* after = Entry(before.name);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->type, before.type);
        // PLAIN.ANS has no description; its empty fields are written as such and read back as a
        // blank, so text is compared just where there was some.
        if (before.description[0] != '\0') {
            EXPECT_STREQ(after->description, before.description);
            EXPECT_EQ(Author(*after), Author(before));
        }
    }
    // The extension alone would not tell that this is an animation; the type word in the saved
    // file carries it over.
    EXPECT_EQ(Entry("movie.ans")->type, FT_ANIM);
    EXPECT_STREQ(Entry("panel.xb")->description, "Panel");
}

TEST_F(DescribedListTest, FileMaskKeepsTheDescriptionsOfHiddenFiles) {
    Put("SHOWN.ANS", "art");
    Put("HIDDEN.GIF", "GIF89a");
    Put("PACK1.DSC", "shown.ans,ANSI,Shown,A\r\nhidden.gif,GIF,Hidden,B\r\n");
    // Set directly in the table, in upper case as the parser would store it. The GIF is then on
    // disk and in the description file but not in the list.
    SlotCopy(IncludeList[0], "*.ANS");
    IncludeCount = 1;
    DIR_InitFileList();
    ASSERT_EQ(Entry("hidden.gif"), nullptr);
    ASSERT_EQ(DIR_WriteDescriptions(), 0);

    // Empties the include list, which admits each file again and shows whether the hidden line was
    // kept.
    DIR_ResetConfig();
    DIR_InitFileList();
    ASSERT_NE(Entry("hidden.gif"), nullptr);
    EXPECT_STREQ(Entry("hidden.gif")->description, "Hidden");
    EXPECT_EQ(Entry("hidden.gif")->type, FT_GIF);
    EXPECT_STREQ(Entry("shown.ans")->description, "Shown");
}

// A description file that is a link: one inside the drive has its target replaced and stays
// a link; one leading out of the drive is refused like a read-only file.
TEST_F(DescriptionTest, WritingThroughALinkReplacesOnlyATargetInsideTheDrive) {
    fs::create_directory(dir.root() / "KEEP");
    std::ofstream(dir.root() / "KEEP" / "REAL.DSC", std::ios::binary) << "old.ans,ANSI,Old,O\r\n";
    // The relative target is resolved from the directory holding the link, PACK1, so it leads to
    // KEEP on the same drive.
    fs::create_symlink("../KEEP/REAL.DSC", pack / "PACK1.DSC");
    Add("pic.ans", FT_ANSI, "New text", "New");
    ASSERT_EQ(DIR_WriteDescriptions(), 0);
    EXPECT_TRUE(fs::is_symlink(pack / "PACK1.DSC"));
    std::ifstream in(dir.root() / "KEEP" / "REAL.DSC", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("\r\npic.ans,ANSI,New text,New\r\nold.ans,ANSI,Old,O\r\n"),
              std::string::npos)
        << text;
    // The temporary file belongs beside the link's target, so that is where a leftover would be.
    EXPECT_FALSE(fs::exists(dir.root() / "KEEP" / "REAL.$$$"));

    // A second scratch directory that is not mounted, so no drive reaches it.
    host::ScratchDir elsewhere;
    std::ofstream(elsewhere.root() / "victim.txt", std::ios::binary) << "precious";
    fs::remove(pack / "PACK1.DSC");
    fs::create_symlink(elsewhere.root() / "victim.txt", pack / "PACK1.DSC");
    EXPECT_EQ(DIR_WriteDescriptions(), -1);
    std::ifstream victim(elsewhere.root() / "victim.txt", std::ios::binary);
    // Neither the outside file nor the link may change when the write is refused.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
    EXPECT_TRUE(fs::is_symlink(pack / "PACK1.DSC"));
    EXPECT_FALSE(fs::exists(pack / "PACK1.$$$"));
}

// A description saved for a file with a long host name still names that file after more
// files arrive, in a later run.
TEST_F(DescribedListTest, DescriptionsStayWithTheirFilesWhenFilesAreAdded) {
    Put("alpha long picture.ans", "art");
    DIR_InitFileList();
    ASSERT_EQ(FileCount, 1);
    // The host name is too long for DOS, so the list shows a short alias, and that alias is what
    // the description file stores.
    const std::string alias = FileList[0].name;
    SlotCopy(FileList[0].description, "The long one");
    ASSERT_EQ(DIR_WriteDescriptions(), 0);

    // Names that sort before it and share its first letters.
    Put("alpha long a.ans", "art");
    Put("alpha long b.ans", "art");
    pc::Profile profile;
    profile.mounts.push_back({'D', dir.root().string()});
    // A new machine on the same directory stands for the later run. The assignment destroys the
    // old one, so the current pointer has to be set again before anything uses it.
    machine = std::make_unique<pc::Machine>(profile);
    pc::SetCurrent(machine.get());
    rt::ResetRuntime();
    // Drive and directory belonged to the old machine and have to be chosen again.
    rt::setdisk(3);
    ASSERT_EQ(rt::chdir("D:\\PACK1"), 0);
    DIR_InitFileList();
    // The long file's name in this run, as DOS gives it.
    const std::string dos =
        machine->dos().drives().DosPathOf((pack / "alpha long picture.ans").string()).value_or("");
    // Without a backslash rfind gives npos, and adding 1 takes the text from its start; a failed
    // lookup thus leaves an empty name, which differs from the alias.
    std::string name = dos.substr(dos.rfind('\\') + 1);
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 may be.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(name, alias);
    for (int i = 0; i < FileCount; ++i) {
        SCOPED_TRACE(FileList[i].name);
        // Comparing the two conditions checks both directions: the right file has the text, and no
        // other file has it.
        EXPECT_EQ(std::string(FileList[i].description) == "The long one", FileList[i].name == name);
    }
}

}  // namespace
