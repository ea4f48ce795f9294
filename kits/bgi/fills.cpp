// Bars, filled polygons and the flood fill.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kits/bgi/ega.h"
#include "kits/bgi/state.h"
#include "machine/machine.h"

namespace bgi {

namespace {

constexpr int kMapBytes = ega::kRowBytes * ega::kHeight;
// What the fill's own work costs on the machine's clock besides its reads and writes of
// the card, as a DOS fill on a 486 spends it: each pixel it fills, each pixel a search for
// spilled seeds passes. It keeps a script of many fills from outrunning its frames.
constexpr int64_t kFilledPixelNs = 20, kSearchedPixelNs = 2;

// The flood fill's maps: pixels of the border colour (rows read when first needed) and
// pixels already filled.
uint8_t BorderMap[kMapBytes];
uint8_t FilledMap[kMapBytes];
// Border pixels are read 64 at a time (8 bytes of a row), when first looked at.
constexpr int kChunkBytes = 8, kChunksPerRow = ega::kRowBytes / kChunkBytes;
bool ChunkRead[ega::kHeight][kChunksPerRow];
uint8_t BorderColour = 0;
// Rows first .. last of the filled map and of the chunks read were touched by the last
// fill; only those are cleared for the next.
int TouchedFirst = 0, TouchedLast = ega::kHeight - 1;

void Touch(int y) {
    TouchedFirst = std::min(TouchedFirst, y);
    TouchedLast = std::max(TouchedLast, y);
}

bool Bit(const uint8_t* map, int x, int y) {
    return (map[y * ega::kRowBytes + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

// The pixels of byte `column` of row y that are neither border nor filled, bit 7 leftmost;
// the border is read for the chunk holding it when first looked at.
uint8_t OpenBits(int column, int y) {
    const int chunk = column / kChunkBytes;
    if (!ChunkRead[y][chunk]) {
        Touch(y);
        ega::MatchBytes(y, chunk * kChunkBytes, kChunkBytes, BorderColour,
                        &BorderMap[y * ega::kRowBytes + chunk * kChunkBytes]);
        ChunkRead[y][chunk] = true;
    }
    const int at = y * ega::kRowBytes + column;
    return uint8_t(~(BorderMap[at] | FilledMap[at]));
}

bool Blocked(int x, int y) {
    return !(OpenBits(x >> 3, y) & (0x80 >> (x & 7)));
}

// The last open pixel of the run from open pixel x rightwards, up to the clip edge: whole
// bytes at a time, looking at no byte past the first closed pixel.
int OpenRight(int x, int y) {
    const int limit = ClipRight();
    int r = x;
    while (r < limit) {
        const int next = r + 1, bit = next & 7;
        const int ones = std::min(std::countl_one(uint8_t(OpenBits(next >> 3, y) << bit)), 8 - bit);
        if (ones == 0) break;
        r = std::min(next + ones - 1, limit);
        if (ones < 8 - bit) break;
    }
    return r;
}

// The first open pixel of the run from open pixel x leftwards, down to the clip edge.
int OpenLeft(int x, int y) {
    const int limit = ClipLeft();
    int l = x;
    while (l > limit) {
        const int previous = l - 1, bit = previous & 7;
        const int ones =
            std::min(std::countr_one(uint8_t(OpenBits(previous >> 3, y) >> (7 - bit))), bit + 1);
        if (ones == 0) break;
        l = std::max(previous - ones + 1, limit);
        if (ones < bit + 1) break;
    }
    return l;
}

// The bits of byte `column` that lie in x0 .. x1, bit 7 leftmost.
uint8_t RangeMask(int column, int x0, int x1) {
    uint8_t mask = 0xFF;
    if (column == x0 >> 3) mask &= uint8_t(0xFF >> (x0 & 7));
    if (column == x1 >> 3) mask &= uint8_t(0xFF << (7 - (x1 & 7)));
    return mask;
}

// The seed stack in the work buffer: x, y pairs of 16 bits.
struct Seeds {
    int16_t* at;
    int capacity;
    int count = 0;
    bool spilled = false;
    void Push(int x, int y) {
        if (count == capacity) {
            spilled = true;  // found again by the rescan
            return;
        }
        at[2 * count] = int16_t(x);
        at[2 * count + 1] = int16_t(y);
        ++count;
    }
};

void ChargeWork(int64_t ns) {
    if (pc::HasCurrent()) pc::Current().Charge(ns);
}

// Pushes the start of every open run of row y between x0 and x1, left to right.
void SeedRow(Seeds& seeds, int y, int x0, int x1) {
    if (y < ClipTop() || y > ClipBottom()) return;
    bool open_before = false;
    for (int column = x0 >> 3; column <= x1 >> 3; ++column) {
        const uint8_t open = OpenBits(column, y) & RangeMask(column, x0, x1);
        uint8_t starts = uint8_t(open & ~((open >> 1) | (open_before ? 0x80 : 0)));
        while (starts != 0) {
            const int bit = std::countl_zero(starts);
            seeds.Push(column * 8 + bit, y);
            starts = uint8_t(starts & ~(0x80 >> bit));
        }
        open_before = (open & 1) != 0;
    }
}

void FillFrom(Seeds& seeds) {
    while (seeds.count > 0) {
        --seeds.count;
        const int x = seeds.at[2 * seeds.count], y = seeds.at[2 * seeds.count + 1];
        if (Blocked(x, y)) continue;
        const int l = OpenLeft(x, y), r = OpenRight(x, y);
        FillSpan(y, l, r);
        ChargeWork(kFilledPixelNs * (r - l + 1));
        Touch(y);
        for (int column = l >> 3; column <= r >> 3; ++column) {
            FilledMap[y * ega::kRowBytes + column] |= RangeMask(column, l, r);
        }
        SeedRow(seeds, y - 1, l, r);
        SeedRow(seeds, y + 1, l, r);
    }
}

// Where an edge crosses row y: the nearest column, a tie going to the edge's upper end, as
// the edge's outline is drawn, so the fill meets the outline on every row.
long EdgeCrossing(int xa, int ya, int xb, int yb, int y) {
    if (yb < ya) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    const long along = long(y - ya) * (xb - xa), rows = yb - ya;
    const long offset =
        along >= 0 ? (2 * along + rows - 1) / (2 * rows) : -((-2 * along + rows - 1) / (2 * rows));
    return xa + offset;
}

}  // namespace

void bar(int left, int top, int right, int bottom) {
    if (!State.active) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    for (int y = top; y <= bottom; ++y) {
        FillSpan(y + State.top, left + State.left, right + State.left);
    }
}

bool FillPolygon(int points, const int* xy) {
    if (State.work == nullptr) return false;
    if (points < 3 || xy == nullptr) return true;
    int16_t* crossings = reinterpret_cast<int16_t*>(State.work);
    const int capacity = int(State.work_size / sizeof(int16_t));
    int low = xy[1], high = xy[1];
    for (int i = 1; i < points; ++i) {
        low = std::min(low, xy[2 * i + 1]);
        high = std::max(high, xy[2 * i + 1]);
    }
    low = std::max(low, ClipTop());
    high = std::min(high, ClipBottom());
    for (int y = low; y <= high; ++y) {
        int n = 0;
        for (int i = 0; i < points; ++i) {
            const int j = (i + 1) % points;
            const int xa = xy[2 * i], ya = xy[2 * i + 1], xb = xy[2 * j], yb = xy[2 * j + 1];
            if (ya == yb) continue;
            // Each edge covers its upper end and not its lower one, so vertices count once.
            if ((y < ya && y < yb) || (y >= ya && y >= yb)) continue;
            if (n == capacity) break;
            const long x = EdgeCrossing(xa, ya, xb, yb, y);
            crossings[n++] = int16_t(std::clamp<long>(x, -32768, 32767));
        }
        std::sort(crossings, crossings + n);
        for (int k = 0; k + 1 < n; k += 2) FillSpan(y, crossings[k], crossings[k + 1]);
    }
    return true;
}

void fillpoly(int points, const int* xy) {
    if (!State.active || xy == nullptr || points < 1) return;
    // Screen coordinates, a few points at a time so no copy of the whole list is needed.
    constexpr int kMostPoints = 512;
    static int screen[2 * kMostPoints];
    points = std::min(points, kMostPoints);
    for (int i = 0; i < points; ++i) {
        screen[2 * i] = xy[2 * i] + State.left;
        screen[2 * i + 1] = xy[2 * i + 1] + State.top;
    }
    if (!FillPolygon(points, screen)) State.result = grNoScanMem;
    for (int i = 0; i < points; ++i) {
        const int j = (i + 1) % points;
        StyledLine(screen[2 * i], screen[2 * i + 1], screen[2 * j], screen[2 * j + 1]);
    }
}

void floodfill(int x, int y, int border) {
    if (!State.active) return;
    if (State.work == nullptr || State.work_size < 4) {
        State.result = grNoFloodMem;
        return;
    }
    x += State.left;
    y += State.top;
    if (x < ClipLeft() || x > ClipRight() || y < ClipTop() || y > ClipBottom()) return;
    BorderColour = uint8_t(border & 15);
    if (TouchedFirst <= TouchedLast) {
        const int rows = TouchedLast - TouchedFirst + 1;
        std::memset(&FilledMap[TouchedFirst * ega::kRowBytes], 0, size_t(rows * ega::kRowBytes));
        std::memset(&ChunkRead[TouchedFirst], 0, size_t(rows) * sizeof ChunkRead[0]);
    }
    TouchedFirst = ega::kHeight;
    TouchedLast = -1;
    Seeds seeds{reinterpret_cast<int16_t*>(State.work), int(State.work_size / 4)};
    seeds.Push(x, y);
    FillFrom(seeds);
    // Seeds that found no room: every filled pixel with an open pixel above or below it
    // starts again, until a pass finds the stack big enough.
    while (seeds.spilled) {
        seeds.spilled = false;
        for (int row = ClipTop(); row <= ClipBottom(); ++row) {
            for (int column = ClipLeft(); column <= ClipRight(); ++column) {
                if (!Bit(FilledMap, column, row)) continue;
                for (int ny : {row - 1, row + 1}) {
                    if (ny >= ClipTop() && ny <= ClipBottom() && !Blocked(column, ny)) {
                        seeds.Push(column, ny);
                    }
                }
            }
            FillFrom(seeds);
        }
        ChargeWork(kSearchedPixelNs * (ClipBottom() - ClipTop() + 1) *
                   (ClipRight() - ClipLeft() + 1));
    }
}

}  // namespace bgi
