// Writes the sample GIF pictures: "gifmake DIR" makes, in DIR,
//   MOON.GIF     288 x 180, GIF87a, 16 colours: fits the 320 x 200 mode
//   HARBOUR.GIF  640 x 350, GIF89a, a local colour table: the 640 x 400 mode
//   RINGS.GIF    640 x 480, interlaced: the 640 x 480 mode
//   VISTA.GIF    1280 x 960: larger than 1024 x 768, so the viewer shows it reduced
// Every run writes the same bytes: the pictures are drawn from arithmetic alone. Colour 0
// of every file is black, the colour the viewer's screen is cleared to around a picture.
#include <gif_lib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/browser_font.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;
    std::vector<Rgb> palette;  // a power of two entries
    bool gif89 = false;
    bool interlaced = false;
    bool local_table = false;  // the table goes with the image, not the screen

    Picture(int w, int h, int colours) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {
        palette.resize(size_t(colours), Rgb{0, 0, 0});
    }
    void Set(int x, int y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, colour);
    }
    void Disc(int cx, int cy, int radius, uint8_t colour) {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Set(x, y, colour);
    }
    // Text in the browser font, each dot a scale x scale square.
    void Text(int x, int y, const char* text, int scale, uint8_t colour) {
        for (int i = 0; text[i] != '\0'; ++i) {
            const uint8_t* glyph = &kBrowserFont[uint8_t(text[i]) * 16];
            for (int row = 0; row < 16; ++row)
                for (int dot = 0; dot < 8; ++dot)
                    if (glyph[row] & (0x80 >> dot))
                        Fill(x + (i * 8 + dot) * scale, y + row * scale,
                             x + (i * 8 + dot + 1) * scale, y + (row + 1) * scale, colour);
        }
    }
};

// Entries first..last blend from a to b.
void Ramp(Picture& p, int first, int last, Rgb a, Rgb b) {
    for (int i = first; i <= last; ++i) {
        const int t = last == first ? 0 : (i - first) * 256 / (last - first);
        auto mix = [t](int u, int v) { return uint8_t(u + (v - u) * t / 256); };
        p.palette[size_t(i)] = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
    }
}

// A ridge line: a sum of a few sines, in whole pixels.
int Ridge(int x, int base, int amplitude, int seed) {
    double v = 0;
    for (int k = 1; k <= 3; ++k) v += std::sin(x * 0.004 * k * (seed + 1) + seed * k) / k;
    return base + int(std::lround(v * amplitude));
}

Picture Moon() {
    Picture p(288, 180, 16);
    Ramp(p, 0, 7, {8, 10, 40}, {60, 50, 120});  // sky, top to the horizon
    p.palette[8] = {240, 236, 200};             // the moon
    p.palette[9] = {30, 40, 30};                // far hills
    p.palette[10] = {16, 24, 16};               // near hills
    p.palette[11] = {255, 220, 90};             // the title
    for (int y = 0; y < 180; ++y) p.Fill(0, y, 288, y + 1, uint8_t(std::min(7, y / 16)));
    p.Disc(210, 50, 24, 8);
    for (int x = 0; x < 288; ++x) {
        p.Fill(x, Ridge(x * 4, 120, 10, 1), x + 1, 180, 9);
        p.Fill(x, Ridge(x * 4, 145, 8, 2), x + 1, 180, 10);
    }
    p.Text(16, 150, "KOLBRIN", 2, 11);
    return p;
}

Picture Harbour() {
    Picture p(640, 350, 32);
    p.gif89 = true;
    p.local_table = true;
    Ramp(p, 0, 11, {250, 160, 90}, {70, 90, 170});  // evening sky, low to high
    Ramp(p, 12, 19, {40, 80, 130}, {10, 30, 60});   // sea, near the shore darker
    p.palette[20] = {40, 30, 30};                   // the quay
    p.palette[21] = {200, 60, 40};                  // hulls
    p.palette[22] = {240, 240, 230};                // sails
    p.palette[23] = {255, 200, 120};                // the sun
    p.palette[24] = {255, 255, 255};                // the title
    for (int y = 0; y < 200; ++y) p.Fill(0, y, 640, y + 1, uint8_t(11 - y * 12 / 200));
    p.Disc(470, 190, 40, 23);
    for (int y = 200; y < 350; ++y) p.Fill(0, y, 640, y + 1, uint8_t(12 + (y - 200) * 8 / 150));
    p.Fill(0, 300, 640, 350, 20);
    for (int boat = 0; boat < 4; ++boat) {
        const int x = 60 + boat * 140, y = 230 + boat * 12;
        p.Fill(x, y, x + 80, y + 14, 21);
        for (int row = 0; row < 60; ++row)
            p.Fill(x + 40 - row / 2, y - 60 + row, x + 40, y - 60 + row + 1, 22);
    }
    p.Text(200, 20, "KOLBRIN", 3, 24);
    return p;
}

Picture Rings() {
    Picture p(640, 480, 64);
    p.gif89 = true;
    p.interlaced = true;
    for (int i = 0; i < 63; ++i) {
        const double a = i * 6.2831853 / 63;
        p.palette[size_t(i)] = {uint8_t(128 + 100 * std::sin(a)),
                                uint8_t(128 + 100 * std::sin(a + 2.1)),
                                uint8_t(128 + 100 * std::sin(a + 4.2))};
    }
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int dx = x - 320, dy = y - 240;
            const int r = int(std::sqrt(double(dx * dx + dy * dy)));
            p.Set(x, y, uint8_t((r / 6) % 63));
        }
    }
    return p;
}

Picture Vista() {
    Picture p(1280, 960, 16);
    p.gif89 = true;
    Ramp(p, 0, 5, {120, 170, 230}, {230, 220, 200});  // sky
    Ramp(p, 6, 9, {110, 110, 140}, {60, 60, 80});     // mountain ranges, far to near
    Ramp(p, 10, 12, {70, 110, 50}, {30, 60, 20});     // meadows
    p.palette[13] = {255, 255, 255};                  // snow and the title
    for (int y = 0; y < 600; ++y) p.Fill(0, y, 1280, y + 1, uint8_t(y / 100));
    for (int range = 0; range < 4; ++range) {
        for (int x = 0; x < 1280; ++x) {
            const int top = Ridge(x, 330 + range * 90, 70 - range * 10, range + 3);
            p.Fill(x, top, x + 1, 960, uint8_t(6 + range));
            if (range == 0) p.Fill(x, top, x + 1, top + 12, 13);
        }
    }
    for (int band = 0; band < 3; ++band) p.Fill(0, 720 + band * 80, 1280, 960, uint8_t(10 + band));
    p.Text(400, 60, "KOLBRIN", 8, 13);
    return p;
}

int Append(GifFileType* gif, const GifByteType* data, int count) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), size_t(count));
    return count;
}

bool Encode(const Picture& p, std::string* out) {
    int error = 0;
    GifFileType* gif = EGifOpen(out, Append, &error);
    if (gif == nullptr) return false;
    EGifSetGifVersion(gif, p.gif89);
    // Colour 0 of the file is black; the drawing's colours follow it, one entry up (each
    // drawing leaves its table's last entry free for that).
    std::vector<GifColorType> colours{{0, 0, 0}};
    for (size_t i = 0; i + 1 < p.palette.size(); ++i)
        colours.push_back({p.palette[i].r, p.palette[i].g, p.palette[i].b});
    std::vector<GifPixelType> shifted(p.pixels.size());
    for (size_t i = 0; i < shifted.size(); ++i) shifted[i] = GifPixelType(p.pixels[i] + 1);
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    int bits = 1;
    while ((1 << bits) < int(colours.size())) ++bits;
    bool ok = EGifPutScreenDesc(gif, p.width, p.height, bits, 0, p.local_table ? nullptr : map) ==
                  GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, p.width, p.height, p.interlaced,
                               p.local_table ? map : nullptr) == GIF_OK;
    auto put_row = [&](int y) {
        ok = ok && EGifPutLine(gif, &shifted[size_t(y) * size_t(p.width)], p.width) == GIF_OK;
    };
    if (p.interlaced) {
        static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < p.height; y += kStep[pass]) put_row(y);
    } else {
        for (int y = 0; y < p.height; ++y) put_row(y);
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

bool Write(const std::string& dir, const char* name, const Picture& p) {
    std::string bytes;
    if (!Encode(p, &bytes)) return false;
    const std::string path = dir + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gifmake DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Write(dir, "MOON.GIF", Moon()) && Write(dir, "HARBOUR.GIF", Harbour()) &&
                    Write(dir, "RINGS.GIF", Rings()) && Write(dir, "VISTA.GIF", Vista());
    if (!ok) {
        std::fprintf(stderr, "gifmake: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
