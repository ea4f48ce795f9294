#include "runtime/stdlib.h"

#include <vector>

#include "machine/machine.h"
#include "runtime/stdio.h"

namespace rt {

namespace {
constexpr size_t kMaxExitHandlers = 32;
std::vector<void (*)()> g_exit_handlers;
uint32_t g_seed = 1;
}  // namespace

void ResetRuntime() {
    g_exit_handlers.clear();
    g_seed = 1;
}

int atexit(void (*handler)()) {
    if (handler == nullptr || g_exit_handlers.size() >= kMaxExitHandlers) return -1;
    g_exit_handlers.push_back(handler);
    return 0;
}

void exit(int status) {
    // Each handler runs once, newest first, also when one of them calls exit again.
    while (!g_exit_handlers.empty()) {
        void (*handler)() = g_exit_handlers.back();
        g_exit_handlers.pop_back();
        handler();
    }
    CloseAllStreams();
    pc::Registers r;
    r.ax = uint16_t(0x4C00 | (status & 0xFF));
    pc::Current().Interrupt(0x21, r);
    throw pc::RunEnded{status & 0xFF};  // DOS was unhooked: end all the same
}

int RunProgram(int (*main_routine)(int, char**), int argc, char** argv) {
    try {
        exit(main_routine(argc, argv));
    } catch (const pc::RunEnded& ended) {
        return ended.status;
    }
}

// The classic linear congruential generator of the DOS compilers' libraries.
int rand() {
    g_seed = g_seed * 22695477u + 1u;
    return int((g_seed >> 16) & 0x7FFF);
}

void srand(unsigned seed) {
    g_seed = seed;
}

}  // namespace rt
