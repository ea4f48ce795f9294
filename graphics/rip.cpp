#include "graphics/rip.h"

#include <algorithm>
#include <cstring>

#include "kits/bgi/graphics.h"
#include "runtime/bios.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/io.h"
#include "store/line_store.h"
#include "store/memory.h"

const uint8_t* RipScript = nullptr;

namespace {

constexpr uint16_t kKeyboardData = 0x60, kKeyboardStatus = 0x64;
constexpr uint8_t kScanEsc = 1, kScanEnter = 28;
// The largest work request the page window answers: every page has room for 16 KB.
constexpr unsigned kPageWindowRoom = 16384;
// The controller's status is read every this many bytes; on this machine that also lets the
// keyboard's pending interrupts in, so keys reach the BIOS buffer during a long script.
constexpr unsigned kStatusEvery = 64;

}  // namespace

static int XColour = 0;              // the colour "X" plots in: the last "c"
static rt::far_void ClipboardBlock;  // the image of a level-1 "C", or none
static char TextSlot[kRipTextSlot];
static RipPoint Points[kRipPoints];
static unsigned BytesSinceStatus = 0;
// The keyboard buffer's head and tail words; the data area is plain memory, read in place.
static const uint16_t* BufferHead = nullptr;
static const uint16_t* BufferTail = nullptr;

static void ReleaseClipboard() {
    if (ClipboardBlock) rt::farfree(ClipboardBlock);
    ClipboardBlock = rt::far_void();
}

// The drawing library's work memory is the line store's page window; what it gives back is
// cleared there.
static uint8_t* PageWindowGet(unsigned size) {
    if (size > kPageWindowRoom) return nullptr;
    LS_SelectPage(0);
    return LS_Page();
}

static void PageWindowFree(uint8_t* block, unsigned size) {
    if (block != nullptr) std::memset(block, 0, std::min(size, kPageWindowRoom));
}

// Esc or Enter waiting: a key in the BIOS buffer (head and tail differ) while the keyboard
// controller's last scan code is Esc's or Enter's.
static bool StopKeyWaiting() {
    if (++BytesSinceStatus >= kStatusEvery) {
        BytesSinceStatus = 0;
        (void)rt::inportb(kKeyboardStatus);
    }
    if (*BufferHead == *BufferTail) return false;
    const uint8_t scan = rt::inportb(kKeyboardData);
    return scan == kScanEsc || scan == kScanEnter;
}

static int DigitValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 0;
}

uint16_t RIP_MegaNum(int n) {
    uint16_t value = 0;
    for (int i = 0; i < n; ++i) {
        while (*RipScript == '\\' || *RipScript == '\n' || *RipScript == '\r') ++RipScript;
        int digit = 0;
        if (*RipScript != '\0') digit = DigitValue(*RipScript++);
        value = uint16_t(value * 36 + digit);
    }
    return value;
}

static int Num() {
    return RIP_MegaNum(2);
}

// The text argument: up to the next "|" or control byte; a backslash and the two bytes after
// it are passed over. What does not fit the slot is read and dropped.
static const char* ReadText() {
    int length = 0;
    while (*RipScript >= 32 && *RipScript != '|') {
        if (*RipScript == '\\') {
            ++RipScript;
            for (int skip = 0; skip < 2 && *RipScript != '\0'; ++skip) ++RipScript;
            continue;
        }
        if (length < kRipTextSlot - 1) TextSlot[length++] = char(*RipScript);
        ++RipScript;
    }
    TextSlot[length] = '\0';
    return TextSlot;
}

// n points into the point buffer, at most `room` of them kept; returns how many were kept.
static int ReadPoints(int n, int room) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int16_t x = int16_t(Num()), y = int16_t(Num());
        if (kept < room) Points[kept++] = {x, y};
        if (*RipScript == '\0') break;  // the rest of the points are not in this chunk
    }
    return kept;
}

static void Polygon(bool filled) {
    const int n = Num();
    const int kept = ReadPoints(n, filled ? kRipPoints : kRipPoints - 1);
    if (kept == 0) return;
    int xy[2 * (kRipPoints + 1)];
    for (int i = 0; i < kept; ++i) {
        xy[2 * i] = Points[i].x;
        xy[2 * i + 1] = Points[i].y;
    }
    if (filled) {
        bgi::fillpoly(kept, xy);
    } else {
        xy[2 * kept] = xy[0];
        xy[2 * kept + 1] = xy[1];
        bgi::drawpoly(kept + 1, xy);
    }
}

static void CopyToClipboard() {
    const int x0 = Num(), y0 = Num(), x1 = Num(), y1 = Num();
    (void)RIP_MegaNum(1);
    ReleaseClipboard();
    const unsigned long size = bgi::imagesize(x0, y0, x1, y1);
    ClipboardBlock = rt::farmalloc(size);
    if (ClipboardBlock)
        bgi::getimage(x0, y0, x1, y1, rt::far_ptr<uint8_t>(ClipboardBlock).native());
}

static void PasteClipboard() {
    const int x = Num(), y = Num(), mode = Num();
    (void)RIP_MegaNum(1);
    bgi::putimage(x, y, rt::far_ptr<uint8_t>(ClipboardBlock).native(), mode);
    ReleaseClipboard();
}

// One command: the letter, its level (the first level digit, 0 without one), arguments at
// RipScript.
static void Command(uint8_t letter, int level) {
    switch (letter) {
        case 'v': {
            const int x0 = Num(), y0 = Num(), x1 = Num(), y1 = Num();
            bgi::setviewport(x0, y0, x1, y1, 1);
            break;
        }
        case 'E':
            bgi::clearviewport();
            break;
        case 'c':
            XColour = Num();
            bgi::setcolor(XColour);
            break;
        case 'a': {
            const int index = Num(), colour = Num();
            bgi::setpalette(index, colour);
            break;
        }
        case 'Q': {
            bgi::palettetype palette{};
            palette.size = 16;
            for (int8_t& colour : palette.colors) colour = int8_t(Num() & 63);
            bgi::setallpalette(&palette);
            break;
        }
        case 'W':
            bgi::setwritemode(Num());
            break;
        case 'm': {
            const int x = Num(), y = Num();
            bgi::moveto(x, y);
            break;
        }
        case 'L':
        case 'R':
        case 'B': {
            const int x0 = Num(), y0 = Num(), x1 = Num(), y1 = Num();
            if (letter == 'L') bgi::line(x0, y0, x1, y1);
            if (letter == 'R') bgi::rectangle(x0, y0, x1, y1);
            if (letter == 'B') bgi::bar(x0, y0, x1, y1);
            break;
        }
        case 'C':
            if (level == 1) {
                CopyToClipboard();
            } else {
                const int x = Num(), y = Num(), r = Num();
                bgi::circle(x, y, r);
            }
            break;
        case 'A':
        case 'I': {
            const int x = Num(), y = Num(), start = Num(), end = Num(), r = Num();
            if (letter == 'A') bgi::arc(x, y, start, end, r);
            if (letter == 'I') bgi::pieslice(x, y, start, end, r);
            break;
        }
        case 'O':
        case 'V':
        case 'i': {
            const int x = Num(), y = Num(), start = Num(), end = Num(), xr = Num(), yr = Num();
            if (letter == 'i') {
                bgi::sector(x, y, start, end, xr, yr);
            } else {
                bgi::ellipse(x, y, start, end, xr, yr);
            }
            break;
        }
        case 'o': {
            const int x = Num(), y = Num(), xr = Num(), yr = Num();
            bgi::fillellipse(x, y, xr, yr);
            break;
        }
        case 'l': {
            // A polyline needs no buffer: each point is drawn to as it is read.
            const int n = Num();
            for (int i = 0; i < n; ++i) {
                const int x = Num(), y = Num();
                if (i == 0) {
                    bgi::moveto(x, y);
                } else {
                    bgi::lineto(x, y);
                }
                if (*RipScript == '\0') break;
            }
            break;
        }
        case 'P':
            if (level == 1 && ClipboardBlock) {
                PasteClipboard();
            } else {
                Polygon(false);
            }
            break;
        case 'p':
            Polygon(true);
            break;
        case 'F': {
            const int x = Num(), y = Num(), border = Num();
            bgi::floodfill(x, y, border);
            break;
        }
        case 'X': {
            const int x = Num(), y = Num();
            bgi::putpixel(x, y, XColour);
            break;
        }
        case '=': {
            const int style = Num();
            const unsigned pattern = RIP_MegaNum(4);
            const int thickness = Num();
            bgi::setlinestyle(style, pattern, thickness);
            break;
        }
        case 'S': {
            const int pattern = Num(), colour = Num();
            bgi::setfillstyle(pattern, colour);
            break;
        }
        case 's': {
            char pattern[8];
            for (char& row : pattern) row = char(Num());
            bgi::setfillpattern(pattern, Num());
            break;
        }
        case 'Y': {
            const int font = Num(), direction = Num(), size = Num();
            (void)Num();
            bgi::settextstyle(font, direction, size);
            break;
        }
        case '@': {
            const int x = Num(), y = Num();
            bgi::outtextxy(x, y, ReadText());
            break;
        }
        case 'T':
            bgi::outtext(ReadText());
            break;
        case 'Z': {
            RipPoint p[4];
            for (RipPoint& point : p) point = {int16_t(Num()), int16_t(Num())};
            RIP_Bezier(p[0], p[1], p[2], p[3], int16_t(Num()));
            break;
        }
        default:
            break;  // not a drawing command: no arguments
    }
}

int16_t RIP_Interpret(const char* chunk) {
    RipScript = reinterpret_cast<const uint8_t*>(chunk);
    BufferHead = rt::far_ptr<uint16_t>(0x40, 0x1A).native();
    BufferTail = rt::far_ptr<uint16_t>(0x40, 0x1C).native();
    int state = 0;  // 0 nothing seen, 1 in RIP text, 2 right after "|"
    while (true) {
        const uint8_t c = *RipScript;
        if (c == '\0') break;
        if (StopKeyWaiting()) {
            ReleaseClipboard();
            return 1;
        }
        if (c == '|') {
            state = 2;
            ++RipScript;
            continue;
        }
        if (state == 0 && c == '!') {
            state = 1;
            ++RipScript;
            continue;
        }
        if (state != 2) {
            ++RipScript;
            continue;
        }
        int level = 0, digits = 0;
        while (digits < kRipLevelDigits && *RipScript >= '1' && *RipScript <= '8') {
            if (digits == 0) level = *RipScript - '0';
            ++digits;
            ++RipScript;
        }
        const uint8_t letter = *RipScript;
        if (letter == '\0') break;
        ++RipScript;
        Command(letter, level);
        state = 1;
    }
    ReleaseClipboard();
    return 0;
}

void RIP_Bezier(RipPoint p0, RipPoint p1, RipPoint p2, RipPoint p3, int16_t count) {
    if (count <= 0) return;
    const float t = 1.0f / float(count);
    const float t2 = t * t, t3 = t2 * t;
    struct Axis {
        float position, d1, d2, d3;
    };
    auto axis = [&](float a, float b, float c, float d) {
        const float k3 = -a + 3 * b - 3 * c + d;
        const float k2 = 3 * a - 6 * b + 3 * c;
        const float k1 = -3 * a + 3 * b;
        return Axis{a, k3 * t3 + k2 * t2 + k1 * t, 6 * k3 * t3 + 2 * k2 * t2, 6 * k3 * t3};
    };
    Axis x = axis(p0.x, p1.x, p2.x, p3.x), y = axis(p0.y, p1.y, p2.y, p3.y);
    bgi::moveto(p0.x, p0.y);
    for (int i = 1; i < count; ++i) {
        for (Axis* a : {&x, &y}) {
            a->position += a->d1;
            a->d1 += a->d2;
            a->d2 += a->d3;
        }
        bgi::lineto(int(x.position + 0.5f), int(y.position + 0.5f));
    }
    bgi::lineto(p3.x, p3.y);
}

int16_t RIP_View(const char* path) {
    XColour = 0;
    const int handle = rt::open(path, rt::kOpenRead | rt::kOpenBinary);
    if (handle < 0) return -1;
    if (RipBuffer == nullptr) {
        rt::close(handle);
        return -1;
    }
    char* buffer = reinterpret_cast<char*>(RipBuffer);
    buffer[kRipChunk] = '\0';
    bgi::graphgetmem = PageWindowGet;
    bgi::graphfreemem = PageWindowFree;
    int driver = bgi::EGA, mode = bgi::EGAHI;
    bgi::initgraph(&driver, &mode, "");
    int kept = 0;
    bool full;
    int16_t result;
    do {
        const int got = rt::read(handle, buffer + kept, unsigned(kRipChunk - kept));
        const int total = kept + std::max(got, 0);
        full = total == kRipChunk;
        int cut = -1;
        kept = 0;
        if (full) {
            // The last "|" ends the chunk and its command waits for the next one. A chunk
            // whose only "|" is its first byte has nowhere to be cut: it is taken whole.
            for (int i = kRipChunk - 1; i > 0; --i) {
                if (buffer[i] == '|') {
                    cut = i;
                    break;
                }
            }
            if (cut > 0) {
                buffer[cut] = '\0';
                kept = kRipChunk - cut - 1;
            }
        } else {
            buffer[total] = '\0';
        }
        result = RIP_Interpret(buffer);
        if (cut > 0) {
            buffer[cut] = '|';
            std::memmove(buffer, buffer + cut, size_t(kept + 1));
            kept += 1;
        }
    } while (full && result == 0);
    rt::bioskey(0);
    rt::close(handle);
    bgi::closegraph();
    return 0;
}

void RIP_Reset() {
    XColour = 0;
    ClipboardBlock = rt::far_void();
    RipScript = nullptr;
    BytesSinceStatus = 0;
    bgi::ResetGraphics();
}
