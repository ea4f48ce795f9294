#include "kits/svga/svgakit.h"
#include "machine/machine.h"

int16_t ChipsetCode = 0;

namespace svgakit {

int16_t WhichProcessor() {
    // The kit's flag-register probe, answered by the machine the program runs on.
    switch (pc::Current().profile().cpu) {
        case pc::Cpu::i8086:
            return 86;
        case pc::Cpu::i80286:
            return 286;
        case pc::Cpu::i80386:
            return 386;
        case pc::Cpu::i80486:
            return 486;
        case pc::Cpu::Pentium:
            return 586;
    }
    return 386;
}

}  // namespace svgakit
