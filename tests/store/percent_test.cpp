/*
 * Draws the percent box and its two gauges on the emulated text screen and compares video memory,
 * characters and attributes alike, with the cells expected. The fixture first paints the 80 by 25
 * screen with a marker cell, so a stray write shows up as clearly as a missing one. One test fixes
 * the box, the parameterised tests put each percentage through both gauges, and the last sets
 * RD_Quiet and expects the marker everywhere.
 */
#include "store/percent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/reader.h"
#include "store_fixture.h"
#include "tests/test_names.h"

namespace storetest {
namespace {

class PercentTest : public StoreTest {
  protected:
    void SetUp() override {
        // Boot comes first because it creates the machine that the writes below go to.
        Boot();
        // A known background, so the test sees exactly which cells the displays write.
        for (uint32_t i = 0; i < 4000; i += 2) {
            // A cell is two bytes, the character at the even offset and the attribute at the odd
            // one, so 4000 bytes cover 80 * 25 cells.
            machine->Write8(kText + i, '.');
            machine->Write8(kText + i + 1, 0x1E);
        }
    }
    struct Cell {
        uint8_t ch, attr;
        bool operator==(const Cell&) const = default;
    };
    Cell At(int row, int column) { return {Char(row, column), Attr(row, column)}; }
    // Takes a byte offset into text memory where At takes a row and column: 188 is row 1 (160
    // bytes), column 14 (28 bytes).
    Cell AtByte(uint32_t offset) {
        return {machine->Read8(kText + offset), machine->Read8(kText + offset + 1)};
    }
};

// Builds a row from runs of (count, text or a repeated character, attribute).
struct Run {
    // Ignored when text is set, because the string's own length then decides; such runs pass 0.
    int count;
    const char* text;  // nullptr: `count` copies of ch
    uint8_t ch, attr;
};
std::vector<std::pair<uint8_t, uint8_t>> Row(std::initializer_list<Run> runs) {
    std::vector<std::pair<uint8_t, uint8_t>> cells;
    for (const Run& r : runs) {
        if (r.text != nullptr) {
            for (const char* p = r.text; *p; ++p) cells.push_back({uint8_t(*p), r.attr});
        } else {
            for (int i = 0; i < r.count; ++i) cells.push_back({r.ch, r.attr});
        }
    }
    return cells;
}

TEST_F(PercentTest, BoxIsDrawnCellForCell) {
    PCT_DrawBox();
    const std::vector<std::vector<std::pair<uint8_t, uint8_t>>> expected = {
        Row({{1, nullptr, 0xDB, 0x7F}, {29, nullptr, 0xDF, 0x7F}, {1, nullptr, 0xDB, 0x78}}),
        Row({{1, nullptr, 0xDB, 0x7F},
             {2, nullptr, ' ', 0x7F},
             {25, nullptr, 0xB0, 0x03},
             {2, nullptr, ' ', 0x78},
             {1, nullptr, 0xDB, 0x78}}),
        Row({{1, nullptr, 0xDB, 0x7F},
             {2, nullptr, ' ', 0x78},
             {0, "0", 0, 0x70},
             {4, nullptr, ' ', 0x78},
             {1, nullptr, ' ', 0x70},
             {0, "Percent Read", 0, 0x70},
             {1, nullptr, ' ', 0x78},
             {1, nullptr, ' ', 0x70},
             {3, nullptr, ' ', 0x78},
             {0, "100", 0, 0x70},
             {1, nullptr, ' ', 0x78},
             {1, nullptr, 0xDB, 0x78}}),
        Row({{1, nullptr, 0xDB, 0x7F}, {29, nullptr, 0xDC, 0x78}, {1, nullptr, 0xDB, 0x78}}),
    };
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            Cell want{'.', 0x1E};
            if (row >= 10 && row <= 13 && column >= 25 && column <= 55) {
                const auto& cell = expected[size_t(row - 10)].at(size_t(column - 25));
                // The runs of each expected row must add up to 31 cells, columns 25 to 55; at()
                // throws if a row comes out short.
                want = {cell.first, cell.second};
            }
            ASSERT_EQ(At(row, column), want) << "row " << row << " column " << column;
        }
    }
    // Its middle row reads as one line of text.
    std::string text;
    for (int c = 26; c <= 54; ++c) text += char(Char(12, c));
    EXPECT_EQ(text, "  0     Percent Read     100 ");
}

struct GaugeCase {
    int16_t percent;
    int filled;
};

class GaugeTest : public PercentTest, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(GaugeTest, BoxGaugeFillsFromTheLeft) {
    PCT_DrawBox();
    const GaugeCase c = GetParam();
    PCT_SetGauge(c.percent);
    for (int i = 0; i < 25; ++i) {
        const Cell want = i < c.filled ? Cell{0xB2, 0x0B} : Cell{0xB0, 0x03};
        EXPECT_EQ(At(11, 27 + i), want) << "cell " << i;
    }
    // The gauge starts one cell left of the box's empty one, whose last cell stays.
    EXPECT_EQ(At(11, 26), (Cell{' ', 0x7F}));
    // The box draws its 25 empty cells at columns 28 to 52 and the gauge writes 27 to 51, so
    // column 52 keeps what the box put there.
    EXPECT_EQ(At(11, 52), (Cell{0xB0, 0x03}));
    EXPECT_EQ(At(11, 53), (Cell{' ', 0x78}));
}

TEST_P(GaugeTest, ViewerGaugeIsTheSameCellsInTheStatusBar) {
    const GaugeCase c = GetParam();
    PCT_SetViewerGauge(c.percent);
    for (int i = 0; i < 25; ++i) {
        const Cell want = i < c.filled ? Cell{0xB2, 0x0B} : Cell{0xB0, 0x03};
        EXPECT_EQ(AtByte(188 + 2 * uint32_t(i)), want) << "cell " << i;
    }
    // The cells on either side must keep the background: 25 cells of 2 bytes starting at 188 end
    // at byte 237.
    EXPECT_EQ(AtByte(186), (Cell{'.', 0x1E}));
    EXPECT_EQ(AtByte(238), (Cell{'.', 0x1E}));
}

// Neighbouring values sit on either side of a step: 2 gives one cell and 3 gives two, 94 gives 24
// and 95 gives 25. Even 0 percent shows one filled cell.
INSTANTIATE_TEST_SUITE_P(Percentages, GaugeTest,
                         ::testing::Values(GaugeCase{0, 1}, GaugeCase{2, 1}, GaugeCase{3, 2},
                                           GaugeCase{50, 13}, GaugeCase{94, 24}, GaugeCase{95, 25},
                                           GaugeCase{100, 25},
                                           // Out of range is held to 0..100.
                                           GaugeCase{-7, 1}, GaugeCase{250, 25}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, so the minus sign of -7 cannot appear as it is.
                             return "Percent" + testnames::Number(info.param.percent);
                         });

TEST_F(PercentTest, QuietMeansNoDisplayAtAll) {
    RD_Quiet = 1;
    PCT_DrawBox();
    PCT_SetGauge(50);
    PCT_SetViewerGauge(50);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(At(row, column), (Cell{'.', 0x1E})) << row << "," << column;
        }
    }
}

}  // namespace
}  // namespace storetest
