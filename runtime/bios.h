// BIOS keyboard access.
#pragma once

namespace rt {

// 0: wait for and return the next key code (scan code * 256 + character); 1: the waiting
// key code without removing it, or 0 when none waits; 2: the shift flags.
int bioskey(int command);

}  // namespace rt
