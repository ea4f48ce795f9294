// The text screen's operations: modes, fonts, palette, bright backgrounds, fine scrolling,
// the split status line, pixel panning, the retrace, and the greyscale view.
#pragma once
#include <cstdint>

extern int16_t PaletteIsColour;

void TXT_SetTextMode(int16_t lines = 25);
void TXT_SetBrightBackground(int16_t on);
void TXT_Timing8Dot();
void TXT_LoadFont(const uint8_t* glyphs);                      // 256 glyphs of 16 bytes
void TXT_LoadFontBlock(const uint8_t* glyphs, uint8_t block);  // the same, into font block n
// 256 glyphs of 8 bytes into font block n, for the 50-line screen's 8-line cells; the cell
// height stays as the mode set it.
void TXT_LoadFont8Block(const uint8_t* glyphs, uint8_t block);
void TXT_SelectCharMaps(uint8_t select);      // the sequencer's character map select
void TXT_SetPalette16(const uint8_t* table);  // 16 colours of R, G, B (6 bits each)
void TXT_BrowserLook();
void TXT_FineScroll(int16_t n);
void TXT_SplitLine(int16_t n);
void TXT_PanPixels(int16_t n);
void TXT_WaitRetrace();
void TXT_CaptureGrey();
void TXT_ToggleGrey();
enum class CursorShape { Hidden, Normal };
void TXT_SetCursor(CursorShape shape);
inline void TXT_CursorNormal() {
    TXT_SetCursor(CursorShape::Normal);
}
// Places the text cursor (0-based column and row).
void TXT_PlaceCursor(int16_t column, int16_t row);

// One CRT controller register, through its index (3D4h) and data (3D5h) ports.
void TXT_WriteCrtc(uint8_t index, uint8_t value);
uint8_t TXT_ReadCrtc(uint8_t index);

// The attribute-to-DAC map of the colour text mode.
extern const uint8_t kTextDacMap[16];
