// The browser's main loop: the key table, opening entries with next and previous, deletion,
// a new file mask with its line editor, letter jumps, the mouse, directory and drive changes.
#pragma once
#include <cstdint>

// The highlighted entry, the entry in the first window row, and the highlight's window row;
// CursorIndex is always TopIndex + CursorRow.
extern int16_t CursorIndex, TopIndex, CursorRow;

// Results of DIR_OpenEntry and of the viewers it calls.
constexpr int16_t kOpenBack = 0;
constexpr int16_t kOpenNext = 2;
constexpr int16_t kOpenPrevious = 3;

// Runs until the user quits (Esc, Alt-X, a right click, the Exit label).
void DIR_BrowserLoop();
// Opens one entry with the viewer its type calls for (all tagged files when any are tagged).
int16_t DIR_OpenEntry(int16_t index);
// Acts on one input code as the loop does; returns 1 when it asks to quit.
int16_t DIR_Dispatch(uint16_t code);
// Reads up to size-1 characters into buffer in the field at column, row, which starts out
// showing "*.*". Returns 1 with the text, or 0 when Escape cancelled.
int16_t DIR_EditLine(char* buffer, int16_t size, int16_t column, int16_t row);
// Puts the positions and the quit flag back as at program start.
void DIR_ResetBrowser();
