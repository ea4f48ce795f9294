// A round trip of swap-out execution for each place the image can go: the memory set-up's
// far heap and the image saved (414 KB with the line store in conventional memory, for XMS
// and disk; 158 KB for EMS, where the line store lies in expanded memory), the child run on its
// terminal, everything copied back. With a trivial child (/bin/true), and with a missing one, which
// is the swap alone: the image is saved and the memory given up before the start fails, then it all
// comes back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "browser/config.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "swap/swap.h"

namespace {

namespace fs = std::filesystem;

void RoundTrip(benchmark::State& state, const char* program, int16_t expected) {
    const int method = int(state.range(0));
    const fs::path root =
        fs::temp_directory_path() / ("kolbrin-swap-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    pc::Profile p;
    p.xms_kb = method == kSwapXms ? 16384 : 0;
    p.ems_pages = method == kSwapEms ? 512 : 0;
    p.mounts.push_back({'D', root.string()});
    pc::Machine m(p);
    pc::SetCurrent(&m);
    I_ResetModules();
    I_InitMem();
    m.dos().drives().SelectDrive('D');
    uint8_t code = 0;
    for (auto _ : state) {
        if (SWAP_Exec(program, "", &code, "kolbrin.swp") != expected ||
            SWAP_ControlBlock()->restore_method != method) {
            state.SkipWithError("the round trip failed");
            break;
        }
    }
    state.counters["saved_KB"] = SWAP_ControlBlock()->total_save_size / 64.0;
    I_ResetModules();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void SwapRoundTrip(benchmark::State& state) {
    RoundTrip(state, "C:\\BIN\\TRUE.EXE", kSwapOk);
}

void SwapAloneRoundTrip(benchmark::State& state) {
    RoundTrip(state, "D:\\MISSING.EXE", kSwapNotStarted);
}

}  // namespace

BENCHMARK(SwapAloneRoundTrip)
    ->ArgName("method")
    ->Arg(kSwapXms)
    ->Arg(kSwapEms)
    ->Arg(kSwapDisk)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SwapRoundTrip)
    ->ArgName("method")
    ->Arg(kSwapXms)
    ->Arg(kSwapEms)
    ->Arg(kSwapDisk)
    ->Unit(benchmark::kMillisecond);
