// The BMP writer: the picture in the line store as an 8-bit Windows bitmap, one pixel per
// cell and two pixel rows per text line (its top and bottom colours), with the picture
// palette of the VGA renderer as its colour table.
#pragma once
#include <cstdint>

constexpr uint32_t kBmpHeaderBytes = 54;
// Where the pixels start: the header and the colour table of 256 entries of 4 bytes, of
// which the last two bytes fall on the first two pixels.
constexpr uint32_t kBmpPixelOffset = 1076;

// Writes lines 0 .. n - 1 to the file `name`, replacing one that is there; the percent box
// shows the progress. The bitmap goes into a scratch file beside it that takes the name
// only once it is whole, so a file already there is either kept as it was or replaced
// whole. Nothing is written for a picture with too many blends, no lines or no columns. A
// file that cannot be created or written whole gets "ARGH: " and the system's error text on
// the standard error stream, and in BmpFailure for the screen. True when the bitmap was
// written whole.
bool BMP_Write(const char* name, int32_t n);
// The last failure of the make-picture action as said on the standard error stream, without
// its line end; empty after a success (cleared by BMP_ClearFailure).
extern char BmpFailure[160];
void BMP_ClearFailure();
// Says a failure on the standard error stream and keeps it in BmpFailure.
void BMP_SayFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The 1,076 bytes before the pixel rows of a W x 2n bitmap, from the current picture
// palette (the BMP writer's first write).
void BMP_FillHeader(uint8_t* header, int32_t columns, int32_t n);
