// The byte reader: hands out a file byte by byte from 32 KB blocks read into FileBuffer, so
// decoders need no system call per byte, and keeps the "Percent Read" gauge going.
#pragma once
#include <cstdint>

constexpr uint16_t kReaderBlockSize = 32768;
constexpr uint16_t kReaderNoByte = 0xFFFF;

// 1 once the last byte has been handed out (at once for an empty file).
extern int16_t RD_AtEnd;
// While set, the reader draws neither the box nor the gauge.
extern int16_t RD_Quiet;

// Opens the file read-only and reads its first block. Returns 0, or -1 when a file is open
// already, the file cannot be opened or there is no FileBuffer yet. Draws the box.
int16_t RD_Open(const char* path);
// The next byte (0..255); kReaderNoByte when no file is open or every byte has been given.
uint16_t RD_GetByte();
// Closes the file and shows the gauge at 100; nothing when no file is open.
void RD_Close();
// Closes an open file without drawing anything (the buffer is about to go).
void RD_Release();
// Forgets the open file and both flags without touching the machine (a new run).
void RD_Reset();
