// The extras' costs: one screen-saver frame (seven objects stepped, each removing its oldest
// line and drawing a new one, without the retrace wait) and the drawing of the whole help
// page into the 320 x 400 unchained screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "extras/saver.h"
#include "extras/scroll.h"
#include "graphics/vga.h"
#include "machine/machine.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"

namespace {

void BM_SaverFrameSevenObjects(benchmark::State& state) {
    pc::Machine m;
    pc::SetCurrent(&m);
    rt::ResetRuntime();
    rt::REGS r{};
    r.x.ax = 0x0013;
    rt::int86(0x10, &r, &r);
    std::vector<SaverObject> objects(kSaverLiveObjects);
    for (SaverObject& o : objects) {
        o = SaverObject{};
        o.x1[0] = int16_t(rt::rand() % 214 + 53);
        o.x2[0] = int16_t(rt::rand() % 214 + 53);
        o.y1[0] = int16_t(rt::rand() % 114 + 43);
        o.y2[0] = int16_t(rt::rand() % 114 + 43);
        o.vx1 = SAVER_RandomSpeed(1);
        o.vx2 = SAVER_RandomSpeed(2);
        o.vy1 = SAVER_RandomSpeed(2);
        o.vy2 = SAVER_RandomSpeed(1);
    }
    // Full trails first, so every frame measured removes a line as well as drawing one.
    for (int i = 0; i < 40; ++i) {
        for (SaverObject& o : objects) SAVER_StepObject(o);
    }
    for (auto _ : state) {
        for (SaverObject& o : objects) SAVER_StepObject(o);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaverFrameSevenObjects)->Unit(benchmark::kMicrosecond);

void BM_HelpPageDraw(benchmark::State& state) {
    pc::Machine m;
    pc::SetCurrent(&m);
    VGA_SetUnchainedMode();
    for (auto _ : state) benchmark::DoNotOptimize(SCROLL_DrawTable(1));
}
BENCHMARK(BM_HelpPageDraw)->Unit(benchmark::kMillisecond);

}  // namespace
