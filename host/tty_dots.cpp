#include "host/tty_dots.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace host {

namespace {

// A pixel's brightness, 0 to 765 (no weighting: a dot of any colour counts).
int Brightness(uint32_t rgb) {
    return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
}

constexpr int kStep = 120;  // how much brighter than its neighbours a dot is
// On flat ground (six or more neighbours of one colour) a smaller step will do: the dot
// tunnel's far dots are only a little brighter than its backdrop, and noise or dithering
// leaves no such ground.
constexpr int kFlatStep = 24;

// Whether at least six of the pixel's eight neighbours are of one colour that is darker
// than brightness by kFlatStep. Six of eight share it, so it is one of any three of them.
bool OnFlatGround(const std::vector<uint32_t>& pixels, int width, int x, int y, int brightness) {
    auto at = [&](int px, int py) { return pixels[size_t(py) * size_t(width) + size_t(px)]; };
    for (const uint32_t ground : {at(x - 1, y), at(x + 1, y), at(x, y - 1)}) {
        if (Brightness(ground) + kFlatStep > brightness) continue;
        int same = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx != 0 || dy != 0) && at(x + dx, y + dy) == ground) ++same;
            }
        }
        if (same >= 6) return true;
    }
    return false;
}

}  // namespace

void SpreadDots(std::vector<uint32_t>& pixels, int width, int height, int box_width,
                int box_height) {
    if (width < 3 || height < 3 || (box_width <= 1 && box_height <= 1) ||
        pixels.size() != size_t(width) * size_t(height)) {
        return;
    }
    box_width = std::max(box_width, 1);
    box_height = std::max(box_height, 1);
    std::vector<std::pair<int, int>> dots;
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            const int b = Brightness(pixels[size_t(y) * size_t(width) + size_t(x)]);
            if (b < kFlatStep) continue;
            int darker = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const uint32_t n = pixels[size_t(y + dy) * size_t(width) + size_t(x + dx)];
                    if (Brightness(n) + kStep <= b) ++darker;
                }
            }
            if (darker >= 6 || OnFlatGround(pixels, width, x, y, b)) dots.emplace_back(x, y);
        }
    }
    const std::vector<uint32_t> original = pixels;
    for (const auto& [x, y] : dots) {
        const uint32_t dot = original[size_t(y) * size_t(width) + size_t(x)];
        const int b = Brightness(dot);
        // The box on the grid of boxes, so a dot fills one quarter of one cell, which a
        // quadrant symbol draws sharply, instead of slivers of four that average away.
        const int left = x / box_width * box_width, top = y / box_height * box_height;
        for (int by = top; by < top + box_height; ++by) {
            for (int bx = left; bx < left + box_width; ++bx) {
                if (bx < 0 || by < 0 || bx >= width || by >= height) continue;
                uint32_t& p = pixels[size_t(by) * size_t(width) + size_t(bx)];
                if (Brightness(p) < b) p = dot;
            }
        }
    }
}

}  // namespace host
