// Pixels, lines, rectangles and open polygons.
#include <algorithm>
#include <cstdlib>

#include "kits/bgi/ega.h"
#include "kits/bgi/line_walk.h"
#include "kits/bgi/state.h"

namespace bgi {

namespace {

constexpr uint8_t kCopy = 0x00, kXor = 0x18;

// One pixel of a line: three across the line for thick lines.
void LinePixel(int x, int y, bool x_major) {
    if (State.thickness == THICK_WIDTH) {
        if (x_major) {
            PlotClipped(x, y - 1, State.colour);
            PlotClipped(x, y + 1, State.colour);
        } else {
            PlotClipped(x - 1, y, State.colour);
            PlotClipped(x + 1, y, State.colour);
        }
    }
    PlotClipped(x, y, State.colour);
}

// A run of row y, x0 <= x1, clipped unless the whole line is known to be inside.
template <bool kClip>
inline void RowRun(int y, int x0, int x1) {
    if constexpr (kClip) {
        if (y < ClipTop() || y > ClipBottom()) return;
        x0 = std::max(x0, ClipLeft());
        x1 = std::min(x1, ClipRight());
        if (x0 > x1) return;
    }
    ega::Run(y, x0, x1, State.colour);
}

// A solid line as the runs it is made of: along x, a run of a row between steps (three rows
// for a thick line); along y, a pixel a row (three across for a thick one). Every pixel goes
// once, as the pixel-by-pixel walk plots them, and a run fills each byte with one write.
template <bool kClip>
void SolidRuns(int x, int y, bool x_major, int major, int minor, int minor_step, long decision,
               int wide) {
    if (x_major) {
        int start = x;
        for (int step = 0; step <= major; ++step, ++x) {
            const bool last = step == major;
            if (last || decision > 0) {
                for (int row = y - wide; row <= y + wide; ++row) RowRun<kClip>(row, start, x);
                start = x + 1;
                if (!last) {
                    y += minor_step;
                    decision -= 2L * major;
                }
            }
            decision += 2L * minor;
        }
    } else {
        for (int step = 0; step <= major; ++step, ++y) {
            RowRun<kClip>(y, x - wide, x + wide);
            if (decision > 0) {
                x += minor_step;
                decision -= 2L * major;
            }
            decision += 2L * minor;
        }
    }
}

void SolidLine(int x, int y, bool x_major, int major, int minor, int minor_step, long decision) {
    const int wide = State.thickness == THICK_WIDTH ? 1 : 0;
    // A thick copied line's three rows (or columns) share bytes: gathered, each goes once.
    const bool gather = wide != 0 && State.write_mode != XOR_PUT;
    if (gather) ega::BeginGather(State.colour);
    // The far end: x_major lines end major columns on, the others major rows down.
    const int end_x = x_major ? x + major : x + minor_step * minor;
    const int end_y = x_major ? y + minor_step * minor : y + major;
    const bool inside =
        std::min(x, end_x) - wide >= ClipLeft() && std::max(x, end_x) + wide <= ClipRight() &&
        std::min(y, end_y) - wide >= ClipTop() && std::max(y, end_y) + wide <= ClipBottom();
    if (inside) {
        SolidRuns<false>(x, y, x_major, major, minor, minor_step, decision, wide);
    } else {
        SolidRuns<true>(x, y, x_major, major, minor, minor_step, decision, wide);
    }
    if (gather) ega::EndGather();
}

}  // namespace

void StyledLine(int x0, int y0, int x1, int y1, bool flush) {
    ega::SetFunction(State.write_mode == XOR_PUT ? kXor : kCopy);
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // A solid horizontal line is a run of bytes on each of its rows.
    if (dy == 0 && dx > 0 && State.line_pattern == 0xFFFF) {
        const int left = std::max(std::min(x0, x1), ClipLeft());
        const int right = std::min(std::max(x0, x1), ClipRight());
        const bool thick = State.thickness == THICK_WIDTH;
        for (int y = y0 - (thick ? 1 : 0); y <= y0 + (thick ? 1 : 0); ++y) {
            if (y >= ClipTop() && y <= ClipBottom()) ega::Run(y, left, right, State.colour);
        }
        if (flush) ega::Flush();
        ega::SetFunction(kCopy);
        return;
    }
    const LineWalk walk = StartLineWalk(x0, y0, x1, y1);
    const bool x_major = walk.x_major;
    const int major = walk.major, minor = walk.minor, minor_step = walk.minor_step;
    long decision = walk.decision;
    if (State.line_pattern == 0xFFFF) {
        SolidLine(walk.x, walk.y, x_major, major, minor, minor_step, decision);
        if (flush) ega::Flush();
        ega::SetFunction(kCopy);
        return;
    }
    // A thick copied line's three rows (or columns) share bytes: gathered, each goes once.
    const bool gather = State.thickness == THICK_WIDTH && State.write_mode != XOR_PUT;
    if (gather) ega::BeginGather(State.colour);
    int x = walk.x, y = walk.y;
    for (int step = 0; step <= major; ++step) {
        if (State.line_pattern & (0x8000u >> (step & 15))) LinePixel(x, y, x_major);
        if (decision > 0) {
            (x_major ? y : x) += minor_step;
            decision -= 2L * major;
        }
        decision += 2L * minor;
        (x_major ? x : y) += 1;
    }
    if (gather) {
        ega::EndGather();
    } else if (flush) {
        ega::Flush();
    }
    ega::SetFunction(kCopy);
}

void putpixel(int x, int y, int colour) {
    if (!State.active) return;
    PlotClipped(x + State.left, y + State.top, uint8_t(colour & 15));
    ega::Flush();
}

unsigned getpixel(int x, int y) {
    if (!State.active) return 0;
    x += State.left;
    y += State.top;
    if (x < 0 || y < 0 || x >= ega::kWidth || y >= ega::kHeight) return 0;
    return ega::Read(x, y);
}

void line(int x0, int y0, int x1, int y1) {
    if (!State.active) return;
    StyledLine(x0 + State.left, y0 + State.top, x1 + State.left, y1 + State.top);
}

void lineto(int x, int y) {
    line(State.x, State.y, x, y);
    State.x = x;
    State.y = y;
}

void linerel(int dx, int dy) {
    lineto(State.x + dx, State.y + dy);
}

void rectangle(int left, int top, int right, int bottom) {
    if (!State.active) return;
    // Each pixel once, so an exclusive-or rectangle is drawn and undone exactly.
    line(left, top, right, top);
    if (bottom != top) line(left, bottom, right, bottom);
    if (std::abs(bottom - top) > 1) {
        const int step = top < bottom ? 1 : -1;
        line(left, top + step, left, bottom - step);
        if (right != left) line(right, top + step, right, bottom - step);
    }
}

void drawpoly(int points, const int* xy) {
    if (!State.active || xy == nullptr) return;
    for (int i = 1; i < points; ++i) {
        line(xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1]);
    }
}

}  // namespace bgi
