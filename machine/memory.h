// The PC's real-mode address space: 1 MB plus the 64 KB that FFFF:FFFF can reach with
// the A20 line open. Video windows (A000h-BFFFFh) are routed to the VGA card by the bus.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

namespace pc {

constexpr uint32_t kMemorySize = 0x110000;
constexpr uint32_t kVideoWindowStart = 0xA0000;
constexpr uint32_t kVideoWindowSize = 0x20000;

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
    return (uint32_t(segment) << 4) + offset;
}

class Memory {
  public:
    Memory() { bytes_.fill(0); }
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t& operator[](uint32_t linear) { return bytes_[linear % kMemorySize]; }
    uint8_t operator[](uint32_t linear) const { return bytes_[linear % kMemorySize]; }
    // Words and double words wrap at the end of the address space like their bytes; short
    // of it they are read and written at once.
    uint16_t Word(uint32_t linear) const {
        if (linear < kMemorySize - 1) return uint16_t(bytes_[linear] | (bytes_[linear + 1] << 8));
        return uint16_t((*this)[linear] | ((*this)[linear + 1] << 8));
    }
    void SetWord(uint32_t linear, uint16_t value) {
        if (linear < kMemorySize - 1) {
            bytes_[linear] = uint8_t(value);
            bytes_[linear + 1] = uint8_t(value >> 8);
            return;
        }
        (*this)[linear] = uint8_t(value);
        (*this)[linear + 1] = uint8_t(value >> 8);
    }
    uint32_t Dword(uint32_t linear) const {
        return Word(linear) | (uint32_t(Word(linear + 2)) << 16);
    }
    void SetDword(uint32_t linear, uint32_t value) {
        SetWord(linear, uint16_t(value));
        SetWord(linear + 2, uint16_t(value >> 16));
    }

  private:
    std::array<uint8_t, kMemorySize> bytes_;
};

}  // namespace pc
