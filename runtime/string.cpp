/*
 * Compares and upper-cases zero-terminated strings, changing only ASCII letters.
 */
#include "runtime/string.h"

namespace rt {

namespace {

int Lower(char c) {
    // Unsigned, so characters from 0x80 up sort after the ASCII ones.
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? u - 'A' + 'a' : u;
}

}  // namespace

int stricmp(const char* a, const char* b) {
    // The largest size_t serves as no limit; the terminating zero stops the loop.
    return strnicmp(a, b, size_t(-1));
}

int strnicmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int x = Lower(a[i]), y = Lower(b[i]);
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
    return 0;
}

char* strupr(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    }
    return text;
}

}  // namespace rt
