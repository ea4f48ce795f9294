#include "data/status_bar.h"

#include <cstddef>

namespace {

// A raised grey panel: light edges top and left (7Fh), shaded edges bottom and right (78h),
// black text on grey, and the empty gauge in dark cyan. The two cells past column 79 of
// the first two rows are never on screen and stay cleared.
constexpr StatusBarBytes BuildStatusBar() {
    StatusBarBytes image{};
    std::size_t at = 0;
    auto put = [&](int count, uint8_t ch, uint8_t attr) {
        for (int i = 0; i < count; ++i) {
            image[at++] = ch;
            image[at++] = attr;
        }
    };
    auto text = [&](const char* s) {
        for (; *s != '\0'; ++s) put(1, uint8_t(*s), kStatusTextAttribute);
    };
    put(1, 0xDB, 0x7F);
    put(78, 0xDF, 0x7F);
    put(1, 0xDC, 0x78);
    put(2, 0x00, 0x00);

    put(1, 0xDB, 0x7F);
    text(" Progress: ");
    put(25, 0xB0, 0x03);
    text("  Black Gray");
    put(16, ' ', kStatusTextAttribute);
    text("[     /     ]");
    put(1, ' ', kStatusTextAttribute);
    put(1, 0xDB, 0x78);
    put(2, 0x00, 0x00);

    put(1, 0xDF, 0x7F);
    put(78, 0xDC, 0x78);
    put(1, 0xDB, 0x78);
    return image;
}

}  // namespace

constexpr StatusBarBytes StatusBarImage = BuildStatusBar();
