// How fast ANSI_Decode turns a large ANSI file into the line store (it must manage at least
// 100 MB/s): a 16 MB file of coloured screens that keep homing the cursor, so every byte is
// decoded, with the expanded memory of an ordinary machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/config.h"
#include "decode/ansi.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileSize = 16 << 20;

// A screen of typical ANSI art: colour changes every few cells, shading blocks, cursor
// moves, line ends; then the cursor goes home for the next one.
std::string Screen(int n) {
    std::string s = "\x1b[2J\x1b[H";
    for (int line = 0; line < 24; ++line) {
        for (int run = 0; run < 10; ++run) {
            s += "\x1b[" + std::to_string((n + line + run) % 2) + ";" +
                 std::to_string(30 + (line + run) % 8) + ";" + std::to_string(40 + run % 8) + "m";
            s += std::string(6, char(0xB0 + (run % 3)));
            if (run % 4 == 3) s += "\x1b[2C";
        }
        s += "\r\n";
    }
    return s;
}

class BenchFile {
  public:
    BenchFile() {
        root_ = fs::temp_directory_path() / ("kolbrin-ansi-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        std::ofstream out(root_ / "BIG.ANS", std::ios::binary);
        for (size_t written = 0, n = 0; written < kFileSize; ++n) {
            const std::string screen = Screen(int(n));
            out << screen;
            written += screen.size();
            size_ = written;
        }
    }
    ~BenchFile() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    pc::Profile Profile() const {
        pc::Profile p;
        p.mounts.push_back({'D', root_.string()});
        return p;
    }
    size_t size() const { return size_; }

  private:
    fs::path root_;
    size_t size_ = 0;
};

void BM_AnsiDecode(benchmark::State& state) {
    BenchFile file;
    pc::Machine m(file.Profile());
    pc::SetCurrent(&m);
    I_ResetModules();
    if (I_InitMem() != 0) {
        state.SkipWithError("memory set-up failed");
        return;
    }
    PictureColumns = kAnsiBandColumns;
    LinesPerPage = kAnsiLinesPerPage;
    int32_t length = 0;
    for (auto _ : state) {
        ANSI_ResetModule();
        length = ANSI_Decode("D:\\BIG.ANS", 0, kAnsiBandColumns + 2);
        benchmark::DoNotOptimize(length);
    }
    if (length != 23) state.SkipWithError("unexpected picture length");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    I_DeInit();
}
BENCHMARK(BM_AnsiDecode)->Unit(benchmark::kMillisecond);

}  // namespace
