// The extended-memory manager (XMS 3.0): blocks of extended memory sized by the profile,
// reached through a far entry point that the multiplex interrupt (AX=4310h) hands out.
#pragma once
#include <cstdint>

#include "machine/ems.h"
#include "machine/registers.h"

namespace pc {

class Machine;

// The entry point, in the drivers' resident block.
constexpr uint16_t kXmsEntryOffset = 0x0040;
constexpr uint32_t kXmsEntry = uint32_t(kDriverSegment) << 16 | kXmsEntryOffset;
// The 16-bit calls count kilobytes in a word; a larger profile is cut to this.
constexpr uint32_t kXmsMaxKb = 0xFFFF;
constexpr int kXmsHandles = 32;
// Extended memory starts above the high memory area; lock reports addresses from here.
constexpr uint32_t kXmsBaseAddress = 0x110000;

// Error codes returned in BL with AX = 0. Overlapping moves are done right, so A8h (bad
// overlap) and A9h (parity) never occur.
namespace xmserr {
constexpr uint8_t kNotImplemented = 0x80, kHmaInUse = 0x91;
constexpr uint8_t kHmaNotAllocated = 0x93, kA20StillEnabled = 0x94, kAllAllocated = 0xA0;
constexpr uint8_t kNoHandles = 0xA1, kBadHandle = 0xA2, kBadSourceHandle = 0xA3;
constexpr uint8_t kBadSourceOffset = 0xA4, kBadDestHandle = 0xA5, kBadDestOffset = 0xA6;
constexpr uint8_t kBadLength = 0xA7, kNotLocked = 0xAA;
constexpr uint8_t kLocked = 0xAB, kLockCountOverflow = 0xAC, kNoUmbs = 0xB1;
constexpr uint8_t kBadUmb = 0xB2;
}  // namespace xmserr

// Installs the manager when profile.xms_kb > 0. Installing again changes nothing.
void InstallXms(Machine& machine);
// Whether this machine has the manager installed.
bool XmsInstalled(const Machine& machine);
// Calls the entry point that int 2Fh AX=4310h reports, as a program's far call would. With
// no manager there the call fails as an unknown function does: AX = 0, BL = 80h.
void CallXms(Machine& machine, Registers& regs);

}  // namespace pc
