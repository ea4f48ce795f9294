// One scanned-out picture of the screen, in 8-bit RGB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major, width * height

    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h), 0);
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A text screen as displayed: one character and one attribute per cell.
struct TextDump {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> chars;
    std::vector<uint8_t> attrs;
};

}  // namespace pc
