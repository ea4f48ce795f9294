// The machine's memory write limit for a frame, measured where the figure is: the fastest of
// many memsets and memcpys of the frame's bytes. A benchmark prints its own time per frame
// beside them, and how many times the memset limit it takes.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace benchlimit {

struct WriteLimit {
    double memset_us = 0, memcpy_us = 0;
};

inline WriteLimit Measure(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    WriteLimit best{1e9, 1e9};
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 200; ++i) {
        auto t0 = Clock::now();
        std::memset(a.data(), i, bytes);
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        best.memset_us =
            std::min(best.memset_us, std::chrono::duration<double, std::micro>(t1 - t0).count());
        best.memcpy_us =
            std::min(best.memcpy_us, std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    return best;
}

// Runs `frame` as the benchmark's loop, then sets the counters: "us" the mean time per
// frame, "memset_us" and "memcpy_us" the limits for `bytes`, "x_memset" the ratio.
template <class Frame>
void RunAgainstLimit(benchmark::State& state, size_t bytes, Frame&& frame) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        frame();
        ++n;
    }
    const double us =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / double(n);
    const WriteLimit limit = Measure(bytes);
    state.counters["us"] = us;
    state.counters["memset_us"] = limit.memset_us;
    state.counters["memcpy_us"] = limit.memcpy_us;
    state.counters["x_memset"] = us / limit.memset_us;
}

}  // namespace benchlimit
