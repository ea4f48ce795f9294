// The GIF view: a GIF picture in the smallest of the SVGA kit's modes that holds it,
// centred, until a key is pressed.
#pragma once
#include <cstdint>

constexpr int16_t kGifLeave = 0;
constexpr int16_t kGifNextFile = 2;
constexpr int16_t kGifPreviousFile = 3;

// Returns 3 (Insert, "R" or "0": previous file), 2 (Delete, "S" or "."; next file) or 0
// (any other key, or a picture not shown, still in text mode, with PictureTrouble saying
// why). A picture too big for 1024 x 768 is shown reduced to fit (graphics/picture.h).
int16_t GIF_View(const char* path);

// The kit mode a w x h picture is shown in, and where its top-left corner goes: the first
// row of the table that holds it. Returns false when none does.
struct GifPlacement {
    int16_t (*set_mode)();
    const char* message;  // the debug line of the choice
    int16_t x, y;
};
bool GIF_ChooseMode(uint16_t width, uint16_t height, GifPlacement* placement);
