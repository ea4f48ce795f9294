/*
 * Formats text natively and sends it to the DOS console handles, 1 for output and 2 for errors.
 * The printf family, puts and putchar go through WriteText, which checks for a break and adds the
 * CRs; cputs calls ConsoleWrite directly and does neither.
 */
#include "runtime/stdio.h"

#include <cstdio>
#include <string>

#include "machine/dos.h"
#include "machine/machine.h"

namespace rt {

namespace {

// Writes through DOS to a standard handle in text mode: LF becomes CR LF.
int WriteText(int stream, const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    pc::Dos& dos = pc::Current().dos();
    dos.CheckBreak();
    dos.ConsoleWrite(stream, reinterpret_cast<const uint8_t*>(out.data()), out.size());
    // The added CRs are not counted, so printf returns the length of the formatted text.
    return int(text.size());
}

std::string Format(const char* format, va_list args) {
    // The first pass only measures, and it uses up its argument list, so it works on a copy and
    // leaves args for the second pass.
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return {};
    std::string text(size_t(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(size));
    return text;
}

}  // namespace

int vprintf(const char* format, va_list args) {
    return WriteText(1, Format(format, args));
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprintf(format, args);
    va_end(args);
    return n;
}

int eprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = WriteText(2, Format(format, args));
    va_end(args);
    return n;
}

int puts(const char* text) {
    return WriteText(1, std::string(text) + "\n");
}

int putchar(int c) {
    WriteText(1, std::string(1, char(c)));
    // Masking gives 0 to 255, so character 0xFF is not mistaken for -1.
    return c & 0xFF;
}

int cputs(const char* text) {
    std::string s(text);
    pc::Current().dos().ConsoleWrite(1, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    return 0;
}

}  // namespace rt
