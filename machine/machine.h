// The virtual PC: memory, ports, interrupts, clock and the devices on its bus.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "machine/memory.h"
#include "machine/profile.h"
#include "machine/registers.h"

namespace pc {

class HostLink;
class Vga;
class Keyboard;
class Pic;
class Bios;
class Dos;
class Mouse;

// Ends the program's run with a status; thrown by exit() and caught by the host.
struct RunEnded {
    int status;
};

using NativeHandler = std::function<void(Registers&)>;

class Machine {
  public:
    explicit Machine(const Profile& profile = Profile{}, HostLink* host = nullptr);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Memory mem;
    const Profile& profile() const { return profile_; }
    HostLink* host() const { return host_; }
    // Distinguishes machines, also one built where an earlier one lived.
    uint64_t serial() const { return serial_; }
    Vga& vga() { return *vga_; }
    Keyboard& keyboard() { return *keyboard_; }
    Pic& pic() { return *pic_; }
    Bios& bios() { return *bios_; }
    Dos& dos() { return *dos_; }
    Mouse& mouse() { return *mouse_; }

    // The bus: plain memory, except the video window, which belongs to the VGA card.
    // Conventional memory below the window, what programs touch most, is read and written
    // here at once; the rest goes the long way.
    uint8_t Read8(uint32_t linear) {
        if (linear < kVideoWindowStart) return mem.data()[linear];
        return ReadAbove(linear);
    }
    void Write8(uint32_t linear, uint8_t value) {
        poll_streak_ = 0;
        if (linear < kVideoWindowStart) {
            mem.data()[linear] = value;
            return;
        }
        WriteAbove(linear, value);
    }
    // `count` bytes at once where all of them lie below the video window, as that many
    // Read8s or Write8s; false, with nothing done, elsewhere.
    bool ReadPlain(uint32_t linear, void* to, size_t count) {
        if (linear + count > kVideoWindowStart) return false;
        std::memcpy(to, mem.data() + linear, count);
        return true;
    }
    bool WritePlain(uint32_t linear, const void* from, size_t count) {
        if (linear + count > kVideoWindowStart) return false;
        poll_streak_ = 0;
        std::memcpy(mem.data() + linear, from, count);
        return true;
    }
    // `count` bytes from `bytes` (or all `fill` when bytes is null), as that many Write8s;
    // spans of display memory go to the card at once where it allows.
    void WriteSpan(uint32_t linear, const uint8_t* bytes, uint8_t fill, size_t count);
    // `count` bytes into `to`, as that many Read8s.
    void ReadSpan(uint32_t linear, uint8_t* to, size_t count);
    // Byte i from src + i to dst + i, for i from 0 up, as that many Read8s and Write8s:
    // at once where the memory and the card allow.
    void CopySpan(uint32_t dst, uint32_t src, size_t count);
    uint16_t Read16(uint32_t linear) { return uint16_t(Read8(linear) | (Read8(linear + 1) << 8)); }
    void Write16(uint32_t linear, uint16_t value) {
        Write8(linear, uint8_t(value));
        Write8(linear + 1, uint8_t(value >> 8));
    }

    // I/O ports.
    uint8_t In(uint16_t port);
    void Out(uint16_t port, uint8_t value);
    uint16_t InWord(uint16_t port) { return uint16_t(In(port) | (In(uint16_t(port + 1)) << 8)); }
    void OutWord(uint16_t port, uint16_t value) {
        Out(port, uint8_t(value));
        Out(uint16_t(port + 1), uint8_t(value >> 8));
    }

    // Interrupts. Vectors hold real far addresses; the code behind an address is native.
    void Interrupt(uint8_t vector, Registers& regs);
    uint32_t Vector(uint8_t vector) const;  // segment << 16 | offset
    void SetVector(uint8_t vector, uint32_t far_address);
    // Places a native routine at a fresh address in the ROM stub area and returns it.
    uint32_t InstallNative(NativeHandler handler);
    // Places a native routine at a chosen address (a driver's own segment).
    void BindNative(uint32_t far_address, NativeHandler handler);
    const NativeHandler* NativeAt(uint32_t far_address) const;
    bool interrupts_enabled = true;

    // Time, in nanoseconds since the machine started.
    bool RealTime() const { return real_time_; }
    int64_t Now() const;
    // Waits until the clock reaches deadline, keeping frames, input and interrupts going.
    void WaitUntil(int64_t deadline_ns);
    // Waits until the next retrace begins (or, in real time, input arrives first).
    void IdleFrame();
    // Called on every read-only query a program may spin on (a status port, kbhit, the
    // time). Returns true when the program is evidently polling, so the caller should wait.
    bool Poll();
    // Called on every action that changes state: the program is busy, not polling.
    void Activity() { poll_streak_ = 0; }
    // Frames, interrupts and host input that have come due.
    void Service();
    // The virtual clock's cost model: work between waits moves the clock by its cost, and
    // the frames it passes begin at the program's next port access or interrupt call. No
    // effect in real time.
    void Charge(int64_t ns);

    uint64_t FrameCount() const { return frame_count_; }
    int64_t FrameStart() const { return frame_start_ns_; }
    int64_t NextFrameStart() const { return next_frame_ns_; }
    bool InVerticalRetrace();
    bool InDisplayBlank();
    // Input status register 1 (port 3DAh) without the flip-flop side effect: bit 3 vertical
    // retrace, bit 0 display blanked. A program spinning on it waits for the next edge.
    uint8_t InputStatus1();

    // BIOS timer ticks since midnight (18.2 per second), from the profile's start time.
    uint32_t TicksSinceMidnight() const;
    // The same, kept from one service to the next while it stays the same.
    uint32_t CurrentTicks();
    // The wall-clock second count since midnight and the date, as DOS reports them.
    struct DateTime {
        uint16_t year;
        uint8_t month, day, weekday, hour, minute, second, hundredths;
    };
    DateTime Clock() const;

    // Ctrl-Break from the host: the window's close button, or a script's frame limit.
    void CtrlBreak();
    // Ctrl-Break from the host that must end the run even where the program makes no DOS
    // call (a viewer spinning on the retrace): the break is taken, as DOS takes it, at the
    // program's next wait or poll.
    void RequestEnd();

  private:
    uint8_t ReadAbove(uint32_t linear);
    void WriteAbove(uint32_t linear, uint8_t value);
    void DeliverInterrupts();
    void StartFrame();
    // Starts the frames the charged work has passed, when the program is between steps.
    void CatchUp();
    void TakeRequestedBreak();

    Profile profile_;
    uint64_t serial_;
    HostLink* host_;
    bool real_time_;
    int64_t virtual_ns_ = 0;
    int64_t real_origin_ns_ = 0;
    int64_t start_of_day_ns_ = 0;  // time of day when the machine started
    uint64_t frame_count_ = 0;
    int64_t frame_start_ns_ = 0;
    int64_t next_frame_ns_ = 0;
    int poll_streak_ = 0;
    uint32_t ticks_ = 0;  // CurrentTicks' count, right for Now() in [from, until)
    int64_t ticks_from_ns_ = 0, ticks_until_ns_ = 0;
    uint8_t last_status1_ = 0xFF;
    bool in_service_ = false;
    int handler_depth_ = 0;  // interrupt handlers running
    bool end_requested_ = false;
    std::unique_ptr<Vga> vga_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Pic> pic_;
    std::unique_ptr<Bios> bios_;
    std::unique_ptr<Dos> dos_;
    std::unique_ptr<Mouse> mouse_;
    std::unordered_map<uint32_t, std::unique_ptr<const NativeHandler>> natives_;
    // Handlers replaced while a handler runs (it may be replacing itself): kept until no
    // handler runs.
    std::vector<std::unique_ptr<const NativeHandler>> retired_;
    // The handler last found behind each vector, by the address it was found at; emptied
    // whenever a handler is bound.
    struct VectorCache {
        uint32_t address = 0;
        const NativeHandler* handler = nullptr;
    };
    std::array<VectorCache, 256> vector_cache_{};
    uint16_t next_stub_offset_ = 0;
    int64_t start_days_ = 0;  // the start date, as days since 1 January 1970
};

// The machine the running program talks to. The host (or a test) sets it.
namespace detail {
inline Machine* current_machine = nullptr;
}
inline Machine& Current() {
    return *detail::current_machine;
}
inline void SetCurrent(Machine* machine) {
    detail::current_machine = machine;
}
inline bool HasCurrent() {
    return detail::current_machine != nullptr;
}

}  // namespace pc
