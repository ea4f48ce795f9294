// The BIOS key-code table: for each set-1 scan code, the code put into the type-ahead
// buffer when pressed alone, with Shift, with Ctrl and with Alt.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint16_t kNoKey = 0xFFFF;

struct KeyCodes {
    uint16_t normal, shifted, ctrl, alt;
};

// Scan codes 00h-58h, not prefixed.
const KeyCodes& KeyCodesFor(uint8_t scan);
// The grey keys (behind E0h): Enter, /, and the cursor block. nullptr for other codes.
const KeyCodes* GreyKeyCodesFor(uint8_t scan);
// The keypad's digit or dot for scan codes 47h-53h when NumLock (or Shift) turns it numeric.
char KeypadDigit(uint8_t scan);

}  // namespace pc
