// Hostile input for the ANSI decoder: whatever the bytes, the decoding ends, writes nothing
// outside the pictures' line records and leaves a defined picture.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ansi_fixture.h"
#include "decode/ansi.h"
#include "machine/ems.h"
#include "runtime/io.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"

namespace ansitest {
namespace {

// A line of an 80-column picture is stored as 82 cells of two bytes, 164 bytes in all.
constexpr int32_t kRecordBytes = 2 * 82;
constexpr uint32_t kBiosDataArea = 0x400, kBiosDataAreaSize = 0x100;

// Base of the tests here: decodes a file while watching the whole machine memory, and offers
// Picture and Drawn to look through everything stored. The derived classes choose the memory
// set-up in SetUp.
class GuardedTest : public AnsiTest {
  protected:
    // Decodes the file and checks what the decoding touched: outside the line records (and
    // the reader's and the DOS calls' buffers, the BIOS data, the video window and the
    // expanded-memory frame) the machine's memory is as before, and no page holds anything
    // past its records.
    int32_t DecodeGuarded(const std::string& path) {
        uint8_t* memory = machine->mem.data();
        // The copy has to be taken after the file is written and right before decoding, so that
        // every difference found later comes from the decoding or from the page selection below.
        const std::vector<uint8_t> before(memory, memory + pc::kMemorySize);
        const int32_t length = ANSI_LoadPicture(path.c_str());
        EXPECT_GE(length, -1);
        EXPECT_LT(length, int32_t(LineLimit));
        EXPECT_EQ(PictureLength, length);

        std::vector<bool> changeable(pc::kMemorySize, false);
        // Marks a range as free to change. The start must point into the machine's memory, as the
        // offset is taken from its beginning; a range reaching past the end is cut off there.
        auto allow = [&](const uint8_t* start, size_t bytes) {
            const size_t at = size_t(start - memory);
            for (size_t i = at; i < at + bytes && i < changeable.size(); ++i) changeable[i] = true;
        };
        allow(FileBuffer, kFileBufferSize);
        allow(memory + pc::Linear(rt::TransferArea().segment, 0), rt::Transfer::kSize);
        allow(memory + kBiosDataArea, kBiosDataAreaSize);  // the clock ticks on
        allow(memory + pc::kVideoWindowStart, pc::kVideoWindowSize);
        allow(memory + pc::Linear(pc::kEmsFrameSegment, 0), 4 * pc::kEmsPageSize);
        // Without expanded memory this is 776 / 97 = 8 pages. The 97 records of a page take 97 *
        // 164 = 15,908 of its 16,384 bytes, which leaves 476 that must stay zero.
        const int32_t pages = int32_t(LineLimit) / LinesPerPage;
        const int32_t records = LinesPerPage * kRecordBytes;
        for (int32_t page = 0; page < pages; ++page) {
            EXPECT_EQ(LS_SelectPage(page), 0);
            const uint8_t* bytes = LS_Page();
            // Only a page inside the machine's memory has an offset to allow, and then just its
            // records, not the tail behind them.
            if (bytes >= memory && bytes < memory + pc::kMemorySize) allow(bytes, records);
            int32_t stray = 0;
            // The expanded-memory frame was allowed as a whole above, so the comparison below
            // cannot see a write behind the records there; this count does, page by page.
            for (int32_t i = records; i < int32_t(pc::kEmsPageSize); ++i) stray += bytes[i] != 0;
            EXPECT_EQ(stray, 0) << "page " << page;
        }
        // Counted first and checked once, so a run of stray writes gives one failure instead of
        // one for each byte.
        int32_t changed = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            changed += !changeable[i] && memory[i] != before[i];
        }
        EXPECT_EQ(changed, 0);
        return length;
    }
    // MakeFile runs before the other overload is entered, so writing the file is not part of what
    // is compared.
    int32_t DecodeGuarded(const std::string& bytes, const char* name) {
        return DecodeGuarded(MakeFile(name, bytes));
    }
    // Every stored record, for comparing pictures.
    std::string Picture() {
        // Takes in all lines up to the limit, also those behind the picture's length, so leftovers
        // there make two pictures differ too.
        std::string all;
        for (int32_t line = 0; line < LineLimit; ++line) {
            all.append(reinterpret_cast<const char*>(LS_Line(line)), kRecordBytes);
        }
        return all;
    }
    // Searches every line up to the limit, where Find stops after 40 by default: a cursor sent far
    // down could have drawn anywhere.
    bool Drawn(uint8_t marker) {
        for (int32_t line = 0; line < LineLimit; ++line) {
            for (int32_t x = 0; x < 82; ++x) {
                if (Cell(line, x).character == marker) return true;
            }
        }
        return false;
    }
};

class AnsiHostileTest : public GuardedTest, public ::testing::WithParamInterface<MemoryProfile> {
  protected:
    // Replaces the default memory, so each test runs with 776, 12,416 and 970 lines to decode
    // into.
    void SetUp() override { Start(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Memory, AnsiHostileTest, ::testing::ValuesIn(kMemoryProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The same seed gives the same bytes in every run. With an alphabet, a character listed three
// times comes up about three times as often as one listed once.
std::string RandomBytes(uint32_t seed, size_t size, const std::string& alphabet = "") {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        const uint32_t r = random();
        b = alphabet.empty() ? char(r) : alphabet[r % alphabet.size()];
    }
    return bytes;
}

TEST_P(AnsiHostileTest, RandomBytes) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        DecodeGuarded(RandomBytes(seed, 256 * 1024), "RANDOM.ANS");
    }
}

TEST_P(AnsiHostileTest, RandomEscapeSequences) {
    // Mostly sequence syntax, with few end marks, so the parser sees every kind of nonsense.
    const std::string alphabet = "\x1b\x1b\x1b[[[;;;0123456789--+  ABCDHJhmsuZf\t\n\r.#\x1a";
    for (uint32_t seed : {4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        std::string bytes = RandomBytes(seed, 64 * 1024, alphabet);
        for (char& b : bytes) {
            // An end mark stays only at offsets 0, 97, 194 and so on; elsewhere it becomes a dot,
            // so the decoder gets further into the file.
            if (b == '\x1a' && (&b - bytes.data()) % 97 != 0) b = '.';
        }
        const int32_t length = DecodeGuarded(bytes, "SEQ.ANS");
        const std::string first = Picture();
        // The same bytes always make the same picture.
        ANSI_ResetModule();
        EXPECT_EQ(DecodeGuarded(bytes, "SEQ.ANS"), length);
        // Compared inside EXPECT_TRUE so that a failure does not print both pictures, each about 2
        // MB with the default memory.
        EXPECT_TRUE(Picture() == first);
    }
}

struct ExtremeCase {
    const char* name;
    std::string sequence;
    bool ends;      // the cursor reached the line limit: nothing more is drawn
    Position x_at;  // where "X" lands, {-1, -1} when it is dropped
    Position y_at;  // where the "Y" after it lands
};

class AnsiExtremeTest : public GuardedTest, public ::testing::WithParamInterface<ExtremeCase> {
  protected:
    // The smallest line limit, 776, so that a count such as 32767 lies far beyond it.
    void SetUp() override { Start(kNoEms); }
};

TEST_P(AnsiExtremeTest, CursorStaysInsideThePicture) {
    const ExtremeCase& c = GetParam();
    // From row 5, column 5.
    const int32_t length = DecodeGuarded("\n\n\n\n\n     " + c.sequence + "XY", "FAR.ANS");
    if (c.ends) {
        EXPECT_EQ(length, LineLimit - 1);
        EXPECT_FALSE(Drawn('X'));
        EXPECT_FALSE(Drawn('Y'));
        return;
    }
    EXPECT_EQ(Find('X'), c.x_at);
    EXPECT_EQ(Find('Y'), c.y_at);
    EXPECT_EQ(length, c.y_at.line - 1);
}

// Must stand before kExtremes, which is built from it when the program starts; within a file such
// objects are set up in the order they are written.
const std::string kDigits(10000, '9');

// Too far right, X is dropped at the edge and Y starts the next line. A negative count reverses
// the direction, so -32768A runs down into the limit. Digits are cut, not added up without end:
// the 7 behind ten thousand zeros is lost and the cursor stays at 5, 5. In the last case X itself
// is the final letter of the sequence, so it is not drawn.
const ExtremeCase kExtremes[] = {
    {"RightToTheLastColumn", Csi("32767C"), false, kNowhere, {6, 0}},
    {"RightBeyond16Bits", Csi("99999999999999999999C"), false, kNowhere, {6, 0}},
    {"RightByMinimum", Csi("-32768C"), false, {5, 0}, {5, 1}},
    {"LeftByMaximum", Csi("32767D"), false, {5, 0}, {5, 1}},
    {"LeftByMinimum", Csi("-32768D"), false, kNowhere, {6, 0}},
    {"UpByMaximum", Csi("32767A"), false, {0, 5}, {0, 6}},
    {"UpByMinimum", Csi("-32768A"), true, kNowhere, kNowhere},
    {"DownByMaximum", Csi("32767B"), true, kNowhere, kNowhere},
    {"DownByMinimum", Csi("-32768B"), false, {0, 5}, {0, 6}},
    {"PlaceAtMaximum", Csi("32767;32767H"), true, kNowhere, kNowhere},
    {"PlaceAtMinimum", Csi("-32768;-32768H"), false, {0, 0}, {0, 1}},
    {"PlaceAtLastColumn", Csi("1;32767H"), false, kNowhere, {1, 0}},
    {"TenThousandTabs", std::string(10000, '\t'), false, kNowhere, {6, 0}},
    {"TenThousandDigitsRight", Csi(kDigits + "C"), false, kNowhere, {6, 0}},
    {"TenThousandDigitsDown", Csi(kDigits + "B"), true, kNowhere, kNowhere},
    {"TenThousandDigitsRow", Csi(kDigits + ";5H"), true, kNowhere, kNowhere},
    {"TenThousandZeroesCutBeforeTheSeven",
     Csi(std::string(10000, '0') + "7C"),
     false,
     {5, 5},
     {5, 6}},
    {"TenThousandSemicolons", Csi(std::string(10000, ';') + "H"), false, {0, 0}, {0, 1}},
    {"TenThousandDigitsColour", Csi("1;" + kDigits + "m"), false, {5, 5}, {5, 6}},
    {"TenThousandDigitsUnknownFinal", Csi(kDigits), false, kNowhere, {5, 5}},
};

INSTANTIATE_TEST_SUITE_P(Extremes, AnsiExtremeTest, ::testing::ValuesIn(kExtremes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(AnsiHostileTest, EmptyFileIsAnEmptyPicture) {
    // Leaves an older picture in the store, so the blank first cell afterwards shows that even an
    // empty file clears it.
    Load("OLD\n");
    EXPECT_EQ(DecodeGuarded("", "EMPTY.ANS"), -1);
    EXPECT_TRUE(Blank(0, 0));
    EXPECT_EQ(RD_AtEnd, 1);
}

TEST_P(AnsiHostileTest, SixtyFourTaggedFilesAndMore) {
    // The struct holds nothing but the array, so the names in the vector lie back to back, as a
    // plain array of slots would.
    struct Slot {
        char slot[kAnsiTagSlot];
    };
    std::vector<Slot> names(100);
    MakeFile("NOISE.ANS", RandomBytes(8, 8 * 1024));
    for (Slot& s : names) SlotCopy(s.slot, "D:\\NOISE.ANS");
    // A name filling its whole slot has no end: it names no file.
    std::memset(names[1].slot, 'A', kAnsiTagSlot);
    const int32_t length = ANSI_LoadTagged(&names[0].slot, int16_t(names.size()));
    // Of the 100 names 64 count, which makes 5,120 columns. A record is then 5,122 cells or 10,244
    // bytes, and only one fits into a page of 16,384.
    EXPECT_EQ(PictureColumns, 80 * 64);
    EXPECT_EQ(LinesPerPage, 1);
    EXPECT_GE(length, -1);
    EXPECT_LT(length, int32_t(LineLimit));
}

// Large files: one whose cursor keeps coming home, so every byte is read, and one of line
// feeds only, which the line limit cuts short.
class AnsiHugeFileTest : public GuardedTest {
  protected:
    void SetUp() override { Start(kDefaultEms); }
    // Writes whole blocks until 50 MB are reached, so the file always ends with a complete block.
    // The stream closes on return, before anything is decoded.
    std::string WriteHugeFile(const std::string& block) {
        const std::string path = scratch / "HUGE.ANS";
        std::ofstream out(path, std::ios::binary);
        for (size_t written = 0; written < kHugeSize; written += block.size()) out << block;
        return "D:\\HUGE.ANS";
    }
    static constexpr size_t kHugeSize = size_t(50) << 20;
};

TEST_F(AnsiHugeFileTest, FiftyMegabytesOfRedrawnScreens) {
    std::string block = Csi("H");
    for (int line = 0; line < 24; ++line) {
        block +=
            Csi(std::to_string(31 + line % 7) + "m") + std::string(79, char('a' + line)) + "\r\n";
    }
    const int32_t length = DecodeGuarded(WriteHugeFile(block));
    EXPECT_EQ(length, 23);
    EXPECT_EQ(Text(23, 0, 79), std::string(79, 'x'));
    EXPECT_EQ(Cell(23, 0).attribute, 0x06);
    EXPECT_TRUE(Blank(24, 0));
    // The reader is free again.
    EXPECT_EQ(Load("after"), -1);
    EXPECT_EQ(Text(0, 0, 5), "after");
}

TEST_F(AnsiHugeFileTest, FiftyMegabytesOfLineFeeds) {
    const int32_t length = DecodeGuarded(WriteHugeFile(std::string(1 << 20, '\n')));
    // The limit of 12,416 lines is reached within the first of the fifty blocks.
    EXPECT_EQ(length, LineLimit - 1);
    EXPECT_EQ(Load("after"), -1);
}

}  // namespace
}  // namespace ansitest
