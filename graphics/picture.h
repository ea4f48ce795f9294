// The picture view for PNG, JPEG, PCX and BMP files, and for GIF pictures too big for the
// largest mode: the picture (reduced to fit 1024 x 768 when bigger) in the smallest of the
// SVGA kit's modes that holds it, centred, until a key is pressed. Keys as GIF_View.
#pragma once
#include <cstdint>

// Why the last view showed nothing ("" when it showed its picture), for the user.
extern char PictureTrouble[96];

// Returns kGifPreviousFile, kGifNextFile or kGifLeave (also for a file not shown, which
// leaves the screen in text mode and says why in PictureTrouble and the debug log).
int16_t PIC_View(const char* path);
