/*
 * Fades the palette by reading the DAC into a shared table, stepping the components there and
 * writing the entries back. The whole fades read once, then work from the table and block until
 * their last step. Fade2Grey rereads the DAC on each call, so it can alternate with other palette
 * changes.
 */
#include "demos/lib/palfades.h"

#include <cstdint>

#include "demos/lib/gfx.h"
#include "demos/lib/pal.h"

namespace demo {

static uint8_t wholePal[256][3];
static uint8_t greyPal[256];

// DAC components span 0 to 63, so 63 single steps take any of them to any level.
static constexpr int kFadeSteps = 63;

static void ReadWholePal() {
    for (int i = 0; i < 256; ++i)
        GetPal(uint8_t(i), wholePal[i][0], wholePal[i][1], wholePal[i][2]);
}

static void WriteEntry(int i) {
    SetPal(uint8_t(i), wholePal[i][0], wholePal[i][1], wholePal[i][2]);
}

static void ComputeGreyPal() {
    for (int i = 0; i < 256; ++i) {
        greyPal[i] = uint8_t((wholePal[i][0] + wholePal[i][1] + wholePal[i][2]) / 3);
    }
}

static void StepToward(uint8_t& component, uint8_t level) {
    // The second test cannot undo the first: a component of 10 with level 9 drops to 9 and then
    // stays.
    if (component > level) --component;
    if (component < level) ++component;
}

void Fade2Grey() {
    ReadWholePal();
    // The grey level is taken afresh from the partly faded colours: (60, 30, 0) has level 30 and
    // becomes (59, 30, 1), whose level is again 30.
    ComputeGreyPal();
    for (int i = 0; i < 256; ++i) {
        for (uint8_t& component : wholePal[i]) StepToward(component, greyPal[i]);
        WriteEntry(i);
    }
}

void Fade2Black() {
    ReadWholePal();
    for (int step = 0; step < kFadeSteps; ++step) {
        WaitRetrace();
        for (int i = 0; i < 256; ++i) {
            for (uint8_t& component : wholePal[i]) {
                if (component > 0) --component;
            }
            WriteEntry(i);
        }
    }
}

void Fade2White() {
    ReadWholePal();
    for (int step = 0; step < kFadeSteps; ++step) {
        WaitRetrace();
        for (int i = 0; i < 256; ++i) {
            for (uint8_t& component : wholePal[i]) {
                if (component < 63) ++component;
            }
            WriteEntry(i);
        }
    }
}

// The grey levels are taken once, before the fade, so the tint ends at the entry's
// original brightness.
static void FadeToTint(int tinted) {
    ReadWholePal();
    ComputeGreyPal();
    for (int step = 0; step < kFadeSteps; ++step) {
        WaitRetrace();
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) {
                uint8_t& component = wholePal[i][c];
                if (c == tinted) {
                    // For a red tint, (40, 20, 0) has grey level 20 and ends as (20, 0, 0).
                    StepToward(component, greyPal[i]);
                } else if (component > 0) {
                    --component;
                }
            }
            WriteEntry(i);
        }
    }
}

void Fade2Red() {
    FadeToTint(0);
}
void Fade2Green() {
    FadeToTint(1);
}
void Fade2Blue() {
    FadeToTint(2);
}

}  // namespace demo
