// One frame of the text viewer, without the scan-out and the retrace wait: the gauge, the
// pan and fine-scroll registers and the rows copied from the line store into text memory.
// A frame must take well under 0.1 ms.
#include <benchmark/benchmark.h>

#include "browser/config.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/memory.h"
#include "store/percent.h"
#include "store/reader.h"
#include "tests/textview/viewer_picture.h"
#include "textview/textscreen.h"
#include "textview/viewer.h"

namespace {

void ViewerFrames(benchmark::State& state, int16_t video_mode, int16_t columns) {
    pc::Machine m;
    pc::SetCurrent(&m);
    I_ResetModules();
    SmoothScroll = 1;
    VideoMode = video_mode;
    if (I_InitMem() != 0) {
        state.SkipWithError("no memory for the line store");
        return;
    }
    const int16_t lines_per_page = int16_t(columns == 80 ? 97 : 100 / (columns / 80));
    viewertest::FillPicture(columns, lines_per_page, 700);
    VIEW_Setup();
    const int scan_lines = video_mode == 1 ? 8 : 16;
    const int32_t max = (700 - (video_mode == 1 ? 46 : 21)) * scan_lines;
    const int32_t pan_limit = 8 * columns - 640;
    int32_t pos = 0, hpos = 0;
    for (auto _ : state) {
        // Scroll on by 13 scan lines and pan by 3 pixels a frame, so pages and bands change.
        pos = (pos + 13) % (max + 1);
        if (pan_limit > 0) hpos = (hpos + 3) % (pan_limit + 1);
        PCT_SetViewerGauge(int16_t(int64_t(pos) * 100 / max));
        TXT_PanPixels(int16_t(hpos & 7));
        if (scan_lines == 16) TXT_FineScroll(int16_t(pos & 15));
        VIEW_Draw(pos / scan_lines, int16_t(hpos / 8));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    I_ResetModules();
    pc::SetCurrent(nullptr);
}

void BM_ViewerFrame25Lines(benchmark::State& state) {
    ViewerFrames(state, 0, 80);
}
void BM_ViewerFrame50Lines(benchmark::State& state) {
    ViewerFrames(state, 1, 80);
}
void BM_ViewerFrameThreeFiles(benchmark::State& state) {
    ViewerFrames(state, 0, 240);
}
BENCHMARK(BM_ViewerFrame25Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewerFrame50Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewerFrameThreeFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
