// The ANIM player: plays an ANSI animation straight onto the 80 x 25 colour text screen, byte
// by byte with no delay, until the file ends or a key is pressed; the key decides what the
// browser does next.
#pragma once
#include <cstdint>

constexpr int16_t kAnimLeave = 0;
constexpr int16_t kAnimNextFile = 2;
constexpr int16_t kAnimPreviousFile = 3;

// Sets mode 3, plays the file with the cursor homed and the colours reset, then reads the
// deciding key (the one that stopped playback, or the next one): Delete / "S" or "." gives 2,
// Insert / "R" or "0" gives 3, anything else 0. The last frame stays on the screen.
int16_t ANIM_View(const char* path);
// Plays the file onto the screen from the current cursor and colours; returns at the end of
// the file, at a CTRL-Z byte or as soon as a key is waiting. Nothing when it cannot be opened.
//
// Positions stay on the screen: "C" stops at column 79, "H" and the row left by "B" are held
// inside rows 0-24 and columns 0-79, and a character met at column 80 (after a tab) goes to
// the start of the next row, so every write lands inside the 4,000 bytes.
void ANIM_Play(const char* path);
// The same to the file's end (or its CTRL-Z) without asking the keyboard after every byte:
// for a machine nobody types at, where the screen it leaves is the same.
void ANIM_PlayToEnd(const char* path);
// Forgets the cursor, colours and saved position (a new run in the same process).
void ANIM_Reset();
