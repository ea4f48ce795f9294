// Program end, exit handlers and the pseudo-random generator.
#pragma once
#include <cstdint>

namespace rt {

[[noreturn]] void exit(int status);
int atexit(void (*handler)());
constexpr int kRandMax = 0x7FFF;  // the largest value rand() gives
int rand();                       // 0 .. 32767, the same sequence on every run
void srand(unsigned seed);

// Runs a program's main as the C start-up code does: a return from main is exit(status).
// Returns the status the run ended with.
int RunProgram(int (*main_routine)(int, char**), int argc, char** argv);

// Resets the run-time state (exit handlers, generator) for a new run in the same process.
void ResetRuntime();

}  // namespace rt
