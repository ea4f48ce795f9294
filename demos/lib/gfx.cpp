/*
 * Draws straight into the mode 13h frame at segment 0xA000 and switches video modes through BIOS
 * interrupt 0x10. Points, circles and lines go through one shared offset calculation and are not
 * clipped, while Cls and Hline write to whatever segment the caller names. Nothing here remembers
 * the current mode, so SetVGA has to come before drawing and SetText after it.
 */
#include "demos/lib/gfx.h"

#include <cmath>
#include <cstdlib>

#include "machine/vga.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "runtime/time.h"

namespace demo {

const rt::far_ptr<uint8_t> VidMem(0xA000, 0);

using pc::VgaPort;

// Offsets are 16-bit, as on the real machine: a point off the frame wraps inside the segment.
static uint16_t PixelOffset(int32_t x, int32_t y) {
    return uint16_t(y * 320 + x);
}

static void SetMode(uint8_t mode) {
    rt::REGS regs{};
    regs.h.ah = 0x00;
    regs.h.al = mode;
    rt::int86(0x10, &regs, &regs);
}

void SetVGA() {
    SetMode(0x13);
}

void SetText() {
    SetMode(0x03);
}

void Cls(uint8_t Color, uint16_t Where) {
    const rt::far_ptr<uint16_t> words(Where, 0);
    const uint16_t both = uint16_t(Color * 0x0101);
    for (long i = 0; i < 32000; ++i) words[i] = both;
}

void Circle(int16_t x, int16_t y, int16_t rad, uint8_t col) {
    // 6.4 lies just past a full turn (about 6.283), so the circle closes; the step gives roughly
    // 1,280 points.
    for (float theta = 0.0f; double(theta) <= 6.4; theta = float(double(theta) + 0.005)) {
        x = round(int32_t(rad * std::cos(double(theta))));
        y = round(int32_t(rad * std::sin(double(theta))));
        VidMem[PixelOffset(160 + x, 100 + y)] = col;
    }
}

int16_t sgn(int32_t a) {
    if (a > 0) return 1;
    if (a < 0) return -1;
    return 0;
}

// The argument is already a whole number (the caller truncated a real product), so both
// ways of rounding it give the number itself.
int16_t round(int32_t a) {
    return int16_t(a);
}

void Line(int16_t a, int16_t b, int16_t c, int16_t d, uint8_t col) {
    const int32_t u = int32_t(c) - a;
    const int32_t v = int32_t(d) - b;
    const int16_t d1x = sgn(u);
    const int16_t d1y = sgn(v);
    int16_t d2x = sgn(u);
    int16_t d2y = 0;
    int32_t m = std::abs(u);
    int32_t n = std::abs(v);
    if (!(m > n)) {
        d2x = 0;
        d2y = sgn(v);
        m = std::abs(v);
        n = std::abs(u);
    }
    int32_t s = m / 2;
    int32_t px = a;
    int32_t py = b;
    // The longer axis advances on each pass and s decides when the shorter one follows. From (0,
    // 0) to (4, 2), m is 4, n is 2 and s starts at 2, which plots (0, 0), (1, 1), (2, 1) and (3,
    // 2).
    for (int32_t i = 0; i < m; ++i) {
        VidMem[PixelOffset(px, py)] = col;
        s += n;
        if (!(s < m)) {
            s -= m;
            px += d1x;
            py += d1y;
        } else {
            px += d2x;
            py += d2y;
        }
    }
}

void WaitRetrace() {
    // Lets a retrace already under way finish first; otherwise two calls in a row could both
    // return within the same one.
    while (rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace) {
    }
    while (!(rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace)) {
    }
}

void Hline(uint16_t X1, uint16_t X2, uint16_t Y, uint8_t Col, uint16_t Where) {
    if (X1 > X2) return;
    uint16_t count = uint16_t(X2 - X1);
    uint16_t offset = PixelOffset(X1, Y);
    // An odd count writes one byte first so that whole words cover the rest: columns 3 to 8 give
    // one byte at 3 and two words over 4 to 7.
    if (count & 1) {
        rt::far_ptr<uint8_t>(Where, offset)[0] = Col;
        ++offset;
    }
    const rt::far_ptr<uint16_t> words(Where, offset);
    const uint16_t both = uint16_t(Col * 0x0101);
    for (long i = 0; i < count / 2; ++i) words[i] = both;
}

float rad(float theta) {
    return float(double(theta) * 3.1415927 / 180.0);
}

int16_t GetPixel(int16_t x, int16_t y) {
    // The byte is sign-extended, so colour 200 comes back as -56.
    return int16_t(int8_t(uint8_t(VidMem[PixelOffset(x, y)])));
}

uint16_t random(uint16_t num) {
    const uint16_t seconds = uint16_t(rt::time(nullptr));
    rt::srand(unsigned(seconds >> 1));
    const int value = rt::rand();
    if (num == 0) return 0;
    return uint16_t(value % num);
}

}  // namespace demo
