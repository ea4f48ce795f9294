#pragma once

#include <SDL2/SDL.h>

namespace host {

// The size the window really has on the screen, in pixels. SDL's own idea of it can be
// larger: without a window manager a full-screen request is never carried out, yet SDL
// takes the window for the whole screen. Under X the server is asked.
void ShownWindowSize(SDL_Window* window, int* w, int* h);

}  // namespace host
