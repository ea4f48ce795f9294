// The window's size for the picture it shows: the user's size for most screens, but a 4:3
// picture of 640x480 or more (the SVGA modes) gets its pixels at a whole scale, 1:1 or
// larger, as near the user's size as the screen has room for.
#pragma once

namespace host {

struct WindowSize {
    int w = 0, h = 0;
    bool operator==(const WindowSize&) const = default;
};

// `preferred`: the size the user chose; `room`: the largest window the screen takes.
WindowSize FitWindowToPicture(int picture_w, int picture_h, WindowSize preferred, WindowSize room);

}  // namespace host
