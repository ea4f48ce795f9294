// The DOS compiler's machine-level library: software interrupts, ports, interrupt
// vectors, delays and the far heap.
#pragma once
#include <cstdint>

#include "runtime/far.h"

namespace rt {

struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    WORDREGS x;
    BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

// Every register, BP and the segments included, in and out of a software interrupt.
struct REGPACK {
    uint16_t r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags;
};
void intr(int vector, REGPACK* regs);

int int86(int vector, REGS* in, REGS* out);
int int86x(int vector, REGS* in, REGS* out, SREGS* segs);
void segread(SREGS* segs);

uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);
uint16_t inport(uint16_t port);
void outport(uint16_t port, uint16_t value);

// Interrupt service routines. A routine a program installs is plain code; the registers of
// the interrupt it serves are at isr_registers() while it runs.
using InterruptRoutine = void (*)();
// What a vector points at: callable, so a handler can chain to the one it replaced.
struct InterruptVector {
    uint32_t address = 0;  // segment << 16 | offset
    void operator()() const;
    explicit operator bool() const { return address != 0; }
};
InterruptVector getvect(int vector);
void setvect(int vector, InterruptRoutine routine);
void setvect(int vector, InterruptVector previous);
pc::Registers& isr_registers();
void disable();
void enable();

void delay(unsigned milliseconds);
void sound(unsigned hertz);
void nosound();

// Calls the XMS driver's entry point (found through int 2Fh AX=4310h) with these registers;
// with no driver, AX comes back 0 and BL 80h.
void xms_call(REGS* regs, SREGS* segs = nullptr);

// The far heap, carved from conventional memory through DOS.
far_void farmalloc(unsigned long bytes);
far_void farcalloc(unsigned long count, unsigned long size);
void farfree(far_void block);
unsigned long farcoreleft();

}  // namespace rt
