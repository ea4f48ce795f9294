// How fast the scene formats' decoders fill the line store, in MB/s beside CP437 ANSI's:
// files of about a megabyte each (as many rows as an ordinary machine's store holds at 80
// columns), made with formatmake's writers, so every byte is decoded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "decode/ansi.h"
#include "decode/scene.h"
#include "machine/machine.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tools/formatmake/format_writer.h"

namespace {

namespace fs = std::filesystem;
namespace fm = formatmake;

constexpr int kRows = 6000;  // 80-column rows: within the store, about a megabyte of cells

// Art-like cells: runs of shades and blocks in changing colours.
fm::Grid Art(int width, int height) {
    fm::Grid grid(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs are six cells long and move one cell to the left on each row, so the colour
            // keeps changing along a row and from row to row. At x = 10, y = 2 the run is 2, the
            // character 0xB2 and the attribute 2 * 7 + 2 = 0x10. The mask keeps attributes at 0x7F
            // or below, which the writers below use.
            const int run = (x + y) / 6;
            grid.At(x, y) = {uint8_t(0xB0 + run % 4), uint8_t((run * 7 + y) & 0x7F)};
        }
    }
    return grid;
}

// Writes "@X" and two hex digits, background first, only where the attribute changes: 0x1E becomes
// "@X1E". There are no line ends, so the decoder has to wrap the rows itself. Art's characters,
// 0xB0 to 0xB3, can't be mistaken for the "@" of a code.
std::string Pcb(const fm::Grid& g) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < g.cells.size(); ++i) {
        const fm::Cell& c = g.cells[i];
        if (i == 0 || c.attribute != g.cells[i - 1].attribute) {
            out += "@X";
            out += kHex[c.attribute >> 4];
            out += kHex[c.attribute & 15];
        }
        out += char(c.character);
    }
    return out;
}

std::string Avatar(const fm::Grid& g) {
    std::string out;
    for (size_t i = 0; i < g.cells.size(); ++i) {
        const fm::Cell& c = g.cells[i];
        // At 80 columns this falls every 2,000 cells, which makes 240 screens of 25 rows from the
        // full art. The colour is not sent again after it, since only a change of attribute writes
        // one.
        if (i % size_t(g.width * 25) == 0) out += std::string("\x16\x08\x01\x01", 4);  // home
        if (i == 0 || c.attribute != g.cells[i - 1].attribute) {
            out += std::string("\x16\x01") + char(c.attribute);
        }
        out += char(c.character);
    }
    return out;
}

// Gives every cell both of its colours, with no saving for runs. One follows the attribute (0x01
// gives 0x010203, and the highest, 0x7F, gives 0x7FFF7D, still within 24 bits); the other stays
// fixed.
std::string Tundra(const fm::Grid& g) {
    std::string out = fm::TundraHeader();
    for (const fm::Cell& c : g.cells) {
        out += fm::TundraBoth(c.character, uint32_t(c.attribute) * 0x010203u, 0x102030u);
    }
    return out;
}

// The same art as CP437 ANSI: an SGR for every change of colour (bright and blink through 1
// and 5), the cursor homed every screen, as the classic ANSI to set beside the others.
std::string Ansi(const fm::Grid& g) {
    std::string out;
    for (size_t i = 0; i < g.cells.size(); ++i) {
        if (i % size_t(g.width * 24) == 0) out += "\x1b[H";
        const fm::Cell& c = g.cells[i];
        if (i == 0 || c.attribute != g.cells[i - 1].attribute) {
            const int a = c.attribute;
            // The leading 0 clears the bright and blink left on by the run before, which the
            // colour codes alone would not do. Attribute 0x1E gives "0;1;36;41": bit 3 adds the 1,
            // the low three bits are 6 and the background bits are 1.
            out += "\x1b[0;" + std::string(a & 8 ? "1;" : "") + (a & 0x80 ? "5;" : "") + "3" +
                   char('0' + (a & 7)) + ";4" + char('0' + (a >> 4 & 7)) + "m";
        }
        out += char(c.character);
    }
    return out;
}

// UTF-8 art with a 24-bit colour for every run, the cursor homed every screen.
std::string Utf8(const fm::Grid& g) {
    // The UTF-8 byte order mark, ahead of everything else in the file.
    std::string out = "\xEF\xBB\xBF";
    for (size_t i = 0; i < g.cells.size(); ++i) {
        if (i % size_t(g.width * 24) == 0) out += "\x1b[H";
        const fm::Cell& c = g.cells[i];
        if (i == 0 || c.attribute != g.cells[i - 1].attribute) {
            // With attributes no higher than 0x7F, red stays within 0 to 254 and blue within 128
            // to 255. Attribute 0x10 gives 32;90;239.
            out += "\x1b[38;2;" + std::to_string(c.attribute * 2) + ";90;" +
                   std::to_string(255 - c.attribute) + "m";
        }
        out += "\xE2\x96";
        // Completes a three-byte character from U+2591 to U+2593. Character 0xB0 is 176, and 176 %
        // 3 = 2, so it becomes U+2593.
        out += char(0x91 + c.character % 3);  // the three shades
    }
    return out;
}

class BenchFiles {
  public:
    BenchFiles() {
        root_ = fs::temp_directory_path() / ("kolbrin-scene-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        const fm::Grid art = Art(80, kRows);
        // This file and the next share art, palette and font and differ only in the last flag, so
        // their two benchmarks set plain cells against compressed ones.
        Write("BIG.XB", fm::XBin(art, {16, fm::PatternPalette(), fm::PatternFont(16)}));
        Write("BIGZ.XB", fm::XBin(art, {16, fm::PatternPalette(), fm::PatternFont(16), true}));
        Write("BIG.ADF", fm::Adf(art, fm::EgaPalette(), fm::PatternFont(16)));
        Write("BIG.IDF", fm::Idf(art, fm::PatternFont(16), fm::PatternPalette()));
        Write("BIG.PCB", Pcb(art));
        Write("BIG.AVT", Avatar(art));
        // Only 1,500 rows, since each cell brings its colours along and takes far more bytes than
        // in the other formats.
        Write("BIG.TND", Tundra(Art(80, kRows / 4)));
        Write("BIG.ANS", Utf8(art));
        Write("CP437.ANS", Ansi(art));
    }
    ~BenchFiles() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    pc::Profile Profile() const {
        pc::Profile p;
        p.mounts.push_back({'D', root_.string()});
        return p;
    }
    int64_t Size(const std::string& name) const { return int64_t(fs::file_size(root_ / name)); }

  private:
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // decoder or Size() looks at them.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    fs::path root_;
};

void Decode(benchmark::State& state, const std::string& name,
            const std::function<int32_t(const char*)>& load) {
    // Made on the first call and shared by all the scene benchmarks until the program exits.
    // Running just one of them still writes all nine files, but outside the timing.
    static BenchFiles files;
    pc::Machine m(files.Profile());
    pc::SetCurrent(&m);
    I_ResetModules();
    RD_Quiet = 1;
    if (I_InitMem() != 0) {
        state.SkipWithError("memory set-up failed");
        return;
    }
    const std::string path = "D:\\" + name;
    int32_t length = 0;
    for (auto _ : state) {
        length = load(path.c_str());
        benchmark::DoNotOptimize(length);
    }
    // Checks the last pass only; a negative length means that the loader produced no picture.
    if (length < 0) state.SkipWithError("no picture");
    // The rate counts bytes of the file as stored, so the compressed XBin is measured by its
    // packed size, not by the cells it yields.
    state.SetBytesProcessed(int64_t(state.iterations()) * files.Size(name));
    I_DeInit();
    // The machine is local to this function, so the global pointer must let go of it before it is
    // destroyed.
    pc::SetCurrent(nullptr);
}

void BM_XBinDecode(benchmark::State& s) {
    Decode(s, "BIG.XB", XBIN_Load);
}
void BM_XBinCompressedDecode(benchmark::State& s) {
    Decode(s, "BIGZ.XB", XBIN_Load);
}
void BM_AdfDecode(benchmark::State& s) {
    Decode(s, "BIG.ADF", ADF_Load);
}
void BM_IdfDecode(benchmark::State& s) {
    Decode(s, "BIG.IDF", IDF_Load);
}
void BM_PcBoardDecode(benchmark::State& s) {
    Decode(s, "BIG.PCB", PCB_Load);
}
void BM_AvatarDecode(benchmark::State& s) {
    Decode(s, "BIG.AVT", AVT_Load);
}
void BM_TundraDecode(benchmark::State& s) {
    Decode(s, "BIG.TND", TND_Load);
}
void BM_Cp437AnsiDecode(benchmark::State& s) {
    Decode(s, "CP437.ANS", [](const char* path) { return ANSI_LoadPicture(path); });
}
void BM_Utf8AnsiDecode(benchmark::State& s) {
    Decode(s, "BIG.ANS", [](const char* path) { return ANSI_LoadPicture(path); });
}
// Benchmarks run in the order they are registered, which puts the classic ANSI figure above the
// ones to compare with it.
BENCHMARK(BM_Cp437AnsiDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XBinDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XBinCompressedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdfDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdfDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcBoardDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvatarDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TundraDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8AnsiDecode)->Unit(benchmark::kMillisecond);

}  // namespace
