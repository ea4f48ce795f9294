// The SVGA side: a 1024 x 768 frame scanned out (well under 1 ms), one scrolling frame of
// S768 with three tagged pictures (the block moved and 5 new lines drawn through the kit's
// bank window), and a 1024 x 768 GIF decoded and drawn through the kit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/write_limit.h"
#include "browser/config.h"
#include "graphics/svga.h"
#include "graphics/vga_cells.h"
#include "kits/svga/svgakit.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "tests/kits/gif_fixture.h"
#include "textview/input.h"

namespace {

void BM_ScanOut1024x768(benchmark::State& state) {
    auto m = std::make_unique<pc::Machine>();
    pc::SetCurrent(m.get());
    pc::Registers r;
    // VESA call 4F02h sets mode 105h, 1024 x 768 in 256 colours.
    r.ax = 0x4F02;
    r.bx = 0x105;
    m->Interrupt(0x10, r);
    auto& memory = m->vga().svga.memory;
    // Neighbouring pixels differ by 7 and each row starts one higher than the last: pixel 1024
    // gets 7168 + 1, which is 1 in a byte.
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint8_t(i * 7 + i / 1024);
    pc::Frame frame;
    // One scan-out before the timing gives the frame its size, which the write limit needs.
    m->vga().ScanOut(frame);
    benchlimit::RunAgainstLimit(state, frame.pixels.size() * sizeof(uint32_t), [&] {
        m->vga().ScanOut(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    });
    state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height));
}
BENCHMARK(BM_ScanOut1024x768)->Unit(benchmark::kMicrosecond);

void BM_ScrollFrameS768ThreeTagged(benchmark::State& state) {
    auto m = std::make_unique<pc::Machine>();
    pc::SetCurrent(m.get());
    I_ResetModules();
    if (I_InitMem() != 0) state.SkipWithError("no memory set-up");
    // Three 80-column pictures side by side: 240 columns, 1,000 lines of shaded cells.
    LS_Clear();
    PictureColumns = 240;
    // A line takes 240 cells of two bytes and 4 bytes more, 484 in all, so 33 whole lines fit in a
    // 16 KB page.
    LinesPerPage = int16_t(16384 / (2 * 240 + 4));
    const int32_t n = 1000;
    PictureLength = n;
    for (int32_t line = 0; line < n; ++line) {
        ScreenCell* record = LS_Line(line);
        if (record == nullptr) break;
        // 242 cells, the two beyond the picture's width being the 4 extra bytes counted in
        // LinesPerPage.
        for (int x = 0; x < 242; ++x)
            record[x] = {uint8_t(176 + (x + line) % 3), uint8_t((x * 7 + line) & 0x7F)};
    }
    VGA_ForgetPalette();
    VGA_BuildPalette(n);
    // Set before SVGA_Geometry(), which takes no argument and so can't be told the mode directly.
    VideoMode = 6;
    SvgaScroll s;
    s.g = SVGA_Geometry();
    s.n = n;
    s.g.set_mode();
    SVGA_Redraw(0);
    KeyDown[0x50] = 1;  // Down held: full speed, 4 lines a frame
    s.speed = 3;
    for (auto _ : state) {
        // Goes back to the top before the picture runs out, here once top passes 608. At 4 lines a
        // frame that is after 153 steps, at 612. The full redraw is kept out of the timing.
        if (s.top > n - 384 - 8) {
            state.PauseTiming();
            s.top = 0;
            SVGA_Redraw(0);
            state.ResumeTiming();
        }
        SVGA_Step(s);
    }
    // KeyDown is global, so a key left down would still be held in whatever runs next.
    KeyDown[0x50] = 0;
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    svgakit::RestoreTextMode();
    I_DeInit();
    VideoMode = 0;
}
BENCHMARK(BM_ScrollFrameS768ThreeTagged)->Unit(benchmark::kMillisecond);

// Each pass hands the kit a path, so reading the file is measured together with decoding and
// drawing. The mode is set once beforehand, and every pass draws over the same picture.
void BM_DrawGif1024x768(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("kolbrin-gif-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "BIG.GIF", std::ios::binary) << giftest::SimpleGif(1024, 768);
    pc::Profile profile;
    profile.mounts.push_back({'D', dir.string()});
    auto m = std::make_unique<pc::Machine>(profile);
    pc::SetCurrent(m.get());
    rt::ResetRuntime();
    svgakit::Set1024x768();
    for (auto _ : state) {
        // Any result other than 1 counts as a picture that was not drawn.
        if (svgakit::DrawGif(1, 0, 0, "D:\\BIG.GIF") != 1) state.SkipWithError("refused");
    }
    svgakit::RestoreTextMode();
    fs::remove_all(dir);
}
BENCHMARK(BM_DrawGif1024x768)->Unit(benchmark::kMillisecond);

}  // namespace
