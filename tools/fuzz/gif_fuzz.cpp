// libFuzzer target: any bytes, as a GIF file read and drawn through the SVGA kit (giflib and
// the kit's own drawing). A refused file reports nothing; a drawn one never writes outside
// the screen: video memory past the 800 x 600 screen keeps its marker, and so does the
// screen when the kit refuses the file. Anything else aborts; the sanitizers catch the rest.
//
// `FUZZ_TARGETS=gif make fuzz` builds and runs it (docs/fuzzing.md), seeded from the
// sample GIF pictures.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "kits/svga/svgakit.h"
#include "machine/vga.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

constexpr uint8_t kMarker = 0xA5;
constexpr size_t kScreen = 800 * 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzMachine fuzz("gif-fuzz");
    fuzz.Put("FUZZ.GIF", data, size);
    const char* path = "D:\\FUZZ.GIF";
    int16_t width = -1, height = -1, colours = -1;
    uint8_t palette[768];
    const int16_t known = svgakit::GifInfo(path, &width, &height, &colours, palette);
    if (known == 0) {
        if (width != 0 || height != 0 || colours != 0) std::abort();
        for (uint8_t v : palette)
            if (v != 0) std::abort();
    } else if (colours < 1 || colours > 256) {
        std::abort();
    }

    // The mode is set once; each input starts from marked memory.
    static const bool mode_set = svgakit::Set800x600() == 1;
    if (!mode_set) std::abort();
    auto& memory = fuzz.machine().vga().svga.memory;
    std::fill(memory.begin(), memory.end(), kMarker);
    // The corner from the data's first bytes, so that pictures also land part off screen.
    const int16_t x = int16_t(size > 1 ? int(data[0]) * 4 - 300 : 0);
    const int16_t y = int16_t(size > 2 ? int(data[1]) * 3 - 200 : 0);
    const int16_t drawn = svgakit::DrawGif(svgakit::kDrawReplace, x, y, path);
    if (drawn == 1 && known == 0) std::abort();  // drawn what it refused to describe
    const size_t untouched_from = drawn == 1 ? kScreen : 0;
    if (std::find_if(memory.begin() + long(untouched_from), memory.end(),
                     [](uint8_t v) { return v != kMarker; }) != memory.end()) {
        std::abort();
    }
    return 0;
}
