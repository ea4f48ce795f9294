// How fast the VGA card turns memory into a picture, for the modes the programs live in,
// beside the machine's memory write limit for the frame (aim: within twice the memset one).
#include <benchmark/benchmark.h>

#include "bench/write_limit.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace {

// A screen full of varied characters and colours, so no shortcut applies.
void FillText(pc::Machine& m) {
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < 80 * 50; ++i) {
        seed = seed * 1103515245u + 12345u;
        m.Write8(0xB8000 + i * 2, uint8_t(seed >> 16));
        m.Write8(0xB8000 + i * 2 + 1, uint8_t(seed >> 24));
    }
}

void RunScanOut(benchmark::State& state, pc::Machine& m) {
    pc::Frame frame;
    m.vga().ScanOut(frame);
    benchlimit::RunAgainstLimit(state, frame.pixels.size() * sizeof(uint32_t), [&] {
        m.vga().ScanOut(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    });
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height));
}

void BM_ScanOutMode3(benchmark::State& state) {
    pc::Machine m;
    pc::SetCurrent(&m);
    FillText(m);
    RunScanOut(state, m);
}
BENCHMARK(BM_ScanOutMode3);

void BM_ScanOutText8Dot50Lines(benchmark::State& state) {
    pc::Machine m;
    pc::SetCurrent(&m);
    pc::Registers r;
    r.ax = 0x1112;
    m.Interrupt(0x10, r);
    m.OutWord(pc::VgaPort::kSeqIndex,
              pc::SeqReg::kClockingEightDots << 8 | pc::SeqReg::kClockingMode);
    FillText(m);
    RunScanOut(state, m);
}
BENCHMARK(BM_ScanOutText8Dot50Lines);

void BM_ScanOutMode13h(benchmark::State& state) {
    pc::Machine m;
    pc::SetCurrent(&m);
    pc::Registers r;
    r.ax = 0x0013;
    m.Interrupt(0x10, r);
    for (uint32_t i = 0; i < 64000; ++i) m.Write8(0xA0000 + i, uint8_t(i * 7 + i / 320));
    RunScanOut(state, m);
}
BENCHMARK(BM_ScanOutMode13h);

}  // namespace
