// The VGA renderer: the picture in the line store seen as a whole in 320 x 200 with 256
// colours, each cell a small block of its top and bottom colours (graphics/vga_cells.h),
// scrolled smoothly by moving the display start over a 64 KB circular window of unchained
// display memory, in which only a band of lines around the view is drawn.
//
// Geometry by VideoMode: VGA (3) gives a cell 1 pixel and 2 scan lines, VGAW (2) 2 pixels and
// 4 scan lines. A row unit is half a text line (1 scan line in VGA, 2 in VGAW); line n's top
// half is row unit 2n, its bottom half 2n + 1.
#pragma once
#include <cstdint>

constexpr int16_t kVgaWideMode = 2;      // VGAW
constexpr int16_t kVgaNarrowMode = 3;    // VGA
constexpr int16_t kVgaMaxColumns = 164;  // widest picture either mode shows
constexpr int16_t kVgaScreenWidth = 320;
constexpr int kVgaBytesPerScanLine = 80;

// The current picture's place on the screen for the current VideoMode: X0, the cell
// position of cell 0, and R, the visible row units.
struct VgaGeometry {
    bool wide;
    int32_t x0;
    int32_t rows;
};
VgaGeometry VGA_Geometry();

// Shows the picture of n lines (PictureLength) until the user leaves (0, text mode 3 set
// again), steps VideoMode (1), asks for the next (2) or previous (3) file; the caller restores
// the text screen after 1, 2 and 3. Also 0 when the picture is refused: too wide (after a
// message and a key) or with too many blends (at once, still in text mode).
int16_t VGA_View(int32_t n);

// Draws text line u / 2 (every cell, the two spare ones included) at its place in display
// memory; lines before 0 come out black. Cells that fall off the screen are not drawn.
void VGA_DrawLine(int32_t u);
// Zeroes the bytes of text line u / 2 in all four planes.
void VGA_ClearLine(int32_t u);
// Shows top line p, then draws the band of lines around it and clears the rest of the band.
void VGA_Redraw(int32_t p);
// Sets the display start to v x 160 bytes (CRTC 0Ch high, 0Dh low) and waits for the start,
// then the end, of a vertical retrace.
void VGA_ShowLine(int32_t v);

// Unchained 256-colour graphics: BIOS mode 12h then 13h, four planes addressed by the map
// mask (sequencer 4 = 06h), byte addressing (CRTC 17h = E3h, 14h = 00h), 80 bytes a scan
// line, all four planes' 64 KB zeroed, map mask 0Fh. With 400 lines, each scan line is shown
// once (CRTC 9 maximum scan line 0): 320 x 400 instead of 320 x 200.
void VGA_SetUnchainedMode(int16_t lines = 200);
// Writes 256 DAC entries (768 bytes of 6-bit red, green, blue) from entry 0.
void VGA_LoadDac(const uint8_t* rgb);
