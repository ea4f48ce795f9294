#include "host/headless.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace host {

namespace {

// A line written to a file or a pipe, held until it ends so that backspaces can take
// effect: the file gets the line as a terminal would have shown it at its end.
struct PendingLine {
    std::string text;
    size_t at = 0;  // the cursor within text
};
PendingLine g_pending[2];

std::FILE* StreamFile(int stream) {
    return stream == 2 ? stderr : stdout;
}

void FlushLine(int stream, bool end_of_line) {
    PendingLine& line = g_pending[stream == 2 ? 1 : 0];
    if (line.text.empty() && !end_of_line) return;
    if (end_of_line) line.text += '\n';
    std::fwrite(line.text.data(), 1, line.text.size(), StreamFile(stream));
    line.text.clear();
    line.at = 0;
}

// Bytes of one UTF-8 character starting at text[i].
size_t CharLength(std::string_view text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, text.size() - i);
}

// Backspace on a line of UTF-8: the cursor moves back one character.
void BackOne(PendingLine& line) {
    while (line.at > 0) {
        --line.at;
        if ((static_cast<unsigned char>(line.text[line.at]) & 0xC0) != 0x80) break;
    }
}

void WriteOver(PendingLine& line, std::string_view ch) {
    if (line.at >= line.text.size()) {
        line.text.append(ch);
    } else {
        size_t old = CharLength(line.text, line.at);
        line.text.replace(line.at, old, ch);
    }
    line.at += ch.size();
}

}  // namespace

void WriteConsole(int stream, std::string_view utf8) {
    std::FILE* out = StreamFile(stream);
    if (stream == 2) {
        FlushConsole(1);
        std::fflush(stdout);
    }
    if (::isatty(::fileno(out))) {
        // A terminal shows backspaces itself.
        std::fwrite(utf8.data(), 1, utf8.size(), out);
        std::fflush(out);
        return;
    }
    PendingLine& line = g_pending[stream == 2 ? 1 : 0];
    for (size_t i = 0; i < utf8.size();) {
        char c = utf8[i];
        if (c == '\n') {
            FlushLine(stream, true);
            ++i;
        } else if (c == '\b') {
            BackOne(line);
            ++i;
        } else {
            size_t n = CharLength(utf8, i);
            WriteOver(line, utf8.substr(i, n));
            i += n;
        }
    }
    std::fflush(out);
}

void FlushConsole(int stream) {
    FlushLine(stream, false);
    std::fflush(StreamFile(stream));
}

void HeadlessLink::Console(int stream, std::string_view utf8) {
    WriteConsole(stream, utf8);
}

}  // namespace host
