// The expanded-memory manager (LIM EMS 4.0, interrupt 67h): 16 KB logical pages sized by the
// profile, shown through a 64 KB page frame at E000h in four physical pages.
#pragma once
#include <cstdint>

namespace pc {

class Machine;

// The drivers' resident block in upper memory, clear of the video ROM (C000h-C7FFh). The
// EMS manager's device header sits at its start, so its name is at offset 0Ah.
constexpr uint16_t kDriverSegment = 0xC800;
constexpr uint16_t kEmsNameOffset = 0x000A;
constexpr uint16_t kEmsEntryOffset = 0x0020;

constexpr uint16_t kEmsFrameSegment = 0xE000;
constexpr uint32_t kEmsPageSize = 16384;
constexpr int kEmsPhysicalPages = 4;
// LIM 4.0 addresses at most 32 MB; a larger profile is cut to this.
constexpr uint32_t kEmsMaxPages = 2048;
// Handle 0 belongs to the system; programs get handles 1-254.
constexpr int kEmsMaxHandles = 255;

// Status codes returned in AH.
namespace emserr {
constexpr uint8_t kOk = 0x00, kBadHandle = 0x83, kBadFunction = 0x84;
constexpr uint8_t kNoHandles = 0x85, kContextSaved = 0x86, kMoreThanTotal = 0x87;
constexpr uint8_t kMoreThanFree = 0x88, kZeroPages = 0x89, kBadLogicalPage = 0x8A;
constexpr uint8_t kBadPhysicalPage = 0x8B, kContextAlreadySaved = 0x8D, kNoContext = 0x8E;
constexpr uint8_t kBadSubfunction = 0x8F, kBadAttribute = 0x90, kUnsupported = 0x91;
constexpr uint8_t kOverlapMoved = 0x92, kRegionTooLong = 0x93, kOffsetTooLarge = 0x95;
constexpr uint8_t kLengthTooLarge = 0x96, kExchangeOverlap = 0x97, kBadMemoryType = 0x98;
constexpr uint8_t kNameNotFound = 0xA0, kNameExists = 0xA1, kWrapsMemory = 0xA2;
constexpr uint8_t kBadMapArray = 0xA3;
}  // namespace emserr

// Installs the manager when profile.ems_pages > 0; otherwise vector 67h stays 0000:0000.
// Installing again on the same machine changes nothing.
void InstallEms(Machine& machine);

}  // namespace pc
