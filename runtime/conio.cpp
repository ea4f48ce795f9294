#include "runtime/conio.h"

#include "machine/machine.h"
#include "runtime/io.h"

namespace rt {

namespace {
pc::Registers Dos(uint8_t function) {
    pc::Registers r;
    r.set_ah(function);
    return DosCall(r);
}
}  // namespace

int kbhit() {
    // Called for every byte an animation plays: the registers stay where they are.
    pc::Registers r;
    r.ax = 0x0B00;
    pc::Current().Interrupt(0x21, r);
    return r.al() != 0;
}
int getch() {
    return Dos(0x07).al();
}
int getche() {
    return Dos(0x01).al();
}

}  // namespace rt
