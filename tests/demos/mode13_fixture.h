// A machine on the virtual clock, made current and switched to mode 13h.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "demos/lib/gfx.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace demo_test {

using Rgb = std::array<uint8_t, 3>;

class Mode13Test : public ::testing::Test {
  protected:
    Mode13Test() {
        pc::SetCurrent(&machine);
        demo::SetVGA();
    }

    static uint8_t Pixel(int x, int y) { return demo::VidMem[long(y) * 320 + x]; }
    static void Plot(int x, int y, uint8_t colour) { demo::VidMem[long(y) * 320 + x] = colour; }
    // Pixels of the whole 320 x 200 frame that differ from colour.
    static int CountOther(uint8_t colour) {
        int count = 0;
        for (long i = 0; i < 64000; ++i) count += demo::VidMem[i] != colour;
        return count;
    }
    Rgb Dac(int entry) { return machine.vga().dac[size_t(entry)]; }
    void SetDac(int entry, Rgb rgb) { machine.vga().dac[size_t(entry)] = rgb; }

    pc::Machine machine;
};

}  // namespace demo_test
