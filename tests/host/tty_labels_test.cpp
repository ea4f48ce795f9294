#include "host/tty_labels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/cp437.h"
#include "machine/machine.h"

namespace host {
namespace {

struct LabelCase {
    const char* name;
    const char* row;    // '@' and '#' stand for the run's two glyphs, '|' for a frame line
    const char* shown;  // the row as the terminal shows it ('|' the frame line again)
};

class LabelCellsTest : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelCellsTest, RunBecomesItsNameInTheRoomTheRowHas) {
    pc::GlyphLabel label;
    label.first = 0xE2;
    label.cells = 2;
    label.texts = {"Ins", "In"};
    pc::TextDump dump;
    const std::string row = GetParam().row;
    dump.columns = int(row.size());
    dump.rows = 1;
    for (char c : row) {
        dump.chars.push_back(c == '@' ? 0xE2 : c == '#' ? 0xE3 : c == '|' ? 0xBA : uint8_t(c));
        dump.attrs.push_back(c == '@' || c == '#' ? 0x1F : 0x19);
    }
    std::vector<char32_t> glyphs = LabelCells({&label}, false, dump);
    std::string shown;
    for (char32_t g : glyphs) shown += g == U'║' ? '|' : char(g);
    EXPECT_EQ(shown, GetParam().shown);
    const size_t cap = row.find('@');
    EXPECT_EQ(dump.attrs[cap], 0xF1) << "the cap's colours turned round";
    EXPECT_EQ(dump.attrs[cap + 2],
              std::string(GetParam().shown).substr(cap, 3) == "Ins" ? 0xF1 : 0x19);
}

const LabelCase kLabelCases[] = {
    {"TakesABlankBeforeTheFrame", "|@# - Change  |", "|Ins - Change |"},
    {"TakesTheLastBlankOfTheRow", "@# - Mask ", "Ins - Mask"},
    {"ShortNameWhenNoRoom", "|@# - Change|", "|In - Change|"},
    {"NeverTakesRoomBeyondAFrame", "|@# - X| ", "|In - X| "},
    {"BlanksBetweenWordsStay", "@# - a b", "In - a b"},
};

INSTANTIATE_TEST_SUITE_P(Rows, LabelCellsTest, testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A label holds while the font memory has its glyphs: a program that loads another font
// (or a mode set that brings the ROM font back) leaves the code page's characters.
TEST(GlyphLabels, ShownOnlyWhileTheFontHoldsTheGlyphs) {
    auto machine = std::make_unique<pc::Machine>();
    pc::Vga& vga = machine->vga();
    pc::GlyphLabel label;
    label.first = 0xE0;
    label.cells = 2;
    label.texts = {"F1"};
    label.bitmaps.assign(32, 0x5A);
    vga.LabelGlyphs(label);
    EXPECT_TRUE(vga.GlyphLabelsShown().empty()) << "the ROM font is loaded";
    for (uint32_t g = 0xE0; g <= 0xE1; ++g) {
        for (uint32_t r = 0; r < 16; ++r) vga.planes[2][g * 32 + r] = 0x5A;
    }
    ASSERT_EQ(vga.GlyphLabelsShown().size(), 1u);
    EXPECT_EQ(vga.GlyphLabelsShown()[0]->texts[0], "F1");
    vga.SetMode(3);
    EXPECT_TRUE(vga.GlyphLabelsShown().empty());
}

// Words a page drew in pixels last as long as its mode: a mode set forgets them, so a
// terminal never writes them over the next screen.
TEST(DrawnText, ForgottenAtEveryModeSet) {
    auto machine = std::make_unique<pc::Machine>();
    pc::Vga& vga = machine->vga();
    pc::DrawnText words;
    words.text = "HELP";
    vga.NoteDrawnText(words);
    ASSERT_EQ(vga.drawn_text().size(), 1u);
    pc::Registers regs;
    regs.ax = 0x0013;
    vga.BiosVideo(regs);
    EXPECT_TRUE(vga.drawn_text().empty());
}

}  // namespace
}  // namespace host
