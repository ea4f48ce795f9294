// The kit's own state and its way into video memory, shared by its modes, drawing and GIF
// files: the screen of the mode on, the clipping limits, and byte runs written and read
// through the bank window (one window position a 64 KB bank).
#pragma once
#include <cstdint>

namespace svgakit {

struct KitScreen {
    int width = 0, height = 0;  // 0 x 0: text mode, nothing is drawn
    bool banked = false;        // the VESA modes; 320 x 200 is the plain A000h window
    int bank = -1;              // the window's position, -1 when not known
    int clip_left = 0, clip_top = 0, clip_right = -1, clip_bottom = -1;
};
extern KitScreen Screen;

// Writes or reads `count` bytes of video memory from linear address `address`, a run that
// may cross banks; the caller keeps it inside the screen.
void WriteRun(uint32_t address, const uint8_t* bytes, int count);
void ReadRun(uint32_t address, uint8_t* bytes, int count);
void FillRun(uint32_t address, uint8_t value, int count);

}  // namespace svgakit
