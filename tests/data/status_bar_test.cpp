/*
 * Checks the stored image of the status bar against literal cell values. Char and Attr read a
 * cell's two bytes, the character first and the attribute after it, at the offset StatusCellOffset
 * gives, and Text joins neighbouring characters. The first test covers the frame rows, the second
 * the row of fields between them.
 */
#include "data/status_bar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint8_t Char(int row, int column) {
    return StatusBarImage[StatusCellOffset(row, column)];
}
uint8_t Attr(int row, int column) {
    return StatusBarImage[StatusCellOffset(row, column) + 1u];
}
std::string Text(int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += char(Char(row, column + i));
    return text;
}

TEST(StatusBarImage, RaisedFrameAroundTheFieldRow) {
    EXPECT_EQ(Char(0, 0), 0xDB);
    EXPECT_EQ(Attr(0, 0), 0x7F);
    for (int c = 1; c <= 78; ++c) ASSERT_EQ(Char(0, c), 0xDF) << c;
    EXPECT_EQ(Char(0, 79), 0xDC);
    EXPECT_EQ(Attr(0, 79), 0x78);
    EXPECT_EQ(Char(0, 80), 0x00);
    EXPECT_EQ(Attr(0, 81), 0x00);
    EXPECT_EQ(Char(2, 0), 0xDF);
    EXPECT_EQ(Attr(2, 0), 0x7F);
    for (int c = 1; c <= 78; ++c) ASSERT_EQ(Attr(2, c), 0x78) << c;
    EXPECT_EQ(Char(2, 79), 0xDB);
    EXPECT_EQ(StatusCellOffset(2, 80), kStatusBarBytes);  // the third row has 80 cells
}

TEST(StatusBarImage, FieldRowHasItsTextsAndAnEmptyGauge) {
    EXPECT_EQ(Text(1, 1, 11), " Progress: ");
    for (int c = 12; c <= 36; ++c) {
        ASSERT_EQ(Char(1, c), 0xB0) << c;
        ASSERT_EQ(Attr(1, c), 0x03) << c;
    }
    EXPECT_EQ(Text(1, 37, 12), "  Black Gray");
    EXPECT_EQ(Text(1, 49, 16), std::string(16, ' '));
    EXPECT_EQ(Text(1, 65, 13), "[     /     ]");
    EXPECT_EQ(Attr(1, 78), 0x70);
    EXPECT_EQ(Char(1, 79), 0xDB);
    EXPECT_EQ(Attr(1, 79), 0x78);
    // 188 is 2 * (82 + 12): two bytes a cell, and 82 stored cells in row 0, two more than columns
    // 0 to 79 of the frame.
    EXPECT_EQ(StatusCellOffset(1, 12), 188);  // where the viewer gauge draws
}

}  // namespace
