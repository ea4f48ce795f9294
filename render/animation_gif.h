// ANSI animations as animated GIFs: the 80 x 25 screens an ANIM file goes through as it
// plays, each at the moment of the virtual PC's frame it was shown in, drawn as the PNG is
// and written with giflib's encoder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/cell_picture.h"

namespace render {

struct AnimationFrame {
    int64_t time_ns = 0;            // when the screen came to be shown, from the start
    std::vector<ScreenCell> cells;  // columns x lines of the look picture
};

// The GIF's frames change no faster than this: browsers show shorter delays as 1/10 s, so
// screens closer together are one frame, the later one.
constexpr int kGifShortestDelayCs = 2;

// Writes the frames (at least one; times rising) with `look`'s size, font and colours: each
// frame the changed rectangle only, its delay the time to the next, in 1/100 s; the last
// stays. The animation plays once, as the viewer's does. False with *error (no file left).
bool WriteAnimationGif(const CellPicture& look, const RasterStyle& style,
                       const std::vector<AnimationFrame>& frames, const std::string& path,
                       std::string* error);

}  // namespace render
