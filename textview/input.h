// Keyboard, mouse and the idle wait: one 16-bit code for a key or a click, the screen saver
// after five idle minutes, and the key-state map the frame loops read.
#pragma once
#include <cstdint>

// Mouse state: MouseColumn and MouseRow are text cells (the driver's position / 8).
extern int16_t MousePresent, MouseButtonCount, MouseColumn, MouseRow, MouseButtons;

void MOUSE_Detect();
void MOUSE_Show();
void MOUSE_Hide();
void MOUSE_Poll();

// Codes from the mouse: a left click, and any other button (seen as Esc).
constexpr uint16_t kLeftClick = 0xFFFF;
constexpr uint16_t kOtherClick = 0x011B;
// Seconds without input before the screen saver starts.
constexpr int32_t kSaverSeconds = 300;

uint16_t IN_WaitInput();
int16_t IN_InputPending();
void IN_FlushKeys();

// The key-state map: one flag a scan code, E0h-prefixed keys at scan code + 128.
extern volatile uint8_t KeyDown[256];

// Indices into the key-state map that the viewers and renderers read.
namespace keystate {
enum Key : uint8_t {
    kEsc = 0x01,
    kEnter = 0x1C,
    kG = 0x22,
    kLeftShift = 0x2A,
    kB = 0x30,
    kRightShift = 0x36,
    kSpace = 0x39,
    kNumLock = 0x45,
    kPadHome = 0x47,
    kPadUp = 0x48,
    kPadPgUp = 0x49,
    kPadMinus = 0x4A,
    kPadLeft = 0x4B,
    kPadRight = 0x4D,
    kPadPlus = 0x4E,
    kPadEnd = 0x4F,
    kPadDown = 0x50,
    kPadPgDn = 0x51,
    kPadIns = 0x52,
    kPadDel = 0x53,
    kGrey = 0x80,
    kPadEnter = kGrey + kEnter,
    kPadSlash = kGrey + 0x35,
    kHome = kGrey + kPadHome,
    kUp = kGrey + kPadUp,
    kPgUp = kGrey + kPadPgUp,
    kLeft = kGrey + kPadLeft,
    kRight = kGrey + kPadRight,
    kEnd = kGrey + kPadEnd,
    kDown = kGrey + kPadDown,
    kPgDn = kGrey + kPadPgDn,
};
inline bool Held(uint8_t key) {
    return KeyDown[key] != 0;
}
inline bool Held(uint8_t a, uint8_t b) {
    return Held(a) || Held(b);
}
// A cursor key on the keypad or its grey twin.
inline bool CursorHeld(uint8_t pad_key) {
    return Held(pad_key, uint8_t(pad_key + kGrey));
}
}  // namespace keystate
extern volatile int16_t KeysHeld;
void KEY_InstallStateMap();
void KEY_RemoveStateMap();
