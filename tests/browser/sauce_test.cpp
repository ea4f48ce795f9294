/*
 * Writes files whose last bytes are a SAUCE record, reads them with DIR_ReadSauce and checks the
 * globals it fills: SauceTitle, SauceAuthor and SauceRecord. DIR_TypeFromSauce takes no argument
 * and works on the record read last, so a successful read has to come before it. The debug log
 * serves as a second witness, telling a failed seek from a block that was loaded and then
 * rejected. The final test goes through DIR_InitFileList to show how records end up in list
 * entries.
 */
#include "browser/sauce.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/filelist.h"
#include "machine/machine.h"
#include "runtime/dir.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "tests/host/scratch_dir.h"
#include "tests/test_names.h"

namespace {

// The record as the standard lays it out, built by offset so that the reader's layout is
// checked rather than shared.
struct RecordFields {
    std::string id = "SAUCE";
    std::string title = "A Title";
    std::string author = "An Author";
    std::string group = "A Group";
    uint8_t data_type = 1;
    uint8_t file_type = 1;
    uint32_t file_size = 0;
};

// Cuts or pads with blanks to exactly `width` characters and adds no terminator, so a full field
// runs straight into the next one.
std::string Field(const std::string& text, size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

// Starts from 128 zero bytes and fills the fields up to offset 95; the rest stays zero. Title,
// author and group follow one another directly at 7, 42 and 62.
std::string Record(const RecordFields& f) {
    std::string r(128, '\0');
    r.replace(0, 5, f.id.substr(0, 5));
    r.replace(5, 2, "00");
    r.replace(7, 35, Field(f.title, 35));
    r.replace(42, 20, Field(f.author, 20));
    r.replace(62, 20, Field(f.group, 20));
    r.replace(82, 8, "19960214");
    // Low byte first: 0x0A0D1A0D is stored as 0D 1A 0D 0A.
    for (int i = 0; i < 4; ++i) r[size_t(90 + i)] = char((f.file_size >> (8 * i)) & 0xFF);
    r[94] = char(f.data_type);
    r[95] = char(f.file_type);
    return r;
}

// Drive D: is the test's own directory and the current drive; the debug log is on.
class SauceTest : public ::testing::Test {
  protected:
    // The work is done in the constructor so that it is finished when the constructor of a derived
    // fixture runs and sets FileList. I_InitMem is not called, so tests that need the table bring
    // their own.
    SauceTest() {
        pc::Profile profile;
        profile.mounts.push_back({'D', dir.root().string()});
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        I_ResetModules();
        rt::setdisk(3);
        SAUCEDetect = 1;
        DebugMode = 1;
    }
    ~SauceTest() override {
        I_ResetModules();
        // SauceListTest points this at an array inside the fixture, which ends with it; the next
        // test must not find the old address.
        FileList = nullptr;
    }

    // Writes in binary mode, so that line ends and ^Z reach the disk unchanged, and returns the
    // path as DOS sees it.
    std::string Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return "D:\\" + name;
    }

    // The lines of the debug window, trailing blanks removed.
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        for (int row = 1; row <= 4; ++row) {
            std::string line;
            for (int column = 2; column < 78; ++column) {
                line += char(machine->Read8(0xB8000 + uint32_t(row * 160 + column * 2)));
            }
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }

    // Declared before the machine so that the directory is still there when the machine is
    // destroyed.
    host::ScratchDir dir;
    std::unique_ptr<pc::Machine> machine;
};

using Lines = std::vector<std::string>;

TEST_F(SauceTest, FileOneByteShortOfARecordLogsBadSeek) {
    // 127 bytes: a seek to 128 bytes before the end would land in front of the file, so the read
    // fails there and the title keeps its empty reset value.
    const std::string bytes = Record({}).substr(1);
    ASSERT_EQ(bytes.size(), 127u);
    const std::string path = Put("SHORT.ANS", bytes);
    EXPECT_EQ(DIR_ReadSauce(path.c_str()), 0);
    EXPECT_EQ(Log(), Lines{"BAD SEEK"});
    EXPECT_STREQ(SauceTitle, "");
}

TEST_F(SauceTest, FileThatIsJustTheRecordIsRead) {
    // Exactly 128 bytes, the smallest file that can hold a record: the seek lands on offset 0.
    const std::string path = Put("BARE.ANS", Record({.title = "Bare"}));
    EXPECT_EQ(DIR_ReadSauce(path.c_str()), 1);
    EXPECT_STREQ(SauceTitle, "Bare");
    EXPECT_EQ(Log(), Lines{"SAUCEBlock loaded, D:\\BARE.ANS"});
}

struct IdCase {
    const char* id;
    int16_t found;
};

// Makes a failure show the ID; gtest would otherwise print the bytes of the struct.
void PrintTo(const IdCase& c, std::ostream* os) {
    *os << '"' << c.id << '"';
}

class SauceIdTest : public SauceTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(SauceIdTest, IdIsComparedIgnoringCase) {
    const std::string path = Put("PIC.ANS", "art" + Record({.id = GetParam().id}));
    EXPECT_EQ(DIR_ReadSauce(path.c_str()), GetParam().found);
    // The block is loaded (and logged) before its ID is looked at.
    EXPECT_EQ(Log(), Lines{"SAUCEBlock loaded, D:\\PIC.ANS"});
}

// SAUCF and XAUCE differ in the last and the first letter, so a comparison that skips either end
// would fail.
INSTANTIATE_TEST_SUITE_P(Ids, SauceIdTest,
                         ::testing::Values(IdCase{"SAUCE", 1}, IdCase{"sauce", 1},
                                           IdCase{"SaUcE", 1}, IdCase{"SAUCF", 0},
                                           IdCase{"XAUCE", 0}, IdCase{"SAUC", 0},
                                           IdCase{"COMNT", 0}),
                         [](const auto& info) { return testnames::Identifier(info.param.id); });

// Both fields are full, so the record has no blank or zero to end them. A reader that missed the
// width would run from the title into the author, and from the author into GROUPNAME.
TEST_F(SauceTest, FullTitleAndAuthorAreTakenAlone) {
    const std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
    const std::string author = "abcdefghijklmnopqrst";
    ASSERT_EQ(title.size(), 35u);
    ASSERT_EQ(author.size(), 20u);
    const std::string path =
        Put("FULL.ANS", Record({.title = title, .author = author, .group = "GROUPNAME"}));
    ASSERT_EQ(DIR_ReadSauce(path.c_str()), 1);
    EXPECT_EQ(std::string(SauceTitle), title);
    EXPECT_EQ(std::string(SauceAuthor), author);
}

// The field is a std::string because two cases contain zero bytes, which a plain C string could
// not carry.
struct TrimCase {
    std::string field;
    const char* taken;
};

void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << '"' << c.taken << '"';
}

class SauceTrimTest : public SauceTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(SauceTrimTest, TrailingWhiteSpaceGoesButTheFirstCharacterStays) {
    std::string record = Record({});
    std::string title = GetParam().field;
    title.resize(35, ' ');
    record.replace(7, 35, title);
    // The author gets the first 20 characters of the same text. The cases keep their visible part
    // within that width, so one expected value serves both fields.
    record.replace(42, 20, title.substr(0, 20));
    const std::string path = Put("TRIM.ANS", record);
    ASSERT_EQ(DIR_ReadSauce(path.c_str()), 1);
    EXPECT_STREQ(SauceTitle, GetParam().taken);
    EXPECT_STREQ(SauceAuthor, GetParam().taken);
}

// An empty field is all blanks and is cut back to one, because the first character is kept. The
// text ends at the first zero byte, so "padded" is lost, and a field that begins with a zero also
// reads as a single blank. The explicit length 10 is what carries the text past the embedded zero.
INSTANTIATE_TEST_SUITE_P(Fields, SauceTrimTest,
                         ::testing::Values(TrimCase{"Dark Side", "Dark Side"}, TrimCase{"", " "},
                                           TrimCase{" Indented ", " Indented"},
                                           TrimCase{"Tabbed\t\t", "Tabbed"},
                                           TrimCase{std::string("Nul\0padded", 10), "Nul"},
                                           TrimCase{std::string(20, '\0'), " "}),
                         [](const auto& info) { return testnames::Identifier(info.param.field); });

TEST_F(SauceTest, RecordIsReadByteForByteBehindTheEndOfFileMark) {
    // Text mode would stop at the ^Z that ends the art and translate the CR LF pairs.
    const std::string path = Put("EOF.BIN", "art\r\n\x1A" + Record({.title = "Line\r\nEnd",
                                                                    .data_type = 5,
                                                                    .file_type = 80,
                                                                    .file_size = 0x0A0D1A0D}));
    ASSERT_EQ(DIR_ReadSauce(path.c_str()), 1);
    EXPECT_STREQ(SauceTitle, "Line\r\nEnd");
    const uint32_t file_size = SauceRecord.FileSize;  // a packed field: copied, not bound
    // Stored low byte first, this number puts a ^Z and a CR LF pair inside the binary part of the
    // record too.
    EXPECT_EQ(file_size, 0x0A0D1A0Du);
    EXPECT_EQ(SauceRecord.DataType, 5);
    EXPECT_EQ(SauceRecord.FileType, 80);
}

TEST_F(SauceTest, OnlyTheLastBytesAreLookedAt) {
    // The extra byte shifts the window by one: the last 128 bytes begin with AUCE, and the ID does
    // not match.
    const std::string path = Put("LATE.ANS", "art" + Record({}) + "\x1A");
    EXPECT_EQ(DIR_ReadSauce(path.c_str()), 0);
}

TEST_F(SauceTest, NothingIsReadWhileDetectionIsOff) {
    SAUCEDetect = 0;
    // The record is a good one, so the 0 comes from the switch. The empty log shows that no block
    // was loaded either.
    const std::string path = Put("PIC.ANS", Record({}));
    EXPECT_EQ(DIR_ReadSauce(path.c_str()), 0);
    EXPECT_EQ(Log(), Lines{});
}

TEST_F(SauceTest, MissingFileOrPathHasNoRecord) {
    EXPECT_EQ(DIR_ReadSauce("D:\\NONE.ANS"), 0);
    EXPECT_EQ(DIR_ReadSauce(nullptr), 0);
    // Unlike a file that is too short, a missing one leaves no BAD SEEK line.
    EXPECT_EQ(Log(), Lines{});
}

TEST_F(SauceTest, RecordStaysUntilTheNextSuccessfulRead) {
    const std::string good = Put("GOOD.ANS", Record({.title = "Kept"}));
    // 14 bytes, so this read fails at the seek, before a new block is loaded over the old one. The
    // title alone therefore does not tell whether the latest file had a record; the return value
    // does.
    const std::string plain = Put("SHORT.ANS", "no record here");
    ASSERT_EQ(DIR_ReadSauce(good.c_str()), 1);
    ASSERT_EQ(DIR_ReadSauce(plain.c_str()), 0);
    EXPECT_STREQ(SauceTitle, "Kept");
}

struct TypeCase {
    uint8_t data_type, file_type, type;
};

// Printed as int, since uint8_t would come out as a character.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << "DataType " << int(c.data_type) << " FileType " << int(c.file_type);
}

class SauceTypeTest : public SauceTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(SauceTypeTest, DataTypeAndFileTypeGiveTheEntryType) {
    const std::string path =
        Put("TYPED.ANS",
            Record({.data_type = GetParam().data_type, .file_type = GetParam().file_type}));
    ASSERT_EQ(DIR_ReadSauce(path.c_str()), 1);
    EXPECT_EQ(DIR_TypeFromSauce(), GetParam().type);
}

// A file type has meaning only together with its data type: 2 is FT_ANIM under data type 1 but
// FT_ANSI under 0 and 2. Data type 5 gives FT_BIN for both ends of the range, 0 and 255, while 6
// gives FT_XBIN for file type 0 and not for 1. Pairs without a type of their own fall back to
// FT_ANSI.
INSTANTIATE_TEST_SUITE_P(
    Table, SauceTypeTest,
    ::testing::Values(TypeCase{1, 0, FT_ANSI}, TypeCase{1, 1, FT_ANSI}, TypeCase{1, 2, FT_ANIM},
                      TypeCase{1, 3, FT_RIP}, TypeCase{1, 4, FT_PCBOARD}, TypeCase{1, 5, FT_AVATAR},
                      TypeCase{1, 6, FT_ANSI}, TypeCase{1, 8, FT_TUNDRA}, TypeCase{6, 0, FT_XBIN},
                      TypeCase{2, 0, FT_GIF}, TypeCase{2, 1, FT_PCX}, TypeCase{2, 11, FT_JPEG},
                      TypeCase{2, 2, FT_ANSI}, TypeCase{5, 0, FT_BIN}, TypeCase{5, 255, FT_BIN},
                      TypeCase{0, 2, FT_ANSI}, TypeCase{3, 0, FT_ANSI}, TypeCase{6, 1, FT_ANSI},
                      TypeCase{255, 11, FT_ANSI}),
    [](const auto& info) {
        return "DataType" + std::to_string(info.param.data_type) + "_FileType" +
               std::to_string(info.param.file_type);
    });

// The list builder takes description, author and type from the records it finds.
class SauceListTest : public SauceTest {
  protected:
    // Runs after the base constructor has reset the modules, so the reset cannot undo it. The
    // array stands in for the table that I_InitMem would provide.
    SauceListTest() { FileList = entries; }
    // Looks among the files alone, by their lower-case list name, and returns null when there is
    // no match; callers assert on that before they read the entry.
    const FileEntry* Entry(const char* name) {
        for (int i = 0; i < FileCount; ++i) {
            if (std::strcmp(FileList[i].name, name) == 0) return &FileList[i];
        }
        return nullptr;
    }
    FileEntry entries[kFileListSize] = {};
};

TEST_F(SauceListTest, RecordsTurnFilesIntoAnimAndBinEntries) {
    DebugMode = 0;
    Put("MOVIE.ANS", "\x1b[2J" + Record({.title = "Moving Pictures",
                                         .author = "abcdefghijklmnopqrst",
                                         .data_type = 1,
                                         .file_type = 2}));
    // The name says GIF and data type 5 says binary; the record wins over the extension.
    Put("PANEL.GIF", std::string(300, 'b') + Record({.title = "Binary", .data_type = 5}));
    Put("PLAIN.ANS", "no record");
    DIR_InitFileList();

    const FileEntry* movie = Entry("movie.ans");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->type, FT_ANIM);
    EXPECT_STREQ(movie->description, "Moving Pictures");
    // The author fills all 20 characters, so its length comes from DIR_AuthorLength and not from a
    // search for a terminator.
    EXPECT_EQ(std::string(movie->author, size_t(DIR_AuthorLength(*movie))), "abcdefghijklmnopqrst");

    const FileEntry* panel = Entry("panel.gif");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->type, FT_BIN);
    EXPECT_STREQ(panel->description, "Binary");

    const FileEntry* plain = Entry("plain.ans");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->type, FT_ANSI);
    EXPECT_STREQ(plain->description, "");
}

}  // namespace
