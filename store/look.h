// The picture's own look: the font, the 16 colours and the background rule that a decoded
// file brings with it (XBin, ADF, iCE Draw), and the exact colours of pictures coloured in
// 24 bits (TundraDraw, 24-bit SGR). The store's cells keep the nearest of the 16 text
// colours; the colour layer beside them keeps, per cell, its foreground and background as
// entries of a 256-colour picture palette, for the displays that can show them.
//
// Fonts of other heights than 16 in the 16-line text screen: 8 lines or fewer are shown
// with every scan line twice, 9-15 lines from the top with the rest of the cell blank, and
// 17-32 lines cut to their first 16. kolbrin-render draws them at their own height.
#pragma once
#include <cstdint>

constexpr int kLookMaxFontHeight = 32;
constexpr int kLookMaxGlyphs = 512;
constexpr int kLookTrueColours = 256;

// Back to the card's own look: no font, no palette, blinking backgrounds, no colour layer.
void LOOK_Reset();

// `count` glyphs (256 or 512) of `height` bytes each (1-32), bit 7 leftmost. Anything else
// keeps the card's font.
void LOOK_SetFont(const uint8_t* glyphs, int height, int count);
// 16 colours of red, green, blue, 6 bits each (higher bits are dropped).
void LOOK_SetPalette(const uint8_t* rgb);
// Attribute bit 7 is a bright background (iCE colours), not blink.
void LOOK_SetBrightBackgrounds(bool on);

int LOOK_FontHeight();  // 0 without a font of the picture's own
int LOOK_GlyphCount();  // 256 or 512; 0 without a font
// Glyph g's `LOOK_FontHeight()` bytes; nullptr without a font or outside the glyphs.
const uint8_t* LOOK_Glyph(int g);
// The glyphs 256 x 16 from `first` (0 or 256) as the 16-line text screen shows them.
void LOOK_Font16(int first, uint8_t* out);
// The same 256 x 8 for the 50-line screen's 8-line cells, for a font of 8 lines or fewer
// (a shorter one from the top of the cell, the rest blank).
void LOOK_Font8(int first, uint8_t* out);
bool LOOK_HasPalette();
bool LOOK_BrightBackgrounds();
// The 16 text colours the picture is shown with (its own palette, else the card's).
const uint8_t* LOOK_TextColours();

// The standard 16 text colours as the DAC shows them, 6 bits each.
extern const uint8_t kLookStandardColours[16][3];
// The nearest of the 16 text colours (of the picture's palette, or the standard one) to an
// 8-bit-per-channel colour, by the sum of squared differences; among 0-7 only when
// `dark_only`.
uint8_t LOOK_NearestText(uint32_t rgb, bool dark_only);

// The colour layer. Begin gives a picture of `columns` cells a row an empty layer; Set
// records a cell's exact colours (0xRRGGBB), each taking the next free entry of the picture
// palette (the first 256 distinct colours are exact; later ones take the nearest entry).
void LOOK_BeginColours(int32_t columns);
void LOOK_SetColours(int32_t column, int32_t row, uint32_t foreground, uint32_t background);
bool LOOK_HasColours();
// The cell's entries (foreground, background); false when the layer does not hold the cell.
bool LOOK_CellColours(int32_t column, int32_t row, uint8_t* foreground, uint8_t* background);
int LOOK_TrueColourCount();
uint32_t LOOK_TrueColour(int entry);  // 0xRRGGBB
