/*
 * Checks the text-screen routines by calling them and then reading the emulated VGA's registers,
 * palette, font plane and BIOS data area. Each test gets a fresh machine with the program's
 * modules reset and its memory set up, and the destructor undoes that in turn.
 */
#include "textview/textscreen.h"

#include <gtest/gtest.h>

#include "browser/config.h"
#include "data/browser_font.h"
#include "data/browser_palette.h"
#include "machine/bios.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "store/memory.h"

namespace {

struct TextScreenTest : ::testing::Test {
    pc::Machine m;
    TextScreenTest() {
        pc::SetCurrent(&m);
        I_ResetModules();
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed set-up is
        // recorded but the test body still runs.
        EXPECT_EQ(I_InitMem(), 0);
    }
    ~TextScreenTest() override {
        I_DeInit();
        DIR_ResetConfig();
    }
    uint8_t Crtc(uint8_t index) { return m.vga().crtc[index]; }
};

TEST_F(TextScreenTest, FineScrollFollowsTheSmoothScrollSetting) {
    SmoothScroll = 0;
    TXT_FineScroll(13);
    EXPECT_EQ(Crtc(8), 0);
    SmoothScroll = 1;
    TXT_FineScroll(13);
    EXPECT_EQ(Crtc(8), 13);
    TXT_FineScroll(0x25);
    // Only the low five bits are kept: 25h is 37, and 37 - 32 = 5.
    EXPECT_EQ(Crtc(8), 0x05);
}

// 352 is 160h: 60h goes to register 18h, bit 8 to bit 4 of register 7, and bit 9, here 0, to bit 6
// of register 9. 200 fits in eight bits, so the second call must also clear the bit set by the
// first.
TEST_F(TextScreenTest, SplitLineSetsLineCompareAndItsHighBits) {
    TXT_SplitLine(352);
    EXPECT_EQ(Crtc(0x18), 352 & 0xFF);
    EXPECT_EQ(Crtc(7) & 0x10, 0x10);
    EXPECT_EQ(Crtc(9) & 0x40, 0);
    TXT_SplitLine(200);
    EXPECT_EQ(Crtc(0x18), 200);
    EXPECT_EQ(Crtc(7) & 0x10, 0);
}

TEST_F(TextScreenTest, PanPixelsKeepsTheDisplayOn) {
    TXT_PanPixels(3);
    EXPECT_EQ(m.vga().attr[0x13], 3);
    // Bit 5 of the attribute index keeps the display connected to the palette; leaving it clear
    // after the write would blank the screen.
    EXPECT_EQ(m.vga().attr_index & 0x20, 0x20);
}

TEST_F(TextScreenTest, GreyCaptureAndToggles) {
    // The DAC takes the entry number on port 3C8h, then red, green and blue in turn on 3C9h.
    auto set = [this](uint8_t i, uint8_t r, uint8_t g, uint8_t b) {
        m.Out(0x3C8, i);
        m.Out(0x3C9, r);
        m.Out(0x3C9, g);
        m.Out(0x3C9, b);
    };
    set(1, 63, 0, 0);
    set(2, 63, 63, 62);
    TXT_CaptureGrey();
    // Grey is the truncated mean, three bytes per entry: 63 / 3 = 21 for entry 1, and 188 / 3 = 62
    // for entry 2, which starts at index 6.
    EXPECT_EQ(PaletteGrey[3], 21);
    EXPECT_EQ(PaletteGrey[4], 21);
    EXPECT_EQ(PaletteGrey[6], 62);
    EXPECT_EQ(PaletteIsColour, 1);
    TXT_ToggleGrey();
    EXPECT_EQ(PaletteIsColour, 0);
    EXPECT_EQ(m.vga().dac[1][0], 21);
    TXT_ToggleGrey();
    EXPECT_EQ(PaletteIsColour, 1);
    // The colours must come back from a saved copy, since a grey of 21 cannot yield 63, 0, 0.
    EXPECT_EQ(m.vga().dac[1][0], 63);
    EXPECT_EQ(m.vga().dac[1][1], 0);
}

TEST_F(TextScreenTest, BrowserLookLoadsFontPaletteAndBrightBackgrounds) {
    TXT_BrowserLook();
    EXPECT_EQ(m.vga().seq[1] & 0x01, 0x01);  // 8-dot cells
    EXPECT_EQ(m.vga().misc_output, 0x63);
    EXPECT_EQ(Crtc(9) & 0x1F, 15);
    for (int row = 0; row < 16; ++row) {
        // Plane 2 reserves 32 bytes per character while the font data packs 16, hence the two
        // strides.
        EXPECT_EQ(m.vga().planes[2]['A' * 32 + row], kBrowserFont['A' * 16 + row]);
    }
    EXPECT_EQ(m.vga().dac[20][0], kBrowserPalette[6 * 3]);  // colour 6 sits at DAC 20
    EXPECT_EQ(m.vga().dac[63][2], 63);
    EXPECT_EQ(m.vga().attr[0x10] & 0x08, 0);  // bit 7 selects bright backgrounds
    TXT_SetTextMode(50);
    EXPECT_EQ(m.mem[pc::bda::kRowsMinusOne], 49);
    EXPECT_EQ(m.vga().seq[1] & 0x01, 0x00);  // the BIOS mode set is back to 9-dot cells
    TXT_SetTextMode();
    EXPECT_EQ(m.mem[pc::bda::kRowsMinusOne], 24);
}

}  // namespace
