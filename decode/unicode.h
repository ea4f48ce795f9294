// UTF-8 ANSI art: telling it from CP437 art, and the CP437 character that shows a Unicode
// character (the same one where CP437 has it, the nearest glyph where it does not).
#pragma once
#include <cstddef>
#include <cstdint>

// True when the file reads as UTF-8 art: it starts with a byte order mark; or its SAUCE
// record (with SAUCEDetect) names a font beginning "UTF-8" or "UTF8"; or, before its end
// mark, every byte from 80h up is part of a well-formed UTF-8 sequence and at least one
// sequence is a box-drawing or block character (U+2500-U+259F). CP437 art practically never
// passes: its line and block characters are lone bytes that UTF-8 does not allow.
bool UNI_IsUtf8Art(const char* path);
// The same test on bytes in memory (without the SAUCE part).
bool UNI_IsUtf8Bytes(const uint8_t* bytes, size_t count);

// The CP437 code that shows `c`: exact for every character CP437 has (its pictures 01h-1Fh
// and 7Fh included), the nearest line, block or letter otherwise, "?" when nothing is near.
uint8_t UNI_ToCp437(char32_t c);

// The length of the UTF-8 sequence that starts with `lead` (2-4), or 0 for a byte that
// cannot start one.
int UNI_SequenceLength(uint8_t lead);
// Decodes a well-formed sequence of `length` bytes; U+FFFD when it is not one (a wrong
// continuation, an overlong form, a surrogate, beyond U+10FFFF).
char32_t UNI_Decode(const uint8_t* bytes, int length);

// The colour an xterm 256-colour index stands for, 0xRRGGBB: 0-15 the text colours, 16-231
// the 6 x 6 x 6 cube, 232-255 the greys.
uint32_t UNI_Colour256(int index);
