// Start and end, the viewport, colours, palettes and settings.
#include <algorithm>
#include <cstring>

#include "kits/bgi/ega.h"
#include "kits/bgi/state.h"
#include "runtime/dos.h"
#include "runtime/far.h"

namespace bgi {

// Holds the library's one shared State and the calls that set it up and change it.
// registerfarbgidriver must succeed before initgraph, which notes the text mode, switches to
// graphics, resets State and asks the memory hook for the work buffer; closegraph hands the buffer
// back and restores the text mode. Most setters only record values, which the pixel and span
// helpers read when something is drawn, while setpalette also programs the card through the BIOS.
// Several calls report a rejected argument through State.result, which graphresult reads and
// clears.
GraphState State;

// The address identifies the driver: registerfarbgidriver compares pointers and does not read the
// text.
const uint8_t EGAVGA_driver_far[] = "EGAVGA built in";

namespace {

constexpr unsigned kDefaultBufferSize = 4096;
// Applies to the next initgraph; a buffer already handed out keeps its own size in
// State.work_size.
unsigned BufferSize = kDefaultBufferSize;
bool DriverRegistered = false;
uint8_t TextModeBefore = 3;

// The default hooks keep the one block the library holds at a time.
rt::far_void HeapBlock;

uint8_t* FarHeapGet(unsigned size) {
    // Only one handle is remembered, so a second request is refused; overwriting the handle would
    // lose the first block.
    if (HeapBlock) return nullptr;
    HeapBlock = rt::farmalloc(size);
    return HeapBlock ? rt::far_ptr<uint8_t>(HeapBlock).native() : nullptr;
}

// The pointer is only tested for null; what gets freed is the far handle kept by FarHeapGet.
void FarHeapFree(uint8_t* block, unsigned) {
    if (block == nullptr || !HeapBlock) return;
    rt::farfree(HeapBlock);
    HeapBlock = rt::far_void();
}

void Bios(uint16_t ax, uint16_t bx = 0) {
    rt::REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    rt::int86(0x10, &r, &r);
}

// initgraph copies this table into State without programming the card, so it has to agree with the
// palette that the BIOS mode set loads.
constexpr int8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Indexed by fill style, so the rows must stay in the order of EMPTY_FILL to CLOSE_DOT_FILL.
const uint8_t kFillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty: background
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // thick backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaved
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

// Indexed by line style, with no entry for USERBIT_LINE. Bit 15 is the first pixel: 0xFC78 draws
// six, skips three, draws four and skips three.
constexpr uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

void ReleaseWork() {
    if (State.work != nullptr && graphfreemem != nullptr) {
        // Passes the size recorded at allocation, because setgraphbufsize may have changed
        // BufferSize since.
        graphfreemem(State.work, State.work_size);
    }
    State.work = nullptr;
    State.work_size = 0;
}

}  // namespace

GetMemHook graphgetmem = FarHeapGet;
FreeMemHook graphfreemem = FarHeapFree;

void PlotClipped(int x, int y, uint8_t colour) {
    if (x < ClipLeft() || x > ClipRight() || y < ClipTop() || y > ClipBottom()) return;
    ega::Plot(x, y, colour);
}

uint8_t FillRow(int y) {
    // Patterns are anchored to the screen, not to the shape, so neighbouring fills line up: row 13
    // uses pattern row 5.
    const int row = y & 7;
    if (State.fill_style == USER_FILL) return State.user_fill[row];
    return kFillPatterns[std::clamp(State.fill_style, 0, 11)][row];
}

void FillSpan(int y, int x0, int x1) {
    if (y < ClipTop() || y > ClipBottom()) return;
    x0 = std::max(x0, ClipLeft());
    x1 = std::min(x1, ClipRight());
    if (x0 > x1) return;
    const uint8_t colour = State.fill_style == EMPTY_FILL ? 0 : State.fill_colour;
    ega::PatternSpan(y, x0, x1, FillRow(y), colour, 0);
}

int registerfarbgidriver(const void* driver) {
    // Failure is only returned, not stored for graphresult, and an earlier registration stays in
    // force.
    if (driver != EGAVGA_driver_far) return grInvalidDriver;
    DriverRegistered = true;
    return EGA;
}

unsigned setgraphbufsize(unsigned size) {
    const unsigned old = BufferSize;
    BufferSize = size;
    return old;
}

void initgraph(int* driver, int* mode, const char*) {
    if (driver == nullptr || mode == nullptr) return;
    // DETECT ignores the caller's mode and writes the choice back through both pointers.
    if (*driver == DETECT) {
        *driver = EGA;
        *mode = EGAHI;
    }
    if (*driver != EGA || *mode != EGAHI) {
        State.result = *driver != EGA ? grInvalidDriver : grInvalidMode;
        return;
    }
    if (!DriverRegistered) {
        State.result = grFileNotFound;  // no driver file to load
        return;
    }
    // Closing first brings the text mode back, so the mode read next is that one and not the
    // graphics mode of the earlier session.
    if (State.active) closegraph();
    // The BIOS data area holds the current video mode at 0040:0049; it must be read before the
    // mode set replaces it.
    TextModeBefore = rt::far_ptr<uint8_t>(0x40, 0x49)[0];
    Bios(0x0010);
    ega::Begin();
    // Carried over the reset, so an error not yet read by graphresult survives a successful start.
    const int result = State.result;
    State = GraphState{};
    State.result = result;
    State.active = true;
    State.palette.size = 16;
    std::memcpy(State.palette.colors, kDefaultPalette, sizeof kDefaultPalette);
    State.work_size = BufferSize;
    State.work = graphgetmem != nullptr && BufferSize > 0 ? graphgetmem(BufferSize) : nullptr;
    // Keeps pointer and size in agreement. A missing buffer is not reported as an error here, and
    // graphics mode stays on.
    if (State.work == nullptr) State.work_size = 0;
}

void closegraph() {
    if (!State.active) return;
    ReleaseWork();
    State.active = false;
    Bios(TextModeBefore);
}

int graphresult() {
    const int result = State.result;
    State.result = grOk;
    return result;
}

int getmaxx() {
    return ega::kWidth - 1;
}
int getmaxy() {
    return ega::kHeight - 1;
}
int getmaxcolor() {
    return 15;
}
void getaspectratio(int* xasp, int* yasp) {
    // EGA pixels are taller than wide: 7,750 / 10,000.
    if (xasp != nullptr) *xasp = 7750;
    if (yasp != nullptr) *yasp = 10000;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
    if (!State.active) return;
    // Tested before anything is stored, so a rejected call leaves the old viewport whole.
    if (left < 0 || top < 0 || right > getmaxx() || bottom > getmaxy() || left > right ||
        top > bottom) {
        State.result = grError;
        return;
    }
    State.left = left;
    State.top = top;
    State.right = right;
    State.bottom = bottom;
    State.clip = clip != 0;
    State.x = State.y = 0;
}

void clearviewport() {
    if (!State.active) return;
    // Uses the viewport's own bounds, not the clip rectangle, so only the viewport is cleared even
    // with clipping off.
    for (int y = State.top; y <= State.bottom; ++y) {
        ega::PatternSpan(y, State.left, State.right, 0xFF, 0, 0);
    }
    State.x = State.y = 0;
}

void cleardevice() {
    if (!State.active) return;
    for (int y = 0; y < ega::kHeight; ++y) ega::PatternSpan(y, 0, ega::kWidth - 1, 0xFF, 0, 0);
    State.x = State.y = 0;
}

void moveto(int x, int y) {
    State.x = x;
    State.y = y;
}
void moverel(int dx, int dy) {
    State.x += dx;
    State.y += dy;
}
int getx() {
    return State.x;
}
int gety() {
    return State.y;
}

void setcolor(int colour) {
    // Out-of-range colours wrap without an error: 17 becomes 1.
    State.colour = uint8_t(colour & 15);
}
int getcolor() {
    return State.colour;
}

void setpalette(int index, int colour) {
    if (!State.active) return;
    if (index < 0 || index > 15) {
        State.result = grError;
        return;
    }
    State.palette.colors[index] = int8_t(colour & 63);
    // BIOS function 10h, subfunction 0, takes the register in BL and the colour in BH: index 1
    // with colour 63 gives BX = 3F01h.
    Bios(0x1000, uint16_t(index | ((colour & 63) << 8)));
}

void setallpalette(const palettetype* palette) {
    if (!State.active || palette == nullptr) return;
    // The cap keeps every index within what setpalette accepts; entries beyond the given size keep
    // their colour.
    const int n = std::min<int>(palette->size, 16);
    for (int i = 0; i < n; ++i) {
        if (palette->colors[i] >= 0) setpalette(i, palette->colors[i]);
    }
}

void getpalette(palettetype* palette) {
    if (palette != nullptr) *palette = State.palette;
}

void setwritemode(int mode) {
    State.write_mode = mode == XOR_PUT ? XOR_PUT : COPY_PUT;
}

void setlinestyle(int style, unsigned pattern, int thickness) {
    if (style < SOLID_LINE || style > USERBIT_LINE || (thickness != 1 && thickness != 3)) {
        State.result = grError;
        return;
    }
    State.line_style = style;
    // The range check above must come first, since the style indexes the table; `pattern` counts
    // only for USERBIT_LINE.
    State.line_pattern = style == USERBIT_LINE ? uint16_t(pattern) : kLinePatterns[style];
    State.thickness = thickness;
}

void setfillstyle(int pattern, int colour) {
    // USER_FILL is accepted and selects the last pattern given to setfillpattern, or solid rows if
    // there was none.
    if (pattern < EMPTY_FILL || pattern > USER_FILL) {
        State.result = grError;
        return;
    }
    State.fill_style = pattern;
    State.fill_colour = uint8_t(colour & 15);
}

void setfillpattern(const char* pattern, int colour) {
    if (pattern == nullptr) return;
    // Always eight bytes, zeros included: this is a bitmap and not a terminated string.
    std::memcpy(State.user_fill, pattern, 8);
    State.fill_style = USER_FILL;
    State.fill_colour = uint8_t(colour & 15);
}

void ResetGraphics() {
    State = GraphState{};
    BufferSize = kDefaultBufferSize;
    DriverRegistered = false;
    TextModeBefore = 3;
    // The handle is dropped without being freed, which lets FarHeapGet allocate again.
    HeapBlock = rt::far_void();
    graphgetmem = FarHeapGet;
    graphfreemem = FarHeapFree;
}

}  // namespace bgi
