/*
 * Reads an escape sequence in two steps: ESC_ReadSequence takes bytes from the open reader into a
 * text buffer, and the number readers then parse that text without touching the file.
 * ESC_ReadNumbers stops at a missing number, where ESC_ReadParameters counts it as 0.
 */
#include "decode/escape.h"

#include <algorithm>

#include "store/reader.h"

namespace {

bool IsLetter(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

uint16_t ESC_ReadSequence(char* text, int room) {
    text[0] = '\0';
    if (RD_GetByte() != '[') return 0;
    int length = 0;
    uint16_t final = 0;
    while (!RD_AtEnd) {
        const uint16_t c = RD_GetByte();
        if (c > 0xFF) break;
        // The final letter is stored too when it fits; a full buffer does not end the loop, so the
        // rest of the sequence is still consumed.
        if (length < room - 1) text[length++] = char(c);
        if (IsLetter(c)) {
            final = c;
            break;
        }
    }
    text[length] = '\0';
    return final;
}

int ESC_ReadNumbers(const char* text, int most, int32_t* numbers) {
    int found = 0;
    while (found < most) {
        if (found > 0) {
            if (*text != ';') break;
            ++text;
        }
        while (IsBlank(*text)) ++text;
        bool negative = false;
        if (*text == '+' || *text == '-') negative = *text++ == '-';
        if (*text < '0' || *text > '9') break;
        int32_t value = 0;
        for (; *text >= '0' && *text <= '9'; ++text) {
            // Growth stops past 32767, so long digit strings cannot overflow: 999999 stops at
            // 99999 and is clamped to 32767 below.
            if (value <= 32767) value = value * 10 + (*text - '0');
        }
        numbers[found++] = std::clamp<int32_t>(negative ? -value : value, -32768, 32767);
    }
    return found;
}

int ESC_ReadParameters(const char* text, int most, int32_t* numbers) {
    int found = 0;
    const bool digit_or_separator = (*text >= '0' && *text <= '9') || *text == ';';
    if (!digit_or_separator) return 0;
    for (;;) {
        int32_t value = 0;
        for (; *text >= '0' && *text <= '9'; ++text)
            value = std::min<int32_t>(value * 10 + (*text - '0'), 32767);
        if (found < most) numbers[found] = value;
        ++found;
        if (*text != ';') break;
        ++text;
    }
    return std::min(found, most);
}

int32_t ESC_MoveCount(const char* text) {
    // Stays 1 when no number is found, as ESC_ReadNumbers writes only what it finds; an explicit 0
    // comes back as 0.
    int32_t n = 1;
    ESC_ReadNumbers(text, 1, &n);
    return n;
}
