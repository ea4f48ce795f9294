/*
 * Files of character and attribute pairs are loaded into the line store and compared with the
 * bytes they were built from. The test data gives each offset a computed value, so a shifted or
 * swapped cell shows up, and a SAUCE tail can be added to set the width and the number of bytes to
 * read. A row takes two bytes per column, and a normal load reports the number of whole rows minus
 * three. The checks take the row width from PictureColumns, so they must follow the load. The last
 * tests rename entries for the bitmap action and load random files.
 */
#include "decode/bin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "../store/store_fixture.h"
#include "browser/config.h"
#include "browser/sauce.h"
#include "runtime/dir.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"

namespace {

// A recognisable byte for every offset of the cell data.
uint8_t DataByte(size_t offset) {
    // The product alone repeats every 256 bytes; the added high part shifts each block, so offset
    // 0 gives 1 and offset 256 gives 2.
    return uint8_t(offset * 31 + (offset >> 8) + 1);
}

std::string CellData(size_t bytes) {
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) data[i] = char(DataByte(i));
    return data;
}

// The end mark, a comment block of one line, and the record.
std::string SauceTail(uint8_t file_type, uint32_t file_size, uint8_t data_type = 5) {
    SauceBlock block{};
    std::memcpy(block.ID, "SAUCE", 5);
    std::memcpy(block.Version, "00", 2);
    // SAUCE text fields are padded with blanks, not zeros.
    std::memset(block.Title, ' ', sizeof block.Title);
    std::memset(block.Author, ' ', sizeof block.Author);
    std::memset(block.Group, ' ', sizeof block.Group);
    block.FileSize = file_size;
    block.DataType = data_type;
    block.FileType = file_type;
    block.Comments = 1;
    // The literal is split because a hex escape takes every hex digit after it: joined up, the C
    // of COMNT would become part of the number.
    std::string tail =
        "\x1a"
        "COMNT" +
        std::string(64, '@');
    tail.append(reinterpret_cast<const char*>(&block), sizeof block);
    return tail;
}

class BinTest : public storetest::StoreTest {
  protected:
    void SetUp() override { Start(512); }
    // A test may call this again to boot with less memory, which also clears the store and turns
    // SAUCE detection back on.
    void Start(uint32_t ems_pages) {
        Boot(EmsPages(ems_pages));
        ASSERT_EQ(I_InitMem(), 0);
        LS_Clear();
        SAUCEDetect = 1;  // as KOLBRIN.CNF usually has it
    }
    void TearDown() override {
        // The reader is released first, while what the base class set up still stands.
        RD_Release();
        StoreTest::TearDown();
    }
    int16_t Load(const std::string& bytes, const std::string& name = "PIC.BIN") {
        return BIN_Load(MakeFile(name, bytes).c_str());
    }
    // Every cell of lines 0 .. rows - 1 holds the file's bytes in order, and the spare
    // cells stay cleared.
    void ExpectRowsFromData(int32_t rows) {
        // The row width comes from the last load, so a wrong width also shows up as wrong bytes. A
        // failed ASSERT here leaves only this helper; the calling test goes on.
        const int32_t w = PictureColumns;
        for (int32_t line = 0; line < rows; ++line) {
            const ScreenCell* cells = LS_Line(line);
            ASSERT_NE(cells, nullptr) << line;
            for (int32_t x = 0; x < w; ++x) {
                const size_t at = size_t(line) * size_t(2 * w) + size_t(2 * x);
                ASSERT_EQ(cells[x].character, DataByte(at)) << line << "," << x;
                ASSERT_EQ(cells[x].attribute, DataByte(at + 1)) << line << "," << x;
            }
            // Each stored line is two cells wider than the picture, and file data must not run
            // over into them.
            for (int32_t x = w; x < w + 2; ++x) {
                ASSERT_EQ(cells[x].character, 0) << "spare " << line;
                ASSERT_EQ(cells[x].attribute, 0) << "spare " << line;
            }
        }
    }
    bool LineBlank(int32_t line) {
        const ScreenCell* cells = LS_Line(line);
        // A line the store cannot supply counts as blank, so true does not prove that the line
        // exists.
        if (cells == nullptr) return true;
        for (int32_t x = 0; x < PictureColumns + 2; ++x) {
            if (cells[x].character != 0 || cells[x].attribute != 0) return false;
        }
        return true;
    }
};

TEST_F(BinTest, ScreenDumpWithoutSauceIsReadAs160ColumnRows) {
    // 4000 bytes hold 12 whole rows of 320, which gives 9, and 160 bytes more that fill half of
    // the next row.
    EXPECT_EQ(Load(CellData(4000)), 9);
    EXPECT_EQ(PictureLength, 9);
    EXPECT_EQ(PictureColumns, 160);
    EXPECT_EQ(LinesPerPage, 50);
    ExpectRowsFromData(12);
    // The last 160 bytes are stored in line 12 though not counted.
    const ScreenCell* partial = LS_Line(12);
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(partial[x].character, DataByte(3840 + 2 * size_t(x))) << x;
    }
    EXPECT_EQ(partial[80].character, 0);
    EXPECT_TRUE(LineBlank(13));
}

TEST_F(BinTest, SauceFileSizeKeepsTheRecordOutOfThePicture) {
    const size_t data = 10 * 320;
    // The size in the record covers the cells only, so reading stops before the end mark and row
    // 10 stays blank.
    EXPECT_EQ(Load(CellData(data) + SauceTail(80, uint32_t(data))), 7);
    EXPECT_EQ(PictureColumns, 160);
    EXPECT_EQ(LinesPerPage, 50);
    ExpectRowsFromData(10);
    EXPECT_TRUE(LineBlank(10));
}

TEST_F(BinTest, FileSizePastTheEndStopsAtTheEndOfTheFile) {
    const std::string file = CellData(6 * 320) + SauceTail(80, 0xFFFFFFFFu);
    // The size is beyond the file, so the file's own length decides: 1920 bytes of cells and the
    // tail still make only six whole rows, giving 3.
    EXPECT_EQ(Load(file), int16_t(file.size() / 320 - 3));
    ExpectRowsFromData(6);
    // What follows the data is read as cells too.
    EXPECT_EQ(LS_Line(6)[0].character, 0x1a);
}

TEST_F(BinTest, FileSizeSmallerThanTheDataTakesOnlyThat) {
    // The budget of 807 bytes makes five rows of 160 and 7 bytes over, so the length is 2 although
    // the file holds 20 rows.
    EXPECT_EQ(Load(CellData(20 * 80) + SauceTail(40, 5 * 160 + 7)), 2);
    ExpectRowsFromData(5);
    // Byte 807 is the first one past the budget: cell 3's attribute.
    EXPECT_EQ(LS_Line(5)[3].character, DataByte(5 * 160 + 6));
    EXPECT_EQ(LS_Line(5)[3].attribute, 0);
}

struct WidthCase {
    const char* name;
    // The SAUCE file type holds half the width in columns.
    uint8_t file_type;
    int16_t columns;
    int16_t lines_per_page;
};

class BinWidthTest : public BinTest, public testing::WithParamInterface<WidthCase> {};

// Enough rows to cross from page 0 into page 1.
TEST_P(BinWidthTest, SauceFileTypeSetsTheGeometry) {
    const WidthCase& c = GetParam();
    // Five rows more than a page holds, so the check also covers the step to the next page.
    const int32_t rows = c.lines_per_page + 5;
    const size_t data = size_t(rows) * size_t(2 * c.columns);
    EXPECT_EQ(Load(CellData(data) + SauceTail(c.file_type, uint32_t(data))), rows - 3);
    EXPECT_EQ(PictureColumns, c.columns);
    EXPECT_EQ(LinesPerPage, c.lines_per_page);
    ExpectRowsFromData(rows);
    EXPECT_TRUE(LineBlank(rows));
}

// Lines per page are 8000 divided by the columns, rounded down: 510 columns give 15 and 66 give
// 121.
const WidthCase kWidths[] = {
    {"FileType40", 40, 80, 100}, {"FileType80", 80, 160, 50}, {"Narrowest", 1, 2, 4000},
    {"Widest", 255, 510, 15},    {"OddWidth", 33, 66, 121},
};

INSTANTIATE_TEST_SUITE_P(Widths, BinWidthTest, testing::ValuesIn(kWidths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BinTest, FileTypeZeroGivesAnEmptyPicture) {
    // A width of zero cannot be divided into rows, so the load gives 0 instead of rows minus
    // three.
    EXPECT_EQ(Load(CellData(4000) + SauceTail(0, 4000)), 0);
    EXPECT_EQ(PictureLength, 0);
    // The geometry must stay positive even here, since other code may divide by it.
    EXPECT_GT(PictureColumns, 0);
    EXPECT_GT(LinesPerPage, 0);
    EXPECT_TRUE(LineBlank(0));
    EXPECT_EQ(RD_AtEnd, 0);
}

TEST_F(BinTest, AnySauceRecordSetsTheWidthWhateverItsDataType) {
    EXPECT_EQ(Load(CellData(8 * 160) + SauceTail(40, 8 * 160, 1)), 5);
    EXPECT_EQ(PictureColumns, 80);
}

TEST_F(BinTest, SauceDetectionOffReadsTheWholeFileAt160Columns) {
    SAUCEDetect = 0;
    const std::string file = CellData(10 * 160) + SauceTail(40, 10 * 160);
    // The tail is now read as cells too: 1600 bytes of data and 198 of tail make five whole rows
    // of 320. Those five are exactly the ten 80-column rows of data.
    EXPECT_EQ(Load(file), int16_t(file.size() / 320 - 3));
    EXPECT_EQ(PictureColumns, 160);
    ExpectRowsFromData(5);
}

TEST_F(BinTest, MissingFileIsRefused) {
    EXPECT_EQ(BIN_Load("D:\\NONE.BIN"), -1);
    EXPECT_EQ(PictureLength, 0);
    EXPECT_TRUE(LineBlank(0));
    EXPECT_EQ(BIN_Load(nullptr), -1);
}

TEST_F(BinTest, RowsPastTheStoreAreCut) {
    // Boots again with only 10 pages of expanded memory, so that the store is smaller than the
    // file.
    Start(10);
    PictureColumns = 160;  // the geometry the load is about to set
    LinesPerPage = 50;
    // LineLimit depends on the geometry, so it is read only after the columns and page size are
    // set.
    const int32_t limit = LineLimit;
    ASSERT_GT(limit, 0);
    EXPECT_EQ(Load(CellData(size_t(limit + 40) * 320)), limit - 3);
    ExpectRowsFromData(limit);
}

TEST_F(BinTest, RowsPastASixteenBitLengthAreNotRead) {
    PictureColumns = 2;  // the geometry the load is about to set
    LinesPerPage = 4000;
    // The store must have room for more rows than a 16-bit length can count; otherwise the store
    // would do the cutting and the test would prove nothing.
    ASSERT_GT(int32_t(LineLimit), 32767 + 10);
    const size_t data = size_t(32767 + 10) * 4;
    // Two columns make rows of 4 bytes. Of the 32777 rows in the file, 32767 are kept, numbered 0
    // to 32766, and the length is 32764.
    EXPECT_EQ(Load(CellData(data) + SauceTail(1, uint32_t(data))), 32767 - 3);
    EXPECT_TRUE(LineBlank(32767));
}

TEST_F(BinTest, WithoutExpandedMemoryThePagesStillHoldTheRows) {
    Start(0);
    const std::string file = CellData(120 * 160) + SauceTail(40, 120 * 160);
    const int16_t length = Load(file);
    ASSERT_GT(int32_t(LineLimit), 0);
    // The file has 120 rows, but the store may hold fewer without expanded memory, so the smaller
    // number counts.
    EXPECT_EQ(length, std::min<int32_t>(LineLimit, 120) - 3);
    ExpectRowsFromData(length + 3);
}

TEST_F(BinTest, MakePictureRenamesTheEntryAndShowsNothing) {
    MakeFile("LOGO.BIN", CellData(4000));
    rt::setdisk(3);  // the entry's name is relative to the current directory, D:'s root
    char entry[kBinNameRoom] = "LOGO.BIN";
    EXPECT_EQ(BIN_View(entry, kBinActionBmp), 0);
    EXPECT_STREQ(entry, "LOGO.BMP");
    EXPECT_EQ(PictureLength, 9);  // the picture was read for the writer
    ExpectRowsFromData(12);
}

TEST_F(BinTest, MakePictureNamesKeepWithinTheEntry) {
    MakeFile("PIC.BIN", CellData(4000));
    rt::setdisk(3);
    struct {
        const char* before;
        size_t room;
        const char* after;
    } const kCases[] = {
        {"D:\\PIC.BIN", 13, "D:\\PIC.BMP"},
        {"PIC.BIN", 6, "P.BMP"},
        // No picture to read, so no bitmap: the entry keeps its name.
        {"NOEXT", 13, "NOEXT"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.before);
        char path[32];
        // The filler beyond the name shows any write outside the entry's room.
        std::memset(path, '#', sizeof path);
        std::strcpy(path, c.before);
        // A room of 6 holds P, .BMP and the closing zero. The file is still found under its full
        // name, so the cut applies to the new name only.
        EXPECT_EQ(BIN_View(path, kBinActionBmp, c.room), 0);
        EXPECT_STREQ(path, c.after);
        for (size_t i = std::max(c.room, std::strlen(c.before) + 1); i < sizeof path; ++i) {
            EXPECT_EQ(path[i], '#') << i;
        }
    }
}

// Random bytes, records cut short, and SAUCE records with every kind of count: the load
// stays inside the store and reports a length that matches what it kept.
TEST_F(BinTest, HostileFilesLoadWithinTheStore) {
    // The fixed seed makes every run load the same files, so a failing round can be repeated.
    std::mt19937 random(7);
    auto bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = char(random());
        return s;
    };
    // The sizes sit around the limits: 319 and 320 on either side of one 160-column row, and the
    // largest signed and unsigned 32-bit values.
    const uint32_t kSizes[] = {0, 1, 7, 319, 320, 65535, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        LS_Clear();
        std::string file = bytes(size_t(random() % 70000));
        if (round % 3 != 0) {
            file += SauceTail(uint8_t(random()), kSizes[random() % std::size(kSizes)],
                              uint8_t(random()));
        }
        // Takes off 0 to 128 bytes, from nothing up to a whole SAUCE record.
        if (round % 5 == 4) file.resize(file.size() - size_t(random() % 129));  // record cut
        const int16_t length = Load(file);
        // Zero whole rows give -3, the lowest length a load that opened its file may report.
        ASSERT_GE(length, -3);
        EXPECT_EQ(length, PictureLength);
        EXPECT_LE(length + 3, int32_t(LineLimit));
        EXPECT_LE(size_t(length + 3) * size_t(2 * PictureColumns), file.size());
        // Row length + 2 is the last one counted and must be readable; the max keeps the index at
        // 0 or above when no rows were kept.
        ASSERT_NE(LS_Line(std::max(0, length + 2)), nullptr);
    }
    // An empty file, and one shorter than a record.
    EXPECT_EQ(Load(""), -3);
    EXPECT_EQ(Load("SAUCE00"), -3);
}

}  // namespace
