/*
 * Starts from SDL's pixel size and, in builds with X11, lowers each dimension to what the X server
 * reports; a failed or empty answer leaves SDL's figures.
 */
#include "host/shown_size.h"

#include <SDL2/SDL_syswm.h>

#include <algorithm>

#ifdef KOLBRIN_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace host {

void ShownWindowSize(SDL_Window* window, int* w, int* h) {
    SDL_GetWindowSizeInPixels(window, w, h);
#ifdef KOLBRIN_HAVE_X11
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct, so it is set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
            attributes.width > 0 && attributes.height > 0) {
            *w = std::min(*w, attributes.width);
            *h = std::min(*h, attributes.height);
        }
    }
#endif
}

}  // namespace host
