// The picture canvas the decoders of the scene's formats write through: a cursor over the
// line store's records at a picture width of their own, that drops what falls outside the
// store and remembers the lowest row drawn.
#pragma once
#include <cstdint>

#include "store/line_store.h"

constexpr int16_t kCanvasMaxColumns = 1000;  // wider pictures lose the cells past this one
constexpr int32_t kCanvasMaxRows = 32767;    // the length is a 16-bit number

// Sets the geometry for `columns` cells a row (1 .. kCanvasMaxColumns; others are held to
// that range) with as many lines a page as BIN rows of that width get, clears the store and
// homes the cursor with attribute 7.
void CV_Begin(int32_t columns);
// The width once a header has told it, right after CV_Begin and before any cell is put: the
// store is clear already, so it is not cleared again.
void CV_Resize(int32_t columns);
int16_t CV_Columns();

// The cursor and attribute.
extern int32_t CV_X, CV_Y;
extern uint8_t CV_Attribute;

// The cell at (x, y); nothing outside the picture.
void CV_Put(int32_t x, int32_t y, uint8_t character, uint8_t attribute);
// A character at the cursor in the current attribute; the cursor moves on, after the last
// column to the start of the next row at once, as the ANSI interpreter's does (80
// characters and CR LF in an 80-column picture leave a blank row between).
void CV_Write(uint8_t character);
// The cursor to (x, y), held inside the picture's columns and rows.
void CV_MoveTo(int32_t x, int32_t y);
// A new line: column 0 of the next row.
void CV_NewLine();
// Spaces in the attribute from the cursor to the end of its row; the cursor stays.
void CV_ClearToLineEnd();
// Every cell blank, the cursor home.
void CV_ClearAll();
// True when rows at and past the cursor can no longer be stored.
bool CV_Full();

// A plain character of a text stream: LF a new line, CR column 0, Tab the next multiple of
// 8, anything else written at the cursor.
void CV_Text(int32_t c);
// After a stream decoder stops: when the store is full and `next_byte` (-1 at the file's
// end) gives anything but line ends and the end mark, the picture is marked cut.
constexpr int32_t kEndOfFileMark = 0x1A;
void CV_NoteStop(int32_t (*next_byte)());
// One more than the lowest row the file put a cell on, also past the store's last line
// (where the picture is cut: PictureCut); a stream's cursor stops one row past that line.
int32_t CV_RowsWanted();
// One more than the lowest row a cell was put on (0 when nothing was), and the picture's
// length as the viewers take it: that minus 1.
int32_t CV_RowsDrawn();
