// ZMR drawings: an 80 x 200 picture of run-length coded cells that brings its own 8 x 16
// font and 16-colour palette, shown in the 25-line text viewer with the whole screen given
// to the picture.
#pragma once
#include <cstdint>

constexpr int16_t kZmrColumns = 80;
constexpr int16_t kZmrRows = 200;
constexpr int16_t kZmrLinesPerPage = 100;
constexpr int32_t kZmrCells = int32_t(kZmrColumns) * kZmrRows;  // 16,000
constexpr int32_t kZmrPictureBytes = 2 * kZmrCells;             // the work buffer
constexpr int32_t kZmrHeaderBytes = 12;
constexpr int32_t kZmrFontBytes = 4096;   // 256 glyphs of 16 scan lines
constexpr int32_t kZmrPaletteBytes = 48;  // 16 colours of R, G, B
constexpr int32_t kZmrFontBufferBytes = kZmrFontBytes + 1;
constexpr uint16_t kZmrRunToken = 0x0001;

// Decodes the file into the store (80 columns, 100 lines a page), sets PictureLength and
// loads the file's font and palette into the display. Without buffers from ZMR_View it
// takes its own for the call. Returns 0, or -1 when the file cannot be opened (or, called
// alone, when the buffers cannot be had).
int16_t ZMR_Load(const char* path);
// Shows the file in the text viewer with its own font and palette and leaves the screen in
// text mode 3 with VideoMode 25LN. Returns -1 without the work buffer, 0 without the font
// buffer, otherwise the viewer's last result (0 leave, 2 next file, 3 previous file).
int16_t ZMR_View(const char* path);

// Forgets the buffers without touching the machine (a new run in the same process).
void ZMR_Reset();
