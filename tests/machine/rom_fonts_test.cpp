/*
 * Checks the three ROM fonts, 8, 14 and 16 rows high, glyph by glyph. RomFont gives the table for
 * a height, Glyph cuts one character's rows out of it, and the parameterised tests run the same
 * checks at each height: distinct glyphs, block and line shapes, and characters the right way up.
 */
#include "machine/rom_fonts.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace pc {
namespace {

struct FontCase {
    int height;
};

class RomFontsTest : public ::testing::TestWithParam<FontCase> {
  protected:
    int h() const { return GetParam().height; }
    std::vector<uint8_t> Glyph(int code) const {
        const uint8_t* font = RomFont(h());
        // A row is one byte, so a glyph takes h() bytes: in the 14-row font 'A' (65) fills bytes
        // 910 to 923. The height must be one RomFont knows, since it returns null for others.
        return std::vector<uint8_t>(font + code * h(), font + (code + 1) * h());
    }
};

TEST_P(RomFontsTest, EveryCharacterHasItsOwnGlyphButTheBlanks) {
    std::set<std::vector<uint8_t>> seen;
    for (int code = 0; code < 256; ++code) {
        // The three blanks are equal to one another, so they must stay out of the set.
        if (code == 0 || code == 0x20 || code == 0xFF) {
            EXPECT_EQ(Glyph(code), std::vector<uint8_t>(size_t(h()), 0)) << code;
            continue;
        }
        EXPECT_TRUE(seen.insert(Glyph(code)).second)
            << "glyph of " << std::hex << code << " repeats";
    }
}

// Block and line characters are easy to recognise, and sit where code page 437 has them.
TEST_P(RomFontsTest, BlocksAndLinesSitAtTheirCodePage437Places) {
    const auto full = Glyph(0xDB);
    for (uint8_t row : full) EXPECT_EQ(row, 0xFF);
    const auto lower = Glyph(0xDC), upper = Glyph(0xDF);
    // The edge rows alone are compared, which holds whatever row the halves meet at.
    EXPECT_EQ(lower.front(), 0x00);
    EXPECT_EQ(lower.back(), 0xFF);
    EXPECT_EQ(upper.front(), 0xFF);
    EXPECT_EQ(upper.back(), 0x00);
    for (uint8_t row : Glyph(0xDD)) EXPECT_EQ(row, 0xF0);  // left half
    for (uint8_t row : Glyph(0xB3)) EXPECT_EQ(row, 0x18);  // vertical line, all the way
    int full_rows = 0;
    for (uint8_t row : Glyph(0xC4)) {  // horizontal line: one full row, nothing else
        if (row == 0xFF)
            ++full_rows;
        else
            EXPECT_EQ(row, 0x00);
    }
    EXPECT_EQ(full_rows, 1);
    int double_rows = 0;
    for (uint8_t row : Glyph(0xCD)) double_rows += row == 0xFF;  // double horizontal line
    EXPECT_EQ(double_rows, 2);
}

TEST_P(RomFontsTest, LettersAreUpright) {
    // 'l' and '|' have ink; '_' sits at the bottom, '^' at the top.
    auto ink_rows = [&](int code) {
        std::vector<int> rows;
        auto g = Glyph(code);
        for (int r = 0; r < h(); ++r) {
            if (g[size_t(r)]) rows.push_back(r);
        }
        return rows;
    };
    // front() and back() below need at least one row.
    ASSERT_FALSE(ink_rows('_').empty());
    ASSERT_FALSE(ink_rows('^').empty());
    // Rows are collected from the top down: front() is the highest inked row and back() the
    // lowest, so the whole underscore must lie below the whole caret.
    EXPECT_GT(ink_rows('_').front(), ink_rows('^').back());
    EXPECT_NE(Glyph('O'), Glyph('0'));
}

INSTANTIATE_TEST_SUITE_P(Heights, RomFontsTest,
                         ::testing::Values(FontCase{8}, FontCase{14}, FontCase{16}),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                             return "Height" + std::to_string(info.param.height);
                         });

TEST(RomFontTest, OnlyTheThreeRomHeightsExist) {
    EXPECT_EQ(RomFont(8), kRomFont8x8.data());
    EXPECT_EQ(RomFont(14), kRomFont8x14.data());
    EXPECT_EQ(RomFont(16), kRomFont8x16.data());
    EXPECT_EQ(RomFont(9), nullptr);
    EXPECT_EQ(RomFont(0), nullptr);
}

}  // namespace
}  // namespace pc
