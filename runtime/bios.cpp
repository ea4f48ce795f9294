/*
 * Passes the command to interrupt 16h in AH and picks the result by its low four bits, so 11h
 * polls like 1.
 */
#include "runtime/bios.h"

#include "machine/machine.h"

namespace rt {

int bioskey(int command) {
    pc::Registers r;
    r.set_ah(uint8_t(command));
    pc::Current().Interrupt(0x16, r);
    if ((command & 0x0F) == 1) {
        if (r.zero()) return 0;
        return r.ax == 0 ? -1 : r.ax;  // Ctrl-Break's 0000h key
    }
    if ((command & 0x0F) == 2) return r.al();
    return r.ax;
}

}  // namespace rt
