// The renderer's command line, in the manner of the field's tools: short options, then
// the files.
#pragma once
#include <string>
#include <vector>

#include "render/cell_picture.h"
#include "render/render_session.h"

namespace render {

struct RenderOptions {
    std::string output;              // -o: the PNG's name (one file) or a directory
    RasterStyle style;               // -b 8|9, -i
    DecodeSettings decode;           // -l 25|50, -c COLUMNS, -S
    int thumbnail_width = 0;         // -t WIDTH: also NAME.thumb.png, WIDTH pixels wide
    bool quiet = false;              // -q: no progress line
    int jobs = 0;                    // -j N: worker processes; 0: one a processor
    double time_limit_seconds = 60;  // -T SECONDS: a file taking longer is stopped; 0: none
    bool help = false;               // -h, --help
    bool version = false;            // -v, --version
    std::vector<std::string> files;
};

// Reads argv[1..]; false with a message for a bad option or value.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* options,
                        std::string* error);

std::string RenderUsage();

}  // namespace render
