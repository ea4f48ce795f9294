// ANSI animation playback in the renderer's machine: a megabyte of frames (text rolling up
// from the bottom line, cursor moves, coloured runs, now and then a cleared screen) decoded
// by RenderSession, as kolbrin-render does for a file SAUCE calls an ANSI animation. The
// rate is the file's bytes a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "render/render_session.h"

namespace {

std::string Animation(size_t size) {
    std::mt19937 random(1);
    const char shades[] = "\xB0\xB1\xB2\xDB\xDC\xDF\xDD\xDE";
    auto colour = [&] {
        return "\x1b[" + std::to_string(random() % 2) + ";" + std::to_string(30 + random() % 8) +
               ";" + std::to_string(40 + random() % 8) + "m";
    };
    auto run = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += shades[random() % 8];
        return s;
    };
    std::string out;
    while (out.size() < size) {
        if (random() % 50 == 0) out += "\x1b[2J";
        if (random() % 10 < 3) {
            out += "\x1b[25;1H";
            for (unsigned k = 1 + random() % 3; k > 0; --k)
                out += colour() + run(10 + random() % 69) + "\r\n";
            continue;
        }
        out += "\x1b[" + std::to_string(1 + random() % 25) + ";" +
               std::to_string(1 + random() % 79) + "H" + colour() + run(1 + random() % 39);
    }
    out.resize(size);
    return out;
}

void BM_AnimPlaybackInTheRenderer(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() / ("kolbrin-anim-bench-" + std::to_string(::getpid()) + ".ANM");
    const std::string bytes = Animation(size_t(1) << 20);
    std::ofstream(path, std::ios::binary) << bytes;
    render::RenderSession session(render::DecodeSettings{});
    for (auto _ : state) {
        render::CellPicture picture;
        std::string error;
        if (!session.Decode(path.string(), &picture, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(picture.cells.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    fs::remove(path);
}
BENCHMARK(BM_AnimPlaybackInTheRenderer)->Unit(benchmark::kMillisecond);

}  // namespace
