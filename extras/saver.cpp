/*
 * Animates bouncing lines with fading-free trails by adding 1 to each pixel of a new line and
 * subtracting 1 along the oldest. SAVER_Run allocates the object table, switches to mode 13h and
 * steps every live object once per retrace until there is input. Because removal repeats the exact
 * walk of drawing, pixels shared with other lines keep their remaining count and no background has
 * to be saved. SaverLineStep carries the sign from SAVER_StepObject to SAVER_AddLine and must
 * match the intended operation before each draw.
 */
#include "extras/saver.h"

#include <cstdlib>

#include "machine/vga.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/stdlib.h"
#include "textview/input.h"

int16_t SaverActive = 0;
int16_t SaverLiveCount = 0;
int8_t SaverLineStep = 1;
SaverObject* SaverTable = nullptr;

namespace {

constexpr int kWidth = 320, kHeight = 200;
const rt::far_ptr<uint8_t> kFrame(0xA000, 0);

using pc::VgaPort;

// Setting a mode this way also clears the screen, and the additive drawing relies on starting from
// zeros.
void SetMode(uint8_t mode) {
    rt::REGS r{};
    r.h.ah = 0x00;
    r.h.al = mode;
    rt::int86(0x10, &r, &r);
}

int16_t Random(int16_t range) {
    // Scales a generator value of 0 to 32767 down to 0 to range - 1: for range 3, 16384 gives 1
    // and 32767 gives 2. The product is taken as long so that it cannot overflow 16 bits.
    return int16_t(long(rt::rand()) * range / 32768);
}

int16_t ColumnEdge(int16_t x) {
    return x < 3 ? 1 : (x > 310 ? 2 : 0);
}

int16_t RowEdge(int16_t y) {
    return y < 3 ? 1 : (y > 197 ? 2 : 0);
}

// One endpoint coordinate moves on by its speed; past an edge the speed is drawn again, and
// the coordinate itself is left where it went.
void Move(int16_t* ring, int16_t old_slot, int16_t new_slot, int16_t& speed,
          int16_t (*edge_of)(int16_t)) {
    // The new speed points inward, so an overshoot is at most 3: y stays within 0 to 200 and x
    // within 0 to 313.
    ring[new_slot] = int16_t(ring[old_slot] + speed);
    const int16_t edge = edge_of(ring[new_slot]);
    if (edge != 0) speed = SAVER_RandomSpeed(edge);
}

void DrawSlot(const SaverObject& o, int slot) {
    SAVER_AddLine(o.x1[slot], o.y1[slot], o.x2[slot], o.y2[slot]);
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

int16_t SAVER_RandomSpeed(int16_t edge) {
    const int16_t r = int16_t(Random(3) + 1);
    return edge == 2 ? int16_t(-r) : r;
}

void SAVER_SetPalette() {
    // The index is set once; the DAC moves to the next entry after three data bytes. The first
    // loop fills entries 1 to 15, the second 16 to 30, and entry 0 stays as the background.
    rt::outportb(VgaPort::kDacWriteIndex, 1);
    for (int i = 0; i < 15; ++i) {
        rt::outportb(VgaPort::kDacData, uint8_t(1 + 2 * i));
        rt::outportb(VgaPort::kDacData, uint8_t(13 + 3 * i));
        rt::outportb(VgaPort::kDacData, uint8_t(1 + 2 * i));
    }
    for (int i = 0; i < 15; ++i) {
        rt::outportb(VgaPort::kDacData, uint8_t(31 + 2 * i));
        rt::outportb(VgaPort::kDacData, 58);
        rt::outportb(VgaPort::kDacData, uint8_t(31 + 2 * i));
    }
}

void SAVER_AddLine(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
    const int sx = Sign(xa - xb), sy = Sign(ya - yb);
    const int dx = std::abs(xa - xb), dy = std::abs(ya - yb);
    const bool x_major = dx >= dy;
    const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
    // From (0, 0) toward (4, 2) the error starts at 2 and the pixels are (0, 0), (1, 1), (2, 1)
    // and (3, 2). When both ends coincide, major is 0 and nothing is drawn.
    int x = xb, y = yb, error = major / 2;
    for (int i = 0; i < major; ++i) {
        // Row 200 (and anything else off the frame) is never written: the step that added a
        // pixel and the step that removes it skip the same ones.
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
            // A step of -1 becomes 255, which in an 8-bit pixel subtracts 1.
            kFrame[long(y) * kWidth + x] += uint8_t(SaverLineStep);
        }
        error += minor;
        if (error >= major) {
            error -= major;
            x += sx;
            y += sy;
        } else if (x_major) {
            x += sx;
        } else {
            y += sy;
        }
    }
}

void SAVER_StepObject(SaverObject& o) {
    const int16_t old_slot = o.head;
    const int16_t new_slot = int16_t(old_slot + 1 == kSaverTrail ? 0 : old_slot + 1);
    o.head = new_slot;
    // With a full trail the slot about to be reused holds the oldest line, so it has to be removed
    // before Move overwrites its coordinates. The starting position in slot 0 is never drawn: the
    // first twenty steps fill slots 1 to 19 and then 0, and step 21 removes slot 1.
    if (o.drawn >= kSaverTrail) {
        SaverLineStep = -1;
        DrawSlot(o, new_slot);  // the oldest line on screen leaves
    } else {
        ++o.drawn;
    }
    SaverLineStep = 1;
    Move(o.x1, old_slot, new_slot, o.vx1, ColumnEdge);
    Move(o.y1, old_slot, new_slot, o.vy1, RowEdge);
    Move(o.x2, old_slot, new_slot, o.vx2, ColumnEdge);
    Move(o.y2, old_slot, new_slot, o.vy2, RowEdge);
    DrawSlot(o, new_slot);
}

void SAVER_WaitRetrace() {
    // A call made during a retrace passes the first loop at once and returns when that retrace
    // ends.
    while ((rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace) == 0) {
    }
    while ((rt::inportb(VgaPort::kInputStatus1) & VgaPort::kStatusVerticalRetrace) != 0) {
    }
}

void SAVER_Run() {
    if (SaverActive) return;
    const rt::far_void block = rt::farmalloc(sizeof(SaverObject) * kSaverTableObjects);
    // Allocation comes before the mode change, so a failure leaves the screen and the saver's
    // state untouched.
    if (!block) return;
    SaverTable = rt::far_ptr<SaverObject>(block).native();
    SaverActive = 1;
    SaverLiveCount = kSaverLiveObjects;
    SetMode(0x13);
    SAVER_SetPalette();
    for (int i = 0; i < SaverLiveCount; ++i) {
        SaverObject& o = SaverTable[i];
        // Both ends start well inside the edges, x from 53 to 266 and y from 43 to 156, and set
        // off in opposite directions.
        o.x1[0] = int16_t(Random(214) + 53);
        o.x2[0] = int16_t(Random(214) + 53);
        o.y1[0] = int16_t(Random(114) + 43);
        o.y2[0] = int16_t(Random(114) + 43);
        o.vx1 = SAVER_RandomSpeed(1);
        o.vx2 = SAVER_RandomSpeed(2);
        o.vy1 = SAVER_RandomSpeed(2);
        o.vy2 = SAVER_RandomSpeed(1);
        o.drawn = 0;
        o.head = 0;
    }
    SaverLineStep = 1;
    while (!IN_InputPending()) {
        for (int i = 0; i < SaverLiveCount; ++i) SAVER_StepObject(SaverTable[i]);
        SAVER_WaitRetrace();
    }
    rt::farfree(block);
    SaverTable = nullptr;
    SaverActive = 0;
    IN_WaitInput();  // the key, or the click, that ended the saver goes no further
    SetMode(0x03);
}
