// A picture's own look on the text screen: the font at 16 lines whatever its height, 512
// glyphs in two font blocks, its colours in the DAC, bright backgrounds.
#include <gtest/gtest.h>

#include "browser/config.h"
#include "decode/picture.h"
#include "machine/vga.h"
#include "startup/startup.h"
#include "tests/decode/scene_fixture.h"
#include "textview/textscreen.h"

namespace scenetest {
namespace {

namespace fm = formatmake;

class SceneLookTest : public SceneTest {
  protected:
    // A glyph takes 32 bytes in plane 2 whatever the font's height, so scan lines below the shown
    // cell can be read too.
    uint8_t FontByte(int block, int glyph, int scan_line) {
        return machine->vga().planes[2][pc::Vga::FontBlockOffset(block) + glyph * 32 + scan_line];
    }
};

TEST_F(SceneLookTest, EightLineFontsAreShownWithEveryLineTwice) {
    const std::string font = fm::PatternFont(8, 512);
    ASSERT_EQ(XBIN_Load(File("F8.XB", fm::XBin(Grid(80, 1),
                                               {8, fm::PatternPalette(), font, false, true, true}))
                            .c_str()),
              0);
    VideoMode = 0;
    TXT_SetTextMode(25);
    PIC_ApplyLook();
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(FontByte(0, 'A', s), uint8_t(font['A' * 8 + s / 2])) << s;
        EXPECT_EQ(FontByte(1, 'A', s), uint8_t(font[(256 + 'A') * 8 + s / 2])) << s;
    }
    // Map A is block 1 and map B is block 0, so attribute bit 3 chooses the upper 256 glyphs.
    EXPECT_EQ(machine->vga().seq[pc::SeqReg::kCharMapSelect], 0x04);
    EXPECT_EQ(machine->vga().dac[kTextDacMap[5]][1], 63 - 20);
    EXPECT_EQ(machine->vga().attr[0x10] & 0x08, 0);  // bit 7 is no longer blink
}

TEST_F(SceneLookTest, TallFontsAreCutAndShortOnesPadded) {
    const std::string tall = fm::PatternFont(20), short_font = fm::PatternFont(12);
    VideoMode = 0;
    ASSERT_EQ(XBIN_Load(File("F20.XB", fm::XBin(Grid(80, 1), {20, "", tall})).c_str()), 0);
    TXT_SetTextMode(25);
    PIC_ApplyLook();
    EXPECT_EQ(FontByte(0, 'Z', 15), uint8_t(tall['Z' * 20 + 15]));
    ASSERT_EQ(XBIN_Load(File("F12.XB", fm::XBin(Grid(80, 1), {12, "", short_font})).c_str()), 0);
    TXT_SetTextMode(25);
    PIC_ApplyLook();
    EXPECT_EQ(FontByte(0, 'Z', 11), uint8_t(short_font['Z' * 12 + 11]));
    // The taller font was shown just before, so this also catches lines of it left below a shorter
    // glyph.
    EXPECT_EQ(FontByte(0, 'Z', 12), 0);
    EXPECT_EQ(machine->vga().attr[0x10] & 0x08, 0x08);  // blink, as the file has no flag
}

TEST_F(SceneLookTest, TheFiftyLineScreenKeepsItsFontAndTakesTheColours) {
    ASSERT_EQ(
        IDF_Load(
            File("P.IDF", fm::Idf(Grid(80, 2), fm::PatternFont(16), fm::PatternPalette())).c_str()),
        1);
    VideoMode = 1;
    TXT_SetTextMode(50);
    // Taken after the mode set and before the look, this is the screen's own font; the 16-line one
    // must not replace it in 8-line cells.
    const uint8_t before = FontByte(0, 'A', 3);
    PIC_ApplyLook();
    // VideoMode is a global, so it is put back before the checks.
    VideoMode = 0;
    EXPECT_EQ(FontByte(0, 'A', 3), before);
    EXPECT_EQ(machine->vga().dac[kTextDacMap[15]][2], 15 * 9 % 64);
}

TEST_F(SceneLookTest, TheFiftyLineScreenShowsFontsOfEightLinesOrFewerAsTheyAre) {
    const std::string font = fm::PatternFont(8, 512), short_font = fm::PatternFont(6);
    ASSERT_EQ(
        XBIN_Load(File("F8.XB", fm::XBin(Grid(80, 1), {8, "", font, false, false, true})).c_str()),
        0);
    VideoMode = 1;
    TXT_SetTextMode(50);
    PIC_ApplyLook();
    for (int s = 0; s < 8; ++s) {
        // In 8-line cells the font goes in line for line, where the 16-line screen doubled it.
        EXPECT_EQ(FontByte(0, 'A', s), uint8_t(font['A' * 8 + s])) << s;
        EXPECT_EQ(FontByte(1, 'A', s), uint8_t(font[(256 + 'A') * 8 + s])) << s;
    }
    EXPECT_EQ(machine->vga().seq[pc::SeqReg::kCharMapSelect], 0x04);
    // The register holds the cell height less one in its low five bits.
    EXPECT_EQ(machine->vga().crtc[pc::CrtcReg::kMaxScanLine] & 0x1F, 7);  // still 8 lines
    ASSERT_EQ(XBIN_Load(File("F6.XB", fm::XBin(Grid(80, 1), {6, "", short_font})).c_str()), 0);
    TXT_SetTextMode(50);
    PIC_ApplyLook();
    VideoMode = 0;
    EXPECT_EQ(FontByte(0, 'Z', 5), uint8_t(short_font['Z' * 6 + 5]));
    EXPECT_EQ(FontByte(0, 'Z', 6), 0);
}

}  // namespace
}  // namespace scenetest
