#include "host/headless.h"

#include <cstdio>

namespace host {

void WriteConsole(int stream, std::string_view utf8) {
    std::FILE* out = stream == 2 ? stderr : stdout;
    if (stream == 2) std::fflush(stdout);
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fflush(out);
}

void HeadlessLink::Console(int stream, std::string_view utf8) {
    WriteConsole(stream, utf8);
}

}  // namespace host
