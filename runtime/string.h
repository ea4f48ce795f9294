// The DOS compiler's string functions beyond the C library's: comparisons that ignore case
// and upper-casing in place. Case is the ASCII letters' only, as in the C locale.
#pragma once
#include <cstddef>

namespace rt {

// Less than, equal to or greater than 0 as a is below, equal to or above b, each letter
// taken as its lower case.
int stricmp(const char* a, const char* b);
// The same for at most n characters.
int strnicmp(const char* a, const char* b, size_t n);
// Upper-cases text in place; returns it.
char* strupr(char* text);

}  // namespace rt
