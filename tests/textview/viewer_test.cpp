// The viewer's drawing and set-up on a machine of the test's own: what lands in text memory
// and in the CRT controller.
#include "textview/viewer.h"

#include <gtest/gtest.h>

#include <memory>

#include "browser/config.h"
#include "data/status_bar.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/textview/viewer_picture.h"

namespace viewertest {
namespace {

constexpr uint32_t kText = 0xB8000;
constexpr uint32_t kPicture = kText + 488;

class ViewerTest : public testing::Test {
  protected:
    void SetUp() override {
        pc::Profile profile;
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        I_ResetModules();
        VideoMode = 0;
        ASSERT_EQ(I_InitMem(), 0);
    }
    void TearDown() override {
        I_ResetModules();
        VideoMode = 0;
        pc::SetCurrent(nullptr);
    }

    uint8_t At(uint32_t linear) { return machine->Read8(linear); }
    // Cell `column` of picture row `row` in the normal layout (164-byte rows from byte 488).
    uint8_t Char(int row, int column) { return At(kPicture + uint32_t(row * 164 + 2 * column)); }
    uint8_t Attr(int row, int column) {
        return At(kPicture + uint32_t(row * 164 + 2 * column + 1));
    }
    std::string StatusText(int column, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += char(At(kText + StatusCellOffset(1, column + i)));
        return text;
    }
    uint16_t LineCompare() {
        pc::Vga& vga = machine->vga();
        return uint16_t(vga.crtc[0x18] | ((vga.crtc[7] & 0x10) << 4) | ((vga.crtc[9] & 0x40) << 3));
    }

    std::unique_ptr<pc::Machine> machine;
};

TEST_F(ViewerTest, DrawCopiesEightyOneCellsOfEachLineIntoTheWideRows) {
    FillPicture(80, 97, 300);
    VIEW_Draw(10, 0);
    EXPECT_EQ(Char(0, 0), 'L');
    EXPECT_EQ(Char(0, 9), '0');  // "Line 00010"
    EXPECT_EQ(Char(0, 8), '1');
    EXPECT_EQ(Char(25, 8), '3');  // 26 rows: the last is line 35
    EXPECT_EQ(Char(25, 9), '5');
    EXPECT_EQ(Attr(0, 0), 0x1F);
    // The 82nd cell of a row is never written: it keeps the mode's blank.
    EXPECT_EQ(At(kPicture + 162), ' ');
    EXPECT_EQ(StatusText(72, 5), "00300");
}

TEST_F(ViewerTest, DrawFollowsLinesAcrossPagesAndClearsRowsPastTheLimit) {
    FillPicture(80, 97, 300);
    VIEW_Draw(90, 0);  // lines 90-115 span pages 0 and 1
    for (int row = 0; row < 26; ++row) {
        EXPECT_EQ(Char(row, 8), '0' + (90 + row) / 10 % 10) << row;
        EXPECT_EQ(Char(row, 9), '0' + (90 + row) % 10) << row;
    }
    const int32_t limit = LineLimit;
    LS_Line(limit - 1)[0] = {'E', 0x07};
    PictureLength = limit - 1;
    VIEW_Draw(limit - 3, 0);
    EXPECT_EQ(Char(2, 0), 'E');
    EXPECT_EQ(Char(3, 0), 0x00);
    EXPECT_EQ(Attr(3, 0), 0x00);
    EXPECT_EQ(Char(25, 0), 0x00);
}

TEST_F(ViewerTest, CellOffsetPicksTheBandAndTheSpareCellComesWithIt) {
    FillPicture(240, 33, 60);
    LS_Line(5)[240] = {'*', 0x2A};  // the first spare cell of line 5
    VIEW_Draw(5, 160);
    EXPECT_EQ(Char(0, 11), 'F');
    EXPECT_EQ(Char(0, 16), '3');  // "File 3"
    EXPECT_EQ(Char(0, 80), '*');
    EXPECT_EQ(Attr(0, 80), 0x2A);
}

TEST_F(ViewerTest, NarrowPictureIsNeverReadPastItsRecord) {
    FillPicture(40, 97, 10);
    LS_Line(1)[0] = {'N', 0x07};
    VIEW_Draw(0, 0);
    EXPECT_EQ(Char(0, 39), LS_Line(0)[39].character);
    EXPECT_EQ(Char(0, 42), 0x00);  // past the 42 cells of line 0's record
    EXPECT_EQ(Char(1, 0), 'N');
}

TEST_F(ViewerTest, FixedLayoutDrawsStandardRowsFromTheStartAndNoNumbers) {
    FillPicture(80, 100, 199);
    ViewerFixedLayout = 1;
    VIEW_Draw(3, 0);
    EXPECT_EQ(At(kText + 0), 'L');
    EXPECT_EQ(At(kText + 18), '3');        // line 3 at row 0
    EXPECT_EQ(At(kText + 160 + 18), '4');  // line 4 one 160-byte row below
    // Where the normal layout's length field lies, the picture stays: line 4, cell 74.
    EXPECT_EQ(At(kText + StatusCellOffset(1, kStatusLengthColumn)), LS_Line(4)[74].character);
}

TEST_F(ViewerTest, SetupShowsTheBarBelowTheFirstScreenAndSlidesItIn) {
    FillPicture(80, 97, 300);
    const uint64_t before = machine->FrameCount();
    VIEW_Setup();
    for (int i = 0; i < kStatusBarBytes; ++i) {
        ASSERT_EQ(At(kText + uint32_t(i)), StatusBarImage[size_t(i)]) << i;
    }
    EXPECT_EQ(Char(0, 0), 'L');
    pc::Vga& vga = machine->vga();
    EXPECT_EQ(vga.crtc[0x0C], 0x00);
    EXPECT_EQ(vga.crtc[0x0D], 0xF4);
    EXPECT_EQ(vga.crtc[0x13], 0x29);
    EXPECT_EQ(LineCompare(), 352);
    // One retrace before the first screen, one after each of the 17 split lines.
    EXPECT_EQ(machine->FrameCount() - before, 18u);
}

TEST_F(ViewerTest, SetupWithoutTheBarOrInFiftyLinesDoesNotSlide) {
    FillPicture(80, 97, 300);
    StatusBar = 0;
    uint64_t before = machine->FrameCount();
    VIEW_Setup();
    EXPECT_EQ(machine->FrameCount() - before, 1u);
    EXPECT_EQ(LineCompare(), 0x3FF);

    StatusBar = 1;
    VideoMode = 1;
    before = machine->FrameCount();
    VIEW_Setup();
    EXPECT_EQ(machine->FrameCount() - before, 1u);
    EXPECT_EQ(machine->vga().crtc[0x13], 0x29);
    EXPECT_EQ(Char(53, 9), '3');  // 54 rows in 50-line mode: the last is line 53
}

}  // namespace
}  // namespace viewertest
