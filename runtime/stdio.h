// Console output through DOS standard output and standard error, in text mode: each "\n"
// is written as CR LF.
#pragma once
#include <cstdarg>

namespace rt {

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char* format, va_list args);
int eprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));  // to stderr
int puts(const char* text);
int putchar(int c);
int cputs(const char* text);  // straight to the screen, no translation

}  // namespace rt
