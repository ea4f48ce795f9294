// Reading an escape sequence, as the ANSI interpreter and the ANIM player both do: the text
// after ESC [ up to its final letter, and its numbers as "%d;%d;..." scanning reads them.
#pragma once
#include <cstdint>

// SGR colour numbers 30-37 and 40-47 to the VGA's colour order.
constexpr int16_t kEscapeColourTable[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Reads the rest of a sequence through the byte reader, just after its ESC. Returns the final
// letter, or 0 when the byte after ESC is not "[" (both are dropped) or the file ends first.
// The parameter text before the letter goes into `text`; what does not fit in `room` - 1
// characters is dropped, and the final letter still acts.
uint16_t ESC_ReadSequence(char* text, int room);

// Reads up to `most` numbers: blanks, a sign, digits, then ";" before each further number;
// the first number not found ends the reading. Values beyond 16 bits are held at the nearest
// 16-bit value. Returns the count.
int ESC_ReadNumbers(const char* text, int most, int32_t* numbers);

// Reads the parameters as ECMA-48 has them: numbers separated by ";", an empty one (";;",
// or a ";" first) being 0. Reading stops at the first other character (the final letter);
// at most `most` are kept, each held at 0 .. 32767. Returns the count ("" gives none).
int ESC_ReadParameters(const char* text, int most, int32_t* numbers);

// The count of a cursor move: its first number, 1 when there is none.
int32_t ESC_MoveCount(const char* text);
