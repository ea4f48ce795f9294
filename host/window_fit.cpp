#include "host/window_fit.h"

namespace host {

WindowSize FitWindowToPicture(int picture_w, int picture_h, WindowSize preferred, WindowSize room) {
    const bool whole_pixels =
        picture_w >= 640 && picture_h >= 480 && picture_w * 3 == picture_h * 4;
    if (!whole_pixels || picture_w > room.w || picture_h > room.h) return preferred;
    // The smallest whole scale that reaches the user's width, less while it does not fit.
    int scale = 1;
    while (scale * picture_w < preferred.w) ++scale;
    while (scale > 1 && (scale * picture_w > room.w || scale * picture_h > room.h)) --scale;
    return {scale * picture_w, scale * picture_h};
}

}  // namespace host
