// How fast decoders get their bytes: RD_GetByte over a 4 MB file that the host has cached
// (it must deliver at least 200 MB/s), and what the memory set-up costs at start-up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/config.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileSize = 4 << 20;

// A directory of its own with one file, mounted as drive D:.
class BenchFiles {
  public:
    BenchFiles() {
        root_ = fs::temp_directory_path() / ("kolbrin-reader-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        std::string bytes(kFileSize, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + (i >> 9));
        std::ofstream(root_ / "BIG.BIN", std::ios::binary) << bytes;
    }
    ~BenchFiles() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    pc::Profile Profile(uint32_t ems_pages = 512) const {
        pc::Profile p;
        p.ems_pages = ems_pages;
        p.mounts.push_back({'D', root_.string()});
        return p;
    }

  private:
    fs::path root_;
};

void Fresh(pc::Machine& m) {
    pc::SetCurrent(&m);
    I_ResetModules();
}

void BM_ReaderGetByte(benchmark::State& state) {
    BenchFiles files;
    pc::Machine m(files.Profile());
    Fresh(m);
    if (I_InitMem() != 0) {
        state.SkipWithError("memory set-up failed");
        return;
    }
    uint32_t sum = 0;
    for (auto _ : state) {
        if (RD_Open("D:\\BIG.BIN") != 0) {
            state.SkipWithError("open failed");
            return;
        }
        while (!RD_AtEnd) sum += RD_GetByte();
        RD_Close();
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
    I_DeInit();
}
BENCHMARK(BM_ReaderGetByte)->Unit(benchmark::kMillisecond);

// The whole memory set-up on a fresh machine: buffers, the store, and clearing it.
void BM_InitMem(benchmark::State& state) {
    BenchFiles files;
    const pc::Profile profile = files.Profile(uint32_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        pc::Machine m(profile);
        Fresh(m);
        state.ResumeTiming();
        benchmark::DoNotOptimize(I_InitMem());
        state.PauseTiming();
        I_ResetMem();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "expanded memory" : "conventional fallback");
}
BENCHMARK(BM_InitMem)->Arg(512)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
