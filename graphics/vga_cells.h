// A character cell reduced to two colours: the class of its character picks a top and a
// bottom colour from its attribute, and the shading characters get blend colours of their
// own in the picture palette. The VGA renderer, the BMP writer and the SVGA renderer all
// colour cells this way.
#pragma once
#include <cstdint>

// Cell classes, by character code.
constexpr int16_t kCellLowerInk = 0;   // , - . _ and the lower-case letters without ascenders, 220
constexpr int16_t kCellSolid = 1;      // every other character
constexpr int16_t kCellBlank = 2;      // 0, space, 255
constexpr int16_t kCellShade = 3;      // 176, 177, 178
constexpr int16_t kCellUpperHalf = 4;  // 223
constexpr int16_t kCellRightHalf = 5;  // 222
constexpr int16_t kCellLeftHalf = 6;   // 221

// The picture palette: 256 entries of red, green, blue, 6 bits each (DAC values). Entries
// 0-15 are the 16 text colours, 16-254 the blends of the picture last built for, in order
// of first appearance (unused ones black); 255 is always black and never given out.
constexpr int kPaletteEntries = 256;
constexpr int kFirstBlendEntry = 16;
constexpr int kLastBlendEntry = 254;
extern uint8_t VGA_Palette[kPaletteEntries * 3];
// The entry of each blend: [shade level (character - 176)][attribute]; 0 when not built.
extern uint8_t VGA_BlendIndex[3][256];

// The class 0-6 of a character code.
int16_t VGA_CellClass(uint8_t character);

// Builds the blends of lines 0 .. n - 1 of the store (every cell of a line record, the two
// spare ones included; half blocks need the medium shade's blend) into the palette and the
// blend index. Returns 0, or -1 when the picture needs more blends than entries 16-254 hold.
// The same loaded picture (the store not cleared since, same geometry and n) is not scanned
// again.
int16_t VGA_BuildPalette(int32_t n);
// Forgets the picture the palette was built for, so the next build scans again.
void VGA_ForgetPalette();

// The palette entry of blend(attribute, shade character); 0 when the blend was not built.
inline uint8_t VGA_Blend(uint8_t attribute, uint8_t shade) {
    const int level = shade - 176;
    return (level >= 0 && level < 3) ? VGA_BlendIndex[level][attribute] : 0;
}

// What a cell shows as one block of two halves. Half blocks (classes 5 and 6) come out as
// the medium-shade blend of their colours: the way everything but the wide VGA mode, which
// draws them as true half cells, shows them.
struct CellColours {
    uint8_t top;
    uint8_t bottom;
};
CellColours VGA_CellColours(uint8_t character, uint8_t attribute);

// A 24-bit picture (store/look.h colour layer): VGA_BuildPalette then gives its exact colours
// entries 16-254 instead of blends (the first 239; later ones, and the shades' mixes, take
// the nearest entry). These give cell x of line n its entries; cells without exact colours,
// and every cell of other pictures, get what VGA_CellColours gives.
void VGA_CellInks(int32_t x, int32_t line, uint8_t attribute, uint8_t* fg, uint8_t* bg);
CellColours VGA_CellColoursAt(int32_t x, int32_t line, uint8_t character, uint8_t attribute);
