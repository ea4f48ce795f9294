// XBin, Artworx ADF and iCE Draw: header, runs, font and palette as the files give them.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode/canvas.h"
#include "tests/decode/scene_fixture.h"

namespace scenetest {
namespace {

namespace fm = formatmake;

class XBinTest : public SceneTest {};

struct XBinCase {
    const char* name;
    int width, height;
    // An empty font or palette string stands for a file that carries none, whatever font_height
    // says.
    fm::XBinOptions options;
};

class XBinCellsTest : public XBinTest, public testing::WithParamInterface<XBinCase> {};

TEST_P(XBinCellsTest, StoresEveryCellAtTheHeadersWidth) {
    const XBinCase& c = GetParam();
    const Grid grid = MixedGrid(c.width, c.height);
    // XBIN_Load returns the index of the last row, not the number of rows, so a 7-row file gives
    // 6. That leaves -1 free for a file that yields no picture.
    ASSERT_EQ(XBIN_Load(File("PIC.XB", fm::XBin(grid, c.options)).c_str()), c.height - 1);
    ExpectGrid(grid);
    EXPECT_EQ(LOOK_FontHeight(), c.options.font.empty() ? 0 : c.options.font_height);
    EXPECT_EQ(LOOK_HasPalette(), !c.options.palette.empty());
    EXPECT_EQ(LOOK_BrightBackgrounds(), c.options.non_blink);
}

INSTANTIATE_TEST_SUITE_P(
    Files, XBinCellsTest,
    testing::Values(
        XBinCase{"RawNarrow", 40, 7, {}},
        XBinCase{"RawWithFontAndPalette", 80, 5, {16, fm::PatternPalette(), fm::PatternFont(16)}},
        XBinCase{"CompressedAllFourKinds", 80, 9, {.compress = true}},
        XBinCase{"CompressedWideWithEightLineFont",
                 200,
                 4,
                 {8, fm::PatternPalette(), fm::PatternFont(8), true, true}},
        XBinCase{"CompressedThirtyTwoLineFont", 33, 3, {32, "", fm::PatternFont(32), true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XBinTest, RunsMayCrossTheEndOfARow) {
    // Width 4: one run of 6 equal cells covers row 0 and half of row 1.
    std::string file = "XBIN\x1A";
    fm::PutWord(file, 4);
    fm::PutWord(file, 2);
    file += char(16);
    // Of the flags only bit 2 is set: the cells are compressed, and neither palette nor font
    // stands before them.
    file += char(0x04);
    // The top two bits say what repeats and the low six hold the count less one. C5h repeats
    // character and attribute 5 + 1 = 6 times, and 41h below repeats the character 1 + 1 = 2
    // times, so 8 cells fill 4 x 2 exactly.
    file += "\xC5\xDB\x1E";  // 6 x (DB, 1E)
    file +=
        "\x41"
        "Z"
        "\x01\x02";  // character run: Z in 01, 02
    ASSERT_EQ(XBIN_Load(File("RUN.XB", file).c_str()), 1);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 0), (Cell{0xDB, 0x1E})) << x;
    EXPECT_EQ(At(0, 1), (Cell{0xDB, 0x1E}));
    EXPECT_EQ(At(1, 1), (Cell{0xDB, 0x1E}));
    EXPECT_EQ(At(2, 1), (Cell{'Z', 0x01}));
    EXPECT_EQ(At(3, 1), (Cell{'Z', 0x02}));
}

TEST_F(XBinTest, FontAndPaletteBecomeThePicturesLook) {
    Grid grid(80, 2);
    const std::string font = fm::PatternFont(14, 512), palette = fm::PatternPalette();
    ASSERT_EQ(
        XBIN_Load(File("LOOK.XB", fm::XBin(grid, {14, palette, font, false, false, true})).c_str()),
        1);
    ASSERT_EQ(LOOK_FontHeight(), 14);
    EXPECT_EQ(LOOK_GlyphCount(), 512);
    // Glyph 300 fails if only the first 256 are kept. The cast matters because a plain char may be
    // signed, and 80h or more would compare as negative.
    EXPECT_EQ(LOOK_Glyph(300)[5], uint8_t(font[300 * 14 + 5]));
    EXPECT_EQ(LOOK_TextColours()[5 * 3 + 1], 63 - 20);
}

TEST_F(XBinTest, ShortOrForeignFilesGiveAnEmptyPicture) {
    // In turn: nothing, a bare signature, a wrong signature, a width of 0, and a flagged font of
    // 48 lines with no font bytes behind it. The lengths are given because a plain C string would
    // end at the first zero byte.
    for (const std::string& bytes :
         {std::string(), std::string("XBIN"), std::string("ABCD\x1A\x50\x00\x10\x00\x10\x00", 11),
          std::string("XBIN\x1A\x00\x00\x05\x00\x10\x00", 11),
          std::string("XBIN\x1A\x50\x00\x05\x00\x30\x02", 11)}) {
        EXPECT_EQ(XBIN_Load(File("BAD.XB", bytes).c_str()), -1) << bytes.size();
        // At answers EEh for a line or column that is not there, so zeros show that the empty
        // picture still has a blank first line to read.
        EXPECT_EQ(At(0, 0), (Cell{0, 0}));
    }
    EXPECT_EQ(XBIN_Load("D:\\NONE.XB"), -1);
}

TEST_F(XBinTest, ATruncatedStreamKeepsWhatItHeld) {
    const Grid grid = MixedGrid(80, 4);
    std::string file = fm::XBin(grid, {.compress = true});
    file.resize(file.size() / 2);
    // The height comes from the header, so half the stream still makes 4 rows, and the cells it
    // never reached stay blank.
    ASSERT_EQ(XBIN_Load(File("CUT.XB", file).c_str()), 3);
    EXPECT_EQ(At(0, 0), grid.At(0, 0));
    EXPECT_EQ(At(79, 3), (Cell{0, 0}));
}

class AdfTest : public SceneTest {};

TEST_F(AdfTest, CellsAfterPaletteAndFontAt80Columns) {
    const Grid grid = MixedGrid(80, 6);
    const std::string file = fm::Adf(grid, fm::EgaPalette(), fm::PatternFont(16)) +
                             fm::Sauce({.data_type = 1, .file_type = 0});
    ASSERT_EQ(ADF_Load(File("PIC.ADF", file).c_str()), 5);
    ExpectGrid(grid);
    EXPECT_EQ(At(0, 6), (Cell{0, 0}));  // the SAUCE record is no picture
    EXPECT_TRUE(LOOK_BrightBackgrounds());
    ASSERT_EQ(LOOK_FontHeight(), 16);
    EXPECT_EQ(LOOK_Glyph(65)[3], uint8_t((65 * 7 + 3 * 13) & 0xFF));
}

TEST_F(AdfTest, TextColoursAreTheEgaTextEntries) {
    ASSERT_EQ(
        ADF_Load(
            File("PAL.ADF", fm::Adf(Grid(80, 1), fm::EgaPalette(), fm::PatternFont(16))).c_str()),
        0);
    // The file's palette has 64 colours and a text colour picks one by its EGA value: colour 6
    // takes entry 20, so (20, 43, 10) is expected, and colour 8 takes entry 56, so (56, 7, 28).
    const uint8_t entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(LOOK_TextColours()[i * 3], entries[i]) << i;
        EXPECT_EQ(LOOK_TextColours()[i * 3 + 1], 63 - entries[i]) << i;
        EXPECT_EQ(LOOK_TextColours()[i * 3 + 2], entries[i] / 2) << i;
    }
}

TEST_F(AdfTest, AFileShorterThanItsHeaderIsEmpty) {
    EXPECT_EQ(ADF_Load(File("CUT.ADF", std::string(1000, '\x01')).c_str()), -1);
    EXPECT_EQ(LOOK_FontHeight(), 0);
}

class IdfTest : public SceneTest {};

struct IdfCase {
    const char* name;
    int width, height;
    bool runs;
};

class IdfCellsTest : public IdfTest, public testing::WithParamInterface<IdfCase> {};

TEST_P(IdfCellsTest, StoresTheCellsWithFontAndPaletteFromTheEnd) {
    const IdfCase& c = GetParam();
    Grid grid = MixedGrid(c.width, c.height);
    // As a word this cell is 0001h, the value that opens a run. Stored bare it would make the
    // reader take the next two words as a count and a cell.
    grid.At(3, 0) = {1, 0};  // the run token's own cell, written as a run of one
    // Font and palette are found from the end of the picture data, so the SAUCE record behind them
    // has to be left out first.
    const std::string file = fm::Idf(grid, fm::PatternFont(16), fm::PatternPalette(), c.runs) +
                             fm::Sauce({.data_type = 1, .file_type = 0});
    ASSERT_EQ(IDF_Load(File("PIC.IDF", file).c_str()), c.height - 1);
    ExpectGrid(grid);
    ASSERT_EQ(LOOK_FontHeight(), 16);
    EXPECT_EQ(LOOK_Glyph(200)[15], uint8_t((200 * 7 + 15 * 13) & 0xFF));
    EXPECT_EQ(LOOK_TextColours()[15 * 3 + 2], 15 * 9 % 64);
    EXPECT_TRUE(LOOK_BrightBackgrounds());
}

INSTANTIATE_TEST_SUITE_P(Files, IdfCellsTest,
                         testing::Values(IdfCase{"WithRuns", 80, 8, true},
                                         IdfCase{"WithoutRuns", 80, 3, false},
                                         IdfCase{"NarrowWithRuns", 24, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IdfTest, AFileWithoutRoomForTheTrailerKeepsTheCardsLook) {
    // The literal is split because a hex escape takes all the hex digits that follow it: "\x041"
    // would be one character.
    std::string file =
        "\x04"
        "1.4";
    // First column, first row, last column, last row: the last ones are inclusive, so 79 means 80
    // columns.
    for (unsigned v : {0u, 0u, 79u, 0u}) fm::PutWord(file, v);
    file +=
        "A\x07"
        "B\x07";
    // Only 4 bytes follow the header, fewer than the 4096 + 48 of a font and palette, so they are
    // read as two cells.
    ASSERT_EQ(IDF_Load(File("BARE.IDF", file).c_str()), 0);
    EXPECT_EQ(At(0, 0), (Cell{'A', 7}));
    EXPECT_EQ(At(1, 0), (Cell{'B', 7}));
    EXPECT_EQ(LOOK_FontHeight(), 0);
}

TEST_F(IdfTest, ARunCutShortEndsThePicture) {
    std::string file =
        "\x04"
        "1.4";
    for (unsigned v : {0u, 0u, 79u, 0u}) fm::PutWord(file, v);
    // One cell, the run token 0001h and only the low byte of its count. The length of 5 keeps the
    // zero byte.
    file += std::string("X\x07\x01\x00\x05", 5);
    ASSERT_EQ(IDF_Load(File("CUT.IDF", file).c_str()), 0);
    EXPECT_EQ(At(0, 0), (Cell{'X', 7}));
    EXPECT_EQ(At(1, 0), (Cell{0, 0}));
}

}  // namespace
}  // namespace scenetest

namespace scenetest {
namespace {

// A picture longer than the line store holds keeps its first lines and says where it was
// cut, as ANSI and BIN pictures do; one that just fits is not cut.
class SceneCutTest : public XBinTest {
  protected:
    // The rows an 80-column picture can keep: the store's lines once it has that geometry.
    int Limit() {
        // LineLimit depends on the picture's width, so a one-row picture 80 columns wide is loaded
        // first to set it.
        XBIN_Load(File("ONE.XB", fm::XBin(Grid(80, 1, Cell{'#', 0x1E}), {})).c_str());
        return std::min<int>(int32_t(LineLimit), kCanvasMaxRows);
    }
};

TEST_F(SceneCutTest, XBinLongerThanTheStoreIsCutAtItsLastLine) {
    const int limit = Limit();
    ASSERT_GT(limit, 0);
    XBIN_Load(File("LONG.XB", fm::XBin(Grid(80, limit + 3, Cell{'#', 0x1E}), {})).c_str());
    EXPECT_EQ(PictureCut, 1);
    EXPECT_EQ(PictureCutAt, limit);
    EXPECT_EQ(CV_RowsWanted(), limit + 3);
}

TEST_F(SceneCutTest, XBinThatJustFitsIsNotCut) {
    const int limit = Limit();
    XBIN_Load(File("FULL.XB", fm::XBin(Grid(80, limit, Cell{'#', 0x1E}), {})).c_str());
    EXPECT_EQ(PictureCut, 0);
}

TEST_F(SceneCutTest, StreamPastTheStoresEndIsCutButALastLineEndIsNot) {
    const int limit = Limit();
    std::string just_fits;
    // The last line end leaves the cursor on row limit, which the store does not have. No
    // character lands there, so nothing is lost; in the second file "more" does land there.
    for (int y = 0; y < limit; ++y) just_fits += "x\r\n";
    PCB_Load(File("FITS.PCB", just_fits).c_str());
    EXPECT_EQ(PictureCut, 0);
    PCB_Load(File("LONG.PCB", just_fits + "more\r\n").c_str());
    EXPECT_EQ(PictureCut, 1);
    EXPECT_EQ(PictureCutAt, limit);
}

}  // namespace
}  // namespace scenetest
