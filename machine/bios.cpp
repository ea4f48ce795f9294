/*
 * Provides the machine's BIOS: its data area in low memory and native handlers behind the
 * interrupt vectors. A key arrives as a scan code at interrupt 9, is translated under the current
 * shift and lock state, and waits as a 16-bit code in a ring buffer until interrupt 16h hands it
 * out. The buffer, its pointers and the shift flags live in the emulated memory, so programs that
 * read or change them there work on the same state as the handlers. Install has to run first,
 * since the buffer code takes its limits from that memory.
 */
#include "machine/bios.h"

#include <cstdio>

#include "machine/bios_keycodes.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace pc {

namespace {
// Buffer offsets count from address 400h. The range holds 16 words, of which 15 can be in use,
// because head equal to tail has to mean empty.
constexpr uint16_t kBufferStart = 0x001E;
constexpr uint16_t kBufferEnd = 0x003E;
// Timer ticks in 24 hours, at about 18.2 a second.
constexpr uint32_t kTicksPerDay = 0x1800B0;
}  // namespace

Bios::Bios(Machine& machine) : machine_(machine) {}

void Bios::Install() {
    Memory& mem = machine_.mem;
    uint16_t equipment = 0x0021 | 0x0020;  // a floppy drive, 80x25 colour video
    if (machine_.profile().cpu >= Cpu::i80486) equipment |= 0x0002;  // its maths unit
    if (machine_.profile().mouse_buttons > 0) equipment |= 0x0004;
    mem.SetWord(bda::kEquipment, equipment);
    mem.SetWord(bda::kMemorySizeKb, uint16_t(machine_.profile().conventional_kb));
    mem.SetWord(bda::kKbdBufferStart, kBufferStart);
    mem.SetWord(bda::kKbdBufferEnd, kBufferEnd);
    mem.SetWord(bda::kKbdHead, kBufferStart);
    mem.SetWord(bda::kKbdTail, kBufferStart);
    mem[bda::kKbdFlags3] = 0x10;  // a 101-key keyboard is attached
    mem.SetWord(bda::kCrtcBase, VgaPort::kCrtcIndex);

    // The machine's model byte and a date, where programs look for them.
    const char* date = "06/15/96";
    for (int i = 0; i < 8; ++i) mem[0xFFFF5 + uint32_t(i)] = uint8_t(date[i]);
    mem[0xFFFFE] = 0xFC;

    auto iret = [](Registers&) {};
    // Each of the first 32 vectors gets a handler that just returns, so an interrupt with no
    // service here is harmless to call. This must come before the real handlers, which replace
    // some of these entries.
    for (int v = 0; v < 0x20; ++v) machine_.SetVector(uint8_t(v), machine_.InstallNative(iret));
    // The timer handler only acknowledges the interrupt controller, without which further
    // interrupts would be held back. It counts nothing: TimeServices takes its ticks from the
    // machine's clock.
    machine_.SetVector(0x08,
                       machine_.InstallNative([this](Registers&) { machine_.Out(0x20, 0x20); }));
    machine_.SetVector(0x09, machine_.InstallNative([this](Registers&) { KeyboardIrq(); }));
    machine_.SetVector(
        0x10, machine_.InstallNative([this](Registers& r) { machine_.vga().BiosVideo(r); }));
    machine_.SetVector(0x11, machine_.InstallNative([this](Registers& r) {
        r.ax = machine_.mem.Word(bda::kEquipment);
    }));
    machine_.SetVector(0x12, machine_.InstallNative([this](Registers& r) {
        r.ax = machine_.mem.Word(bda::kMemorySizeKb);
    }));
    machine_.SetVector(0x15, machine_.InstallNative([this](Registers& r) {
        switch (r.ah()) {
            case 0x86: {  // wait CX:DX microseconds
                // CX is the high word: CX = 1 and DX = 86A0h make 100000 microseconds, which the
                // next line turns into nanoseconds.
                int64_t us = (int64_t(r.cx) << 16) | r.dx;
                machine_.WaitUntil(machine_.Now() + us * 1000);
                r.set_carry(false);
                return;
            }
            case 0x88:  // extended memory size, in KB
                // AX can report 65535 KB at most, so larger sizes are capped instead of wrapping
                // to a small number.
                r.ax = uint16_t(machine_.profile().xms_kb > 0xFFFF ? 0xFFFF
                                                                   : machine_.profile().xms_kb);
                r.set_carry(false);
                return;
            default:
                // Carry set with 86h in AH is the BIOS answer for a function that is not
                // supported, which lets programs probe for one.
                r.set_ah(0x86);
                r.set_carry(true);
                return;
        }
    }));
    machine_.SetVector(0x16, machine_.InstallNative([this](Registers& r) { KeyboardServices(r); }));
    machine_.SetVector(0x1A, machine_.InstallNative([this](Registers& r) { TimeServices(r); }));
    // The remaining vectors start as null pointers. The counter is an int because an 8-bit one
    // would never reach 100h.
    for (int v = 0x20; v < 0x100; ++v) machine_.SetVector(uint8_t(v), 0);
}

// Appends a code at the tail and returns false, storing nothing, when the buffer is full. The
// interrupt handler and function 05h of interrupt 16h both add their keys through here.
bool Bios::PushKey(uint16_t code) {
    Memory& mem = machine_.mem;
    uint16_t start = mem.Word(bda::kKbdBufferStart), end = mem.Word(bda::kKbdBufferEnd);
    uint16_t head = mem.Word(bda::kKbdHead), tail = mem.Word(bda::kKbdTail);
    uint16_t next = uint16_t(tail + 2);
    // From tail 3Ch the next slot would be 3Eh, the end, so it wraps to 1Eh. If the head is there
    // too, the buffer is full.
    if (next >= end) next = start;
    if (next == head) return false;  // full: a real BIOS beeps and drops the key
    mem.SetWord(0x400u + tail, code);
    mem.SetWord(bda::kKbdTail, next);
    return true;
}

bool Bios::KeyAvailable() const {
    return machine_.mem.Word(bda::kKbdHead) != machine_.mem.Word(bda::kKbdTail);
}

// Leaves the key in the buffer. An empty buffer gives 0, so callers ask KeyAvailable first.
uint16_t Bios::PeekKey() const {
    return KeyAvailable() ? machine_.mem.Word(0x400u + machine_.mem.Word(bda::kKbdHead)) : 0;
}

uint16_t Bios::PopKey() {
    if (!KeyAvailable()) return 0;
    Memory& mem = machine_.mem;
    uint16_t head = mem.Word(bda::kKbdHead);
    uint16_t code = mem.Word(0x400u + head);
    uint16_t next = uint16_t(head + 2);
    if (next >= mem.Word(bda::kKbdBufferEnd)) next = mem.Word(bda::kKbdBufferStart);
    mem.SetWord(bda::kKbdHead, next);
    return code;
}

void Bios::KeyboardIrq() {
    uint8_t scan = machine_.In(0x60);
    if (scan == 0xE0) {
        e0_prefix_ = true;
    } else if (scan == 0xE1) {
        pause_bytes_ = 5;
    } else if (pause_bytes_ > 0) {
        --pause_bytes_;
    } else {
        // The prefix applies to one key only, so it is cleared before the key is translated.
        bool extended = e0_prefix_;
        e0_prefix_ = false;
        // Bit 7 marks a release: 1Eh is a key going down, 9Eh the same key coming up.
        TranslateScan(uint8_t(scan & 0x7F), extended, (scan & 0x80) != 0);
    }
    // Every byte is acknowledged, prefixes included, or the next keyboard interrupt would not
    // arrive.
    machine_.Out(0x20, 0x20);
}

// Works in two stages: shift, Ctrl, Alt and lock keys update the flags and return, while other
// keys, when pressed, choose a code by those flags and push it.
void Bios::TranslateScan(uint8_t scan, bool extended, bool release) {
    Memory& mem = machine_.mem;
    uint8_t& flags = mem[bda::kShiftFlags];
    uint8_t& flags2 = mem[bda::kShiftFlags2];
    uint8_t& flags3 = mem[bda::kKbdFlags3];

    auto set = [](uint8_t& f, uint8_t bit, bool on) {
        f = on ? uint8_t(f | bit) : uint8_t(f & ~bit);
    };
    switch (scan) {
        case 0x2A:
            // Keyboards send prefixed shift codes around some grey keys. They are no real shift
            // presses and must not disturb the flag.
            if (!extended) set(flags, shift::kLeftShift, !release);
            return;
        case 0x36:
            if (!extended) set(flags, shift::kRightShift, !release);
            return;
        case 0x1D:
            // Left and right Ctrl are tracked in separate bytes and the common flag is rebuilt
            // from both, so letting go of one while the other is held keeps Ctrl on. Alt works the
            // same way.
            if (extended)
                set(flags3, 0x04, !release);
            else
                set(flags2, 0x01, !release);
            set(flags, shift::kCtrl, (flags2 & 0x01) || (flags3 & 0x04));
            return;
        case 0x38:
            if (extended)
                set(flags3, 0x08, !release);
            else
                set(flags2, 0x02, !release);
            set(flags, shift::kAlt, (flags2 & 0x02) || (flags3 & 0x08));
            // The number typed on the keypad is delivered once neither Alt key is down. It goes in
            // with scan code 0, and the total is cleared for the next one.
            if (release && !(flags & shift::kAlt)) {
                uint8_t value = mem[bda::kAltKeypad];
                if (value != 0) PushKey(value);  // Alt + keypad digits type that code
                mem[bda::kAltKeypad] = 0;
            }
            return;
        case 0x3A:
        case 0x45:
        case 0x46: {
            // With Ctrl down this key means Break, acted on when pressed, and Scroll Lock stays as
            // it was.
            if (scan == 0x46 && (flags & shift::kCtrl)) {
                if (!release) machine_.CtrlBreak();
                return;
            }
            // The same bit serves twice: in flags it means the lock is on, in flags2 that its key
            // is held down.
            uint8_t lock = scan == 0x3A   ? shift::kCapsLock
                           : scan == 0x45 ? shift::kNumLock
                                          : shift::kScrollLock;
            if (release) {
                flags2 &= uint8_t(~lock);
            } else if (!(flags2 & lock)) {
                flags2 |= lock;  // held: a repeat does not toggle again
                flags ^= lock;
            }
            return;
        }
        default:
            break;
    }
    // A release yields no code. Insert alone has a held bit to clear, so that its next press
    // toggles again.
    if (release) {
        if (scan == 0x52) flags2 &= uint8_t(~shift::kInsert);
        return;
    }

    bool shifted = flags & (shift::kLeftShift | shift::kRightShift);
    bool ctrl = flags & shift::kCtrl;
    bool alt = flags & shift::kAlt;

    if (ctrl && alt && scan == 0x53) {
        std::fprintf(stderr, "Ctrl-Alt-Del: the machine restarts\n");
        throw RunEnded{0};
    }

    uint16_t code = kNoKey;
    if (extended) {
        // Grey keys have their own table and ignore Num Lock. Alt wins over Ctrl, and Ctrl over
        // Shift.
        const KeyCodes* grey = GreyKeyCodesFor(scan);
        if (grey == nullptr) return;
        code = alt ? grey->alt : ctrl ? grey->ctrl : shifted ? grey->shifted : grey->normal;
    } else {
        const KeyCodes& codes = KeyCodesFor(scan);
        char digit = KeypadDigit(scan);
        if (alt && digit >= '0' && digit <= '9') {
            // Digits build a decimal number in one byte: 6 then 5 gives 65, while 3, 0, 0 wraps
            // past 255 and gives 44.
            mem[bda::kAltKeypad] = uint8_t(mem[bda::kAltKeypad] * 10 + (digit - '0'));
            return;
        }
        bool letter = (codes.normal & 0xFF) >= 'a' && (codes.normal & 0xFF) <= 'z';
        if (alt) {
            code = codes.alt;
        } else if (ctrl) {
            code = codes.ctrl;
        } else if (digit != 0) {
            // Num Lock and Shift cancel each other: either one alone selects the digit, both or
            // neither the cursor function.
            bool numeric = bool(flags & shift::kNumLock) != shifted;
            code = numeric ? codes.shifted : codes.normal;
        } else if (letter) {
            // Caps Lock and Shift cancel out in the same way, but for letters only.
            code = (shifted != bool(flags & shift::kCapsLock)) ? codes.shifted : codes.normal;
        } else {
            code = shifted ? codes.shifted : codes.normal;
        }
    }
    // The Insert state flips once for each press, on the keypad or the grey key, because the held
    // bit stops auto-repeat from flipping it again. The key's code is still pushed below.
    if (scan == 0x52 && !(flags2 & shift::kInsert)) {
        flags2 |= shift::kInsert;
        flags ^= shift::kInsert;
    }
    // Combinations without a code leave the buffer untouched.
    if (code != kNoKey) PushKey(code);
}

namespace {
// The 84-key view of a code for the old read functions: grey keys look like their keypad
// twins; keys the old keyboard lacked are dropped (returns false).
bool OldStyle(uint16_t& code) {
    // The low byte is the character, the high byte the scan code.
    uint8_t ch = uint8_t(code), sc = uint8_t(code >> 8);
    // Keypad Enter, E00Dh, becomes 1C0Dh like the main Enter, and the keypad slash, E02Fh, becomes
    // 352Fh.
    if (sc == 0xE0) {
        code = uint16_t((ch == 0x0D || ch == 0x0A ? 0x1C00 : 0x3500) | ch);
        return true;
    }
    // A grey Up arrow, 48E0h, becomes 4800h. The test for a scan code spares 00E0h, which is the
    // real character 224 typed with Alt and the keypad.
    if (ch == 0xE0 && sc != 0) {
        code = uint16_t(sc << 8);
        return true;
    }
    if (ch == 0xF0 && sc != 0) return false;
    if (sc >= 0x85 && ch == 0) return false;  // F11, F12 and the new Alt and Ctrl codes
    return true;
}
}  // namespace

void Bios::KeyboardServices(Registers& regs) {
    switch (regs.ah()) {
        case 0x00:
        case 0x10:
            // Waits by letting the machine run frame by frame, so that new keys can come in.
            // Function 00h starts over when the key it took has no 84-key form; 10h returns the
            // code as stored.
            for (;;) {
                while (!KeyAvailable()) machine_.IdleFrame();
                uint16_t code = PopKey();
                if (regs.ah() == 0x00 && !OldStyle(code)) continue;
                regs.ax = code;
                machine_.Activity();
                return;
            }
        case 0x01:
        case 0x11: {
            for (;;) {
                if (!KeyAvailable()) {
                    // Programs often call this in a tight loop. When Poll asks for it, a frame
                    // passes here, and the buffer is then checked again because a key may have
                    // arrived meanwhile.
                    if (machine_.Poll()) machine_.IdleFrame();
                    if (!KeyAvailable()) {
                        regs.set_zero(true);
                        return;
                    }
                }
                uint16_t code = PeekKey();
                if (regs.ah() == 0x01 && !OldStyle(code)) {
                    // A key the old function cannot show has to be removed, or it would stay at
                    // the head and hide every key behind it.
                    PopKey();
                    continue;
                }
                regs.ax = code;
                // A clear zero flag tells the caller that a key is waiting. The key stays in the
                // buffer until function 00h or 10h takes it.
                regs.set_zero(false);
                return;
            }
        }
        case 0x02:
            regs.set_al(machine_.mem[bda::kShiftFlags]);
            return;
        case 0x12: {
            uint8_t f2 = machine_.mem[bda::kShiftFlags2], f3 = machine_.mem[bda::kKbdFlags3];
            regs.set_al(machine_.mem[bda::kShiftFlags]);
            // Left Ctrl, left Alt, right Ctrl, right Alt, then the held lock keys.
            regs.set_ah(uint8_t((f2 & 0x03) | (f3 & 0x0C) | (f2 & 0x70)));
            return;
        }
        case 0x03:  // typematic rate: accepted, the keyboard keeps its own
            return;
        case 0x05:
            // Puts the code in CX into the buffer as if typed; AL is 0 when it was stored and 1
            // when the buffer was full.
            regs.set_al(PushKey(regs.cx) ? 0 : 1);
            return;
        default:
            return;
    }
}

void Bios::TimeServices(Registers& regs) {
    // Packs two decimal digits into one byte, so 59 becomes 59h. It holds for 0 to 99, which is
    // why the year is split below.
    auto bcd = [](int v) { return uint8_t(((v / 10) << 4) | (v % 10)); };
    switch (regs.ah()) {
        case 0x00: {
            // A program spinning on the tick count gets the same treatment as one polling for
            // keys, so time moves on while it waits.
            if (machine_.Poll()) machine_.IdleFrame();
            uint32_t ticks = machine_.TicksSinceMidnight() % kTicksPerDay;
            // The count is split over CX:DX: 123456h gives CX = 0012h and DX = 3456h.
            regs.cx = uint16_t(ticks >> 16);
            regs.dx = uint16_t(ticks);
            regs.set_al(0);
            return;
        }
        case 0x02: {
            if (machine_.Poll()) machine_.IdleFrame();
            Machine::DateTime t = machine_.Clock();
            regs.set_ch(bcd(t.hour));
            regs.set_cl(bcd(t.minute));
            regs.set_dh(bcd(t.second));
            regs.set_dl(0);
            regs.set_carry(false);
            return;
        }
        case 0x04: {
            Machine::DateTime t = machine_.Clock();
            // The century and the year within it go out separately: 1996 gives 19h in CH and 96h
            // in CL.
            regs.set_ch(bcd(t.year / 100));
            regs.set_cl(bcd(t.year % 100));
            regs.set_dh(bcd(t.month));
            regs.set_dl(bcd(t.day));
            regs.set_carry(false);
            return;
        }
        default:
            return;
    }
}

}  // namespace pc
