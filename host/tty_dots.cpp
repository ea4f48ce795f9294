#include "host/tty_dots.h"

#include <cstddef>
#include <utility>

namespace host {

namespace {

// A pixel's brightness, 0 to 765 (no weighting: a dot of any colour counts).
int Brightness(uint32_t rgb) {
    return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
}

constexpr int kStep = 120;  // how much brighter than its neighbours a dot is

}  // namespace

void SpreadDots(std::vector<uint32_t>& pixels, int width, int height, int box_width,
                int box_height) {
    if (width < 3 || height < 3 || (box_width <= 1 && box_height <= 1) ||
        pixels.size() != size_t(width) * size_t(height)) {
        return;
    }
    std::vector<std::pair<int, int>> dots;
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            const int b = Brightness(pixels[size_t(y) * size_t(width) + size_t(x)]);
            if (b < kStep) continue;
            int darker = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const uint32_t n = pixels[size_t(y + dy) * size_t(width) + size_t(x + dx)];
                    if (Brightness(n) + kStep <= b) ++darker;
                }
            }
            if (darker >= 6) dots.emplace_back(x, y);
        }
    }
    const std::vector<uint32_t> original = pixels;
    for (const auto& [x, y] : dots) {
        const uint32_t dot = original[size_t(y) * size_t(width) + size_t(x)];
        const int b = Brightness(dot);
        for (int by = y - box_height / 2; by < y - box_height / 2 + box_height; ++by) {
            for (int bx = x - box_width / 2; bx < x - box_width / 2 + box_width; ++bx) {
                if (bx < 0 || by < 0 || bx >= width || by >= height) continue;
                uint32_t& p = pixels[size_t(by) * size_t(width) + size_t(bx)];
                if (Brightness(p) < b) p = dot;
            }
        }
    }
}

}  // namespace host
