#include "demos/blaze/blaze.h"

#include "demos/lib/gfx.h"
#include "demos/lib/pal.h"
#include "demos/lib/palfades.h"
#include "runtime/conio.h"
#include "runtime/dos.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"

namespace blaze {

MatchType Flame[kFlames];
FireBuffer f1;

static MatchType* FlameAt(int16_t num) {
    if (num < 0 || num >= kFlames) return nullptr;
    return &Flame[num];
}

static rt::far_ref<int16_t> Cell(FireBuffer Fire, const MatchType& flame, int col, int row) {
    return Fire[long(row) * flame.Width + col];
}

int16_t random(int16_t n) {
    return int16_t((int32_t(rt::rand()) * n) / 32768);
}

void Setup() {
    Flame[0] = MatchType{130, 0, 30, 100, 0.1f};
    const unsigned long bytes = unsigned(Flame[0].Width) * unsigned(Flame[0].Height) * 2u;
    f1 = FireBuffer(rt::farmalloc(bytes));
    if (!f1) SetupError(0);
    rt::far_memset(f1, 0, bytes);
}

void SetupError(int16_t num) {
    rt::printf("\n\n%d: You don't have enough memory to run this!\nTap a key...\n", num);
    rt::getch();
    rt::exit(1);
}

void InitFire(FireBuffer Fire, int16_t num) {
    const MatchType* flame = FlameAt(num);
    if (!flame || !Fire) return;
    for (int row = 0; row < flame->Height; ++row) {
        for (int col = 0; col < flame->Width; ++col) Cell(Fire, *flame, col, row) = 0;
    }
}

// The row under the base is never written, so it stays cold.
void NewBase(FireBuffer Fire, int16_t num) {
    const MatchType* flame = FlameAt(num);
    if (!flame || !Fire || flame->Height < 2) return;
    for (int col = 0; col < flame->Width; ++col) {
        Cell(Fire, *flame, col, flame->Height - 2) = int16_t(random(2) * 255);
    }
}

// Cells that would fall outside the buffer are left out.
void AddLogo(FireBuffer Fire, int16_t num, int16_t width, int16_t height, int16_t xoff,
             int16_t yoff) {
    const MatchType* flame = FlameAt(num);
    if (!flame || !Fire) return;
    const int bgnx = flame->Width / 2 - width;
    const int bgny = flame->Height / 2 - height;
    for (int lx = 0; lx < width && lx < kLogoWidth; ++lx) {
        for (int ly = 0; ly < height && ly < kLogoHeight; ++ly) {
            const int16_t v = logo[ly][lx];
            if (v == 0) continue;
            const int col = bgnx + lx + xoff;
            const int row = bgny + ly + yoff;
            if (col < 0 || col >= flame->Width || row < 0 || row >= flame->Height) continue;
            Cell(Fire, *flame, col, row) = v;
        }
    }
}

// In place, right to left and bottom to top: the cells below and to the right are already
// this frame's, the one below-left is still last frame's. Column 0 and row 0 are never
// recomputed, so the fire's left edge and top stay black.
void FlareUp(FireBuffer Fire, int16_t num) {
    const MatchType* flame = FlameAt(num);
    if (!flame || !Fire) return;
    const int last = flame->Width - 1;
    for (int c = last; c >= 1; --c) {
        for (int r = flame->Height - 3; r >= 1; --r) {
            int32_t sum = int32_t(Cell(Fire, *flame, c - 1, r + 1)) + Cell(Fire, *flame, c, r + 1) +
                          Cell(Fire, *flame, c, r + 2);
            if (c != last) sum += Cell(Fire, *flame, c + 1, r + 1);
            Cell(Fire, *flame, c, r) = int16_t(sum / 4);
        }
    }
}

static uint8_t HeatColour(int16_t heat, float intensity) {
    const float product = float(heat) * intensity;
    if (!(product > 0.0f)) return 0;
    if (product >= 254.0f) return 254;
    return uint8_t(product);
}

// The four bottom rows, where the base burns, are not shown.
void DisplayFire(FireBuffer Fire, int16_t num) {
    demo::WaitRetrace();
    const MatchType* flame = FlameAt(num);
    if (!flame || !Fire) return;
    for (int c = 0; c < flame->Width; ++c) {
        for (int r = 0; r <= flame->Height - 5; ++r) {
            const uint8_t colour = HeatColour(Cell(Fire, *flame, c, r), flame->Intensity);
            const uint16_t offset = uint16_t((flame->y + 2 * r) * 320 + flame->x + 2 * c);
            demo::VidMem[offset] = colour;
            demo::VidMem[uint16_t(offset + 1)] = colour;
            demo::VidMem[uint16_t(offset + 320)] = colour;
            demo::VidMem[uint16_t(offset + 321)] = colour;
        }
    }
}

// Entries 0 and 255 keep the mode's black.
void SetPalette() {
    for (int i = 1; i <= 63; ++i) demo::SetPal(uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i / 3));
    for (int i = 64; i <= 127; ++i) {
        demo::SetPal(uint8_t(i), uint8_t(127 - i), uint8_t(127 - i), 21);
    }
    // The DAC keeps the low 6 bits, so blue runs from 0 up again.
    for (int i = 128; i <= 191; ++i) demo::SetPal(uint8_t(i), 0, 0, uint8_t(i));
    for (int i = 192; i <= 254; ++i) {
        demo::SetPal(uint8_t(i), uint8_t(i - 192), uint8_t(i - 192), 63);
    }
}

int Main(int, char**) {
    Setup();
    demo::SetVGA();
    SetPalette();
    InitFire(f1, 0);

    int countdown = 0;
    bool exit = false;
    int16_t yoff = 20;
    int16_t yoc = -1;
    float inticr = 0.005f;
    do {
        // The key is only noticed, never read: it stays in the buffer.
        if (rt::kbhit() || countdown > 0) {
            ++countdown;
            if (countdown > 128) exit = true;
            if (countdown < 64) demo::Fade2Grey();
            if (countdown > 63) demo::PalInc();
        }
        NewBase(f1, 0);
        AddLogo(f1, 0, kLogoWidth, kLogoHeight, 8, yoff);
        FlareUp(f1, 0);
        DisplayFire(f1, 0);
        Flame[0].Intensity += inticr;
        if (Flame[0].Intensity > 4.0f || Flame[0].Intensity <= 0.0f) inticr = -inticr;
        yoff = int16_t(yoff + yoc);
        if (yoff >= 40 || yoff <= -20) yoc = int16_t(-yoc);
    } while (!exit);

    demo::SetText();
    rt::printf("Blaze, a small fire by the Kolbrin team. Mind your fingers.\n");
    rt::printf("Thanks to the writers of the demo coding tutorial series we learned it from.\n");
    rt::farfree(f1);
    f1 = nullptr;
    return 0;
}

}  // namespace blaze
