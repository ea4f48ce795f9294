// A round trip of swap-out execution with a trivial child (/bin/true), for each place the
// image can go: the memory set-up's far heap and the 96 KB image saved, the child run, and
// everything copied back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "browser/config.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "store/memory.h"
#include "swap/swap.h"

namespace {

namespace fs = std::filesystem;

void SwapRoundTrip(benchmark::State& state) {
    const int method = int(state.range(0));
    const fs::path root =
        fs::temp_directory_path() / ("kolbrin-swap-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    pc::Profile p;
    p.xms_kb = method == kSwapXms ? 16384 : 0;
    p.ems_pages = method == kSwapDisk ? 0 : 512;
    p.mounts.push_back({'D', root.string()});
    pc::Machine m(p);
    pc::SetCurrent(&m);
    rt::ResetRuntime();
    DIR_ResetConfig();
    I_ResetMem();
    I_InitMem();
    m.dos().drives().SelectDrive('D');
    uint8_t code = 0;
    for (auto _ : state) {
        if (SWAP_Exec("C:\\BIN\\TRUE.EXE", "", &code, "kolbrin.swp") != kSwapOk) {
            state.SkipWithError("the round trip failed");
            break;
        }
    }
    state.counters["saved_KB"] = SWAP_ControlBlock()->total_save_size / 64.0;
    I_ResetMem();
    DIR_ResetConfig();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace

BENCHMARK(SwapRoundTrip)
    ->ArgName("method")
    ->Arg(kSwapXms)
    ->Arg(kSwapEms)
    ->Arg(kSwapDisk)
    ->Unit(benchmark::kMillisecond);
