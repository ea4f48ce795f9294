// The SVGA graphics kit: processor query and chipset selection, detection of the VESA BIOS,
// the 256-colour modes (320x200 through the standard BIOS, 640x400 to 1024x768 through the
// VESA BIOS and its bank window at A000h), point plotting, block scrolling, the palette,
// GIF information and drawing, and the return to text mode. It programs the card as a DOS
// kit does: interrupt 10h, the DAC ports and video memory.
#pragma once
#include <cstdint>

// The chipset the kit drives; 16 is its VESA chipset.
constexpr int16_t kChipsetVesa = 16;
extern int16_t ChipsetCode;

namespace svgakit {

// The processor generation as the kit reports it: 86, 286, 386, 486 or 586.
int16_t WhichProcessor();

// Looks for the VESA BIOS. Returns the chipset found (kChipsetVesa), or 0 without one;
// with one, the video memory in KB is in DetectedMemoryKb.
int16_t Detect();
extern int16_t DetectedMemoryKb;

// The five 256-colour modes. Each returns 1 with the mode on, display page 0 and the
// clipping limits set to the whole screen, or 0 when the card cannot set it.
int16_t Set320x200();
int16_t Set640x400();
int16_t Set640x480();
int16_t Set800x600();
int16_t Set1024x768();
// The screen of the mode on (0 x 0 in text mode).
int16_t ScreenWidth();
int16_t ScreenHeight();

// Drawing and display page; the kit has one page, 0.
void SetPage(int16_t page);

// Draw modes; the kit plots by replacing.
constexpr int16_t kDrawReplace = 1;

// One pixel; points outside the clipping limits are ignored.
void PlotPoint(int16_t draw_mode, int16_t colour, int16_t x, int16_t y);
// Points plotted (inside the limits) since the program started: a figure for measuring how
// much a view draws.
extern uint32_t PointsPlotted;
// Moves the content of the rectangle (x1, y1)-(x2, y2), corners included and clipped to the
// screen, up or down by `rows`, and fills the rows it uncovers with `colour`.
void ScrollUp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t rows, int16_t colour);
void ScrollDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t rows, int16_t colour);
// Loads DAC entries first..last from a table of red, green, blue (0-63), 3 bytes an entry
// from the table's start.
void SetPaletteRange(const uint8_t* table, int16_t first, int16_t last);

// GIF pictures (GIF87a and GIF89a, the first image of a file). GifInfo gives the picture's
// width and height, the size of its colour table and that table as 256 entries of 8-bit red,
// green, blue (the first image's local table if it has one, else the global one; entries
// past the table are 0). Returns 1 for a picture the kit can draw, or 0 for a file it
// refuses (unreadable, truncated, damaged, an image outside its screen); then the outputs
// are 0.
int16_t GifInfo(const char* path, int16_t* width, int16_t* height, int16_t* colours,
                uint8_t* palette);
// Draws the first image with the picture's top-left corner at (x, y), clipped to the
// screen. Returns 1, or 0 for a refused file (nothing is drawn then).
int16_t DrawGif(int16_t draw_mode, int16_t x, int16_t y, const char* path);

// BIOS text mode 3 and the kit's state reset.
void RestoreTextMode();

}  // namespace svgakit
