/*
 * Flies through two tunnels of dotted rings by dividing each dot's position by its ring's depth.
 * Ring shapes and path offsets are computed once; after that only the depths change. Each frame
 * draws the rings, moves them while saving the old depth, waits, and redraws the same dots in the
 * background colour at that saved depth. Moving twice between drawing and erasing would lose the
 * depth last drawn and leave dots behind.
 */
#include "demos/vortex/vortex.h"

#include <cmath>

#include "demos/lib/gfx.h"
#include "demos/lib/pal.h"
#include "runtime/conio.h"
#include "runtime/stdio.h"

namespace vortex {

static constexpr double kDotStep = 0.16;
static constexpr double kPathStep = 0.09142857142857143;  // 6.4 / 70
static constexpr double kPathEnd = 6.4;
static constexpr double kDepthStep = 0.2;
static constexpr float kFarthestDepth = 70.0f;

void SetPalette(int16_t mode) {
    for (int i = 1; i <= 63; ++i) {
        if (mode == 1) {
            // Entry 3 becomes (22, 3, 15) and entry 63 becomes (42, 63, 30), so nearer rings turn
            // greener. A mode other than 1 or 2 leaves the palette alone.
            demo::SetPal(uint8_t(i), uint8_t(21 + i / 3), uint8_t(i), uint8_t(15 + i / 4));
        } else if (mode == 2) {
            demo::SetPal(uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i));
        }
    }
}

// Angles and depths are single precision; the arithmetic on them is done in double and
// each result is stored back as single precision.
static void ShapeRing(TunnelType& ring, int k, double rad) {
    float deg = 0.0f;
    for (int j = 0; j < kDots; ++j) {
        ring.x[j] = int16_t(std::trunc(rad * std::sin(double(deg))));
        const double down = std::trunc(rad * std::cos(double(deg)));
        // Flattens the ring to two thirds of its width: a radius of 130 reaches 86 rows up and
        // down before the depth division.
        ring.y[j] = int16_t(std::trunc(down / 1.5));
        deg = float(double(deg) + kDotStep);
    }
    ring.z = float(k + 1);
    ring.zo = ring.z;
}

static float NextPathAngle(float deg2) {
    deg2 = float(double(deg2) + kPathStep);
    return double(deg2) >= kPathEnd ? 0.0f : deg2;
}

void InitRings(Tunnel& Ring) {
    const double rad = 130;
    const double rad2 = 100;
    float deg2 = 0.0f;
    for (int k = 0; k < kRings; ++k) {
        ShapeRing(Ring[k], k, rad);
        // The sine runs at twice the angle of the cosine, so the ring centres follow an upright
        // figure eight, up to 100 columns and 50 rows from the middle.
        Ring[k].xoff = int16_t(std::trunc(rad2 * std::sin(2.0 * double(deg2))));
        Ring[k].yoff = int16_t(int16_t(std::trunc(rad2 * std::cos(double(deg2)))) / 2);
        deg2 = NextPathAngle(deg2);
    }
}

void InitRings2(Tunnel& Ring2) {
    const double rad = 130;
    const double rad2 = 70;
    float deg2 = 0.0f;
    for (int k = 0; k < kRings; ++k) {
        ShapeRing(Ring2[k], k, rad);
        // Here the doubled angle is in the cosine, so the path is a parabola traced back and
        // forth, within 35 columns and 70 rows of the middle.
        Ring2[k].xoff = int16_t(int16_t(std::trunc(rad2 * std::sin(double(deg2)))) / 2);
        Ring2[k].yoff = int16_t(std::trunc(rad2 * std::cos(2.0 * double(deg2))));
        deg2 = NextPathAngle(deg2);
    }
}

// A screen coordinate truncated toward zero lands in 0 .. limit - 1 exactly when the real
// value lies strictly between -1 and limit; testing before converting keeps the huge
// values of a nearly-zero depth harmless.
static bool OnScreen(double value, int limit) {
    return value > -1.0 && value < double(limit);
}

void DrawRing(const Tunnel& tunnel, int16_t num, int16_t mode) {
    if (num < 0 || num >= kRings) return;
    const TunnelType& ring = tunnel[num];
    const float d = mode == 0 ? ring.z : ring.zo;
    // The depth is a divisor below, so zero and negative values must stop here; the negated tests
    // also turn away a NaN.
    if (!(d <= kFarthestShown) || !(d > 0.0f)) return;
    uint8_t colour = kBackground;
    if (mode == 0) {
        const double brightness = 63.0 / double(d);
        // Brightness falls with depth: 1 or nearer gives 63, 2 gives 31 and 10 gives 6. Comparing
        // before converting keeps the huge quotient of a tiny depth out of uint8_t.
        colour = brightness >= 63.0 ? 63 : uint8_t(brightness);
        if (colour < 1) colour = 1;
    }
    for (int j = 0; j < kDots; ++j) {
        // Only the dot's own position shrinks with depth; the path offset is added whole. A dot at
        // 130 with depth 2 and offset 10 lands in column 235.
        const double X = (double(ring.x[j]) / double(d) + 160.0) + ring.xoff;
        const double Y = (double(ring.y[j]) / double(d) + 100.0) + ring.yoff;
        if (!OnScreen(X, 320) || !OnScreen(Y, 200)) continue;
        demo::VidMem[uint16_t(int(Y) * 320 + int(X))] = colour;
    }
}

void DrawTunnels(const Tunnel& Ring, const Tunnel& Ring2, int16_t mode) {
    for (int k = 0; k < kRings; ++k) {
        DrawRing(Ring, int16_t(k), mode);
        DrawRing(Ring2, int16_t(k), mode);
    }
}

static void MoveRing(TunnelType& ring) {
    // Must precede the change to z, since the erasing pass draws at zo.
    ring.zo = ring.z;
    ring.z = float(double(ring.z) - kDepthStep);
    // A ring that reaches the viewer goes back to the far end, while zo still holds its near depth
    // for erasing.
    if (!(ring.z > 0.0f)) ring.z = kFarthestDepth;
}

void MoveTunnels(Tunnel& Ring, Tunnel& Ring2) {
    for (int k = 0; k < kRings; ++k) {
        MoveRing(Ring[k]);
        MoveRing(Ring2[k]);
    }
}

int Main(int, char**) {
    static Tunnel Ring;
    static Tunnel Ring2;
    demo::SetVGA();
    SetPalette(1);
    InitRings(Ring);
    InitRings2(Ring2);
    demo::Cls(kBackground, 0xA000);

    int countdown = 0;
    bool exit = false;
    do {
        // The key is only noticed, never read: it stays in the buffer.
        if (rt::kbhit() || countdown > 0) {
            ++countdown;
            // The loop ends on the 64th pass after a key is noticed, by which time PalInc has
            // brought even a component of 0 up to 63, leaving the screen white.
            if (countdown > 63) exit = true;
            demo::PalInc();
        }
        DrawTunnels(Ring, Ring2, 0);
        MoveTunnels(Ring, Ring2);
        // Each picture stays up for two refreshes; then exactly its dots are erased.
        demo::WaitRetrace();
        demo::WaitRetrace();
        DrawTunnels(Ring, Ring2, 1);
    } while (!exit);

    demo::SetText();
    rt::printf("Vortex, a flight through two tunnels of dots, by the Kolbrin team.\n");
    rt::printf("Thanks for watching, and to everyone who shares how such effects are made.\n");
    rt::printf("Saw a bar across part of the screen? Tell us your processor type and speed.\n");
    rt::printf("Write to the Kolbrin team through the project's bug tracker.\n");
    return 0;
}

}  // namespace vortex
