// Writes a ZMR drawing: "zmrmake OUT.ZMR". The picture is a night sky over a sea, 80 x 200
// cells, coded with runs wherever a cell repeats, followed by the browser font with a wave
// and a star glyph of its own and a dusk palette.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/browser_font.h"

namespace {

constexpr int kColumns = 80, kRows = 200;
constexpr uint8_t kWave = 1, kStar = 2;

std::vector<uint16_t> Draw() {
    std::vector<uint16_t> cells(kColumns * kRows, 0x0020);
    uint32_t seed = 12345;
    auto random = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int row = 0; row < kRows; ++row) {
        // Sky darkens downwards to the horizon at row 120, then the sea.
        const uint8_t sky = row < 40 ? 1 : row < 80 ? 5 : 4;
        for (int column = 0; column < kColumns; ++column) {
            uint16_t& cell = cells[size_t(row * kColumns + column)];
            if (row < 120) {
                cell = uint16_t(sky << 12 | 0x20);
                if (random() % 23 == 0) cell = uint16_t(sky << 12 | 0x0F00 | kStar);
            } else {
                const uint8_t sea = row < 160 ? 3 : 1;
                const bool crest = (column + row * 3) % 11 < 3;
                cell = uint16_t(sea << 12 | (crest ? 0x0B00 | kWave : 0x20));
            }
        }
    }
    const char* title = " KOLBRIN: a ZMR with its own font and colours ";
    const int at = 60 * kColumns + (kColumns - int(std::strlen(title))) / 2;
    for (int i = 0; title[i] != '\0'; ++i)
        cells[size_t(at + i)] = uint16_t(0x0E00 | uint8_t(title[i]));
    return cells;
}

void PutWord(std::string& out, uint16_t word) {
    out += char(word & 0xFF);
    out += char(word >> 8);
}

std::string Encode(const std::vector<uint16_t>& cells) {
    std::string out = "ZMR KOLBRIN ";
    for (size_t i = 0; i < cells.size();) {
        size_t run = 1;
        while (i + run < cells.size() && cells[i + run] == cells[i] && run < 65535) ++run;
        if (run >= 3 || cells[i] == 0x0001) {
            PutWord(out, 0x0001);
            PutWord(out, uint16_t(run));
            PutWord(out, cells[i]);
        } else {
            for (size_t k = 0; k < run; ++k) PutWord(out, cells[i]);
        }
        i += run;
    }
    return out;
}

std::string Font() {
    std::string font(reinterpret_cast<const char*>(kBrowserFont), 4096);
    static const uint8_t wave[16] = {0, 0, 0, 0, 0, 0x30, 0x78, 0xCD, 0x87, 0x02, 0, 0, 0, 0, 0, 0};
    static const uint8_t star[16] = {0,    0,    0, 0, 0x10, 0x10, 0x7C, 0x38,
                                     0x28, 0x44, 0, 0, 0,    0,    0,    0};
    std::memcpy(&font[kWave * 16], wave, 16);
    std::memcpy(&font[kStar * 16], star, 16);
    return font;
}

std::string Palette() {
    // Text colours 0-15 as DAC values 0-63: night blues, a dusk purple and ember red.
    static const uint8_t table[48] = {0,  0,  0,  4,  6,  22, 6,  30, 18, 6,  20, 34,
                                      34, 10, 12, 22, 8,  30, 40, 30, 10, 44, 44, 48,
                                      20, 20, 28, 16, 24, 63, 20, 50, 30, 30, 54, 63,
                                      63, 30, 24, 50, 30, 60, 63, 58, 20, 63, 63, 63};
    return std::string(reinterpret_cast<const char*>(table), sizeof table);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zmrmake OUT.ZMR\n");
        return 2;
    }
    const std::string bytes = Encode(Draw()) + Font() + Palette();
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        std::fprintf(stderr, "zmrmake: cannot write %s\n", argv[1]);
        if (out != nullptr) std::fclose(out);
        return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
