// Writes one picture in a scene format: "formatmake FORMAT OUT". FORMAT is xb (raw XBin),
// xbz (XBin in runs, with an 8-line font), xb512 (XBin with 512 glyphs of 14 lines), adf,
// idf, pcb, avt, tnd or utf8. Every picture is the same scene (a sky over hills with a
// title), in the format's own way of saying it, with the browser font and a palette of its
// own where the format carries them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/browser_font.h"
#include "tools/formatmake/format_writer.h"

namespace {

namespace fm = formatmake;

constexpr int kWidth = 80, kHeight = 25;
const char kTitle[] = " KOLBRIN ";

// The scene: sky (blue, stars), hills of shades and blocks, the title on a bright band.
fm::Grid Scene(int width, int height) {
    fm::Grid grid(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            fm::Cell& c = grid.At(x, y);
            const int hill = height - 6 + ((x / 5) % 4 == 0 ? -2 : (x / 5) % 4 == 1 ? -1 : 0);
            if (y < hill) {
                c = {uint8_t((x * 7 + y * 3) % 29 == 0 ? '*' : ' '), uint8_t(0x1F)};
            } else if (y == hill) {
                c = {0xDC, uint8_t(0x12)};
            } else {
                c = {uint8_t(0xB0 + (x + y) % 3), uint8_t(0x2A)};
            }
        }
    }
    const int at = (width - int(std::strlen(kTitle))) / 2;
    for (int i = 0; kTitle[i] != '\0'; ++i) grid.At(at + i, 4) = {uint8_t(kTitle[i]), 0xCE};
    return grid;
}

std::string BrowserFont() {
    return std::string(reinterpret_cast<const char*>(kBrowserFont), 4096);
}

// Every second scan line of the browser font: an 8-line font.
std::string HalfFont() {
    std::string font(2048, '\0');
    for (int g = 0; g < 256; ++g) {
        for (int s = 0; s < 8; ++s) font[size_t(g * 8 + s)] = char(kBrowserFont[g * 16 + 2 * s]);
    }
    return font;
}

// 512 glyphs of 14 lines: the browser font's lines 1-14, then the same turned upside down
// (the glyphs a foreground of 8-15 picks).
std::string TallFont512() {
    std::string font(512 * 14, '\0');
    for (int g = 0; g < 256; ++g) {
        for (int s = 0; s < 14; ++s) {
            font[size_t(g * 14 + s)] = char(kBrowserFont[g * 16 + 1 + s]);
            font[size_t((256 + g) * 14 + s)] = char(kBrowserFont[g * 16 + 14 - s]);
        }
    }
    return font;
}

// A dusk palette: the standard colours, warmer.
std::string Palette() {
    std::string p;
    static const uint8_t table[48] = {0,  0,  0,  6,  8,  30, 8,  34, 14, 10, 32, 36,
                                      40, 8,  10, 34, 10, 38, 48, 28, 8,  46, 44, 42,
                                      22, 20, 26, 20, 26, 63, 24, 56, 28, 26, 58, 60,
                                      63, 28, 24, 60, 30, 58, 63, 60, 28, 63, 63, 60};
    return std::string(reinterpret_cast<const char*>(table), sizeof table);
}

std::string Hex(uint8_t v) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[v >> 4], digits[v & 15]};
}

std::string Pcb(const fm::Grid& g) {
    std::string out = "@CLS@";
    int attribute = -1;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const fm::Cell& c = g.At(x, y);
            if (c.attribute != attribute) out += "@X" + Hex(c.attribute);
            attribute = c.attribute;
            out += char(c.character);
        }
        // A full row wraps by itself; a line end after it would leave a blank row.
    }
    return out;
}

std::string Avatar(const fm::Grid& g) {
    std::string out = "\x0C";
    int attribute = 3;
    for (int y = 0; y < g.height; ++y) {
        out += std::string("\x16\x08") + char(y + 1) + char(1);
        for (int x = 0; x < g.width;) {
            const fm::Cell& c = g.At(x, y);
            if (c.attribute != attribute) out += std::string("\x16\x01") + char(c.attribute);
            attribute = c.attribute;
            int n = 1;
            while (x + n < g.width && g.At(x + n, y) == c) ++n;
            if (n >= 3) {
                out += std::string("\x19") + char(c.character) + char(n);
            } else {
                out.append(size_t(n), char(c.character));
            }
            x += n;
        }
    }
    return out;
}

uint32_t Rgb(int r, int g, int b) {
    return uint32_t(r << 16 | g << 8 | b);
}

// The sky as a gradient of blues, the hills in greens, the title in gold.
void Colours(const fm::Grid& g, int x, int y, uint32_t& fg, uint32_t& bg) {
    const fm::Cell& c = g.At(x, y);
    if (c.attribute == 0x1F) {
        bg = Rgb(10, 20 + y * 6, 90 + y * 6);
        fg = Rgb(255, 255, 200);
    } else if (c.attribute == 0xCE) {
        bg = Rgb(200, 60 + x, 20);
        fg = Rgb(255, 230, 80);
    } else if (c.attribute == 0x12) {
        bg = Rgb(10, 20 + y * 6, 90 + y * 6);
        fg = Rgb(30, 140 + x, 40);
    } else {
        bg = Rgb(20, 80 + y * 4, 30);
        fg = Rgb(90, 200, 60 + x);
    }
}

// A colour command only where a colour changes; the other cells are plain characters.
std::string Tundra(const fm::Grid& g) {
    std::string out = fm::TundraHeader();
    uint32_t last_fg = 0xAAAAAA, last_bg = 0;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            uint32_t fg = 0, bg = 0;
            Colours(g, x, y, fg, bg);
            const uint8_t ch = g.At(x, y).character;
            const bool command_byte = ch == 1 || ch == 2 || ch == 4 || ch == 6;
            if (fg != last_fg && bg != last_bg) {
                out += fm::TundraBoth(ch, fg, bg);
            } else if (fg != last_fg || command_byte) {
                out += fm::TundraForeground(ch, fg);
            } else if (bg != last_bg) {
                out += fm::TundraBackground(ch, bg);
            } else {
                out += char(ch);
            }
            last_fg = fg;
            last_bg = bg;
        }
    }
    return out;
}

// The scene in UTF-8 with 24-bit SGR colours: shades, half blocks and a box.
std::string Utf8(const fm::Grid& g) {
    auto utf8 = [](uint32_t cp) {
        std::string s;
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | cp >> 6);
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xE0 | cp >> 12);
            s += char(0x80 | (cp >> 6 & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
        return s;
    };
    std::string out = "\xEF\xBB\xBF\x1b[0m";
    for (int y = 0; y < g.height - 1; ++y) {
        for (int x = 0; x < g.width; ++x) {
            uint32_t fg = 0, bg = 0;
            Colours(g, x, y, fg, bg);
            out += "\x1b[38;2;" + std::to_string(fg >> 16) + ";" + std::to_string(fg >> 8 & 255) +
                   ";" + std::to_string(fg & 255) + ";48;2;" + std::to_string(bg >> 16) + ";" +
                   std::to_string(bg >> 8 & 255) + ";" + std::to_string(bg & 255) + "m";
            const uint8_t ch = g.At(x, y).character;
            const uint32_t cp = ch == 0xDC   ? 0x2584
                                : ch == 0xB0 ? 0x2591
                                : ch == 0xB1 ? 0x2592
                                : ch == 0xB2 ? 0x2593
                                             : ch;
            out += utf8(cp);
        }
        out += "\x1b[0m";  // a full row wraps by itself
    }
    out += "\x1b[0m" + utf8(0x250C) + utf8(0x2500) + utf8(0x2510) + " " + utf8(0x2554) +
           utf8(0x2550) + utf8(0x2557) + " " + utf8(0x256D) + utf8(0x2501) + utf8(0x256E) + "\r\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: formatmake xb|xbz|xb512|adf|idf|pcb|avt|tnd|utf8 OUT\n");
        return 2;
    }
    const std::string format = argv[1];
    const fm::Grid scene = Scene(kWidth, kHeight);
    std::string bytes;
    if (format == "xb") {
        bytes = fm::XBin(scene, {16, Palette(), BrowserFont()});
    } else if (format == "xbz") {
        bytes = fm::XBin(Scene(100, kHeight), {8, Palette(), HalfFont(), true, true});
    } else if (format == "xb512") {
        fm::XBinOptions options{14, Palette(), TallFont512()};
        options.non_blink = true;
        options.five_twelve = true;
        bytes = fm::XBin(scene, options);
    } else if (format == "adf") {
        std::string ega(192, '\0');
        const std::string p = Palette();
        const int entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
        for (int i = 0; i < 16; ++i) ega.replace(size_t(entries[i] * 3), 3, p, size_t(i * 3), 3);
        bytes = fm::Adf(scene, ega, BrowserFont());
    } else if (format == "idf") {
        bytes = fm::Idf(scene, BrowserFont(), Palette());
    } else if (format == "pcb") {
        bytes = Pcb(scene);
    } else if (format == "avt") {
        bytes = Avatar(scene);
    } else if (format == "tnd") {
        bytes = Tundra(scene);
    } else if (format == "utf8") {
        bytes = Utf8(scene);
    } else {
        std::fprintf(stderr, "formatmake: unknown format %s\n", argv[1]);
        return 2;
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        std::fprintf(stderr, "formatmake: cannot write %s\n", argv[2]);
        if (out != nullptr) std::fclose(out);
        return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
