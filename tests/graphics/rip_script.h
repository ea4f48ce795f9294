// Test and benchmark helper: RIP scripts of the kind bulletin-board art is made of (lines,
// outlines, small bars and fills, circles and arcs, polygons, curves, text in several fonts),
// drawn from a fixed pseudo-random sequence, so every run makes the same bytes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace riptest {

inline std::string Mega(unsigned value, int digits = 2) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value /= 36) text[size_t(i)] = kDigits[value % 36];
    return text;
}

class ArtScript {
  public:
    // Appends commands until the script holds at least `bytes` bytes.
    std::string Make(size_t bytes) {
        std::string s = "!|*|v0000HR9P";
        while (s.size() < bytes) s += Next() + (Random(8) == 0 ? "\r\n!" : "");
        return s;
    }

  private:
    unsigned Random(unsigned n) {
        seed_ = seed_ * 1103515245u + 12345u;
        return (seed_ >> 16) % n;
    }
    // Art is drawn in strokes: each point near the last one.
    std::string X() {
        x_ = std::clamp<int>(int(x_) + int(Random(121)) - 60, 0, 639);
        return Mega(x_);
    }
    std::string Y() {
        y_ = std::clamp<int>(int(y_) + int(Random(81)) - 40, 0, 349);
        return Mega(y_);
    }
    std::string Next() {
        const unsigned x = 20 + Random(560), y = 20 + Random(290);
        switch (Random(16)) {
            case 0:
                return "|c" + Mega(Random(16));
            case 1:
                return "|L" + X() + Y() + X() + Y();
            case 2:
                return "|R" + Mega(x) + Mega(y) + Mega(x + Random(60)) + Mega(y + Random(40));
            case 3:
                return "|S" + Mega(Random(12)) + Mega(Random(16)) + "|B" + Mega(x) + Mega(y) +
                       Mega(x + Random(50)) + Mega(y + Random(30));
            case 4:
                return "|C" + Mega(x) + Mega(y) + Mega(Random(40));
            case 5:
                return "|A" + Mega(x) + Mega(y) + Mega(Random(360)) + Mega(Random(360)) +
                       Mega(Random(40));
            case 6:
                return "|o" + Mega(x) + Mega(y) + Mega(Random(30)) + Mega(Random(20));
            case 7:
                return "|I" + Mega(x) + Mega(y) + Mega(0) + Mega(Random(360)) + Mega(Random(30));
            case 8: {
                const unsigned n = 3 + Random(6);
                std::string p = "|p" + Mega(n);
                for (unsigned i = 0; i < n; ++i) p += Mega(x + Random(40)) + Mega(y + Random(30));
                return p;
            }
            case 9: {
                const unsigned n = 2 + Random(8);
                std::string p = "|l" + Mega(n);
                for (unsigned i = 0; i < n; ++i) p += X() + Y();
                return p;
            }
            case 10:
                return "|Z" + X() + Y() + X() + Y() + X() + Y() + X() + Y() + Mega(8 + Random(24));
            case 11:
                return "|Y" + Mega(Random(5)) + "00" + Mega(1 + Random(3)) + "00|@" + Mega(x) +
                       Mega(y) + "RIP art " + std::to_string(Random(1000));
            case 12:  // a small closed box, flood-filled
                return "|=00000001|c0F|R" + Mega(x) + Mega(y) + Mega(x + 20) + Mega(y + 14) + "|S" +
                       Mega(1 + Random(11)) + Mega(Random(16)) + "|F" + Mega(x + 5) + Mega(y + 5) +
                       "0F";
            case 13:
                return "|=" + Mega(Random(5)) + Mega(Random(65536), 4) + (Random(2) ? "01" : "03");
            case 14:
                return "|X" + X() + Y();
            default:
                return "|O" + Mega(x) + Mega(y) + "00A0" + Mega(Random(50)) + Mega(Random(30));
        }
    }
    uint32_t seed_ = 12;
    unsigned x_ = 320, y_ = 175;
};

}  // namespace riptest
