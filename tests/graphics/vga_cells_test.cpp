#include "graphics/vga_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/graphics/vga_fixture.h"

namespace vgatest {
namespace {

struct ClassCase {
    const char* name;
    std::string characters;
    int16_t cell_class;
};

class CellClassTest : public testing::TestWithParam<ClassCase> {};

TEST_P(CellClassTest, EveryCharacterOfTheGroupHasItsClass) {
    for (char c : GetParam().characters) {
        EXPECT_EQ(VGA_CellClass(uint8_t(c)), GetParam().cell_class) << int(uint8_t(c));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, CellClassTest,
    testing::Values(ClassCase{"LowerInk", ",-._acegimnopqrsuvwxyz\xDC", kCellLowerInk},
                    ClassCase{"Solid", "AZbdfhjkltl09!#\xDB\xB3\x01\xFE", kCellSolid},
                    ClassCase{"Blank", std::string("\0 \xFF", 3), kCellBlank},
                    ClassCase{"Shade", "\xB0\xB1\xB2", kCellShade},
                    ClassCase{"UpperHalf", "\xDF", kCellUpperHalf},
                    ClassCase{"RightHalf", "\xDE", kCellRightHalf},
                    ClassCase{"LeftHalf", "\xDD", kCellLeftHalf}),
    [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

TEST(CellClass, OnlyTheListedCharactersAreNotSolid) {
    int not_solid = 0;
    for (int c = 0; c < 256; ++c) not_solid += VGA_CellClass(uint8_t(c)) != kCellSolid;
    // 4 punctuation marks, 18 letters and the lower half block; 3 blanks; 3 shades; 3 halves.
    EXPECT_EQ(not_solid, 23 + 3 + 3 + 3);
}

class PaletteTest : public VgaFixture {
  protected:
    std::array<uint8_t, 3> Entry(int entry) const {
        return {VGA_Palette[entry * 3], VGA_Palette[entry * 3 + 1], VGA_Palette[entry * 3 + 2]};
    }
};

TEST_F(PaletteTest, TextColoursComeFirstAndEntry255StaysBlack) {
    NewPicture(80, 97, 1);
    ASSERT_EQ(VGA_BuildPalette(1), 0);
    EXPECT_EQ(Entry(0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(Entry(1), (std::array<uint8_t, 3>{0, 0, 42}));
    EXPECT_EQ(Entry(6), (std::array<uint8_t, 3>{42, 21, 0}));
    EXPECT_EQ(Entry(8), (std::array<uint8_t, 3>{21, 21, 21}));
    EXPECT_EQ(Entry(15), (std::array<uint8_t, 3>{63, 63, 63}));
    EXPECT_EQ(Entry(16), (std::array<uint8_t, 3>{0, 0, 0}));  // no blends in a blank picture
    EXPECT_EQ(Entry(255), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST_F(PaletteTest, ShadesMixQuartersOfForegroundAndBackground) {
    NewPicture(80, 97, 1);
    Put(0, 0, 0xB0, 0x0F);  // light shade, white on black
    Put(0, 1, 0xB2, 0x0F);  // dark shade
    Put(0, 2, 0xB1, 0x1C);  // medium: light red on blue
    ASSERT_EQ(VGA_BuildPalette(1), 0);
    EXPECT_EQ(VGA_Blend(0x0F, 0xB0), 16);
    EXPECT_EQ(VGA_Blend(0x0F, 0xB2), 17);
    EXPECT_EQ(VGA_Blend(0x1C, 0xB1), 18);
    EXPECT_EQ(Entry(16), (std::array<uint8_t, 3>{15, 15, 15}));
    EXPECT_EQ(Entry(17), (std::array<uint8_t, 3>{47, 47, 47}));
    // (2 x (63, 21, 21) + 2 x (0, 0, 42)) / 4
    EXPECT_EQ(Entry(18), (std::array<uint8_t, 3>{31, 10, 31}));
    EXPECT_EQ(VGA_Blend(0x0F, 0xB1), 0);  // never seen: not built
}

TEST_F(PaletteTest, BlendsAreNumberedInStoreOrderOnceEachWithHalfBlocksAsMediumShade) {
    NewPicture(80, 97, 3);
    Put(0, 5, 0xB1, 0x47);
    Put(0, 6, 0xB1, 0x47);   // the same blend again
    Put(1, 81, 0xDD, 0x12);  // a half block in the second spare cell
    Put(2, 0, 0xDE, 0x47);   // the same as the medium shade of line 0
    Put(2, 1, 0xB0, 0x47);
    ASSERT_EQ(VGA_BuildPalette(3), 0);
    EXPECT_EQ(VGA_Blend(0x47, 0xB1), 16);
    EXPECT_EQ(VGA_Blend(0x12, 0xB1), 17);
    EXPECT_EQ(VGA_Blend(0x47, 0xB0), 18);
    EXPECT_EQ(Entry(19), (std::array<uint8_t, 3>{0, 0, 0}));
    // The colours of the half blocks outside the wide mode: the medium blend.
    EXPECT_EQ(VGA_CellColours(0xDD, 0x12).top, 17);
    EXPECT_EQ(VGA_CellColours(0xDE, 0x12).bottom, 17);
}

TEST_F(PaletteTest, LinesFromNOnAreNotScanned) {
    NewPicture(80, 97, 5);
    Put(4, 0, 0xB1, 0x47);
    ASSERT_EQ(VGA_BuildPalette(4), 0);
    EXPECT_EQ(VGA_Blend(0x47, 0xB1), 0);
    // A length past what the store holds stops at the store's end.
    ASSERT_EQ(VGA_BuildPalette(LineLimit + 1000), 0);
    EXPECT_EQ(VGA_Blend(0x47, 0xB1), 16);
}

// Distinct blends: `count` (light, medium or dark shade, attribute) pairs over lines of 80.
void PutDistinctBlends(int count) {
    for (int i = 0; i < count; ++i) {
        ScreenCell* record = LS_Line(i / 80);
        record[i % 80] = {uint8_t(0xB0 + i / 256), uint8_t(i % 256)};
    }
}

TEST_F(PaletteTest, TwoHundredThirtyNineBlendsFitAndTheNextIsRefused) {
    NewPicture(80, 97, 4);
    PutDistinctBlends(239);
    ASSERT_EQ(VGA_BuildPalette(4), 0);
    EXPECT_EQ(VGA_Blend(uint8_t(238 % 256), 0xB0), 254);

    NewPicture(80, 97, 4);
    PutDistinctBlends(240);
    EXPECT_EQ(VGA_BuildPalette(4), -1);
    EXPECT_EQ(Entry(255), (std::array<uint8_t, 3>{0, 0, 0}));
    for (int level = 0; level < 3; ++level) {
        for (int a = 0; a < 256; ++a) EXPECT_NE(VGA_BlendIndex[level][a], 255);
    }
    // Refused again, not taken for built.
    EXPECT_EQ(VGA_BuildPalette(4), -1);
}

TEST_F(PaletteTest, TheSamePictureIsNotScannedAgainUntilTheStoreIsCleared) {
    NewPicture(80, 97, 2);
    Put(0, 0, 0xB0, 0x1E);
    ASSERT_EQ(VGA_BuildPalette(2), 0);
    // A change the build would see, were it to scan again.
    Put(0, 1, 0xB2, 0x1E);
    ASSERT_EQ(VGA_BuildPalette(2), 0);
    EXPECT_EQ(VGA_Blend(0x1E, 0xB2), 0);
    // Another length is another picture.
    ASSERT_EQ(VGA_BuildPalette(1), 0);
    EXPECT_EQ(VGA_Blend(0x1E, 0xB2), 17);
    // So is a freshly loaded one, whatever its length.
    NewPicture(80, 97, 1);
    Put(0, 0, 0xB1, 0x70);
    ASSERT_EQ(VGA_BuildPalette(1), 0);
    EXPECT_EQ(VGA_Blend(0x70, 0xB1), 16);
    EXPECT_EQ(VGA_Blend(0x1E, 0xB0), 0);
}

struct ColourCase {
    const char* name;
    uint8_t character;
    uint8_t top, bottom;  // for attribute 41h: foreground 1, background 4
};

class CellColoursTest : public PaletteTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(CellColoursTest, TopAndBottomFollowTheClass) {
    NewPicture(80, 97, 1);
    Put(0, 0, 0xB1, 0x41);
    Put(0, 1, 0xB0, 0x41);
    ASSERT_EQ(VGA_BuildPalette(1), 0);  // medium 16, light 17
    const CellColours c = VGA_CellColours(GetParam().character, 0x41);
    EXPECT_EQ(c.top, GetParam().top);
    EXPECT_EQ(c.bottom, GetParam().bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, CellColoursTest,
    testing::Values(ColourCase{"LowerInk", 'a', 4, 1}, ColourCase{"LowerHalf", 0xDC, 4, 1},
                    ColourCase{"Solid", 'A', 1, 1}, ColourCase{"Blank", ' ', 4, 4},
                    ColourCase{"MediumShade", 0xB1, 16, 16}, ColourCase{"LightShade", 0xB0, 17, 17},
                    ColourCase{"DarkShadeNotBuilt", 0xB2, 0, 0},
                    ColourCase{"UpperHalf", 0xDF, 1, 4}, ColourCase{"RightHalf", 0xDE, 16, 16},
                    ColourCase{"LeftHalf", 0xDD, 16, 16}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST_F(PaletteTest, BackgroundsUseAllFourBitsOfTheAttribute) {
    const CellColours c = VGA_CellColours(' ', 0xE0);
    EXPECT_EQ(c.top, 14);
    EXPECT_EQ(c.bottom, 14);
}

}  // namespace
}  // namespace vgatest
