// The byte stream of a scene-format file: the byte reader's bytes up to the end of the
// picture's own data (before a SAUCE record), or up to a given count.
#pragma once
#include <cstdint>

// Opens the file for reading its first `limit` bytes (a negative limit: up to the end of
// its picture data). False when it cannot be opened.
bool SI_Open(const char* path, long limit = -1);
// The next byte, or -1 past the limit or the file's end.
int32_t SI_Next();
// Reads `count` bytes into `out`; false when the stream ends first (what was read stays).
bool SI_Read(uint8_t* out, long count);
// The bytes handed out so far, and the limit.
long SI_Taken();
long SI_Limit();
void SI_Close();
