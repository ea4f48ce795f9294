// The browser screen: the background, the list rows, the video-mode tag, the message boxes
// and the prompt line, drawn straight into text memory.
#pragma once
#include <cstdint>

#include "data/browser_screen.h"

// The window rows from entry top on, with the highlight on window row cursor_row.
void DIR_DrawRows(int16_t top, int16_t cursor_row);
// The video-mode tag of the current VideoMode; other values leave the cells alone.
void DIR_DrawVideoTag();
// The whole browser screen: background, rows and tag, with the pointer hidden meanwhile.
void DIR_DrawScreen();
// The browser's look, the mouse shown when present, and the whole browser screen redrawn.
void DIR_RedrawAll();
// A stored message box at its place over the list.
void DIR_DrawBox(const MessageBoxImage& box);
// Replaces row 24 with the file-mask prompt.
void DIR_DrawPrompt();
// Writes one cell of the 80-column text screen; cells off the screen are ignored.
void DIR_PutCell(int column, int row, uint8_t ch, uint8_t attr);
// Writes text from a cell on, keeping each cell's attribute.
void DIR_PutText(int column, int row, const char* text);
