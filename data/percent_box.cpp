#include "data/percent_box.h"

#include <cstddef>

namespace {

// Light edges top and left (attribute 7Fh), shaded edges bottom and right (78h), the way a
// raised panel looks; the gauge starts empty (B0h, dark cyan).
constexpr PercentBoxRows BuildBox() {
    PercentBoxRows image{};
    int column = 0;
    int row = 0;
    auto put = [&](int count, uint8_t ch, uint8_t attr) {
        for (int i = 0; i < count; ++i, ++column) {
            image[std::size_t(row)][std::size_t(2 * column)] = ch;
            image[std::size_t(row)][std::size_t(2 * column + 1)] = attr;
        }
    };
    auto text = [&](const char* s, uint8_t attr) {
        for (; *s != '\0'; ++s) put(1, uint8_t(*s), attr);
    };
    auto next_row = [&]() {
        ++row;
        column = 0;
    };
    put(1, 0xDB, 0x7F);
    put(29, 0xDF, 0x7F);
    put(1, 0xDB, 0x78);
    next_row();
    put(1, 0xDB, 0x7F);
    put(kPercentEmptyGaugeColumn - 1, ' ', 0x7F);
    put(kPercentGaugeCells, 0xB0, 0x03);
    put(2, ' ', 0x78);
    put(1, 0xDB, 0x78);
    next_row();
    put(1, 0xDB, 0x7F);
    put(2, ' ', 0x78);
    text("0", 0x70);
    put(4, ' ', 0x78);
    put(1, ' ', 0x70);
    text("Percent Read", 0x70);
    put(1, ' ', 0x78);
    put(1, ' ', 0x70);
    put(3, ' ', 0x78);
    text("100", 0x70);
    put(1, ' ', 0x78);
    put(1, 0xDB, 0x78);
    next_row();
    put(1, 0xDB, 0x7F);
    put(29, 0xDC, 0x78);
    put(1, 0xDB, 0x78);
    return image;
}

}  // namespace

constexpr PercentBoxRows PercentBoxImage = BuildBox();
