/*
 * Tests the fire effect in two ways: its routines one by one on a buffer at a fixed address, and
 * the whole program on a fresh machine. The routine tests set the geometry in the global Flame[0],
 * write heat values straight into memory, call a routine and compare cells or screen pixels. A
 * frame is made in the order NewBase, AddLogo, FlareUp: heat enters at the bottom, the logo is
 * stamped in, and the averages carry both upwards. DisplayFire then turns heat into colours. The
 * program tests type a key ahead and look at the exit code, the frames passed and the text screen.
 */
#include "demos/blaze/blaze.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "machine/bios.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "tests/demos/mode13_fixture.h"

namespace demo_test {
namespace {

constexpr uint16_t kBufferSegment = 0x6000;

// A fire buffer in plain memory at a fixed place, read and written here straight through
// the machine's memory.
class FireTest : public Mode13Test {
  protected:
    FireTest() { UseGeometry(130, 0, 30, 100, 0.1f); }

    // Replaces the geometry and zeroes the buffer, so it has to come before any cell is set. The
    // cell helpers read their width and height from Flame[0] and follow the change at once.
    void UseGeometry(int16_t x, int16_t y, int16_t width, int16_t height, float intensity) {
        blaze::Flame[0] = blaze::MatchType{x, y, width, height, intensity};
        for (int i = 0; i < kGuard; ++i) machine.mem[Linear(0) + uint32_t(i)] = 0;
    }
    int Width() const { return blaze::Flame[0].Width; }
    int Height() const { return blaze::Flame[0].Height; }
    // Cells are 16-bit words in row order, so cell (col, row) is row * Width + col words from the
    // start. In a buffer 30 wide, cell (5, 7) is word 215, byte 430.
    uint32_t Linear(long index) const {
        return pc::Linear(kBufferSegment, 0) + uint32_t(index * 2);
    }
    int16_t Get(int col, int row) const {
        return int16_t(machine.mem.Word(Linear(long(row) * Width() + col)));
    }
    void Set(int col, int row, int16_t value) {
        machine.mem.SetWord(Linear(long(row) * Width() + col), uint16_t(value));
    }
    std::vector<int16_t> Cells() const {
        std::vector<int16_t> cells;
        for (int row = 0; row < Height(); ++row) {
            for (int col = 0; col < Width(); ++col) cells.push_back(Get(col, row));
        }
        return cells;
    }
    void Fill(const std::vector<int16_t>& cells) {
        for (int row = 0; row < Height(); ++row) {
            for (int col = 0; col < Width(); ++col)
                Set(col, row, cells[size_t(row * Width() + col)]);
        }
    }

    // Bytes cleared from the buffer's start. The default 30 by 100 cells take 6,000 of them, which
    // leaves a zeroed margin behind.
    static constexpr int kGuard = 8000;
    const blaze::FireBuffer fire{kBufferSegment, 0};
};

// What FlareUp must produce, written as the dependencies between cells rather than as a
// loop: a recomputed cell takes the old value of the cell below-left and the new values
// below, below-right and two below; cells outside the recomputed area keep their value.
std::vector<int16_t> ExpectedFlare(const std::vector<int16_t>& old, int width, int height) {
    std::map<std::pair<int, int>, int> memo;
    std::function<int(int, int)> fresh = [&](int c, int r) -> int {
        const bool recomputed = c >= 1 && c <= width - 1 && r >= 1 && r <= height - 3;
        if (!recomputed) return old[size_t(r * width + c)];
        auto found = memo.find({c, r});
        if (found != memo.end()) return found->second;
        // The old value on the left and the new one on the right mean that columns are worked from
        // right to left, and rows from the bottom up. Changing either order in FlareUp changes the
        // picture.
        int sum = old[size_t((r + 1) * width + c - 1)] + fresh(c, r + 1) + fresh(c, r + 2);
        // The last column has no right neighbour. It adds three cells but still divides by 4, so
        // it cools faster than the others.
        if (c < width - 1) sum += fresh(c + 1, r + 1);
        return memo[{c, r}] = sum / 4;
    };
    std::vector<int16_t> result(old.size());
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) result[size_t(r * width + c)] = int16_t(fresh(c, r));
    }
    return result;
}

TEST_F(FireTest, SetPaletteWritesTheFourRamps) {
    blaze::SetPalette();
    // The entries sit on both sides of each ramp's ends. Blue is a third of the index at first (30
    // gives 10), holds at 21 while red and green fall, then climbs from 0 at 128 to 63 at 191.
    // From 192 red and green rise again. Entry 255 is black instead of continuing the ramp.
    const std::vector<std::pair<int, Rgb>> entries = {
        {0, {0, 0, 0}},      {1, {1, 1, 0}},      {30, {30, 30, 10}}, {63, {63, 63, 21}},
        {64, {63, 63, 21}},  {100, {27, 27, 21}}, {127, {0, 0, 21}},  {128, {0, 0, 0}},
        {150, {0, 0, 22}},   {191, {0, 0, 63}},   {192, {0, 0, 63}},  {200, {8, 8, 63}},
        {254, {62, 62, 63}}, {255, {0, 0, 0}},
    };
    for (const auto& [entry, rgb] : entries) EXPECT_EQ(Dac(entry), rgb) << entry;
}

TEST_F(FireTest, FlareUpHandMadeBuffer) {
    UseGeometry(0, 0, 3, 5, 1.0f);
    Fill({0, 30, 0,   //
          20, 0, 0,   //
          16, 40, 0,  //
          8, 4, 12,   //
          0, 0, 0});
    blaze::FlareUp(fire, 0);
    // The last column sums three cells; (2, 1) sees the old 40 at (1, 2) because column 1
    // is recomputed after column 2.
    const std::vector<int16_t> expected = {0,  30, 0,   //
                                           20, 7,  14,  //
                                           16, 6,  4,   //
                                           8,  4,  12,  //
                                           0,  0,  0};
    EXPECT_EQ(Cells(), expected);
}

TEST_F(FireTest, FlareUpMatchesTheDependencyRuleOnAFullBuffer) {
    uint32_t state = 77;
    std::vector<int16_t> cells(size_t(Width() * Height()));
    for (int16_t& cell : cells) {
        // A generator local to the test leaves the runtime's random state untouched. The heat
        // comes from the upper bits because the low bits of such a generator repeat after short
        // cycles.
        state = state * 1103515245u + 12345u;
        cell = int16_t((state >> 16) % 256);
    }
    Fill(cells);
    blaze::FlareUp(fire, 0);
    EXPECT_EQ(Cells(), ExpectedFlare(cells, Width(), Height()));
}

TEST_F(FireTest, NewBaseFillsTheBaseRowWithHalfChanceHeat) {
    for (int col = 0; col < Width(); ++col) Set(col, Height() - 3, 77);
    rt::srand(4321);
    std::vector<int16_t> expected;
    // Seeding twice with the same number replays the sequence, so the test knows each column's
    // draw in advance. It pins one draw per column, from left to right.
    for (int col = 0; col < Width(); ++col) expected.push_back(rt::rand() >= 16384 ? 255 : 0);
    rt::srand(4321);
    blaze::NewBase(fire, 0);
    for (int col = 0; col < Width(); ++col) {
        EXPECT_EQ(Get(col, Height() - 2), expected[size_t(col)]) << col;
        EXPECT_EQ(Get(col, Height() - 1), 0) << col;
        EXPECT_EQ(Get(col, Height() - 3), 77) << col;
    }
    // Both values have to occur, or a base row of one constant could pass.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 255), 0);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 0);
}

TEST(BlazeRandom, ScalesTheGenerator) {
    rt::srand(1);
    std::vector<int> values;
    for (int i = 0; i < 200; ++i) {
        const int v = blaze::random(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        values.push_back(v);
    }
    // The top value must turn up, which catches a scaling that stops short of num - 1.
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 5);
}

TEST_F(FireTest, LogoIsAWordWithEmptyFirstAndLastRows) {
    int set = 0;
    for (int ly = 0; ly < blaze::kLogoHeight; ++ly) {
        for (int lx = 0; lx < blaze::kLogoWidth; ++lx) {
            const int16_t v = blaze::logo[ly][lx];
            ASSERT_TRUE(v == 0 || v == 1);
            set += v;
            if (ly == 0 || ly == blaze::kLogoHeight - 1) {
                EXPECT_EQ(v, 0) << lx << "," << ly;
            }
        }
    }
    EXPECT_GT(set, 30);
}

TEST_F(FireTest, AddLogoStampsOnesAndLeavesTheRest) {
    for (int yoff : {20, -20, 40}) {
        std::vector<int16_t> before(size_t(Width() * Height()), 100);
        Fill(before);
        blaze::AddLogo(fire, 0, 16, 11, 8, int16_t(yoff));
        // The stamp starts at column 30 / 2 - 8 = 7 and row 100 / 2 - 11 = 39, moved by yoff. The
        // three offsets give top rows 59, 19 and 79, so the logo stays inside the buffer here.
        const int top = 39 + yoff;
        for (int row = 0; row < Height(); ++row) {
            for (int col = 0; col < Width(); ++col) {
                const bool inside = col >= 7 && col <= 22 && row >= top && row <= top + 10;
                const int16_t expected = inside && blaze::logo[row - top][col - 7] ? 1 : 100;
                ASSERT_EQ(Get(col, row), expected) << yoff << ": " << col << "," << row;
            }
        }
    }
}

TEST_F(FireTest, AddLogoLeavesOutCellsBeyondTheBuffer) {
    UseGeometry(0, 0, 10, 10, 1.0f);
    // The 10 by 10 buffer ends at cell 99. Marker words directly before and after it show any
    // write that leaves the buffer.
    const uint32_t after = Linear(100);
    machine.mem.SetWord(after, 0x5A5A);
    machine.mem.SetWord(Linear(0) - 2, 0x5A5A);
    blaze::AddLogo(fire, 0, 16, 11, 8, 0);  // starts at column -3, row -6
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            const int lx = col + 3, ly = row + 6;
            const int16_t expected = ly < 11 && blaze::logo[ly][lx] ? 1 : 0;
            EXPECT_EQ(Get(col, row), expected) << col << "," << row;
        }
    }
    EXPECT_EQ(machine.mem.Word(after), 0x5A5A);
    EXPECT_EQ(machine.mem.Word(Linear(0) - 2), 0x5A5A);
}

TEST_F(FireTest, BurningKeepsItsEdgesColdAndItsHeatBounded) {
    int16_t yoff = 20, yoc = -1;
    int hottest_shown = 0;
    for (int frame = 0; frame < 300; ++frame) {
        blaze::NewBase(fire, 0);
        blaze::AddLogo(fire, 0, 16, 11, 8, yoff);
        blaze::FlareUp(fire, 0);
        yoff = int16_t(yoff + yoc);
        // The offset turns round at -20 and at 40, so 300 frames take the logo over its whole
        // range more than once.
        if (yoff >= 40 || yoff <= -20) yoc = int16_t(-yoc);
        for (int col = 0; col < Width(); ++col) {
            ASSERT_EQ(Get(col, 0), 0) << frame;
            ASSERT_EQ(Get(col, Height() - 1), 0) << frame;
            // This row averages three base cells of at most 255 and the cold bottom row: 765 / 4 =
            // 191.
            ASSERT_LE(Get(col, Height() - 3), 191) << frame;
            for (int row = 0; row <= Height() - 5; ++row) {
                // The bounds follow from the row above the base: the next is at most (3 * 191 +
                // 255) / 4 = 207, then (3 * 207 + 191) / 4 = 203, then (3 * 203 + 207) / 4 = 204,
                // and no row higher up exceeds that.
                ASSERT_LE(Get(col, row), 204) << frame;
                hottest_shown = std::max<int>(hottest_shown, Get(col, row));
            }
        }
        // Only the base row, which is never shown, heats column 0.
        for (int row = 0; row < Height() - 2; ++row) ASSERT_EQ(Get(0, row), 0) << frame;
    }
    EXPECT_GT(hottest_shown, 100);
    EXPECT_GT(Get(15, 60), 0);  // the flames reach well up the buffer
}

struct ColourCase {
    int16_t heat;
    float intensity;
    uint8_t colour;
};

TEST_F(FireTest, DisplayFireScalesTruncatesAndClampsAt254) {
    // The product is truncated, so 255 * 0.1 gives 25 and 9 * 0.1 gives 0. Products above 254
    // become 254, which keeps the hottest cells off palette entry 255, a black one. A negative
    // product becomes 0.
    const std::vector<ColourCase> cases = {
        {255, 4.0f, 254}, {64, 4.0f, 254},  {63, 4.0f, 252}, {255, 1.0f, 254},
        {254, 1.0f, 254}, {253, 1.0f, 253}, {200, 0.1f, 20}, {255, 0.1f, 25},
        {9, 0.1f, 0},     {0, 4.0f, 0},     {100, -0.5f, 0},
    };
    for (const ColourCase& test : cases) {
        blaze::Flame[0].Intensity = test.intensity;
        Set(5, 7, test.heat);
        blaze::DisplayFire(fire, 0);
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                // A cell covers two by two pixels: cell (5, 7) starts at x = 130 + 5 * 2 = 140, y
                // = 7 * 2 = 14.
                EXPECT_EQ(Pixel(130 + 10 + dx, 14 + dy), test.colour)
                    << test.heat << " x " << test.intensity;
            }
        }
    }
}

TEST_F(FireTest, DisplayFireWaitsARetraceAndShowsAllButTheFourBottomRows) {
    blaze::Flame[0].Intensity = 1.0f;
    for (int row = 0; row < Height(); ++row) {
        for (int col = 0; col < Width(); ++col) Set(col, row, 200);
    }
    demo::Cls(3, 0xA000);
    const uint64_t frame = machine.FrameCount();
    blaze::DisplayFire(fire, 0);
    EXPECT_EQ(machine.FrameCount(), frame + 1);
    // The fire shows 96 of its 100 rows, so it covers 30 * 2 = 60 by 96 * 2 = 192 pixels. The
    // hidden rows hold the base and the heat just above it.
    EXPECT_EQ(CountOther(3), 60 * 192);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool fire_area = x >= 130 && x <= 189 && y <= 191;
            ASSERT_EQ(Pixel(x, y), fire_area ? 200 : 3) << x << "," << y;
        }
    }
}

TEST_F(FireTest, RoutinesIgnoreAnUnknownFlame) {
    Set(3, 3, 55);
    blaze::InitFire(fire, 1);
    blaze::FlareUp(fire, -1);
    blaze::NewBase(fire, 1);
    blaze::AddLogo(fire, 1, 16, 11, 8, 20);
    EXPECT_EQ(Get(3, 3), 55);
    // The same call with a valid index does clear the cell, so the 55 above survived because of
    // the index.
    blaze::InitFire(fire, 0);
    EXPECT_EQ(Get(3, 3), 0);
}

TEST_F(FireTest, SetupAllocatesAZeroedBufferForTheFire) {
    // Dirties and frees a block of the fire's own size, 30 * 100 * 2 = 6,000 bytes. If Setup is
    // given that memory again, the zeros must come from Setup.
    rt::far_void used = rt::farmalloc(6000);
    ASSERT_TRUE(used);
    rt::far_memset(used, 0xAB, 6000);
    rt::farfree(used);
    blaze::Setup();
    const blaze::MatchType& flame = blaze::Flame[0];
    EXPECT_EQ(flame.x, 130);
    EXPECT_EQ(flame.y, 0);
    EXPECT_EQ(flame.Width, 30);
    EXPECT_EQ(flame.Height, 100);
    EXPECT_FLOAT_EQ(flame.Intensity, 0.1f);
    ASSERT_TRUE(blaze::f1);
    for (long i = 0; i < 3000; ++i) ASSERT_EQ(blaze::f1[i], 0) << i;
    rt::farfree(blaze::f1);
    // The pointer is global, so it is cleared after the free to leave no dangling address for
    // later tests.
    blaze::f1 = nullptr;
}

// Whole runs of the program on a fresh machine, its key typed ahead.
class BlazeRunTest : public ::testing::Test {
  protected:
    BlazeRunTest() {
        pc::SetCurrent(&machine);
        rt::ResetRuntime();
    }
    int Run() {
        char name[] = "C:\\BLAZE.EXE";
        char* argv[] = {name, nullptr};
        return rt::RunProgram(blaze::Main, 1, argv);
    }
    std::string Screen() {
        // The screen's characters form one string without line breaks, so a text is found wherever
        // it stands.
        const pc::TextDump dump = machine.vga().DumpText();
        return std::string(dump.chars.begin(), dump.chars.end());
    }

    pc::Machine machine;
};

TEST_F(BlazeRunTest, AKeyEndsTheRun129FramesLaterAndIsLeftInTheBuffer) {
    // Scan code 0x39 with character 0x20 is the space bar. The program notices the key but does
    // not take it out of the buffer, so it is still there afterwards.
    ASSERT_TRUE(machine.bios().PushKey(0x3920));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(machine.FrameCount(), 129u);
    EXPECT_EQ(machine.vga().bios_mode, 3);
    ASSERT_TRUE(machine.bios().KeyAvailable());
    EXPECT_EQ(machine.bios().PeekKey(), 0x3920);
    EXPECT_NE(Screen().find("Blaze, a small fire by the Kolbrin team"), std::string::npos);
    EXPECT_NE(Screen().find("tutorial series"), std::string::npos);
}

TEST_F(BlazeRunTest, TooLittleMemoryShowsTheMessageWaitsForAKeyAndExitsWith1) {
    while (rt::farcoreleft() >= 6000) ASSERT_TRUE(rt::farmalloc(rt::farcoreleft()));
    ASSERT_TRUE(machine.bios().PushKey(0x1C0D));
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(machine.bios().KeyAvailable());  // the key answered "Tap a key..."
    EXPECT_EQ(machine.vga().bios_mode, 3);        // graphics never started
    EXPECT_NE(Screen().find("0: You don't have enough memory to run this!"), std::string::npos);
    EXPECT_NE(Screen().find("Tap a key..."), std::string::npos);
}

}  // namespace
}  // namespace demo_test
