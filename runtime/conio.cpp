/*
 * Runs one DOS function per call and reads AL unsigned, so characters above 127 stay positive.
 */
#include "runtime/conio.h"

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
    return Dos(0x0B).al() != 0;
}
int getch() {
    return Dos(0x07).al();
}
int getche() {
    return Dos(0x01).al();
}

}  // namespace rt
