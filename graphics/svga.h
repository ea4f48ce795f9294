// The SVGA renderer: the picture in the line store in the SVGA kit's 256-colour modes, one
// pixel a cell and two pixel rows a text line (the cell colours and blend palette of the VGA
// renderer), up to 240 columns: three tagged ANSIs side by side. It scrolls by moving the
// drawn block with the kit's block scroll and drawing only the lines that come into view.
//
// Modes by VideoMode: S480 (4) 640 x 480, S600 (5) 800 x 600, S768 (6) 1024 x 768, and the
// kit's 320 x 200 for VGAW (2) and VGA (3) when an ANSI view hands them over (VGABugFix).
#pragma once
#include <cstdint>

constexpr int16_t kSvgaMaxColumns = 240;

// The screen of the current VideoMode and the picture's place on it: X0 = width / 2 - W / 2
// (W = PictureColumns), H the screen's height.
struct SvgaGeometry {
    int16_t (*set_mode)();
    int32_t width, height, x0;
};
SvgaGeometry SVGA_Geometry();

// Shows the picture of n lines until the user leaves (0), steps VideoMode (1), asks for the
// next (2) or previous (3) file; 0 also after the too-wide message, -1 when the blend
// palette cannot be built or the kit cannot set the mode. The caller sets text mode 3
// afterwards in every case.
int16_t SVGA_View(int32_t n);

// Draws the W + 2 cells of text line u / 2 on pixel rows u - 2p and u - 2p + 1, clipped by
// the kit. Lines past the store come out black.
void SVGA_DrawLine(int32_t u, int32_t p);
// Draws every row unit from 2p - 10 to 2p + H + 8, lines before 0 left out.
void SVGA_Redraw(int32_t p);

// The scroll state of one viewing, and one pass of its frame loop (keys, the scroll, the new
// lines), for SVGA_View and its tests. Step returns -1 to go on, or the view's result.
struct SvgaScroll {
    SvgaGeometry g{};
    int32_t n = 0;    // picture length
    int32_t top = 0;  // P
    int16_t speed = 0;
    bool automatic = false;
    int16_t grey_rest = 110;
};
int16_t SVGA_Step(SvgaScroll& s);
