/*
 * Checks the glyphs of kBrowserFont by measuring them rather than by comparing them with stored
 * pictures. Small helpers turn the table's bytes into lit pixels, columns, ink counts and
 * connected groups, and the tests state what must hold within a glyph or between related ones:
 * lines that meet, mirrored pairs, accents on plain letters, key caps that span several cells. A
 * glyph can therefore be redrawn freely as long as these relations survive.
 */
#include "data/browser_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace {

// A glyph is 16 bytes, one per row from the top, so code 'A' (65) starts at byte 1040. The code
// must be 0 to 255.
const uint8_t* Glyph(int code) {
    return &kBrowserFont[16 * code];
}

bool Lit(int code, int row, int column) {
    // The highest bit is the leftmost pixel: column 0 tests 0x80, column 7 tests 0x01.
    return Glyph(code)[row] & (0x80 >> column);
}

int InkCount(int code) {
    int count = 0;
    for (int row = 0; row < 16; ++row) count += std::popcount(Glyph(code)[row]);
    return count;
}

// One column of a glyph as a 16-bit mask, bit r for row r.
uint16_t Column(int code, int column) {
    uint16_t mask = 0;
    for (int row = 0; row < 16; ++row) {
        if (Lit(code, row, column)) mask |= uint16_t(1u << row);
    }
    return mask;
}

// The 8-connected groups of lit pixels in a glyph, as their pixel lists.
std::vector<std::vector<std::array<int, 2>>> InkGroups(int code) {
    // Marks pixels that already belong to a group, so that the scan starts a new group only at ink
    // no earlier fill has reached.
    std::array<std::array<bool, 8>, 16> seen{};
    std::vector<std::vector<std::array<int, 2>>> groups;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (!Lit(code, row, column) || seen[row][column]) continue;
            std::vector<std::array<int, 2>> group;
            std::vector<std::array<int, 2>> todo = {{row, column}};
            // Marked when queued rather than when taken off the list, otherwise two neighbours
            // could queue the same pixel and it would be counted twice.
            seen[row][column] = true;
            while (!todo.empty()) {
                // Copies the pixel, so removing it from the list on the next line is harmless.
                auto [r, c] = todo.back();
                todo.pop_back();
                group.push_back({r, c});
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        int nr = r + dr, nc = c + dc;
                        // Must come before Lit: row -1 or 16 would read the glyph before or after
                        // this one. The step (0, 0) needs no test of its own, as that pixel is
                        // already marked.
                        if (nr < 0 || nr > 15 || nc < 0 || nc > 7) continue;
                        if (!Lit(code, nr, nc) || seen[nr][nc]) continue;
                        seen[nr][nc] = true;
                        todo.push_back({nr, nc});
                    }
                }
            }
            groups.push_back(group);
        }
    }
    return groups;
}

// Gives -1 for a glyph without ink, as LastInkRow does; callers that take a minimum or maximum
// need a glyph with ink.
int FirstInkRow(int code) {
    for (int row = 0; row < 16; ++row) {
        if (Glyph(code)[row]) return row;
    }
    return -1;
}

int LastInkRow(int code) {
    for (int row = 15; row >= 0; --row) {
        if (Glyph(code)[row]) return row;
    }
    return -1;
}

TEST(BrowserFont, OnlyTheBlankCharactersAreEmpty) {
    for (int code = 0; code < 256; ++code) {
        bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(InkCount(code) == 0, blank) << std::hex << "glyph " << code;
    }
}

// Cells stand side by side without a gap, so the empty column 7 is what keeps neighbouring
// characters from touching.
TEST(BrowserFont, LettersAndDigitsKeepTheRightmostColumnClear) {
    std::vector<int> codes;
    for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
    for (int c = 'a'; c <= 'z'; ++c) codes.push_back(c);
    for (int c = '0'; c <= '9'; ++c) codes.push_back(c);
    for (int c = 0x80; c <= 0x9A; ++c) codes.push_back(c);  // accented letters, ae, AE
    for (int c = 0xA0; c <= 0xA5; ++c) codes.push_back(c);
    for (int code : codes) EXPECT_EQ(Column(code, 7), 0) << std::hex << "glyph " << code;
}

TEST(BrowserFont, CapitalAHasAStraightLeftEdgeAndADiagonalAtItsTopRight) {
    const int a = 'A';
    int top = FirstInkRow(a), bottom = LastInkRow(a);
    // Demands at least 8 inked rows, which also makes the fixed indices 1 and 2 below valid.
    ASSERT_GE(bottom - top, 7);
    std::vector<int> rightmost;
    for (int row = top; row <= bottom; ++row) {
        uint8_t bits = Glyph(a)[row];
        // Must stop the test here: for an empty row countr_zero gives 8, and the column below
        // would come out as -1.
        ASSERT_NE(bits, 0) << "row " << row;
        EXPECT_TRUE(bits & 0x80) << "left edge breaks at row " << row;
        // The zeros below the lowest set bit are the blank columns on the right: 0xFC has two, so
        // its rightmost pixel is in column 5.
        rightmost.push_back(7 - std::countr_zero(bits));
    }
    // The right edge steps out one column per row at the top, then runs straight down.
    EXPECT_EQ(rightmost[1], rightmost[0] + 1);
    EXPECT_EQ(rightmost[2], rightmost[1] + 1);
    for (size_t i = 3; i < rightmost.size(); ++i) EXPECT_EQ(rightmost[i], rightmost[2]) << i;
}

TEST(BrowserFont, DigitZeroHasADotInItsMiddleAndCapitalODoesNot) {
    auto zero = InkGroups('0');
    // One group is the outline and the other the dot. A dot that touched the outline, even at a
    // corner, would merge with it and leave one.
    ASSERT_EQ(zero.size(), 2u);
    const auto& ring = zero[0].size() > zero[1].size() ? zero[0] : zero[1];
    const auto& dot = zero[0].size() > zero[1].size() ? zero[1] : zero[0];
    EXPECT_LE(dot.size(), 4u);
    // Bounds start inside out, so the first pixel sets all four.
    int top = 16, bottom = -1, left = 8, right = -1;
    for (auto [r, c] : ring) {
        top = std::min(top, r), bottom = std::max(bottom, r);
        left = std::min(left, c), right = std::max(right, c);
    }
    for (auto [r, c] : dot) {
        // Doubled to avoid halves: a difference of 2 is one pixel from the middle. For a ring on
        // rows 3 to 12 the sum is 15, so dot rows 7 and 8 (14 and 16) pass and row 6 (12) fails.
        EXPECT_NEAR(2 * r, top + bottom, 2) << "dot row " << r;
        EXPECT_NEAR(2 * c, left + right, 2) << "dot column " << c;
    }
    EXPECT_EQ(InkGroups('O').size(), 1u);
}

TEST(BrowserFont, BlocksFillTheirPartOfTheCellExactly) {
    struct Case {
        int code;
        uint8_t upper;  // each of rows 0-7
        uint8_t lower;  // each of rows 8-15
    };
    // 0xF0 is the left half of a row and 0x0F the right half. The upper and lower halves meet
    // between rows 7 and 8 with no gap or overlap.
    const Case cases[] = {
        {0xDB, 0xFF, 0xFF}, {0xDC, 0x00, 0xFF}, {0xDD, 0xF0, 0xF0},
        {0xDE, 0x0F, 0x0F}, {0xDF, 0xFF, 0x00},
    };
    for (const Case& c : cases) {
        for (int row = 0; row < 16; ++row) {
            EXPECT_EQ(Glyph(c.code)[row], row < 8 ? c.upper : c.lower)
                << std::hex << "glyph " << c.code << std::dec << " row " << row;
        }
    }
}

TEST(BrowserFont, ShadesGetDenserAndTileWithoutSeams) {
    const int shades[] = {0xB0, 0xB1, 0xB2};
    // Starting from 0 makes the lightest shade need some ink; the limit of 128, all pixels of a
    // cell, keeps the densest one short of a solid block.
    int previous = 0;
    for (int code : shades) {
        int ink = InkCount(code);
        EXPECT_GT(ink, previous) << std::hex << "glyph " << code;
        EXPECT_LT(ink, 128) << std::hex << "glyph " << code;
        previous = ink;
        // An even texture: the pattern repeats every few pixels across and down, ...
        auto repeats = [&](int across, int down) {
            // Wraps around at the cell borders, so a pattern that passes also continues into the
            // next cell of the same shade.
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 8; ++column) {
                    if (Lit(code, row, column) !=
                        Lit(code, (row + down) % 16, (column + across) % 8)) {
                        return false;
                    }
                }
            }
            return true;
        };
        EXPECT_TRUE(repeats(4, 0)) << std::hex << "glyph " << code;
        EXPECT_TRUE(repeats(0, 2)) << std::hex << "glyph " << code;
        // ... and every 4 x 2 window of a 2 x 2 tiling holds the same number of lit pixels, the
        // windows that straddle the cell borders included.
        auto tiled = [&](int y, int x) { return Lit(code, y % 16, x % 8) ? 1 : 0; };
        // A window covers 8 of the 128 pixels, so a shade with 32 lit pixels must show 2 in each.
        // Sixteen such windows make up a cell, so ink that is not a multiple of 16 cannot pass,
        // despite the rounding down.
        int expected = ink * 8 / 128;
        // Two cells each way give 32 rows and 16 columns; the limits keep the whole window inside.
        for (int y = 0; y + 2 <= 32; ++y) {
            for (int x = 0; x + 4 <= 16; ++x) {
                int count = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 4; ++dx) count += tiled(y + dy, x + dx);
                }
                ASSERT_EQ(count, expected)
                    << std::hex << "glyph " << code << std::dec << " window at " << x << "," << y;
            }
        }
    }
}

// The box-drawing characters by their arms: up, down, left, right; 0 none, 1 single,
// 2 double.
struct BoxGlyph {
    int code;
    // {0xB5, 1, 1, 2, 0}, for example, is a single vertical line with a double arm to the left and
    // nothing to the right.
    int up, down, left, right;
};

constexpr BoxGlyph kBoxGlyphs[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
    {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
    {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
    {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
    {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
    {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
    {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
    {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
    {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

TEST(BrowserFont, StraightLinesContinueIntoTheirNeighbours) {
    // Vertical lines reach the top and bottom rows at the same columns, horizontal lines
    // the left and right columns at the same rows; single and double lines differ.
    for (int code : {0xB3, 0xBA}) {
        EXPECT_NE(Glyph(code)[0], 0) << std::hex << code;
        EXPECT_EQ(Glyph(code)[0], Glyph(code)[15]) << std::hex << code;
    }
    for (int code : {0xC4, 0xCD}) {
        EXPECT_NE(Column(code, 0), 0) << std::hex << code;
        EXPECT_EQ(Column(code, 0), Column(code, 7)) << std::hex << code;
    }
    // If single and double lines met the edge alike, the table test below could not tell them
    // apart.
    EXPECT_NE(Glyph(0xB3)[0], Glyph(0xBA)[0]);
    EXPECT_NE(Column(0xC4, 0), Column(0xCD, 0));
}

TEST(BrowserFont, SingleCrossIsTheHorizontalAndVerticalLinesTogether) {
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(Glyph(0xC5)[row], Glyph(0xC4)[row] | Glyph(0xB3)[row]) << "row " << row;
    }
}

TEST(BrowserFont, EveryBoxGlyphMeetsItsNeighboursWhereTheLinesRun) {
    // Indexed by the arm's value. Entry 0 demands a completely clear edge, and the other two are
    // taken from the plain lines, whose opposite edges the test above shows to be equal.
    const uint8_t vertical[3] = {0, Glyph(0xB3)[0], Glyph(0xBA)[0]};
    const uint16_t horizontal[3] = {0, Column(0xC4, 0), Column(0xCD, 0)};
    for (const BoxGlyph& box : kBoxGlyphs) {
        SCOPED_TRACE(testing::Message() << std::hex << "glyph " << box.code);
        // For 0xB8, with arms 0, 1, 2, 0, the top row must be empty, the bottom row equal the
        // single line's, the left column equal the double line's and the right column be empty.
        EXPECT_EQ(Glyph(box.code)[0], vertical[box.up]);
        EXPECT_EQ(Glyph(box.code)[15], vertical[box.down]);
        EXPECT_EQ(Column(box.code, 0), horizontal[box.left]);
        EXPECT_EQ(Column(box.code, 7), horizontal[box.right]);
    }
}

TEST(BrowserFont, MirroredPicturesAreMirrorImages) {
    // kTurned flips both ways, which is a half turn.
    enum Mirror { kLeftRight, kTopBottom, kTurned };
    struct Pair {
        int a, b;
        Mirror mirror;
    };
    const Pair pairs[] = {
        {'(', ')', kLeftRight},   {'[', ']', kLeftRight},   {'{', '}', kLeftRight},
        {'<', '>', kLeftRight},   {'/', '\\', kLeftRight},  {0x10, 0x11, kLeftRight},
        {0x1A, 0x1B, kLeftRight}, {0xAE, 0xAF, kLeftRight}, {0x18, 0x19, kTopBottom},
        {0x1E, 0x1F, kTopBottom}, {0xF4, 0xF5, kTurned},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << "glyphs " << p.a << " and " << p.b);
        // Mirror inside the box that holds the ink of both.
        int top = 16, bottom = -1, left = 8, right = -1;
        for (int code : {p.a, p.b}) {
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 8; ++column) {
                    if (!Lit(code, row, column)) continue;
                    top = std::min(top, row), bottom = std::max(bottom, row);
                    left = std::min(left, column), right = std::max(right, column);
                }
            }
        }
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (!Lit(p.a, row, column)) continue;
                // Reflects inside the shared box: with ink on rows 3 to 12, row 3 lands on 12 and
                // row 4 on 11. The result stays within the box, so Lit gets a valid position.
                int r = p.mirror == kLeftRight ? row : top + bottom - row;
                int c = p.mirror == kTopBottom ? column : left + right - column;
                EXPECT_TRUE(Lit(p.b, r, c)) << "row " << row << " column " << column;
            }
        }
        // The loop shows only that each pixel of a has its partner in b; equal counts rule out
        // extra ink in b.
        EXPECT_EQ(InkCount(p.a), InkCount(p.b));
    }
}

TEST(BrowserFont, AccentedLettersAreTheirPlainLettersWithAMark) {
    struct Case {
        int code;
        char base;
    };
    const Case cases[] = {
        {0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
        {0x87, 'c'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'},
        {0x96, 'u'}, {0x97, 'u'}, {0x98, 'y'}, {0xA0, 'a'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "glyph " << c.code);
        for (int row = 0; row < 16; ++row) {
            uint8_t base = Glyph(c.base)[row];
            // Every pixel of the plain letter must still be lit. The mark may add ink in any row
            // but take none away.
            EXPECT_EQ(Glyph(c.code)[row] & base, base) << "row " << row;
        }
        // Without this an exact copy of the plain letter would pass.
        EXPECT_GT(InkCount(c.code), InkCount(c.base));
    }
    // The i's with marks share the plain i's body below its dot.
    for (int code : {0x8B, 0x8C, 0x8D, 0xA1}) {
        // Rows 0 to 4 are left out because there the mark takes the place of the dot.
        for (int row = 5; row < 16; ++row) {
            EXPECT_EQ(Glyph(code)[row], Glyph('i')[row]) << std::hex << code << " row " << row;
        }
    }
}

// Listed in code order, which the next test relies on.
const KeyCapGlyphs kCaps[] = {kKeyCapF1,    kKeyCapIns,   kKeyCapDel,
                              kKeyCapSpace, kKeyCapEnter, kKeyCapAlt};

TEST(BrowserFont, KeyCapsFillE0hToEChInOrder) {
    int next = 0xE0;
    for (const KeyCapGlyphs& cap : kCaps) {
        // Each cap starts right where the last one ended, so a gap, an overlap or a swapped pair
        // fails here.
        EXPECT_EQ(cap.first, next);
        EXPECT_GE(cap.cells, 2);
        next = cap.first + cap.cells;
    }
    // Thirteen cells from 0xE0 end at 0xEC, so the next free code is 0xED.
    EXPECT_EQ(next, 0xED);
    for (int code = 0xE0; code <= 0xEC; ++code) EXPECT_GT(InkCount(code), 0) << std::hex << code;
}

TEST(BrowserFont, EachKeyCapIsOneKeyAcrossItsCells) {
    for (const KeyCapGlyphs& cap : kCaps) {
        SCOPED_TRACE(testing::Message() << std::hex << "cap at " << int(cap.first));
        int first = cap.first, last = cap.first + cap.cells - 1;
        // Taken over all cells of the cap, since the edges must run at the same height from the
        // first cell to the last.
        int top = 16, bottom = -1;
        for (int code = first; code <= last; ++code) {
            top = std::min(top, FirstInkRow(code));
            bottom = std::max(bottom, LastInkRow(code));
        }
        EXPECT_NE(Column(first, 0), 0) << "no left edge";
        // The blank last column separates the cap from the text printed behind it.
        EXPECT_EQ(Column(last, 7), 0) << "touches what follows";
        // The top and bottom edges run on across every seam inside the cap.
        for (int code = first; code < last; ++code) {
            for (int row : {top, bottom}) {
                // Pixels on both sides of the border must be lit, or the edge would show a break
                // between two cells.
                EXPECT_TRUE(Lit(code, row, 7) && Lit(code + 1, row, 0))
                    << "seam after " << code << " row " << row;
            }
        }
    }
}

TEST(BrowserFont, KeyCapsOfTheSameWidthShowDifferentLegends) {
    for (const KeyCapGlyphs& a : kCaps) {
        for (const KeyCapGlyphs& b : kCaps) {
            // Takes each pair once and never a cap with itself. Caps of different widths already
            // differ and have no matching byte ranges.
            if (a.first >= b.first || a.cells != b.cells) continue;
            bool same = true;
            for (int i = 0; i < 16 * a.cells; ++i) {
                // The cells of a cap follow one another in the table, so a cap of two cells is one
                // run of 32 bytes.
                same = same && kBrowserFont[16 * a.first + i] == kBrowserFont[16 * b.first + i];
            }
            EXPECT_FALSE(same) << std::hex << int(a.first) << " and " << int(b.first);
        }
    }
}

}  // namespace
