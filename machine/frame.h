// One scanned-out picture of the screen, in 8-bit RGB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major, width * height

    void Resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h), 0);
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// What a scanned-out picture was made from. ScanOut fills one in; PictureUnchanged then
// tells whether a scan-out now would give the same picture, so a host can skip the work.
struct PictureStamp {
    uint64_t changes = ~uint64_t(0);  // the card's change count (no count matches at first)
    bool blinking = false;            // blinking text was shown: the blink phase matters
    bool cursor = false;              // the cursor's lines were shown: its phase matters
    bool blink_phase = false, cursor_phase = false;
    bool pointer_visible = false;  // the mouse driver's text pointer
    int pointer_row = 0, pointer_column = 0;
    uint16_t screen_mask = 0, cursor_mask = 0;
};

// A text screen as displayed: one character and one attribute per cell.
struct TextDump {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> chars;
    std::vector<uint8_t> attrs;
};

}  // namespace pc
