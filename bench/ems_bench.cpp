// What one EMS map call (44h) costs: a program that walks its pages through window 0 maps
// one page a step, while the other windows keep theirs.
#include <benchmark/benchmark.h>

#include "machine/machine.h"

namespace {

void BM_EmsMapOnePage(benchmark::State& state) {
    pc::Machine m;
    pc::SetCurrent(&m);
    pc::Registers r;
    r.set_ah(0x43);  // allocate 8 pages
    r.bx = 8;
    m.Interrupt(0x67, r);
    const uint16_t handle = r.dx;
    for (uint8_t window = 1; window < 4; ++window) {
        r.ax = uint16_t(0x4400 | window);
        r.bx = window;
        r.dx = handle;
        m.Interrupt(0x67, r);
    }
    uint16_t page = 0;
    for (auto _ : state) {
        r.ax = 0x4400;
        r.bx = uint16_t(4 + page++ % 4);
        r.dx = handle;
        m.Interrupt(0x67, r);
        benchmark::DoNotOptimize(r.ax);
    }
}
BENCHMARK(BM_EmsMapOnePage)->Unit(benchmark::kMicrosecond);

}  // namespace
