// BIN files: raw dumps of text-mode cells (character, attribute, cell after cell) with no
// header, whose row width comes from the SAUCE record at their end, if there is one.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t kBinActionBmp = 98;      // "b": write the picture as a BMP file
constexpr size_t kBinNameRoom = 13;        // a file-list name: 8.3 and the NUL
constexpr int16_t kBinPlainColumns = 160;  // the row width of a file without a SAUCE record
constexpr int16_t kBinPlainLinesPerPage = 50;

// Fills the store from the file: rows of 2 x FileType cells taking FileSize bytes with a
// SAUCE record, else 160-cell rows taking the whole file. Sets the geometry and
// PictureLength (complete rows minus 3) and returns the length; -1 when the file cannot be
// opened. A FileType of 0 gives an empty picture (0).
int16_t BIN_Load(const char* path);

// Loads the file and shows it; with action "b" instead renames `path` in place to NAME.BMP
// (within `path_room` bytes) and writes the picture there. Returns 0 when the user left or
// after a BMP, 2 or 3 for the next or previous file, -1 when a renderer failed.
int16_t BIN_View(char* path, int16_t action, size_t path_room = kBinNameRoom);
