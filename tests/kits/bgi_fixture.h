// A machine on the virtual clock with the drawing library started in 640 x 350, 16 colours.
// Pixels are read straight from the card's planes, not through the library.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "kits/bgi/graphics.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"

namespace bgi_test {

class BgiTest : public ::testing::Test {
  protected:
    BgiTest() {
        pc::SetCurrent(&machine);
        rt::ResetRuntime();
        bgi::ResetGraphics();
    }
    ~BgiTest() override { bgi::ResetGraphics(); }
    void SetUp() override { Start(); }

    void Start() {
        bgi::registerfarbgidriver(bgi::EGAVGA_driver_far);
        int driver = bgi::EGA, mode = bgi::EGAHI;
        bgi::initgraph(&driver, &mode, "");
        ASSERT_EQ(bgi::graphresult(), bgi::grOk);
    }

    int Pixel(int x, int y) {
        const uint32_t offset = uint32_t(y * 80 + x / 8);
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        int colour = 0;
        for (int plane = 0; plane < 4; ++plane) {
            if (machine.vga().planes[size_t(plane)][offset] & bit) colour |= 1 << plane;
        }
        return colour;
    }
    // Rows y0..y1 of columns x0..x1 as text: "." for colour 0, else the colour in hex.
    std::string Picture(int x0, int y0, int x1, int y1) {
        std::string text;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const int c = Pixel(x, y);
                text += c == 0 ? '.' : "0123456789ABCDEF"[c];
            }
            text += '\n';
        }
        return text;
    }
    int CountNonZero() {
        int n = 0;
        for (int y = 0; y < 350; ++y) {
            for (int x = 0; x < 640; ++x) n += Pixel(x, y) != 0;
        }
        return n;
    }

    pc::Machine machine;
};

}  // namespace bgi_test
