/*
 * Answers selected interrupt 2Fh calls from the profile and passes the rest along a chain.
 * InstallMultiplex stores the old vector in emulated memory and then takes its place; Multiplex
 * tries Answer first and otherwise runs the native routine at the stored address. When Answer
 * returns false the registers are untouched, so the next handler sees the original call.
 */
#include "machine/multiplex.h"

#include "machine/machine.h"
#include "machine/xms.h"

namespace pc {

namespace {

// Returns true when the call is answered here.
bool Answer(Machine& machine, Registers& r) {
    const Profile& profile = machine.profile();
    switch (r.ax) {
        case 0x1600:
            if (!profile.windows_enhanced) return false;
            r.ax = kWindowsEnhancedAnswer;
            return true;
        case 0xD44D:
            if (!profile.four_dos || r.bx != 0) return false;
            r.ax = 0x44DD;
            r.bx = kFourDosVersion;
            r.set_dl(0);  // the first shell
            return true;
        case 0xE44D:
            if (!profile.ndos || r.bx != 0) return false;
            r.ax = 0x44EE;
            r.bx = kNdosVersion;
            r.set_dl(0);
            return true;
        case 0x4300:
            if (!XmsInstalled(machine)) return false;
            r.set_al(0x80);
            return true;
        case 0x4310:
            if (!XmsInstalled(machine)) return false;
            r.es = uint16_t(kXmsEntry >> 16);
            r.bx = uint16_t(kXmsEntry);
            return true;
        default:
            return false;
    }
}

// Handlers that chain back into this one (through a corrupted chain address) stop here.
constexpr int kMaxChainDepth = 8;
int g_chain_depth = 0;

struct DepthGuard {
    DepthGuard() { ++g_chain_depth; }
    ~DepthGuard() { --g_chain_depth; }
};

uint32_t ChainAddress() {
    return Linear(kDriverSegment, kMultiplexChainOffset);
}

void Multiplex(Machine& machine, Registers& r) {
    if (Answer(machine, r)) return;
    const uint32_t next = machine.mem.Dword(ChainAddress());
    if (next == 0 || next == kMultiplexEntry || g_chain_depth >= kMaxChainDepth) return;
    const NativeHandler* handler = machine.NativeAt(next);
    if (handler == nullptr) return;
    // The destructor lowers the depth even if the handler leaves by an exception such as RunEnded.
    DepthGuard guard;
    // The copy keeps the callable alive if its address is bound again while it runs.
    NativeHandler call = *handler;
    call(r);
}

}  // namespace

void InstallMultiplex(Machine& machine) {
    // A second pass would store this handler's own address as the next one and lose the earlier
    // handler.
    if (machine.NativeAt(kMultiplexEntry) != nullptr) return;
    machine.mem.SetDword(ChainAddress(), machine.Vector(0x2F));
    machine.BindNative(kMultiplexEntry, [&machine](Registers& r) { Multiplex(machine, r); });
    machine.SetVector(0x2F, kMultiplexEntry);
}

}  // namespace pc
