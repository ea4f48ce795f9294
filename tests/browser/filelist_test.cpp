/*
 * Builds real directories on a scratch drive, runs DIR_InitFileList over them and compares the
 * global FileList with the expected names, types and descriptions. Files take the places below
 * FileCount; directories and then drives fill the rest up to FileListCount. The fixture boots a
 * machine and resets the modules before a test body runs, because masks, switches, tables and tags
 * are globals that one test would otherwise pass on to the next. Settings therefore belong after
 * the boot and before the build. The removal test and TagTest skip the build and write their
 * entries by hand, so that they check the index rules alone.
 */
#include "browser/filelist.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/sauce.h"
#include "machine/machine.h"
#include "runtime/dir.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/scratch_file.h"
#include "store/slot.h"
#include "tests/host/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// A machine with the memory set-up done and a scratch directory mounted as D:, the current
// drive, for the directories each test builds.
class FileListTest : public ::testing::Test {
  protected:
    void SetUp() override { Boot({}); }
    // May run a second time within a test, which then gets a new machine in place of the one SetUp
    // made. The order matters: the machine has to be current before the runtime, the modules and
    // the memory set-up work on it, and the reset comes before I_InitMem so that the set-up starts
    // from clean globals.
    void Boot(const std::vector<pc::DriveMount>& more_drives) {
        pc::Profile profile;
        profile.mounts.push_back({'D', scratch.root().string()});
        for (const pc::DriveMount& drive : more_drives) profile.mounts.push_back(drive);
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        rt::ResetRuntime();
        ResetModules();
        ASSERT_EQ(I_InitMem(), 0);
        // Drive numbers count from 0 for A:, so 3 selects D:.
        rt::setdisk(3);
    }
    // Runs before the members are destroyed, so the modules are reset while the machine still
    // exists.
    void TearDown() override { ResetModules(); }
    static void ResetModules() { I_ResetModules(); }

    // Host files get their DOS names upper-cased by the machine.
    void File(const std::string& name, const std::string& bytes = "x") {
        // A name may hold a subdirectory, as in SUB/A.ANS, so the parent is made first. The stream
        // is a temporary that closes at the end of its statement, which puts the bytes on disk
        // before a build looks for them.
        fs::create_directories((scratch.root() / name).parent_path());
        std::ofstream(scratch / name, std::ios::binary) << bytes;
    }
    void Dir(const std::string& name) { fs::create_directories(scratch.root() / name); }
    // Appends a mask at the current count and does not check for room. Masks set this way before
    // DIR_InitFileList are still in force when the build filters the files.
    static void Include(const char* mask) { SlotCopy(IncludeList[IncludeCount++], mask); }
    static void Exclude(const char* mask) { SlotCopy(ExcludeList[ExcludeCount++], mask); }

    // Takes the half-open range from `from` up to but not including `to`, so Files and Others meet
    // at FileCount without sharing an entry.
    static Names Range(int from, int to) {
        Names names;
        for (int i = from; i < to; ++i) names.push_back(FileList[i].name);
        return names;
    }
    static Names Files() { return Range(0, FileCount); }
    static Names Others() { return Range(FileCount, FileListCount); }

    // Writes an entry straight into the list, for the tagging and removal rules.
    static void Put(int index, const char* name, uint8_t type) {
        FileEntry& e = FileList[index];
        std::memset(&e, 0, sizeof e);
        SlotCopy(e.name, name);
        e.type = type;
        e.tag = 0xFF;
        if (index >= FileListCount) FileListCount = int16_t(index + 1);
    }

    // Declared before the machine and so destroyed after it: the mounted directory outlives the
    // machine that uses it.
    host::ScratchDir scratch;
    std::unique_ptr<pc::Machine> machine;
};

// What follows the files and directories in the root of D:. There is no ".." here, since a root
// has no way up.
const Names kRootDrives = {"[A:]", "[B:]", "[C:]", "[D:]"};

// One set of masks with the files it should leave, given in list order: lower case and sorted.
struct MaskCase {
    const char* label;
    std::vector<const char*> include, exclude;
    Names files;
};

class MaskTest : public FileListTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTest, AdmitsTheFilesTheMasksAllow) {
    File("PIC.ANS");
    File("BACK.ANS");
    File("LOGO.GIF");
    File("NOTE.TXT");
    File("READ");
    Dir("SUB");
    for (const char* m : GetParam().include) Include(m);
    for (const char* m : GetParam().exclude) Exclude(m);
    DIR_InitFileList();
    EXPECT_EQ(Files(), GetParam().files);
    // Masks never touch directories and drives.
    Names others = {"SUB"};
    others.insert(others.end(), kRootDrives.begin(), kRootDrives.end());
    EXPECT_EQ(Others(), others);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskTest,
    ::testing::Values(
        MaskCase{"None", {}, {}, {"back.ans", "logo.gif", "note.txt", "pic.ans", "read"}},
        MaskCase{"IncludeAns", {"*.ANS"}, {}, {"back.ans", "pic.ans"}},
        MaskCase{"IncludeIgnoresCase", {"*.ans", "*.Gif"}, {}, {"back.ans", "logo.gif", "pic.ans"}},
        MaskCase{
            "StarDotStarWantsADot", {"*.*"}, {}, {"back.ans", "logo.gif", "note.txt", "pic.ans"}},
        MaskCase{
            "LoneStarTakesAll", {"*"}, {}, {"back.ans", "logo.gif", "note.txt", "pic.ans", "read"}},
        MaskCase{"NoDotMask", {"????"}, {}, {"read"}},
        MaskCase{"Exclude", {}, {"*.gif", "n*"}, {"back.ans", "pic.ans", "read"}},
        MaskCase{"ExcludeBeatsInclude", {"*.ANS"}, {"P*"}, {"back.ans"}},
        MaskCase{"IncludeNothingMatches", {"*.RIP"}, {}, {}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.label; });

TEST_F(FileListTest, ZeroByteAndHiddenFilesAreNeverListed) {
    File("EMPTY.ANS", "");
    // The smallest file that counts, to show that the limit lies at zero bytes.
    File("ONE.ANS", "x");
    File(".hidden.ans", "x");  // a host dot-file carries the hidden attribute
    DIR_InitFileList();
    EXPECT_EQ(Files(), (Names{"one.ans"}));
}

// A run stopped while it had a swap file or a scratch file out leaves them behind: they are
// no pictures, never listed, and the next start removes them. Names that only look alike
// stay.
TEST_F(FileListTest, LeftoverSwapAndScratchFilesAreNotListedAndGoAtTheNextStart) {
    File("KOLBRIN.SWP", "memory image");
    File("KOLBRIN.$07", "# Kolbrin Description File ");
    File("KOLBRIN.$$$", "the user's");
    File("KOLBRIN.$7", "the user's");
    File("PIC.ANS", "x");
    // Built before the removal, while both leftovers are still on disk, so their absence from the
    // list comes from the filter.
    DIR_InitFileList();
    // '$' (0x24) sorts before '7' (0x37), which puts kolbrin.$$$ ahead of kolbrin.$7.
    EXPECT_EQ(Files(), (Names{"kolbrin.$$$", "kolbrin.$7", "pic.ans"}));
    SCR_RemoveStale();
    EXPECT_FALSE(std::filesystem::exists(scratch.root() / "KOLBRIN.SWP"));
    EXPECT_FALSE(std::filesystem::exists(scratch.root() / "KOLBRIN.$07"));
    EXPECT_TRUE(std::filesystem::exists(scratch.root() / "KOLBRIN.$$$"));
    EXPECT_TRUE(std::filesystem::exists(scratch.root() / "KOLBRIN.$7"));
}

TEST_F(FileListTest, FileEntriesCarryTheirTypeAndNoTag) {
    File("ART.ANS");
    File("LOGO.GIF");
    File("README.DOC");
    File("RUN.EXE");
    DIR_InitFileList();
    ASSERT_EQ(FileCount, 4);
    // In list order: art.ans, logo.gif, readme.doc, run.exe. The second FT_ANSI is thus the one
    // for README.DOC.
    const uint8_t types[] = {FT_ANSI, FT_GIF, FT_ANSI, FT_EXE};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FileList[i].type, types[i]) << FileList[i].name;
        EXPECT_EQ(FileList[i].tag, 0xFF);
        EXPECT_STREQ(FileList[i].description, "");
        EXPECT_EQ(FileList[i].author[0], '\0');
    }
}

// A subdirectory, so ".." is listed, with directory names that sort in every class.
TEST_F(FileListTest, DirectoriesAndDrivesFollowTheFilesInNameOrder) {
    File("SUB/_X.ANS");
    File("SUB/A.ANS");
    Dir("SUB/ZIP");
    Dir("SUB/1ST");
    Dir("SUB/ART");
    // The build lists the current directory, so moving into SUB is what brings ".." into the list.
    ASSERT_EQ(rt::chdir("\\SUB"), 0);
    DIR_InitFileList();
    // Sorted while still upper case: "A" comes before "_", though "_" comes before "a".
    EXPECT_EQ(Files(), (Names{"a.ans", "_x.ans"}));
    EXPECT_EQ(Others(), (Names{"..", "1ST", "ART", "ZIP", "[A:]", "[B:]", "[C:]", "[D:]"}));
    // With two files, places 2 to 5 hold "..", 1ST, ART and ZIP, and places 6 to 9 the four
    // drives. The way up carries the same type and description as a named directory.
    for (int i = FileCount; i < FileCount + 4; ++i) {
        EXPECT_EQ(FileList[i].type, FT_DIRECTORY);
        EXPECT_STREQ(FileList[i].description, "<-- Directory");
        EXPECT_EQ(FileList[i].tag, 0xFF);
    }
    for (int i = FileCount + 4; i < FileListCount; ++i) {
        EXPECT_EQ(FileList[i].type, FT_DRIVE);
        EXPECT_STREQ(FileList[i].description, "<-- Disk Drive");
        EXPECT_EQ(FileList[i].tag, 0xFF);
    }
}

TEST_F(FileListTest, AnEmptyRootListsOnlyTheDrives) {
    DIR_InitFileList();
    EXPECT_EQ(FileCount, 0);
    EXPECT_EQ(Others(), kRootDrives);
}

TEST_F(FileListTest, MoreMountedDrivesAreListedInLetterOrder) {
    host::ScratchDir other;
    // Replaces the machine from SetUp. D: is mounted again from the same scratch directory, and
    // the unused letters E: and F: leave no gap entries in the list.
    Boot({{'G', other.root().string()}});
    DIR_InitFileList();
    EXPECT_EQ(Others(), (Names{"[A:]", "[B:]", "[C:]", "[D:]", "[G:]"}));
}

// The host gives its names in byte order, so mixed-case host names make a directory order
// that differs from the order of the upper-case DOS names.
TEST_F(FileListTest, WithoutAlphabetizeFilesKeepDirectoryOrderButDirectoriesAreSorted) {
    File("Mid.ans");
    File("Zed.ans");
    File("apple.ans");
    Dir("Bdir");
    Dir("adir");
    // In byte order 'M' (0x4D) and 'Z' (0x5A) come before 'a' (0x61), so the host gives Mid, Zed,
    // apple. The directories arrive as Bdir, adir and must still come out as ADIR, BDIR: the
    // switch governs the files alone.
    Alphabetize = 0;
    DIR_InitFileList();
    EXPECT_EQ(Files(), (Names{"mid.ans", "zed.ans", "apple.ans"}));
    EXPECT_EQ(Range(FileCount, FileCount + 2), (Names{"ADIR", "BDIR"}));

    // A second build over the same directory starts the list afresh, so the new order replaces the
    // old one and nothing is appended.
    Alphabetize = 1;
    DIR_InitFileList();
    EXPECT_EQ(Files(), (Names{"apple.ans", "mid.ans", "zed.ans"}));
}

// A full directory is no trap: 399 files are listed, and behind them still the way up and
// every drive.
TEST_F(FileListTest, FiveHundredFilesKeepTheWayUpAndTheDrivesReachable) {
    for (int i = 0; i < 500; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "BIG/F%03d.ANS", i);
        File(name);
    }
    Dir("BIG/SUB");
    ASSERT_EQ(rt::chdir("BIG"), 0);
    // The block after the table must come through untouched.
    const uint8_t* after = reinterpret_cast<const uint8_t*>(FileList + kFileListSize);
    const std::vector<uint8_t> before(after, after + 64);
    DIR_InitFileList();
    EXPECT_EQ(FileCount, 399);
    // Names are taken in order until the room for files is used up: F000 to F398 make 399, and
    // F399 to F499 are left out.
    EXPECT_STREQ(FileList[398].name, "f398.ans");
    EXPECT_EQ(Others(), (Names{"..", "SUB", "[A:]", "[B:]", "[C:]", "[D:]"}));
    EXPECT_EQ(std::vector<uint8_t>(after, after + 64), before);
}

TEST_F(FileListTest, DirectoriesBeyondTheirRoomStillLeaveTheWayUpAndTheDrives) {
    // Counting from 100 keeps the numbers at three digits, F100 to F498 and D100 to D199, so name
    // order and number order agree.
    for (int i = 0; i < 399; ++i) File("TOP/F" + std::to_string(100 + i) + ".ANS");
    for (int i = 0; i < 100; ++i) Dir("TOP/D" + std::to_string(100 + i));
    ASSERT_EQ(rt::chdir("TOP"), 0);
    DIR_InitFileList();
    EXPECT_EQ(FileCount, 399);
    Names others = Others();
    // kDirectoryRoom includes the ".." entry, so one place fewer is left for named directories;
    // the 4 are the drives. The size is asserted first because front() and end() - 4 below need
    // that many elements.
    ASSERT_EQ(others.size(), size_t(kDirectoryRoom + 4));
    EXPECT_EQ(others.front(), "..");
    EXPECT_EQ(Names(others.end() - 4, others.end()), (Names{"[A:]", "[B:]", "[C:]", "[D:]"}));
}

TEST_F(FileListTest, WithoutTheTableNothingIsBuilt) {
    File("A.ANS");
    // Takes the table away again after SetUp has made it. A.ANS exists, so the zero counts mean
    // that the build stopped, and not that it found an empty directory.
    I_ResetMem();
    DIR_InitFileList();
    EXPECT_EQ(FileListCount, 0);
    EXPECT_EQ(FileCount, 0);
}

// The debug window's four message rows, as they show on the text screen.
Names LogRows(pc::Machine& m) {
    Names rows;
    for (int row = 1; row <= 4; ++row) {
        std::string text;
        for (int column = 2; column < 78; ++column) {
            text += char(m.Read8(0xB8000 + uint32_t(row * 160 + column * 2)));
        }
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
        // is erased and the row stays in the result as an empty string.
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

TEST_F(FileListTest, DebugModeLogsTheStagesOfTheBuild) {
    DebugMode = 1;
    File("A.ANS");
    File("B.ANS");
    DIR_InitFileList();
    EXPECT_EQ(LogRows(*machine),
              (Names{"DIR_LoadConfig: 5 Extensions found.", "DIR_InitFileList: 2 Files found.",
                     "DIR_InitFileList: SAUCE Disabled.", "DIR_InitFileList: Sorting..."}));
    // With the files gone and detection on, the second and third messages have to change. The
    // second build writes four messages again, which fill the four rows and push out those of the
    // first build.
    fs::remove(scratch / "A.ANS");
    fs::remove(scratch / "B.ANS");
    SAUCEDetect = 1;
    DIR_InitFileList();
    EXPECT_EQ(LogRows(*machine),
              (Names{"DIR_LoadConfig: 5 Extensions found.", "DIR_InitFileList: 0 Files found.",
                     "DIR_InitFileList: SAUCE Searching.", "DIR_InitFileList: Sorting..."}));
}

// The SAUCE record of one file: title, author and the data and file types.
std::string WithSauce(const std::string& body, const char* title, const char* author,
                      uint8_t data_type, uint8_t file_type) {
    SauceBlock s;
    std::memset(&s, ' ', sizeof s);
    std::memcpy(s.ID, "SAUCE", 5);
    std::memcpy(s.Version, "00", 2);
    std::memcpy(s.Title, title, std::strlen(title));
    std::memcpy(s.Author, author, std::strlen(author));
    s.DataType = data_type;
    s.FileType = file_type;
    return body + std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

TEST_F(FileListTest, SauceFillsUndescribedFilesWhenDetectionIsOn) {
    File("BIN.ANS", WithSauce("body", "Bright Lights", "Someone", 5, 80));
    // Data type 1 with file type 2 would make this an FT_ANIM entry, so FT_ANSI below shows that
    // the description file was preferred to the record.
    File("DESC.ANS", WithSauce("body", "From Sauce", "Sauce Author", 1, 2));
    File("PLAIN.ANS", "no record at the end of this file");
    // A line holds file name, type, description and author. The description file is itself an
    // ordinary file in the directory and appears in the list.
    File("SUB.DSC", "DESC.ANS,ANSI,From the list,Lister\n");
    SAUCEDetect = 1;
    DIR_InitFileList();
    ASSERT_EQ(Files(), (Names{"bin.ans", "desc.ans", "plain.ans", "sub.dsc"}));
    EXPECT_STREQ(FileList[0].description, "Bright Lights");
    // Compares the first seven characters by count, without relying on a terminator in the field.
    EXPECT_EQ(std::string(FileList[0].author, 7), "Someone");
    EXPECT_EQ(FileList[0].type, FT_BIN);
    // A described file never takes its description or type from its record.
    EXPECT_STREQ(FileList[1].description, "From the list");
    EXPECT_EQ(FileList[1].type, FT_ANSI);
    EXPECT_STREQ(FileList[2].description, "");
    EXPECT_EQ(FileList[2].type, FT_ANSI);
}

TEST_F(FileListTest, SauceIsIgnoredWhenDetectionIsOff) {
    File("BIN.ANS", WithSauce("body", "Bright Lights", "Someone", 5, 0));
    DIR_InitFileList();
    // The extension alone decides here: ANS gives FT_ANSI, where the record's data type 5 would
    // have given FT_BIN.
    EXPECT_STREQ(FileList[0].description, "");
    EXPECT_EQ(FileList[0].type, FT_ANSI);
}

struct TypeCase {
    const char* name;
    uint8_t type;
};

class TypeOfFileTest : public FileListTest, public ::testing::WithParamInterface<TypeCase> {};

// LOGO.GIF meets the table's own GIF entry before the one appended here, so it stays FT_GIF.
// ODD.XYZ shows that a table hit counts even when its type is FT_NONE; it does not fall back to
// FT_ANSI as an unknown extension does.
TEST_P(TypeOfFileTest, ComesFromTheExtensionTableThenTheExternalMasks) {
    SlotCopy(ExternalTable[0].mask, "*.MOD");
    ExternalCount = 1;
    // Four bytes, so the terminating zero is copied with the three letters.
    std::memcpy(ExtensionTable[ExtensionCount].ext, "XYZ", 4);
    ExtensionTable[ExtensionCount++].type = FT_NONE;  // a type word the table did not know
    std::memcpy(ExtensionTable[ExtensionCount].ext, "GIF", 4);
    ExtensionTable[ExtensionCount++].type = FT_BIN;  // later entries never win
    EXPECT_EQ(DIR_TypeOfFile(GetParam().name), GetParam().type) << GetParam().name;
}

// The extension must match in full: GIFF and GI both miss GIF. A.B.GIF, a trailing dot and a name
// without a dot also end up as FT_ANSI.
INSTANTIATE_TEST_SUITE_P(
    Names, TypeOfFileTest,
    ::testing::Values(TypeCase{"READ", FT_ANSI}, TypeCase{"README.DOC", FT_ANSI},
                      TypeCase{"LOGO.GIF", FT_GIF}, TypeCase{"logo.gif", FT_GIF},
                      TypeCase{"PIC.ORU", FT_ANSI}, TypeCase{"ART.BIN", FT_BIN},
                      TypeCase{"RUN.EXE", FT_EXE}, TypeCase{"RUN.COM", FT_EXE},
                      TypeCase{"SONG.MOD", FT_EXTERNAL}, TypeCase{"ODD.XYZ", FT_NONE},
                      TypeCase{"LOGO.GIFF", FT_ANSI}, TypeCase{"LOGO.GI", FT_ANSI},
                      TypeCase{"A.B.GIF", FT_ANSI}, TypeCase{"NAME.", FT_ANSI}),
    [](const ::testing::TestParamInfo<TypeCase>& info) {
        std::string label = info.param.name;
        for (char& c : label) {
            // Test names may not contain a dot. The cast is needed because isalnum is undefined
            // for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        // The index keeps names apart that become equal once their punctuation is replaced.
        return label + "_" + std::to_string(info.index);
    });

TEST_F(FileListTest, RemovingAFileMovesTheRestUp) {
    Put(0, "a.ans", FT_ANSI);
    Put(1, "b.ans", FT_ANSI);
    Put(2, "SUB", FT_DIRECTORY);
    Put(3, "[C:]", FT_DRIVE);
    FileCount = 2;
    // Place 0 is below FileCount, so both counts drop: FileCount from 2 to 1 and FileListCount
    // from 4 to 3.
    DIR_RemoveEntry(0);
    EXPECT_EQ(Range(0, FileListCount), (Names{"b.ans", "SUB", "[C:]"}));
    EXPECT_EQ(FileCount, 1);
    EXPECT_EQ(FileList[3].name[0], '\0');  // the emptied place holds no stale copy
    // Place 1 is now SUB, a directory, so FileListCount drops and FileCount stays.
    DIR_RemoveEntry(1);
    EXPECT_EQ(Range(0, FileListCount), (Names{"b.ans", "[C:]"}));
    EXPECT_EQ(FileCount, 1);
    // One below the list, the first place past its end, and one far beyond: none of them may
    // change anything.
    for (int16_t bad : {int16_t(-1), int16_t(2), int16_t(400)}) DIR_RemoveEntry(bad);
    EXPECT_EQ(FileListCount, 2);
}

// Three taggable entries, then a GIF and a directory that are not. The rule under test is that
// TagList[tag] holds the name of the entry carrying that tag, with the tags running from 0 to
// TagCount - 1 without gaps.
class TagTest : public FileListTest {
  protected:
    void SetUp() override {
        FileListTest::SetUp();
        Put(0, "first.ans", FT_ANSI);
        Put(1, "second.ans", FT_ANSI);
        Put(2, "third.ans", FT_ANSI);
        Put(3, "logo.gif", FT_GIF);
        Put(4, "SUB", FT_DIRECTORY);
        FileCount = 4;
    }
    static Names Tagged() {
        Names names;
        for (int i = 0; i < TagCount; ++i) names.push_back(TagList[i]);
        return names;
    }
    // Widened to int so that a failure prints numbers, since uint8_t would print as characters.
    static std::vector<int> Tags() {
        std::vector<int> tags;
        for (int i = 0; i < 3; ++i) tags.push_back(FileList[i].tag);
        return tags;
    }
};

TEST_F(TagTest, TagsTakeTheirPlacesInTaggingOrder) {
    DIR_ToggleTag(2);
    DIR_ToggleTag(0);
    DIR_ToggleTag(1);
    EXPECT_EQ(Tagged(), (Names{"third.ans", "first.ans", "second.ans"}));
    // Indexed by entry, not by tagging order: third.ans was tagged first and has 0, first.ans has
    // 1, second.ans has 2.
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 0}));
}

TEST_F(TagTest, UntaggingInTheMiddleMovesTheLaterTagsDown) {
    for (int16_t i = 0; i < 3; ++i) DIR_ToggleTag(i);
    DIR_ToggleTag(1);
    EXPECT_EQ(Tagged(), (Names{"first.ans", "third.ans"}));
    EXPECT_EQ(Tags(), (std::vector<int>{0, 0xFF, 1}));
    EXPECT_EQ(TagList[2][0], '\0');
    DIR_ToggleTag(1);  // tagged again, it goes to the end
    EXPECT_EQ(Tagged(), (Names{"first.ans", "third.ans", "second.ans"}));
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2, 1}));
}

TEST_F(TagTest, UntaggingFirstAndThirdLeavesTheSecondAlone) {
    for (int16_t i = 0; i < 3; ++i) DIR_ToggleTag(i);
    DIR_ToggleTag(0);
    // After the first untag second.ans holds 0 and third.ans holds 1. Removing the last tag must
    // not move the one before it.
    DIR_ToggleTag(2);
    EXPECT_EQ(Tagged(), (Names{"second.ans"}));
    EXPECT_EQ(Tags(), (std::vector<int>{0xFF, 0, 0xFF}));
    EXPECT_EQ(TagList[1][0], '\0');
}

TEST_F(TagTest, OnlyAnsiEntriesCanBeTagged) {
    // Places 3 and 4 exist but have the wrong type; -1 and 5 lie just outside the five entries.
    DIR_ToggleTag(3);
    DIR_ToggleTag(4);
    DIR_ToggleTag(-1);
    DIR_ToggleTag(5);
    EXPECT_EQ(TagCount, 0);
    EXPECT_EQ(FileList[3].tag, 0xFF);
    EXPECT_EQ(FileList[4].tag, 0xFF);
}

TEST_F(TagTest, ASixtyFifthTagIsRefused) {
    // Overwrites the entries from SetUp, including the GIF and the directory, and extends the list
    // to 70. FileCount remains 4, so tagging goes by the entry's type and does not stop at
    // FileCount.
    for (int i = 0; i < 70; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "p%02d.ans", i);
        Put(i, name, FT_ANSI);
    }
    for (int16_t i = 0; i < 70; ++i) DIR_ToggleTag(i);
    EXPECT_EQ(TagCount, kTagListSize);
    EXPECT_STREQ(TagList[63], "p63.ans");
    EXPECT_EQ(FileList[63].tag, 63);
    EXPECT_EQ(FileList[64].tag, 0xFF);
    // Room again after an untag.
    DIR_ToggleTag(10);
    DIR_ToggleTag(64);
    EXPECT_EQ(TagCount, kTagListSize);
    EXPECT_EQ(FileList[64].tag, 63);
    EXPECT_STREQ(TagList[63], "p64.ans");
}

TEST_F(FileListTest, ARebuildUntagsEveryEntry) {
    File("A.ANS");
    DIR_InitFileList();
    DIR_ToggleTag(0);
    ASSERT_EQ(FileList[0].tag, 0);
    // The test clears the count by hand; what it checks is that the rebuild resets the tag byte in
    // the entry.
    TagCount = 0;
    DIR_InitFileList();
    EXPECT_EQ(FileList[0].tag, 0xFF);
}

}  // namespace
