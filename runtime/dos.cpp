/*
 * Carries the register structures of DOS programs into the machine's own registers, raises the
 * interrupt or driver call there and copies the results back. Installed service routines take no
 * arguments, so the registers of the interrupt being served are reached through one shared
 * pointer, g_isr_registers. The wrapper that setvect installs points it at the current registers
 * while the routine runs, and a chained vector hands the same registers on.
 */
#include "runtime/dos.h"

#include <map>

#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/xms.h"

namespace rt {

namespace {

// Outside a service routine the pointer rests on this spare set, so isr_registers() has something
// to refer to at any time.
pc::Registers g_isr_fallback;
pc::Registers* g_isr_registers = &g_isr_fallback;

void ToMachine(const REGS& in, const SREGS* segs, pc::Registers& r) {
    r.ax = in.x.ax;
    r.bx = in.x.bx;
    r.cx = in.x.cx;
    r.dx = in.x.dx;
    r.si = in.x.si;
    r.di = in.x.di;
    // The flags start clear and the caller's cflag is not passed in, so a carry seen afterwards
    // comes from the call.
    r.flags = 0;
    if (segs != nullptr) {
        r.ds = segs->ds;
        r.es = segs->es;
    }
}

void FromMachine(const pc::Registers& r, REGS& out, SREGS* segs) {
    out.x.ax = r.ax;
    out.x.bx = r.bx;
    out.x.cx = r.cx;
    out.x.dx = r.dx;
    out.x.si = r.si;
    out.x.di = r.di;
    out.x.cflag = r.carry() ? 1 : 0;
    out.x.flags = r.flags;
    if (segs != nullptr) {
        segs->ds = r.ds;
        segs->es = r.es;
    }
}

// Runs the native code at a vector's address with the given registers as its frame.
void CallAt(uint32_t address, pc::Registers& regs) {
    const pc::NativeHandler* handler = pc::Current().NativeAt(address);
    if (handler == nullptr) return;
    // The handler runs from a copy, since it may itself install handlers or change vectors while
    // the pointer into the machine's own store is in use.
    pc::NativeHandler copy = *handler;
    copy(regs);
}

}  // namespace

void intr(int vector, REGPACK* p) {
    pc::Registers r;
    r.ax = p->r_ax;
    r.bx = p->r_bx;
    r.cx = p->r_cx;
    r.dx = p->r_dx;
    r.bp = p->r_bp;
    r.si = p->r_si;
    r.di = p->r_di;
    r.ds = p->r_ds;
    r.es = p->r_es;
    r.flags = p->r_flags;
    pc::Current().Interrupt(uint8_t(vector), r);
    p->r_ax = r.ax;
    p->r_bx = r.bx;
    p->r_cx = r.cx;
    p->r_dx = r.dx;
    p->r_bp = r.bp;
    p->r_si = r.si;
    p->r_di = r.di;
    p->r_ds = r.ds;
    p->r_es = r.es;
    p->r_flags = r.flags;
}

int int86(int vector, REGS* in, REGS* out) {
    return int86x(vector, in, out, nullptr);
}

int int86x(int vector, REGS* in, REGS* out, SREGS* segs) {
    pc::Registers r;
    ToMachine(*in, segs, r);
    // The input is fully read before the output is written, so in and out may be the same union.
    pc::Current().Interrupt(uint8_t(vector), r);
    FromMachine(r, *out, segs);
    return out->x.ax;
}

void xms_call(REGS* regs, SREGS* segs) {
    pc::Registers r;
    ToMachine(*regs, segs, r);
    pc::CallXms(pc::Current(), r);
    FromMachine(r, *regs, segs);
}

void segread(SREGS* segs) {
    uint16_t psp = pc::Current().dos().psp();
    // The PSP takes 256 bytes, which is 10h paragraphs, so the program's segment starts that far
    // above it; all four registers get this one value.
    segs->cs = uint16_t(psp + 0x10);
    segs->ds = segs->es = segs->ss = uint16_t(psp + 0x10);
}

uint8_t inportb(uint16_t port) {
    return pc::Current().In(port);
}
void outportb(uint16_t port, uint8_t value) {
    pc::Current().Out(port, value);
}
uint16_t inport(uint16_t port) {
    return pc::Current().InWord(port);
}
void outport(uint16_t port, uint16_t value) {
    pc::Current().OutWord(port, value);
}

void InterruptVector::operator()() const {
    CallAt(address, *g_isr_registers);
}

InterruptVector getvect(int vector) {
    return {pc::Current().Vector(uint8_t(vector))};
}

void setvect(int vector, InterruptRoutine routine) {
    // One address per routine and machine, so setting the same routine twice is stable.
    static std::map<std::pair<uint64_t, InterruptRoutine>, uint32_t> addresses;
    pc::Machine& m = pc::Current();
    // The machine's serial is part of the key, because an address installed in one machine means
    // nothing in another.
    auto key = std::make_pair(m.serial(), routine);
    auto it = addresses.find(key);
    if (it == addresses.end()) {
        uint32_t address = m.InstallNative([routine](pc::Registers& regs) {
            // Interrupts can nest, so the outer registers are kept and put back on both ways out,
            // the exception included; otherwise the pointer would refer to registers that are
            // gone.
            pc::Registers* outer = g_isr_registers;
            g_isr_registers = &regs;
            try {
                routine();
            } catch (...) {
                g_isr_registers = outer;
                throw;
            }
            g_isr_registers = outer;
        });
        it = addresses.insert_or_assign(key, address).first;
    }
    m.SetVector(uint8_t(vector), it->second);
}

void setvect(int vector, InterruptVector previous) {
    pc::Current().SetVector(uint8_t(vector), previous.address);
}

pc::Registers& isr_registers() {
    return *g_isr_registers;
}

void disable() {
    pc::Current().interrupts_enabled = false;
}
void enable() {
    // The flag goes up first, so that Service() already finds interrupts allowed.
    pc::Current().interrupts_enabled = true;
    pc::Current().Service();
}

void delay(unsigned milliseconds) {
    pc::Machine& m = pc::Current();
    m.Activity();
    // Milliseconds become nanoseconds in 64 bits: 5000 ms is 5,000,000,000, more than 32 bits
    // hold.
    m.WaitUntil(m.Now() + int64_t(milliseconds) * 1'000'000);
}

void sound(unsigned) {}
void nosound() {}

far_void farmalloc(unsigned long bytes) {
    // FFFF0h bytes make FFFFh paragraphs, the most 16 bits can count; one byte more would round up
    // to 10000h and wrap to 0. Smaller sizes round up too, 17 bytes to 2 paragraphs.
    if (bytes == 0 || bytes > 0xFFFF0UL) return far_void();
    uint16_t paragraphs = uint16_t((bytes + 15) / 16);
    uint16_t segment = pc::Current().dos().Allocate(paragraphs, nullptr);
    return segment == 0 ? far_void() : far_void(segment, 0);
}

far_void farcalloc(unsigned long count, unsigned long size) {
    // Dividing the limit tests the product without computing it, so an overflow cannot pass as a
    // small block.
    if (size != 0 && count > 0xFFFF0UL / size) return far_void();
    unsigned long bytes = count * size;
    far_void block = farmalloc(bytes);
    if (block) far_memset(block, 0, bytes);
    return block;
}

void farfree(far_void block) {
    // Blocks from farmalloc start at offset 0, so a pointer moved into a block is ignored rather
    // than freed.
    if (block && block.off == 0) pc::Current().dos().Free(block.seg);
}

unsigned long farcoreleft() {
    return (unsigned long)pc::Current().dos().LargestFree() * 16UL;
}

}  // namespace rt
