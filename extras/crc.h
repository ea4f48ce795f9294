// The CRC-16/ARC stamp check: a program file's last two bytes hold the CRC of everything
// before them, low byte first.
#pragma once
#include <cstddef>
#include <cstdint>

// One byte on, through the 256-entry table (polynomial 8005h bit-reflected, initial 0).
uint16_t CRC_Step(uint16_t crc, uint8_t byte);
uint16_t CRC_Block(uint16_t crc, const uint8_t* data, size_t count);

// 1 when the file's stamp matches its body, else 0 (also for a file that cannot be opened or
// is shorter than 2 bytes). Reads through the byte reader with its box hidden and prints only
// the progress figures.
int16_t CRC_CheckFile(const char* path);

// The start-up self check of the program's own file: returns when the stamp matches,
// otherwise prints why and ends the program.
void I_CheckCRC(const char* program_path);

// Checks a program from the list against its stamp, warns on a mismatch and lets the user
// abort with Esc (result 0); otherwise runs it with the viewer swapped out and returns the
// swap-out execution's result.
int16_t CRC_Mod(const char* path);
