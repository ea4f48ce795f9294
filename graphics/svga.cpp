#include "graphics/svga.h"

#include <algorithm>

#include "browser/config.h"
#include "graphics/vga_cells.h"
#include "graphics/view_keys.h"
#include "kits/svga/svgakit.h"
#include "runtime/bios.h"
#include "runtime/stdio.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "textview/input.h"
#include "textview/textscreen.h"

namespace {

using namespace keystate;
using namespace view_keys;

// A toggle acts again only after its key has been up for more than this many frames.
constexpr int16_t kToggleRest = 5;
constexpr int16_t kCounterCap = 110;
constexpr int16_t kTopSpeed = 4;

int32_t MaxTop(const SvgaScroll& s) {
    return std::max<int32_t>(0, s.n - s.g.height / 2);
}

// Up, Down, Home, End, PgUp, PgDn: the first one held acts.
bool MoveKeys(SvgaScroll& s) {
    const int32_t half = s.g.height / 2;
    auto jump = [&s](int32_t top, uint8_t key) {
        s.automatic = false;
        s.speed = 0;
        s.top = top;
        SVGA_Redraw(s.top);
        WaitForRelease(key);
    };
    if (CursorHeld(kPadUp)) {
        s.automatic = false;
        if (s.speed >= -(kTopSpeed - 1)) --s.speed;
    } else if (CursorHeld(kPadDown)) {
        s.automatic = false;
        if (s.speed <= kTopSpeed - 1) ++s.speed;
    } else if (CursorHeld(kPadHome)) {
        jump(0, kPadHome);
    } else if (CursorHeld(kPadEnd)) {
        jump(MaxTop(s), kPadEnd);
    } else if (CursorHeld(kPadPgUp)) {
        jump(std::max<int32_t>(0, s.top - half), kPadPgUp);
    } else if (CursorHeld(kPadPgDn)) {
        jump(std::min<int32_t>(s.top + half, MaxTop(s)), kPadPgDn);
    } else {
        return false;
    }
    return true;
}

// The picture moved by `moved` lines: the drawn block follows, and the 4 or 5 text lines at
// the leading edge (the most it can move is 4) are drawn anew. k counts row units, half
// text lines, as in the VGA renderer.
void ScrollBlock(const SvgaScroll& s, int32_t moved) {
    const SvgaGeometry& g = s.g;
    const int16_t x1 = int16_t(g.x0), x2 = int16_t(g.x0 + PictureColumns + 2);
    const int16_t bottom = int16_t(g.height - 1);
    const int32_t visible = g.height / 2;
    if (moved > 0) {
        const int32_t k = ((moved + 3) & ~1) + 4;  // row units: k / 2 text lines
        svgakit::ScrollUp(x1, 0, x2, bottom, int16_t(2 * moved), 0);
        for (int32_t line = s.top + visible - k / 2; line < s.top + visible; ++line)
            SVGA_DrawLine(2 * line, s.top);
    } else if (s.top < s.n && moved < 0) {
        const int32_t k = ((3 - moved) & ~1) + 4;
        svgakit::ScrollDown(x1, 0, x2, bottom, int16_t(-2 * moved), 0);
        for (int32_t line = s.top; line < s.top + k / 2; ++line) SVGA_DrawLine(2 * line, s.top);
    }
}

}  // namespace

SvgaGeometry SVGA_Geometry() {
    SvgaGeometry g;
    switch (VideoMode) {
        case 4:
            g = {svgakit::Set640x480, 640, 480, 0};
            break;
        case 5:
            g = {svgakit::Set800x600, 800, 600, 0};
            break;
        case 6:
            g = {svgakit::Set1024x768, 1024, 768, 0};
            break;
        default:  // VGAW and VGA, handed over by an ANSI view
            g = {svgakit::Set320x200, 320, 200, 0};
            break;
    }
    g.x0 = g.width / 2 - int32_t(PictureColumns) / 2;
    return g;
}

void SVGA_DrawLine(int32_t u, int32_t p) {
    const SvgaGeometry g = SVGA_Geometry();
    const int32_t line = u / 2;
    const int32_t y = u - 2 * p;
    // Rows wholly off the screen: the kit would clip every point.
    if (line < 0 || y + 1 < 0 || y >= g.height) return;
    const ScreenCell* record = LS_Line(line);
    for (int32_t x = 0; x < int32_t(PictureColumns) + 2; ++x) {
        CellColours c{0, 0};
        if (record != nullptr) {
            c = VGA_CellColoursAt(x, line, record[x].character, record[x].attribute);
        }
        const int16_t px = int16_t(g.x0 + x);
        svgakit::PlotPoint(svgakit::kDrawReplace, c.top, px, int16_t(y));
        svgakit::PlotPoint(svgakit::kDrawReplace, c.bottom, px, int16_t(y + 1));
    }
}

void SVGA_Redraw(int32_t p) {
    const SvgaGeometry g = SVGA_Geometry();
    for (int32_t u = std::max<int32_t>(2 * p - 10, 0); u <= 2 * p + g.height + 8; u += 2)
        SVGA_DrawLine(u, p);
}

int16_t SVGA_Step(SvgaScroll& s) {
    if (Held(kLeftShift) && Held(kRightShift)) {
        s.automatic = true;
        s.speed = 1;
    }
    if (!MoveKeys(s) && !s.automatic) {
        if (s.speed > 0) --s.speed;
        if (s.speed < 0) ++s.speed;
    }
    if (!Held(kG)) {
        s.grey_rest = std::min<int16_t>(int16_t(s.grey_rest + 1), kCounterCap);
    } else if (s.grey_rest > kToggleRest) {
        s.grey_rest = 0;
        TXT_ToggleGrey();
    }
    int16_t result;
    if (TakeRequest(&result)) return result;

    const int32_t before = s.top;
    s.top += s.speed;
    if (s.top > s.n - s.g.height / 2) {
        s.top = s.n - s.g.height / 2;
        s.speed = 0;
    }
    if (s.top < 0) {
        s.top = 0;
        s.speed = 0;
    }
    // At a limit the picture moves less than the speed said (or not at all); the block
    // follows what it really moved, so the screen always shows lines P onwards.
    ScrollBlock(s, s.top - before);
    return -1;
}

int16_t SVGA_View(int32_t n) {
    svgakit::Detect();
    if (PictureColumns > kSvgaMaxColumns) {
        rt::printf("  *** UNDER CONSTRUCTION *** UNDER CONSTRUCTION *** UNDER CONSTRUCTION ***\n");
        rt::printf(
            "We're sorry, but currently Kolbrin is limited to 3-wide tagging of ANSIs in\n"
            "SVGA modes. :(");
        rt::printf("\nPlease press a key...");
        rt::bioskey(0);
        return 0;
    }
    rt::printf("One moment...\n");
    if (DebugMode) {
        DBG_Log("File was %d lines long.", int(n));
        Debug_Pause();
    }
    if (VGA_BuildPalette(n) != 0) return -1;

    SvgaScroll s;
    s.g = SVGA_Geometry();
    if (s.g.set_mode() == 0) return -1;
    svgakit::SetPaletteRange(VGA_Palette, 0, 255);
    TXT_CaptureGrey();
    svgakit::SetPage(0);
    KEY_InstallStateMap();
    for (auto& flag : KeyDown) flag = 0;

    s.n = n;
    s.automatic = AutoScroll != 0;
    s.speed = s.automatic ? 1 : 0;
    s.top = 0;
    SVGA_Redraw(0);

    do {
        const int16_t result = SVGA_Step(s);
        if (result >= 0) return result;
        // The loop has no retrace wait of its own: on the card it was made for, drawing was
        // what paced it. Here drawing takes no time that a window would see, so each pass
        // waits for the next frame to begin (docs/vga.md).
        TXT_WaitRetrace();
    } while (!LeaveKeyHeld());

    Leave(0);
    IN_FlushKeys();
    TXT_SetTextMode(25);
    return 0;
}
