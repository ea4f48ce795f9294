// The SVGA graphics kit: processor query and chipset selection (modes, plotting, palettes
// and GIF drawing join it with the SVGA renderer).
#pragma once
#include <cstdint>

// The chipset the kit drives; 16 is its VESA chipset.
constexpr int16_t kChipsetVesa = 16;
extern int16_t ChipsetCode;

namespace svgakit {

// The processor generation as the kit reports it: 86, 286, 386, 486 or 586.
int16_t WhichProcessor();

}  // namespace svgakit
