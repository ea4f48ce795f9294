// Code page 437, the PC's character set: what each of the 256 character codes shows, in
// Unicode, for text dumps of the screen and the console copy sent to the host.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// The character that code shows on screen. Code 0 is a blank glyph and comes back as a
// space; codes 01h-1Fh and 7Fh are the PC's pictures (smileys, arrows, the house), not
// control characters.
char32_t Cp437ToUnicode(uint8_t code);

// Appends one Unicode scalar value as UTF-8. Values that are not scalar values (surrogates,
// anything above 10FFFFh) become U+FFFD.
void Utf8Append(std::string& out, char32_t c);

}  // namespace pc
