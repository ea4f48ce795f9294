// The multiplex interrupt (2Fh): the installation checks that programs make for Windows in
// enhanced mode, 4DOS, NDOS and the XMS manager, answered from the profile. Every other call
// goes on to the handler that was there before.
#pragma once
#include <cstdint>

#include "machine/ems.h"

namespace pc {

class Machine;

constexpr uint16_t kMultiplexEntryOffset = 0x0060;
constexpr uint32_t kMultiplexEntry = uint32_t(kDriverSegment) << 16 | kMultiplexEntryOffset;
// Where the handler keeps the far address it chains to, as a resident program keeps the
// vector it replaced in its own segment.
constexpr uint16_t kMultiplexChainOffset = 0x0070;

// Windows 3.10 in enhanced mode: AL = major, AH = minor.
constexpr uint16_t kWindowsEnhancedAnswer = 0x0A03;
// 4DOS 6.0 and NDOS 8.0 (the Norton Utilities release): BL = major, BH = minor.
constexpr uint16_t kFourDosVersion = 0x0006;
constexpr uint16_t kNdosVersion = 0x0008;

// Hooks vector 2Fh, keeping the previous handler for the calls it does not answer. Call it
// after DOS has set its own. Installing again changes nothing.
void InstallMultiplex(Machine& machine);

}  // namespace pc
