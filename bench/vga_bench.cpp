// The VGA renderer's hot paths: one line of a 160-column BIN drawn into unchained display
// memory, one scrolling frame at top speed (the lines drawn at the leading edge, those
// cleared at the trailing edge, the display start and the retrace), the blend palette of a
// long picture, and a bitmap of 1,000 lines. A frame must stay far below the 14 ms of a
// 70 Hz refresh (the aim: under 50 us).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "browser/config.h"
#include "graphics/bmp.h"
#include "graphics/vga.h"
#include "graphics/vga_cells.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"

namespace {

// Art-like lines: blocks, shades and letters over a few dozen colour pairs.
void FillPicture(int16_t columns, int16_t lines_per_page, int32_t lines) {
    LS_Clear();
    PictureColumns = columns;
    LinesPerPage = lines_per_page;
    PictureLength = lines;
    static const uint8_t kCharacters[] = {0xDB, 0xB0, 0xB1, 0xB2, 0xDC, 0xDF, 0xDD, 'a', ' ', 'K'};
    for (int32_t n = 0; n < lines; ++n) {
        ScreenCell* record = LS_Line(n);
        if (record == nullptr) break;
        for (int x = 0; x < columns; ++x) {
            const int k = (x * 3 + n) % 40;
            record[x] = {kCharacters[size_t(x + n / 3) % sizeof kCharacters],
                         uint8_t((k % 8) << 4 | (15 - k % 16))};
        }
    }
}

// A machine with the memory set-up done, the picture loaded and, for the display
// benchmarks, the screen in the renderer's mode with the band drawn.
struct Bench {
    pc::Machine machine;
    bool ok = false;

    explicit Bench(const pc::Profile& profile = pc::Profile{}) : machine(profile) {
        pc::SetCurrent(&machine);
        I_ResetModules();
        VGA_ForgetPalette();
        RD_Quiet = 1;
        ok = I_InitMem() == 0;
    }
    ~Bench() {
        RD_Quiet = 0;
        I_ResetMem();
        pc::SetCurrent(nullptr);
    }
};

void DrawLine(benchmark::State& state, int16_t video_mode) {
    Bench b;
    if (!b.ok) return state.SkipWithError("no memory for the line store");
    VideoMode = video_mode;
    FillPicture(160, 50, 400);
    VGA_BuildPalette(400);
    VGA_SetUnchainedMode(200);
    int32_t u = 0;
    for (auto _ : state) {
        VGA_DrawLine(u);
        u = (u + 2) % 800;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
void BM_VgaDrawLine160Columns(benchmark::State& state) {
    DrawLine(state, kVgaNarrowMode);
}
void BM_VgawDrawLine160Columns(benchmark::State& state) {
    DrawLine(state, kVgaWideMode);
}
BENCHMARK(BM_VgaDrawLine160Columns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VgawDrawLine160Columns)->Unit(benchmark::kMicrosecond);

// What the frame loop does in a frame at speed 4: five new lines, five cleared, the start.
void ScrollFrame(benchmark::State& state, int16_t video_mode, int16_t columns) {
    Bench b;
    if (!b.ok) return state.SkipWithError("no memory for the line store");
    VideoMode = video_mode;
    FillPicture(columns, int16_t(columns == 80 ? 97 : 50), 2000);
    VGA_BuildPalette(2000);
    VGA_SetUnchainedMode(200);
    const VgaGeometry g = VGA_Geometry();
    VGA_Redraw(0);
    int32_t top = 0;
    for (auto _ : state) {
        top = (top + 4) % (2000 - g.rows / 2);
        const int32_t e = 2 * top;
        for (int32_t i = 0; i < 10; i += 2) {
            VGA_DrawLine(e + g.rows + i + 6);
            VGA_ClearLine(e - 10 - i);
        }
        VGA_ShowLine(g.wide ? e : top);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
void BM_VgaScrollFrame80Columns(benchmark::State& state) {
    ScrollFrame(state, kVgaNarrowMode, 80);
}
void BM_VgaScrollFrame160Columns(benchmark::State& state) {
    ScrollFrame(state, kVgaNarrowMode, 160);
}
void BM_VgawScrollFrame160Columns(benchmark::State& state) {
    ScrollFrame(state, kVgaWideMode, 160);
}
BENCHMARK(BM_VgaScrollFrame80Columns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VgaScrollFrame160Columns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VgawScrollFrame160Columns)->Unit(benchmark::kMicrosecond);

void BM_VgaBuildPalette10000Lines(benchmark::State& state) {
    Bench b;
    if (!b.ok) return state.SkipWithError("no memory for the line store");
    FillPicture(80, 97, 10000);
    if (LineLimit < 10000) return state.SkipWithError("the store holds fewer lines");
    for (auto _ : state) {
        VGA_ForgetPalette();  // every round a fresh scan
        benchmark::DoNotOptimize(VGA_BuildPalette(10000));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_VgaBuildPalette10000Lines)->Unit(benchmark::kMillisecond);

void BM_BmpWrite1000Lines(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "kolbrin-bmp-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return state.SkipWithError("no scratch directory");
    {
        pc::Profile profile;
        profile.mounts.push_back({'D', dir});
        Bench b(profile);
        if (!b.ok) return state.SkipWithError("no memory for the line store");
        FillPicture(80, 97, 1000);
        for (auto _ : state) {
            VGA_ForgetPalette();  // the palette scan is part of a first write
            BMP_Write("D:\\BENCH.BMP", 1000);
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * (1076 + 80 * 2000));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BmpWrite1000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
