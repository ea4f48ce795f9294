#include "textview/input.h"

#include "browser/screen.h"
#include "extras/saver.h"
#include "runtime/bios.h"
#include "runtime/conio.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/time.h"

int16_t MousePresent = 0, MouseButtonCount = 0, MouseColumn = 0, MouseRow = 0, MouseButtons = 0;
volatile uint8_t KeyDown[256];
volatile int16_t KeysHeld = 0;

namespace {

rt::REGS MouseCall(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    rt::REGS r{};
    r.x.ax = function;
    r.x.cx = cx;
    r.x.dx = dx;
    rt::int86(0x33, &r, &r);
    return r;
}

bool g_extended = false;
rt::InterruptVector g_previous_keyboard;
bool g_state_map_installed = false;
uint32_t g_state_map_vector = 0;  // where vector 9 pointed once the handler was in

// Installed while vector 9 still leads to the handler: a new run starts with the BIOS's.
bool StateMapInstalled() {
    return g_state_map_installed && rt::getvect(9).address == g_state_map_vector;
}

// The keys whose state the BIOS keeps in its data area rather than in the type-ahead
// buffer. The handler swallows their codes too, so it remembers what it saw of them and
// hands their state back to the BIOS when it is removed: an Alt released while it was in
// charge must not stay down for the BIOS (a plain D would then act as Alt-D).
struct BiosStateKey {
    int index;         // in KeyDown
    uint32_t address;  // the BIOS data byte that keeps it
    uint8_t bit;
};
constexpr uint32_t kShiftFlags = 0x417, kShiftFlags2 = 0x418, kAltKeypad = 0x419,
                   kKeyboardFlags3 = 0x496;
constexpr BiosStateKey kBiosStateKeys[] = {
    {0x2A, kShiftFlags, 0x02},           {0x36, kShiftFlags, 0x01},   // left and right Shift
    {0x1D, kShiftFlags2, 0x01},          {0x38, kShiftFlags2, 0x02},  // left Ctrl and Alt
    {0x1D + 128, kKeyboardFlags3, 0x04}, {0x38 + 128, kKeyboardFlags3, 0x08},  // right ones
    {0x46, kShiftFlags2, 0x10},          {0x45, kShiftFlags2, 0x20},  // Scroll and Num Lock held
    {0x3A, kShiftFlags2, 0x40},          {0x52, kShiftFlags2, 0x80},  // Caps Lock, Insert held
    {0x52 + 128, kShiftFlags2, 0x80},
};
constexpr int kBiosStateKeyCount = int(sizeof kBiosStateKeys / sizeof kBiosStateKeys[0]);
// What the handler saw of each: -1 nothing, else 1 held or 0 released.
int8_t g_bios_key_state[kBiosStateKeyCount];

void NoteBiosStateKey(int index, bool held) {
    for (int k = 0; k < kBiosStateKeyCount; ++k) {
        if (kBiosStateKeys[k].index == index) g_bios_key_state[k] = held ? 1 : 0;
    }
}

void SetBit(uint32_t linear, uint8_t bit, bool on) {
    const rt::far_ptr<uint8_t> cell(uint16_t(linear >> 4), uint16_t(linear & 0x0F));
    const uint8_t value = *cell;
    *cell = on ? uint8_t(value | bit) : uint8_t(value & ~bit);
}

uint8_t BiosByte(uint32_t linear) {
    return *rt::far_ptr<uint8_t>(uint16_t(linear >> 4), uint16_t(linear & 0x0F));
}

// The shift states as the keys the handler saw left them; the others stay as they were.
void HandBackShiftStates() {
    for (int k = 0; k < kBiosStateKeyCount; ++k) {
        if (g_bios_key_state[k] < 0) continue;
        const BiosStateKey& key = kBiosStateKeys[k];
        SetBit(key.address, key.bit, g_bios_key_state[k] == 1);
    }
    const uint8_t flags2 = BiosByte(kShiftFlags2), flags3 = BiosByte(kKeyboardFlags3);
    const bool ctrl = (flags2 & 0x01) || (flags3 & 0x04);
    const bool alt = (flags2 & 0x02) || (flags3 & 0x08);
    SetBit(kShiftFlags, 0x04, ctrl);
    SetBit(kShiftFlags, 0x08, alt);
    if (!alt) *rt::far_ptr<uint8_t>(0x40, uint16_t(kAltKeypad - 0x400)) = 0;
}

void KeyStateHandler() {
    uint8_t byte = rt::inportb(0x60);
    if (byte == 0xE0) {
        g_extended = true;
        rt::outportb(0x20, 0x20);
        return;
    }
    int index = (byte & 0x7F) + (g_extended ? 128 : 0);
    if (byte & 0x80) {
        if (KeyDown[index]) KeysHeld = int16_t(KeysHeld - 1);
        KeyDown[index] = 0;
    } else {
        if (!KeyDown[index]) KeysHeld = int16_t(KeysHeld + 1);
        KeyDown[index] = 1;
    }
    NoteBiosStateKey(index, (byte & 0x80) == 0);
    g_extended = false;
    rt::outportb(0x20, 0x20);
}

}  // namespace

void MOUSE_Detect() {
    MousePresent = 0;
    MouseButtonCount = 0;
    MouseColumn = MouseRow = MouseButtons = 0;
    rt::REGS r = MouseCall(0);
    if (r.x.ax == 0) return;
    MouseButtonCount = int16_t(r.x.bx);
    MousePresent = 1;
    MouseCall(4, 320, 180);
}

void MOUSE_Show() {
    if (MousePresent) MouseCall(1);
}

void MOUSE_Hide() {
    if (MousePresent) MouseCall(2);
}

void MOUSE_Poll() {
    if (!MousePresent) return;
    rt::REGS r = MouseCall(3);
    MouseColumn = int16_t(r.x.cx / 8);
    MouseRow = int16_t(r.x.dx / 8);
    MouseButtons = int16_t(r.x.bx);
}

int16_t IN_InputPending() {
    MOUSE_Poll();
    return (rt::kbhit() || MouseButtons != 0) ? 1 : 0;
}

void IN_FlushKeys() {
    while (rt::bioskey(1) != 0) rt::bioskey(0);
}

uint16_t IN_WaitInput() {
    const rt::time_t t0 = rt::time(nullptr);
    MOUSE_Poll();
    while (!rt::kbhit() && MouseButtons == 0) {
        // Exactly five idle minutes start the saver, once a wait.
        if (rt::time(nullptr) == t0 + kSaverSeconds) {
            SAVER_Run();
            DIR_RedrawAll();
        }
        MOUSE_Poll();
    }
    if (MouseButtons != 0) {
        uint16_t code = (MouseButtons & 1) ? kLeftClick : kOtherClick;
        if (MouseColumn == 5 || MouseColumn == 6) {
            rt::delay(100);  // held over the scroll arrows, the click repeats
            return code;
        }
        while (MouseButtons != 0) MOUSE_Poll();
        return code;
    }
    return uint16_t(rt::bioskey(0));
}

void KEY_InstallStateMap() {
    if (StateMapInstalled()) return;
    rt::disable();
    g_previous_keyboard = rt::getvect(9);
    g_extended = false;
    KeysHeld = 0;
    for (int8_t& state : g_bios_key_state) state = -1;
    rt::setvect(9, KeyStateHandler);
    g_state_map_installed = true;
    g_state_map_vector = rt::getvect(9).address;
    rt::enable();
}

void KEY_RemoveStateMap() {
    if (!StateMapInstalled()) return;
    rt::disable();
    rt::setvect(9, g_previous_keyboard);
    g_state_map_installed = false;
    HandBackShiftStates();
    rt::enable();
}
