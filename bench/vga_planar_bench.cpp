// The card's planar write path in mode 10h, as a drawing library uses it: masked plots in
// write mode 3 (a read for the latches, then the write), bytes through the rotation and
// the exclusive-or function, and block writes of set/reset colour, a screen's worth each.
#include <benchmark/benchmark.h>

#include <memory>

#include "machine/machine.h"
#include "machine/vga.h"

namespace {

constexpr uint32_t kScreenBytes = 80 * 350;

std::unique_ptr<pc::Machine> PlanarMachine(uint8_t write_mode, uint8_t data_rotate) {
    auto m = std::make_unique<pc::Machine>();
    pc::Registers r;
    r.ax = 0x0010;
    m->Interrupt(0x10, r);
    m->OutWord(pc::VgaPort::kGcIndex, uint16_t(write_mode << 8 | pc::GcReg::kMode));
    m->OutWord(pc::VgaPort::kGcIndex, uint16_t(data_rotate << 8 | pc::GcReg::kDataRotate));
    m->OutWord(pc::VgaPort::kGcIndex, uint16_t(0x0B << 8 | pc::GcReg::kSetReset));
    return m;
}

// One plot a byte: the latches loaded, then the set/reset colour through a mask.
void BM_VgaPlanarMaskedPlots(benchmark::State& state) {
    auto m = PlanarMachine(3, 0x00);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kScreenBytes; ++i) {
            benchmark::DoNotOptimize(m->Read8(pc::kVideoWindowStart + i));
            m->Write8(pc::kVideoWindowStart + i, uint8_t(0x80 >> (i & 7)));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_VgaPlanarMaskedPlots)->Unit(benchmark::kMicrosecond);

// Write mode 0 bytes rotated and combined with the latches by exclusive or.
void BM_VgaPlanarRotatedXorBytes(benchmark::State& state) {
    auto m = PlanarMachine(0, 0x1B);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kScreenBytes; ++i)
            m->Write8(pc::kVideoWindowStart + i, uint8_t(i));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_VgaPlanarRotatedXorBytes)->Unit(benchmark::kMicrosecond);

// Whole rows of set/reset colour in write mode 3, as block writes.
void BM_VgaPlanarSetResetRows(benchmark::State& state) {
    auto m = PlanarMachine(3, 0x00);
    for (auto _ : state) {
        for (uint32_t row = 0; row < 350; ++row) {
            m->WriteSpan(pc::kVideoWindowStart + row * 80, nullptr, 0xFF, 80);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_VgaPlanarSetResetRows)->Unit(benchmark::kMicrosecond);

}  // namespace
