// How long the window's CPU scaler takes for a frame: the text screen (720x400) into the
// default window (640x480), a larger one, and a full-HD screen (aim: every one under 0.5 ms),
// beside the memory write limit for the scaled frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/write_limit.h"
#include "host/sharp_scaler.h"

namespace {

void BM_SharpScaler(benchmark::State& state) {
    const int src_w = int(state.range(0)), src_h = int(state.range(1));
    const int dst_w = int(state.range(2)), dst_h = int(state.range(3));
    std::vector<uint32_t> src(size_t(src_w) * size_t(src_h));
    uint32_t seed = 12345;
    for (uint32_t& p : src) {
        seed = seed * 1103515245u + 12345u;
        p = seed >> 8;
    }
    std::vector<uint32_t> dst(size_t(dst_w) * size_t(dst_h));
    host::SharpScaler scaler;
    scaler.Configure(src_w, src_h, dst_w, dst_h);
    benchlimit::RunAgainstLimit(state, dst.size() * sizeof(uint32_t), [&] {
        scaler.Scale(src.data(), dst.data(), dst_w);
        benchmark::DoNotOptimize(dst.data());
    });
    state.counters["aim_us"] = 500;
    state.SetLabel(std::to_string(src_w) + "x" + std::to_string(src_h) + " to " +
                   std::to_string(dst_w) + "x" + std::to_string(dst_h));
}
BENCHMARK(BM_SharpScaler)
    ->Args({720, 400, 640, 480})
    ->Args({720, 400, 1280, 960})
    ->Args({720, 400, 1440, 1080})
    ->Args({640, 400, 1440, 1080})
    ->Args({320, 200, 1440, 1080})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
