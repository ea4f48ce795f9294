// Kolbrin's start-up up to the end of its memory set-up, self check of the real program
// file included: -F ends the run right after the command line is read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "browser/config.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/memory.h"

namespace {

void BM_StartupToMemorySetUp(benchmark::State& state) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string program = (self.parent_path() / "kolbrin").string();
    if (ec || !std::filesystem::exists(program)) {
        state.SkipWithError("build/kolbrin is not built");
        return;
    }
    for (auto _ : state) {
        pc::Machine machine;
        pc::SetCurrent(&machine);
        I_ResetModules();
        std::string dos_path = machine.dos().drives().DosPathOf(program).value_or("");
        std::string switch_f = "-F";
        char* argv[] = {dos_path.data(), switch_f.data(), nullptr};
        int status = rt::RunProgram(KOLBRIN_Main, 2, argv);
        if (status != 0) state.SkipWithError("start-up did not end with status 0");
        benchmark::DoNotOptimize(status);
    }
    state.SetLabel("kolbrin -F, self check included");
}
BENCHMARK(BM_StartupToMemorySetUp)->Unit(benchmark::kMillisecond);

// The machine alone: memory, devices, drivers and DOS with its environment (COMSPEC and PATH
// as DOS paths of the host's shell and directories).
void BM_MachineStart(benchmark::State& state) {
    for (auto _ : state) {
        pc::Machine machine;
        benchmark::DoNotOptimize(&machine);
    }
}
BENCHMARK(BM_MachineStart)->Unit(benchmark::kMillisecond);

}  // namespace
