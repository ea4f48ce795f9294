// The RIP viewer: plays a RIPscrip file onto the 640 x 350, 16-colour EGA screen through the
// drawing library, command by command, keeps the picture until a key is pressed and goes back
// to the text screen. Only the drawing commands are carried out; mouse regions, buttons,
// icons and the other interactive commands are passed over.
#pragma once
#include <cstdint>

constexpr int kRipChunk = 2048;    // bytes interpreted at a time (the buffer has one more)
constexpr int kRipTextSlot = 160;  // text of "@" and "T", with its NUL
constexpr int kRipPoints = 100;    // polygon and curve points
constexpr int kRipLevelDigits = 30;

struct RipPoint {
    int16_t x, y;
};

// Returns 0 after the picture was shown and a key pressed; -1 when the file cannot be
// opened or the script buffer is missing (nothing is drawn then).
int16_t RIP_View(const char* path);
// Carries out the commands of one NUL-terminated chunk. Returns 0 at its end, 1 when Esc or
// Enter stopped playback (the key stays in the keyboard buffer).
int16_t RIP_Interpret(const char* chunk);
// Reads n base-36 digits ("0"-"9", "A"-"Z"; lower-case letters count as upper-case ones)
// from the script position, skipping backslashes, line feeds and carriage returns before
// each, and advances past them; the value is taken modulo 65,536. The chunk's NUL is never
// passed: digits missing there count 0.
uint16_t RIP_MegaNum(int n);
// Draws the cubic curve through p0 .. p3 as `count` line segments (nothing for 0).
void RIP_Bezier(RipPoint p0, RipPoint p1, RipPoint p2, RipPoint p3, int16_t count);

// The script position RIP_MegaNum reads from, set by RIP_Interpret.
extern const uint8_t* RipScript;

// Forgets the drawing colour, the clipboard and the drawing library's settings (a new run
// in the same process).
void RIP_Reset();
