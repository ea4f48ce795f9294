// The RIP viewer on a 100 KB script of bulletin-board-style art: the file read in 2,048-byte
// chunks, every command interpreted and drawn on the EGA screen (aim: under 15 ms a script).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "browser/config.h"
#include "graphics/rip.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/graphics/rip_script.h"

namespace {

namespace fs = std::filesystem;

void BM_RipView100K(benchmark::State& state) {
    const fs::path root =
        fs::temp_directory_path() / ("kolbrin-rip-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string script = riptest::ArtScript().Make(100 * 1024);
    std::ofstream(root / "ART.RIP", std::ios::binary) << script;
    pc::Profile profile;
    profile.mounts.push_back({'D', root.string()});
    pc::Machine m(profile);
    pc::SetCurrent(&m);
    I_ResetModules();
    if (I_InitMem() != 0) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        m.keyboard().Press(pc::Key::Space);  // the key that ends the view
        m.Service();
        RIP_View("D:\\ART.RIP");
        m.keyboard().ReleaseAll();
        m.Service();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
    state.counters["aim_ms"] = 15;
    I_ResetModules();
    pc::SetCurrent(nullptr);
    fs::remove_all(root);
}
BENCHMARK(BM_RipView100K)->Unit(benchmark::kMillisecond);

}  // namespace
