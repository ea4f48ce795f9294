// Vortex: a flight through two intertwined tunnels of dots in mode 13h, until a key is
// pressed.
#pragma once
#include <cstdint>

namespace vortex {

constexpr int kDots = 40;
constexpr int kRings = 70;

// One ring of a tunnel.
struct TunnelType {
    int16_t x[kDots];  // dot positions in ring space
    int16_t y[kDots];
    float z;       // current depth
    float zo;      // depth at which the ring was last drawn
    int16_t xoff;  // the ring centre's offset on screen
    int16_t yoff;
};

using Tunnel = TunnelType[kRings];

// The dot colour that the screen is cleared to and dots are erased with.
constexpr uint8_t kBackground = 1;
// Rings deeper than this are out of sight.
constexpr float kFarthestShown = 7.0f;

// Mode 1: the program's green-violet ramp on entries 1 to 63; mode 2: a grey ramp; other
// modes do nothing.
void SetPalette(int16_t mode);
void InitRings(Tunnel& Ring);
void InitRings2(Tunnel& Ring2);
// Mode 0 draws ring num at its depth z; any other mode erases it at zo. A ring number
// outside the tunnel does nothing.
void DrawRing(const Tunnel& tunnel, int16_t num, int16_t mode);
// Every ring of both tunnels, the first tunnel's ring k before the second's.
void DrawTunnels(const Tunnel& Ring, const Tunnel& Ring2, int16_t mode);
// Brings every ring one step nearer; a ring that reaches depth 0 starts again at 70.
void MoveTunnels(Tunnel& Ring, Tunnel& Ring2);

int Main(int argc, char** argv);

}  // namespace vortex
