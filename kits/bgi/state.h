// The library's settings, shared by its files; programs use graphics.h only.
#pragma once
#include <cstdint>

#include "kits/bgi/graphics.h"

namespace bgi {

struct GraphState {
    bool active = false;
    int result = grOk;
    // Viewport in screen coordinates; the clip rectangle is the viewport with clipping on,
    // else the screen.
    int left = 0, top = 0, right = 639, bottom = 349;
    bool clip = true;
    int x = 0, y = 0;  // the current position, viewport-relative
    uint8_t colour = 15;
    int write_mode = COPY_PUT;
    int line_style = SOLID_LINE;
    uint16_t line_pattern = 0xFFFF;
    int thickness = NORM_WIDTH;
    int fill_style = SOLID_FILL;
    uint8_t fill_colour = 15;
    uint8_t user_fill[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int font = DEFAULT_FONT, direction = HORIZ_DIR, size = 1;  // size 0: the user size
    int user_mult_x = 1, user_div_x = 1, user_mult_y = 1, user_div_y = 1;
    palettetype palette{};
    uint8_t* work = nullptr;  // the work buffer from graphgetmem
    unsigned work_size = 0;
};

extern GraphState State;

// The clip rectangle in screen coordinates.
inline int ClipLeft() {
    return State.clip ? State.left : 0;
}
inline int ClipTop() {
    return State.clip ? State.top : 0;
}
inline int ClipRight() {
    return State.clip ? State.right : 639;
}
inline int ClipBottom() {
    return State.clip ? State.bottom : 349;
}

// Drawing in screen coordinates, clipped.
void PlotClipped(int x, int y, uint8_t colour);
// A horizontal run in the fill pattern and colour, clipped.
void FillSpan(int y, int x0, int x1);
// The current fill pattern's row for screen row y.
uint8_t FillRow(int y);
// A polygon of screen points filled (no outline); false without work memory.
bool FillPolygon(int points, const int* xy);
// A line in screen coordinates with the line style, thickness and write mode; without
// `flush`, its last pixels may wait for the caller's next line (text strokes).
void StyledLine(int x0, int y0, int x1, int y1, bool flush = true);

}  // namespace bgi
