// The ANSI interpreter: turns ANSI art (text with cursor and colour escape sequences) into
// screen cells in the line store, one file or the tagged files side by side, and hands the
// picture to the display that VideoMode chooses.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t kAnsiBandColumns = 80;  // a file's own columns; the line wraps after them
constexpr int16_t kAnsiLinesPerPage = 97;
constexpr int kAnsiParameterRoom = 22;  // 21 characters of parameter text and the NUL
constexpr int16_t kAnsiActionBmp = 98;  // "b": write the picture as a BMP file
constexpr int kAnsiMaxTags = 64;
constexpr int kAnsiTagSlot = 15;      // one name of the tag list
constexpr size_t kAnsiNameRoom = 13;  // a file-list name: 8.3 and the NUL

// Clears the store, homes the cursor, resets the colours and the fine scroll, and clears
// RD_AtEnd. The saved position ("s") is kept.
void ANSI_Reset();
// Decodes one file into the store: its column 0 at cell `band` of each line record, records
// `stride` cells apart (PictureColumns + 2). Returns the final cursor row minus 1, or -1
// when the file cannot be opened. Cells outside the line record are dropped; rows stop at
// LineLimit (and at 32767, the largest row a 16-bit cursor holds).
int16_t ANSI_Decode(const char* path, int16_t band, int16_t stride);

// The lines a file's picture reaches when no store stops it (at most 32767, the cursor's
// largest row), read without storing anything: how long a picture cut at the store's end
// really is. The decoder's state is left as it was; -1 when the file cannot be opened.
int32_t ANSI_CountLines(const char* path);

// The columns a picture is laid out at: 80, or in the modern reading the width its SAUCE
// record gives a character file (at most 4096).
int32_t ANSI_ModernColumns(const char* path);
// Decodes one file as a single picture (80 columns, 97 lines a page; in the modern reading
// its SAUCE width, the page's records as many as fit) and sets PictureLength. Returns the
// length.
int32_t ANSI_LoadPicture(const char* path);
// Decodes the first `count` names (at most 64) side by side, 80 columns each, and sets
// PictureLength to the longest. Returns the length; -1 when there is no name.
int32_t ANSI_LoadTagged(const char (*names)[kAnsiTagSlot], int16_t count);

// Shows the picture (or, for action "b", renames `path` in place to NAME.BMP, keeping within
// `path_room` bytes, and writes the picture there). Returns 0 when the user left or after a
// BMP, 2 or 3 for the next or previous file, -1 when a renderer failed.
int16_t ANSI_View(char* path, int16_t action, size_t path_room = kAnsiNameRoom);
// Shows the tagged files side by side, like ANSI_View; 0 at once when count is not positive.
int16_t ANSI_ViewTagged(const char (*names)[kAnsiTagSlot], int16_t count);

// Forgets the saved position as at program start (a new run in the same process).
void ANSI_ResetModule();
