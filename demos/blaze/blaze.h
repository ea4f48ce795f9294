// Blaze: a burning fire with a bobbing logo in mode 13h, until a key is pressed.
#pragma once
#include <cstdint>

#include "runtime/far.h"

namespace blaze {

// The geometry and brightness of one fire.
struct MatchType {
    int16_t x;        // screen column of the left edge
    int16_t y;        // screen row of the top edge
    int16_t Width;    // buffer width in cells
    int16_t Height;   // buffer height in cells
    float Intensity;  // heat-to-colour factor
};

constexpr int kFlames = 1;
extern MatchType Flame[kFlames];

// The fire buffer: Width x Height heat cells (0 to 255), row-major.
using FireBuffer = rt::far_ptr<int16_t>;
extern FireBuffer f1;

constexpr int kLogoWidth = 16;
constexpr int kLogoHeight = 11;
extern const int16_t logo[kLogoHeight][kLogoWidth];

// The fire routines take a buffer and an index into Flame; an index outside Flame or a
// null buffer does nothing.
void Setup();
[[noreturn]] void SetupError(int16_t num);
void InitFire(FireBuffer Fire, int16_t num);
void NewBase(FireBuffer Fire, int16_t num);
void AddLogo(FireBuffer Fire, int16_t num, int16_t width, int16_t height, int16_t xoff,
             int16_t yoff);
void FlareUp(FireBuffer Fire, int16_t num);
void DisplayFire(FireBuffer Fire, int16_t num);
void SetPalette();

// 0 .. n - 1 from the run-time generator, by scaling rather than remainder.
int16_t random(int16_t n);

int Main(int argc, char** argv);

}  // namespace blaze
