/*
 * Checks that the line store keeps picture lines intact however its memory is backed and whatever
 * the picture's geometry. The first group runs over each pairing of backing and geometry: it boots
 * a machine, sets the memory request, initialises memory and only then sets the geometry, from
 * which the line limit follows. Lines are written with a pattern that depends on line and byte,
 * then read back after other pages have been mapped. The second group looks at single rules with
 * fixed geometries, among them how many pages get mapped, what a bad page number gives, and what
 * happens before memory is set up.
 */
#include "store/line_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/config.h"
#include "store/memory.h"
#include "store_fixture.h"

namespace storetest {
namespace {

struct Geometry {
    int16_t columns;
    int16_t lines_per_page;
};

// How the store is backed, and the profile and request that give that backing.
struct Backing {
    const char* name;
    uint32_t ems_pages;
    int16_t request_kb;
    int16_t pages;
    int16_t large_pages;  // pages that hold more than 16 KB
};

// The request divided by 16 KB gives the page count: 256 KB is 16 pages and 8192 KB is 512. In the
// second row those use up all the manager has, so when each page needs two 16 KB pieces only 256
// remain. The last row has no expanded memory and holds 8 pages of either size.
constexpr Backing kBackings[] = {
    {"expanded", 512, 256, 16, 16},
    {"expanded, handle could not grow", 512, 8192, 512, 256},
    {"fallback", 0, 2048, 8, 8},
};

// A single ANSI picture, ZMR or one tagged picture, three tagged, 64 tagged, BIN 160 wide,
// and the narrowest BIN rows (4,000 two-cell lines, 32,000 bytes a page).
constexpr Geometry kGeometries[] = {{80, 97},  {80, 100}, {240, 33},
                                    {5120, 1}, {160, 50}, {2, 4000}};

uint8_t Pattern(int32_t line, int32_t byte) {
    return uint8_t(line * 131 + byte * 7 + 1);
}

class LineStoreTest : public StoreTest,
                      public ::testing::WithParamInterface<std::tuple<Backing, Geometry>> {
  protected:
    void SetUp() override {
        const Backing b = std::get<0>(GetParam());
        Boot(EmsPages(b.ems_pages));
        // The request must be set before I_InitMem, which takes the memory.
        EMS_Request = b.request_kb;
        ASSERT_EQ(I_InitMem(), 0);
        const Geometry g = std::get<1>(GetParam());
        PictureColumns = g.columns;
        LinesPerPage = g.lines_per_page;
    }
    // Two bytes for each cell and four more for the line: 80 columns make 164 bytes.
    int32_t RecordBytes() const { return 2 * PictureColumns + 4; }
    // With 80 columns, 97 lines take 15,908 bytes and fit in 16,384, while 100 lines take 16,400
    // and do not.
    bool Large() const { return int32_t(LinesPerPage) * RecordBytes() > 16384; }
    // The lines worth looking at: the first and last of each page, and one between.
    std::vector<int32_t> Probes() const {
        std::vector<int32_t> lines;
        const int32_t limit = LineLimit;
        for (int32_t page = 0; page * LinesPerPage < limit; ++page) {
            const int32_t first = page * LinesPerPage;
            lines.push_back(first);
            // The two conditions avoid listing a line twice on short pages. A page of 97 lines
            // gives offsets 0, 48 and 96; a page of one line gives only offset 0.
            if (LinesPerPage > 2) lines.push_back(first + LinesPerPage / 2);
            if (LinesPerPage > 1) lines.push_back(first + LinesPerPage - 1);
        }
        return lines;
    }
    void WriteLine(int32_t line) {
        // The pointer is used at once and not kept, since a later call may map another page in the
        // same place.
        ScreenCell* cells = LS_Line(line);
        ASSERT_NE(cells, nullptr) << line;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(cells);
        for (int32_t i = 0; i < RecordBytes(); ++i) bytes[i] = Pattern(line, i);
    }
    bool LineHolds(int32_t line) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(LS_Line(line));
        if (bytes == nullptr) return false;
        for (int32_t i = 0; i < RecordBytes(); ++i) {
            if (bytes[i] != Pattern(line, i)) return false;
        }
        return true;
    }
};

TEST_P(LineStoreTest, LineLimitCountsThePagesThatFitTheGeometry) {
    const Backing b = std::get<0>(GetParam());
    EXPECT_EQ(PageCount, b.pages);
    // With 80 by 97 and 16 pages the limit is 1,552; with 80 by 100 and 256 large pages it is
    // 25,600.
    EXPECT_EQ(int32_t(LineLimit), (Large() ? b.large_pages : b.pages) * int32_t(LinesPerPage));
    EXPECT_EQ(LS_Line(-1), nullptr);
    EXPECT_EQ(LS_Line(LineLimit), nullptr);
    EXPECT_NE(LS_Line(int32_t(LineLimit) - 1), nullptr);
}

TEST_P(LineStoreTest, EveryLineKeepsItsCellsWhateverIsMappedAfterIt) {
    const std::vector<int32_t> lines = Probes();
    for (int32_t line : lines) WriteLine(line);
    // Read back last page first, so every page is mapped again from elsewhere.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) EXPECT_TRUE(LineHolds(*it)) << *it;
    for (int32_t line : lines) EXPECT_TRUE(LineHolds(line)) << line;
}

TEST_P(LineStoreTest, TheCurrentPageIsTheSameMemoryAsItsLines) {
    const int32_t pages = int32_t(LineLimit) / LinesPerPage;
    // Samples pages across the store, and the step never falls below 1: 16 pages give steps of 2,
    // 512 give steps of 73.
    for (int32_t page = 0; page < pages; page += std::max<int32_t>(1, pages / 7)) {
        ASSERT_EQ(LS_SelectPage(page), 0);
        uint8_t* bytes = LS_Page();
        const int32_t used = LinesPerPage * RecordBytes();
        // Writes the page as one run of bytes and works out which line and byte each offset
        // belongs to, so the lines read back below match only if they lie end to end in the page.
        for (int32_t i = 0; i < used; ++i) {
            const int32_t line = page * LinesPerPage + i / RecordBytes();
            bytes[i] = Pattern(line, i % RecordBytes());
        }
    }
    for (int32_t page = 0; page < pages; page += std::max<int32_t>(1, pages / 7)) {
        for (int32_t k = 0; k < LinesPerPage; k += std::max<int32_t>(1, LinesPerPage / 5)) {
            EXPECT_TRUE(LineHolds(page * LinesPerPage + k)) << page << ":" << k;
        }
        // The steps above can miss the last line: with 97 lines they stop at 95.
        EXPECT_TRUE(LineHolds(page * LinesPerPage + LinesPerPage - 1)) << page;
    }
}

TEST_P(LineStoreTest, ClearingZeroesEveryLineWritten) {
    const std::vector<int32_t> lines = Probes();
    for (int32_t line : lines) WriteLine(line);
    LS_Clear();
    for (int32_t line : lines) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(LS_Line(line));
        ASSERT_NE(bytes, nullptr);
        // Compares whole records, so the four bytes beyond the cells must be cleared too.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + RecordBytes()),
                  std::vector<uint8_t>(size_t(RecordBytes()), 0))
            << line;
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Backing, Geometry>>& info) {
    const Backing& b = std::get<0>(info.param);
    const Geometry& g = std::get<1>(info.param);
    std::string name = b.name;
    for (char& c : name) {
        // Test names may not hold spaces or commas, so these become underscores.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name + "_" + std::to_string(g.columns) + "x" + std::to_string(g.lines_per_page);
}

INSTANTIATE_TEST_SUITE_P(Geometries, LineStoreTest,
                         ::testing::Combine(::testing::ValuesIn(kBackings),
                                            ::testing::ValuesIn(kGeometries)),
                         CaseName);

// --- selection, the read window and bad page numbers ---

using LineStorePagesTest = StoreTest;

// Counts the manager's map calls (function 44h), passing every call on.
class MapCounter {
  public:
    explicit MapCounter(pc::Machine& m) : m_(m), previous_(m.Vector(0x67)) {
        instance_ = this;
        // The handler captures nothing and finds the counter through instance_, so only one
        // MapCounter may exist at a time.
        m.SetVector(0x67, m.InstallNative([](pc::Registers& r) { instance_->Serve(r); }));
    }
    ~MapCounter() {
        // The old vector goes back before instance_ is cleared, so no call can reach the handler
        // without a counter.
        m_.SetVector(0x67, previous_);
        instance_ = nullptr;
    }
    int maps = 0;

  private:
    void Serve(pc::Registers& r) {
        // The function number is read before the call is passed on, because the manager returns
        // its status in the same register.
        if (r.ah() == 0x44) ++maps;
        (*m_.NativeAt(previous_))(r);
    }
    static inline MapCounter* instance_ = nullptr;
    pc::Machine& m_;
    uint32_t previous_;
};

TEST_F(LineStorePagesTest, ReadWindowMapsOnlyWhatIsNotThereYet) {
    Boot();
    ASSERT_EQ(I_InitMem(), 0);
    PictureColumns = 80;
    LinesPerPage = 97;
    ASSERT_EQ(LS_SelectPage(5), 0);
    // Made after the page is selected, so the mapping done by that selection is not counted.
    MapCounter counter(*machine);
    // Page 5 already sits in physical page 0; pages 6-8 come into 1-3.
    ASSERT_EQ(LS_MapReadWindow(5), 0);
    EXPECT_EQ(counter.maps, 3);
    // Lines of pages 5 to 8 are there now.
    for (int32_t line : {5 * 97, 6 * 97 + 3, 7 * 97 + 96, 8 * 97 + 50}) {
        EXPECT_NE(LS_Line(line), nullptr);
    }
    ASSERT_EQ(LS_MapReadWindow(5), 0);
    EXPECT_EQ(counter.maps, 3);
    // A line outside moves the window to its page.
    EXPECT_NE(LS_Line(9 * 97), nullptr);
    EXPECT_EQ(counter.maps, 7);
}

TEST_F(LineStorePagesTest, SelectingTheCurrentPageAgainMapsNothing) {
    Boot();
    ASSERT_EQ(I_InitMem(), 0);
    PictureColumns = 80;
    LinesPerPage = 97;
    ASSERT_EQ(LS_SelectPage(3), 0);
    MapCounter counter(*machine);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(LS_SelectPage(3), 0);
    LS_Page();
    EXPECT_EQ(counter.maps, 0);
}

TEST_F(LineStorePagesTest, WindowNearTheEndLeavesMissingPagesUnmapped) {
    Boot();
    EMS_Request = 6 * 16;  // 6 pages
    ASSERT_EQ(I_InitMem(), 0);
    PictureColumns = 80;
    LinesPerPage = 97;
    // Pages 4 to 7 would fill the window but only 4 and 5 exist; the call still succeeds, and
    // fails only when its first page is missing.
    EXPECT_EQ(LS_MapReadWindow(4), 0);
    EXPECT_EQ(LS_MapReadWindow(6), -1);
    EXPECT_EQ(LS_MapReadWindow(-1), -1);
    EXPECT_NE(LS_Line(6 * 97 - 1), nullptr);
    EXPECT_EQ(LS_Line(6 * 97), nullptr);
}

TEST_F(LineStorePagesTest, APageOutsideTheStoreIsAScratchPageThatTouchesNothing) {
    for (uint32_t ems : {512u, 0u}) {
        Boot(EmsPages(ems));
        ASSERT_EQ(I_InitMem(), 0);
        PictureColumns = 80;
        LinesPerPage = 97;
        ASSERT_EQ(LS_SelectPage(0), 0);
        // Fills every line of page 0, 97 records of 164 bytes, so damage from the scratch writes
        // below would show.
        std::memset(LS_Page(), 0x5A, 97 * 164);
        for (int32_t bad : {-1, int32_t(PageCount), 100000}) {
            EXPECT_EQ(LS_SelectPage(bad), -1) << ems << " " << bad;
            uint8_t* scratch = LS_Page();
            ASSERT_NE(scratch, nullptr);
            // The previous round filled the scratch page with 0xEE, so a zero here means it is
            // cleared again for each bad selection.
            EXPECT_EQ(scratch[0], 0);
            std::memset(scratch, 0xEE, kStorePageRoom);
        }
        // Page 0 and the last page kept what they had.
        const uint8_t* first = reinterpret_cast<const uint8_t*>(LS_Line(0));
        EXPECT_EQ(first[0], 0x5A) << ems;
        EXPECT_EQ(first[163], 0x5A) << ems;
        const uint8_t* last = reinterpret_cast<const uint8_t*>(LS_Line(int32_t(LineLimit) - 1));
        // Nothing was written to the last page, so it must still be zero, as the set-up left it.
        EXPECT_EQ(last[0], 0) << ems;
    }
}

TEST_F(LineStorePagesTest, GeometrySetAfterSelectingStillGivesThePageItsFullRoom) {
    // The BIN loader selects page 0 before it knows its width.
    for (uint32_t ems : {512u, 0u}) {
        Boot(EmsPages(ems));
        ASSERT_EQ(I_InitMem(), 0);
        PictureColumns = 80;
        LinesPerPage = 97;
        ASSERT_EQ(LS_SelectPage(0), 0);
        uint8_t* early = LS_Page();
        PictureColumns = 2;
        LinesPerPage = 4000;
        // With 2 columns a record is 8 bytes, so i / 8 is the line and i % 8 the byte in it. The
        // pointer was taken under the smaller geometry but must still have room for all 32,000
        // bytes.
        for (int32_t i = 0; i < 32000; ++i) early[i] = Pattern(i / 8, i % 8);
        ASSERT_EQ(LS_SelectPage(1), 0);
        std::memset(LS_Page(), 0x77, 32000);
        for (int32_t line : {0, 2047, 2048, 3999}) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(LS_Line(line));
            ASSERT_NE(bytes, nullptr);
            for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], Pattern(line, i)) << line;
        }
        EXPECT_EQ(LS_Line(4000)->character, 0x77);
    }
}

TEST_F(LineStorePagesTest, NoGeometryHoldsNoLines) {
    Boot();
    ASSERT_EQ(I_InitMem(), 0);
    // A zero or negative size gives no lines, and neither does a page too big to hold: 5120
    // columns by 100 lines would need 1,024,400 bytes.
    const Geometry none[] = {{0, 97}, {80, 0}, {-4, 10}, {80, -1}, {5120, 100}};
    for (const Geometry& g : none) {
        PictureColumns = g.columns;
        LinesPerPage = g.lines_per_page;
        EXPECT_EQ(int32_t(LineLimit), 0) << g.columns << "x" << g.lines_per_page;
        EXPECT_EQ(LS_Line(0), nullptr);
    }
}

TEST_F(LineStorePagesTest, NothingHoldsLinesBeforeTheMemorySetUp) {
    Boot();
    PictureColumns = 80;
    LinesPerPage = 97;
    EXPECT_EQ(int32_t(LineLimit), 0);
    EXPECT_EQ(LS_Line(0), nullptr);
    EXPECT_EQ(LS_SelectPage(0), -1);
    // Even without a store the caller gets memory it can point at, not null.
    EXPECT_NE(LS_Page(), nullptr);
    // These two calls have nothing to clear or release here and must simply return.
    LS_Clear();
    LS_ReleaseStore();
}

}  // namespace
}  // namespace storetest
