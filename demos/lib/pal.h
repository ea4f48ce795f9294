// The VGA DAC: reading and writing entries, and one-step brightening and darkening.
#pragma once
#include <cstdint>

namespace demo {

// Values go to the DAC unchanged; it keeps their low 6 bits.
void SetPal(uint8_t colorno, uint8_t r, uint8_t g, uint8_t b);
void GetPal(uint8_t colorno, uint8_t& r, uint8_t& g, uint8_t& b);
// One step of every component of every entry toward 63 (PalInc) or 0 (PalDec).
void PalInc();
void PalDec();

}  // namespace demo
