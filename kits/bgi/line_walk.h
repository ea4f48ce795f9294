// How the library walks a line, shared by every place that plots one: left to right along x
// or downwards along y, whichever end it was given from, a pixel exactly halfway between two
// rows (or columns) staying on the side of that first end: the same pixels for the same two
// points.
#pragma once
#include <cstdlib>
#include <utility>

namespace bgi {

struct LineWalk {
    int x, y;  // the end the walk starts from
    bool x_major;
    int major, minor, minor_step;
    // The walk is at most the larger distance, which 16-bit coordinates keep within 131,071
    // steps.
    long decision;
};

inline LineWalk StartLineWalk(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const bool x_major = dx >= dy;
    if (x_major ? x1 < x0 : y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
    const int minor_step = x_major ? (y0 < y1 ? 1 : -1) : (x0 < x1 ? 1 : -1);
    return {x0, y0, x_major, major, minor, minor_step, 2L * minor - major};
}

}  // namespace bgi
