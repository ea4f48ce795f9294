// The text viewer: shows the picture in the line store on the 25- or 50-line text screen,
// scrolls it smoothly by scan lines with speeds that build up while keys are held, pans
// wide (tagged) pictures by pixels, and keeps a status bar below it that does not scroll.
#pragma once
#include <cstdint>

// What the viewer returns.
constexpr int16_t kViewLeft = 0;         // Esc or Enter; the screen is back in 25-line mode
constexpr int16_t kViewModeChanged = 1;  // VideoMode stepped: show the picture again
constexpr int16_t kViewNextFile = 2;
constexpr int16_t kViewPreviousFile = 3;

// Set (with StatusBar 2) by the ZMR display: the picture fills the standard 80 x 25 screen
// from byte 0 in 160-byte rows, with no status bar and none of its fields.
extern int16_t ViewerFixedLayout;

// Prepares the screen for the current picture: the text mode from VideoMode, the palette
// captured for greyscale, the first screen, the status bar and, when it shows at start in
// 25-line mode, its slide-in.
void VIEW_Setup();
// Draws the visible rows from line `top` on, each from cell `cell_offset` of its line, and
// the status bar's two numbers.
void VIEW_Draw(int32_t top, int16_t cell_offset);
// Runs the viewer until the user leaves; returns one of the results above.
int16_t VIEW_TextViewer();

// A name for the status bar's top edge (the file's long name), "" for none; kept until
// changed.
void VIEW_SetTitle(const char* title);

// Puts the viewer's lasting state back as at program start (a new run in the same process).
void VIEW_Reset();
