// The browser's own 16 text colours, 6-bit R, G, B each.
#pragma once
#include <cstdint>

extern const uint8_t kBrowserPalette[48];
