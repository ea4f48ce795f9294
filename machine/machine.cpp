#include "machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "machine/bios.h"
#include "machine/calendar.h"
#include "machine/dos.h"
#include "machine/ems.h"
#include "machine/host_link.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/multiplex.h"
#include "machine/pic.h"
#include "machine/vga.h"
#include "machine/xms.h"

namespace pc {

namespace {

uint64_t g_machines_built = 0;

// The system BIOS segment: the native handlers' stubs (each an IRET) live there.
constexpr uint16_t kSystemBiosSegment = 0xF000;
constexpr uint16_t kFirstStubOffset = 0x1000;
constexpr uint8_t kIret = 0xCF;
constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kNsPerDay = 86'400 * kNsPerSecond;
// Polls answered the same twice in a row mean the program is spinning on them.
constexpr int kPollsBeforeWaiting = 2;
// The virtual clock's cost model (docs/machine.md): what the program's work between waits
// costs, so that a program busy drawing still sees frames pass. Roughly a 486 on a local
// bus: a byte through the video window, a port access, a BIOS, DOS or driver call.
constexpr int64_t kVideoByteNs = 10;
constexpr int64_t kPortAccessNs = 50;
constexpr int64_t kInterruptCallNs = 1'000;

int64_t HostNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Machine::Machine(const Profile& profile, HostLink* host)
    : profile_(profile),
      serial_(++g_machines_built),
      host_(host),
      real_time_(host != nullptr && host->RealTime()) {
    if (profile_.conventional_kb > 640) profile_.conventional_kb = 640;
    if (profile_.conventional_kb < 64) profile_.conventional_kb = 64;
    real_origin_ns_ = HostNowNs();

    // The start date and time: the profile's, else the host's in real time, else a fixed
    // day so that headless runs are identical.
    int year = profile_.year, month = profile_.month, day = profile_.day;
    int hour = profile_.hour, minute = profile_.minute, second = profile_.second;
    if (profile_.year == 0) {
        if (real_time_) {
            std::time_t t = std::time(nullptr);
            std::tm local{};
            localtime_r(&t, &local);
            year = local.tm_year + 1900;
            month = local.tm_mon + 1;
            day = local.tm_mday;
            hour = local.tm_hour;
            minute = local.tm_min;
            second = local.tm_sec;
        } else {
            year = 1996, month = 6, day = 15, hour = 12, minute = 0, second = 0;
        }
    }
    start_days_ = DaysFromCivil(year, unsigned(month), unsigned(day));
    start_of_day_ns_ = (int64_t(hour) * 3600 + minute * 60 + second) * kNsPerSecond;

    vga_ = std::make_unique<Vga>(*this);
    keyboard_ = std::make_unique<Keyboard>(*this);
    pic_ = std::make_unique<Pic>();
    bios_ = std::make_unique<Bios>(*this);
    dos_ = std::make_unique<Dos>(*this);
    mouse_ = std::make_unique<Mouse>(*this);
    bios_->Install();
    vga_->SetMode(3);
    dos_->Install();
    InstallEms(*this);
    InstallXms(*this);
    InstallMultiplex(*this);
    mouse_->Install();
    next_frame_ns_ = vga_->FramePeriodNs();
}

Machine::~Machine() {
    if (detail::current_machine == this) detail::current_machine = nullptr;
}

uint8_t Machine::ReadAbove(uint32_t linear) {
    if (linear >= kMemorySize) linear %= kMemorySize;
    if (linear - kVideoWindowStart < kVideoWindowSize) {
        Charge(kVideoByteNs);
        return vga_->MemRead(linear - kVideoWindowStart);
    }
    return mem[linear];
}

void Machine::WriteAbove(uint32_t linear, uint8_t value) {
    if (linear >= kMemorySize) linear %= kMemorySize;  // the address wraps past 10FFEFh
    if (linear - kVideoWindowStart < kVideoWindowSize) {
        Charge(kVideoByteNs);
        vga_->MemWrite(linear - kVideoWindowStart, value);  // notes a change it makes
        return;
    }
    // The ROM is read-only.
    if (linear >= 0xF0000 && linear < 0x100000) return;
    mem[linear] = value;
}

namespace {

// Where a span of the address space lies, for the spans that can move at once.
enum class Region { Plain, Video, Mixed };

Region RegionOf(uint32_t linear, size_t count) {
    const uint64_t end = uint64_t(linear) + count;
    if (end <= kVideoWindowStart) return Region::Plain;
    if (linear >= kVideoWindowStart && end <= kVideoWindowStart + kVideoWindowSize) {
        return Region::Video;
    }
    // Above the window up to the ROM: option ROM space and upper memory, plain too.
    if (linear >= kVideoWindowStart + kVideoWindowSize && end <= 0xF0000) return Region::Plain;
    return Region::Mixed;
}

}  // namespace

void Machine::WriteSpan(uint32_t linear, const uint8_t* bytes, uint8_t fill, size_t count) {
    if (count == 0) return;
    poll_streak_ = 0;
    const Region region = RegionOf(linear, count);
    if (region == Region::Plain) {
        uint8_t* at = mem.data() + linear;
        if (bytes != nullptr && bytes < at && bytes + count > at) {
            for (size_t i = 0; i < count; ++i) at[i] = bytes[i];  // as one byte after another
        } else if (bytes != nullptr) {
            std::memmove(at, bytes, count);
        } else {
            std::memset(at, fill, count);
        }
        return;
    }
    if (region == Region::Video &&
        vga_->MemWriteSpan(linear - kVideoWindowStart, bytes, fill, count)) {
        Charge(kVideoByteNs * int64_t(count));  // a block costs what its bytes one by one do
        return;
    }
    for (size_t i = 0; i < count; ++i) Write8(linear + uint32_t(i), bytes ? bytes[i] : fill);
}

void Machine::ReadSpan(uint32_t linear, uint8_t* to, size_t count) {
    if (count == 0) return;
    const Region region = RegionOf(linear, count);
    if (region == Region::Plain) {
        const uint8_t* from = mem.data() + linear;
        if (to > from && to < from + count) {
            for (size_t i = 0; i < count; ++i) to[i] = from[i];  // as one byte after another
        } else {
            std::memmove(to, from, count);
        }
        return;
    }
    if (region == Region::Video && vga_->MemReadSpan(linear - kVideoWindowStart, to, count)) {
        Charge(kVideoByteNs * int64_t(count));
        return;
    }
    for (size_t i = 0; i < count; ++i) to[i] = Read8(linear + uint32_t(i));
}

void Machine::CopySpan(uint32_t dst, uint32_t src, size_t count) {
    if (count == 0) return;
    poll_streak_ = 0;
    const Region from = RegionOf(src, count), to = RegionOf(dst, count);
    // A forward copy onto bytes it has still to read repeats what it wrote: a byte loop.
    const bool overlaps_ahead = dst > src && dst < src + count;
    if (from == Region::Plain && to == Region::Plain) {
        if (!overlaps_ahead) {
            std::memmove(mem.data() + dst, mem.data() + src, count);
        } else {
            for (size_t i = 0; i < count; ++i) mem.data()[dst + i] = mem.data()[src + i];
        }
        return;
    }
    if (from == Region::Video && to == Region::Video &&
        vga_->MemCopySpan(dst - kVideoWindowStart, src - kVideoWindowStart, count)) {
        Charge(2 * kVideoByteNs * int64_t(count));
        return;
    }
    if (from == Region::Video && to == Region::Plain &&
        vga_->MemReadSpan(src - kVideoWindowStart, mem.data() + dst, count)) {
        Charge(kVideoByteNs * int64_t(count));
        return;
    }
    if (from == Region::Plain && to == Region::Video) {
        WriteSpan(dst, mem.data() + src, 0, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) Write8(dst + uint32_t(i), Read8(src + uint32_t(i)));
}

uint8_t Machine::In(uint16_t port) {
    Charge(kPortAccessNs);
    CatchUp();
    switch (port) {
        case 0x20:
            return pic_->in_service();
        case 0x21:
            return pic_->mask();
        case 0x60:
            return keyboard_->ReadData();
        case 0x64:
            Service();
            return keyboard_->ReadStatus();
        default:
            break;
    }
    if (vga_->ClaimsPort(port)) return vga_->PortRead(port);
    return 0xFF;
}

void Machine::Out(uint16_t port, uint8_t value) {
    Activity();
    Charge(kPortAccessNs);
    CatchUp();
    switch (port) {
        case 0x20:
            if ((value & 0xE0) == 0x20) pic_->EndOfInterrupt();
            return;
        case 0x21:
            pic_->set_mask(value);
            return;
        default:
            break;
    }
    if (vga_->ClaimsPort(port)) {
        if (!Vga::TracksPortChanges(port)) vga_->NotePictureChange();
        vga_->PortWrite(port, value);
    }
}

uint32_t Machine::Vector(uint8_t vector) const {
    uint32_t at = uint32_t(vector) * 4;
    return (uint32_t(mem.Word(at + 2)) << 16) | mem.Word(at);
}

void Machine::SetVector(uint8_t vector, uint32_t far_address) {
    uint32_t at = uint32_t(vector) * 4;
    mem.SetWord(at, uint16_t(far_address));
    mem.SetWord(at + 2, uint16_t(far_address >> 16));
}

uint32_t Machine::InstallNative(NativeHandler handler) {
    if (next_stub_offset_ == 0) next_stub_offset_ = kFirstStubOffset;
    uint32_t address = (uint32_t(kSystemBiosSegment) << 16) | next_stub_offset_;
    next_stub_offset_ = uint16_t(next_stub_offset_ + 16);
    BindNative(address, std::move(handler));
    return address;
}

void Machine::BindNative(uint32_t far_address, NativeHandler handler) {
    mem[Linear(uint16_t(far_address >> 16), uint16_t(far_address))] = kIret;
    std::unique_ptr<const NativeHandler>& slot = natives_[far_address];
    if (slot != nullptr) retired_.push_back(std::move(slot));
    slot = std::make_unique<const NativeHandler>(std::move(handler));
    vector_cache_.fill(VectorCache{});
}

const NativeHandler* Machine::NativeAt(uint32_t far_address) const {
    auto it = natives_.find(far_address);
    return it == natives_.end() ? nullptr : it->second.get();
}

namespace {
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};
}  // namespace

void Machine::Interrupt(uint8_t vector, Registers& regs) {
    Charge(kInterruptCallNs);
    CatchUp();
    uint32_t address = Vector(vector);
    if (address == 0) return;  // nothing installed: the call does nothing, as on a PC
    VectorCache& cached = vector_cache_[vector];
    if (cached.handler == nullptr || cached.address != address) {
        const NativeHandler* found = NativeAt(address);
        if (found == nullptr) return;
        cached = {address, found};
    }
    const NativeHandler& handler = *cached.handler;
    {
        DepthGuard inside(handler_depth_);
        handler(regs);
    }
    if (handler_depth_ == 0 && !retired_.empty()) retired_.clear();
}

void Machine::Charge(int64_t ns) {
    if (!real_time_) virtual_ns_ += ns;
}

void Machine::CatchUp() {
    // Only between the program's own steps: never inside a handler, which must not see
    // frames (and perhaps the end of the run) arrive in the middle of its work.
    if (!real_time_ && handler_depth_ == 0 && virtual_ns_ >= next_frame_ns_) Service();
}

int64_t Machine::Now() const {
    if (real_time_) return HostNowNs() - real_origin_ns_;
    return virtual_ns_;
}

namespace {
struct ServiceGuard {
    bool& flag;
    explicit ServiceGuard(bool& f) : flag(f) { flag = true; }
    ~ServiceGuard() { flag = false; }
};
}  // namespace

void Machine::Service() {
    if (in_service_) return;
    ServiceGuard guard(in_service_);
    if (real_time_ && host_ != nullptr) host_->Pump(*this);
    int64_t now = Now();
    if (now >= next_frame_ns_) {
        int64_t period = vga_->FramePeriodNs();
        if (real_time_) {
            // A program that fell behind skips the frames it missed.
            int64_t missed = (now - next_frame_ns_) / period;
            next_frame_ns_ += missed * period;
            frame_count_ += uint64_t(missed);
        }
        while (now >= next_frame_ns_) StartFrame();
    }
    keyboard_->Service(now);
    mem.SetDword(bda::kTimerTicks, CurrentTicks());
    DeliverInterrupts();
}

void Machine::StartFrame() {
    frame_start_ns_ = next_frame_ns_;
    next_frame_ns_ = frame_start_ns_ + vga_->FramePeriodNs();
    ++frame_count_;
    if (host_ != nullptr) host_->OnFrame(*this);
}

void Machine::DeliverInterrupts() {
    while (interrupts_enabled) {
        keyboard_->Service(Now());
        int irq = pic_->NextDeliverable();
        if (irq < 0) return;
        pic_->Acknowledge(irq);
        Registers regs;
        Interrupt(uint8_t(8 + irq), regs);
    }
}

void Machine::WaitUntil(int64_t deadline_ns) {
    for (;;) {
        Service();
        TakeRequestedBreak();
        int64_t now = Now();
        if (now >= deadline_ns) return;
        int64_t target = deadline_ns < next_frame_ns_ ? deadline_ns : next_frame_ns_;
        if (real_time_) {
            host_->SleepUntil(*this, target);
        } else {
            virtual_ns_ = target;
        }
    }
}

void Machine::IdleFrame() {
    Service();
    TakeRequestedBreak();
    if (real_time_) {
        host_->SleepUntil(*this, next_frame_ns_);
    } else {
        virtual_ns_ = next_frame_ns_;
    }
    Service();
}

bool Machine::Poll() {
    Service();
    TakeRequestedBreak();
    return ++poll_streak_ >= kPollsBeforeWaiting;
}

bool Machine::InVerticalRetrace() {
    int64_t now = Now();
    return now >= frame_start_ns_ && now - frame_start_ns_ < vga_->RetraceNs();
}

bool Machine::InDisplayBlank() {
    return InVerticalRetrace();
}

uint8_t Machine::InputStatus1() {
    Service();
    // Bit 3: vertical retrace; bit 0: display disabled, here the vertical blank only, so
    // that a program spinning on the port sees one change per edge.
    constexpr uint8_t kInBlank = VgaPort::kStatusVerticalRetrace | VgaPort::kStatusDisplayDisabled;
    auto status = [this] { return InVerticalRetrace() ? kInBlank : uint8_t(0x00); };
    uint8_t value = status();
    if (value == last_status1_ && Poll()) {
        int64_t edge = value ? frame_start_ns_ + vga_->RetraceNs() : next_frame_ns_;
        WaitUntil(edge);
        // Report the edge waited for: in real time the wake-up can come after the short
        // retrace pulse has already ended, and the program must still see it begin.
        value = value ? uint8_t(0x00) : kInBlank;
    } else if (value != last_status1_) {
        poll_streak_ = 0;
    }
    last_status1_ = value;
    return value;
}

uint32_t Machine::TicksSinceMidnight() const {
    int64_t ns = (start_of_day_ns_ + Now()) % kNsPerDay;
    // 1,193,182 Hz / 65,536 = about 18.2065 ticks a second; 1,573,040 ticks a day.
    return uint32_t(ns / 1000 * 1193182 / 65536 / 1'000'000);
}

uint32_t Machine::CurrentTicks() {
    // Every service stores the tick count: worked out again only when a tick has passed.
    const int64_t now = Now();
    if (now < ticks_from_ns_ || now >= ticks_until_ns_) {
        constexpr int64_t kNsPerTickUnit = 65'536'000'000;  // in microseconds x 1,193,182
        const int64_t ns = (start_of_day_ns_ + now) % kNsPerDay;
        const int64_t ticks = ns / 1000 * 1193182 / kNsPerTickUnit;
        const int64_t next_us = ((ticks + 1) * kNsPerTickUnit + 1193181) / 1193182;
        const int64_t boundary = std::min(next_us * 1000, kNsPerDay);
        ticks_ = uint32_t(ticks);
        ticks_from_ns_ = now;
        ticks_until_ns_ = now + (boundary - ns);
    }
    return ticks_;
}

Machine::DateTime Machine::Clock() const {
    int64_t total = start_of_day_ns_ + Now();
    int64_t days = start_days_ + total / kNsPerDay;
    int64_t ns = total % kNsPerDay;
    DateTime dt{};
    int y;
    unsigned m, d;
    CivilFromDays(days, &y, &m, &d);
    dt.year = uint16_t(y);
    dt.month = uint8_t(m);
    dt.day = uint8_t(d);
    dt.weekday = uint8_t(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday (4)
    int64_t seconds = ns / kNsPerSecond;
    dt.hour = uint8_t(seconds / 3600);
    dt.minute = uint8_t(seconds / 60 % 60);
    dt.second = uint8_t(seconds % 60);
    dt.hundredths = uint8_t(ns % kNsPerSecond / 10'000'000);
    return dt;
}

void Machine::CtrlBreak() {
    // What the BIOS does on Ctrl-Break: empty the type-ahead buffer, leave a 0000h key,
    // mark the break in the data area and call interrupt 1Bh.
    mem.SetWord(bda::kKbdHead, mem.Word(bda::kKbdBufferStart));
    mem.SetWord(bda::kKbdTail, mem.Word(bda::kKbdBufferStart));
    bios_->PushKey(0x0000);
    mem[bda::kBreakFlag] |= 0x80;
    Registers regs;
    Interrupt(0x1B, regs);
}

void Machine::RequestEnd() {
    end_requested_ = true;
    CtrlBreak();
}

void Machine::TakeRequestedBreak() {
    // Only between services: the program's break handler runs as from a DOS call.
    if (!end_requested_ || in_service_) return;
    dos_->CheckBreak();
}

}  // namespace pc
