// The BIOS: the data area at 0040:0000, the keyboard interrupt (09h) and services (16h),
// the time services (1Ah), equipment and memory size (11h, 12h), Ctrl-Break (1Bh).
// Video services (10h) live with the VGA card.
#pragma once
#include <cstdint>

#include "machine/registers.h"

namespace pc {

class Machine;

// Offsets in the BIOS data area (segment 0040h).
namespace bda {
constexpr uint32_t kBase = 0x400;
constexpr uint32_t kEquipment = 0x410;
constexpr uint32_t kMemorySizeKb = 0x413;
constexpr uint32_t kShiftFlags = 0x417;
constexpr uint32_t kShiftFlags2 = 0x418;
constexpr uint32_t kAltKeypad = 0x419;
constexpr uint32_t kKbdHead = 0x41A;
constexpr uint32_t kKbdTail = 0x41C;
constexpr uint32_t kKbdBuffer = 0x41E;  // 16 words, offsets 001Eh-003Dh
constexpr uint32_t kVideoMode = 0x449;
constexpr uint32_t kColumns = 0x44A;
constexpr uint32_t kPageSize = 0x44C;
constexpr uint32_t kPageStart = 0x44E;
constexpr uint32_t kCursorPos = 0x450;  // 8 pages, column then row
constexpr uint32_t kCursorShape = 0x460;
constexpr uint32_t kActivePage = 0x462;
constexpr uint32_t kCrtcBase = 0x463;
constexpr uint32_t kModeControl = 0x465;
constexpr uint32_t kTimerTicks = 0x46C;
constexpr uint32_t kTimerOverflow = 0x470;
constexpr uint32_t kBreakFlag = 0x471;
constexpr uint32_t kKbdBufferStart = 0x480;
constexpr uint32_t kKbdBufferEnd = 0x482;
constexpr uint32_t kRowsMinusOne = 0x484;
constexpr uint32_t kCharHeight = 0x485;
constexpr uint32_t kKbdFlags3 = 0x496;
}  // namespace bda

// Shift-state bits at 0040:0017.
namespace shift {
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
}  // namespace shift

class Bios {
  public:
    explicit Bios(Machine& machine);
    void Install();  // fills the data area and the vector table

    // The BIOS keyboard handler on IRQ 1: reads port 60h, keeps the shift states, puts
    // key codes into the buffer, acknowledges the interrupt.
    void KeyboardIrq();
    void KeyboardServices(Registers& regs);  // int 16h
    void TimeServices(Registers& regs);      // int 1Ah
    // Puts a key code into the type-ahead buffer; false when the buffer is full.
    bool PushKey(uint16_t code);
    bool KeyAvailable() const;
    uint16_t PeekKey() const;
    uint16_t PopKey();

  private:
    void TranslateScan(uint8_t scan, bool extended, bool release);
    Machine& machine_;
    bool e0_prefix_ = false;
    int pause_bytes_ = 0;
};

}  // namespace pc
