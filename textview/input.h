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
extern volatile int16_t KeysHeld;
void KEY_InstallStateMap();
void KEY_RemoveStateMap();
