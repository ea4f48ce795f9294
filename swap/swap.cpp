// Swap-out execution. Everything here talks to DOS, XMS and EMS through their interrupts,
// as the program would on a PC; the control block lives in the resident core.
#include "swap/swap.h"

#include <cstring>

#include "runtime/dos.h"

uint16_t SwapWriteLengths[kSwapWriteLog];
int16_t SwapWriteCount = 0;

namespace {

constexpr char kReloadMessage[] = "\r\nSWAP: Unable to reload program.\r\n";
static_assert(sizeof kReloadMessage - 1 == 35);
constexpr uint16_t kChunkBytes = kSwapChunkParagraphs * 16;
constexpr uint16_t kEmsPageBytes = 16384;
constexpr uint8_t kHiddenAttribute = 0x02;
constexpr uint8_t kOpenReadWriteShared = 0x42;

// The control block and its address as the DOS calls see it.
SwapControlBlock* cb = nullptr;
uint16_t cb_segment = 0;

uint16_t OffsetOf(const void* field) {
    return uint16_t(kSwapBlockOffset +
                    (static_cast<const char*>(field) - reinterpret_cast<const char*>(cb)));
}

struct Call {
    rt::REGS r{};
    rt::SREGS s{};
    bool carry = false;
};

Call Dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t ds = 0,
         uint16_t es = 0) {
    Call c;
    c.r.x.ax = ax;
    c.r.x.bx = bx;
    c.r.x.cx = cx;
    c.r.x.dx = dx;
    c.s.ds = ds;
    c.s.es = es;
    rt::int86x(0x21, &c.r, &c.r, &c.s);
    c.carry = c.r.x.cflag != 0;
    return c;
}

struct Mcb {
    uint8_t type;
    uint16_t owner, size;
};

Mcb ReadMcb(uint16_t segment) {
    rt::far_ptr<uint8_t> p(segment, 0);
    return {p[0], uint16_t(p[1] | (p[2] << 8)), uint16_t(p[3] | (p[4] << 8))};
}

// The pieces of the image, in save order: the program's block beyond the core, then every
// extra block in table order. Calls visit(segment, paragraphs) and stops at a failure.
template <typename Visit>
bool ForEachPiece(Visit visit) {
    if (!visit(cb->save_start, cb->main_save_size)) return false;
    for (int i = 0; i < cb->extra_count; ++i) {
        if (!visit(cb->extra[i].segment, cb->extra[i].size)) return false;
    }
    return true;
}

// --- XMS ---------------------------------------------------------------------------------

bool XmsInstalled() {
    rt::REGS r{};
    rt::SREGS s{};
    r.x.ax = 0x4300;
    rt::int86x(0x2F, &r, &r, &s);
    if (r.h.al != 0x80) return false;
    r.x.ax = 0x4310;
    rt::int86x(0x2F, &r, &r, &s);
    cb->xms_entry = uint32_t(s.es) << 16 | r.x.bx;
    return true;
}

bool XmsCall(rt::REGS& r) {
    rt::SREGS s{};
    s.ds = cb_segment;
    rt::xms_call(&r, &s);
    return r.x.ax == 1;
}

// Moves between conventional memory and the block; to_xms picks the direction.
bool XmsMove(uint16_t segment, uint16_t paragraphs, bool to_xms) {
    const uint32_t length = uint32_t(paragraphs) * 16;
    if (length == 0) return true;
    SwapXmsMove& m = cb->xms_move;
    m.length = length;
    const uint32_t conventional = uint32_t(segment) << 16;
    const uint32_t saved = cb->save_offset;  // a copy: the block's fields are unaligned
    const uint16_t handle = cb->handle;
    m.source_handle = to_xms ? uint16_t(0) : handle;
    m.source_offset = to_xms ? conventional : saved;
    m.dest_handle = to_xms ? handle : uint16_t(0);
    m.dest_offset = to_xms ? saved : conventional;
    rt::REGS r{};
    r.h.ah = 0x0B;
    r.x.si = OffsetOf(&cb->xms_move);
    if (!XmsCall(r)) return false;
    cb->save_offset += length;
    return true;
}

void XmsFree() {
    rt::REGS r{};
    r.h.ah = 0x0A;
    r.x.dx = cb->handle;
    XmsCall(r);
}

bool SaveToXms() {
    if (!XmsInstalled()) return false;
    rt::REGS r{};
    r.h.ah = 0x09;
    r.x.dx = uint16_t(cb->total_save_size / 64 + 1);
    if (!XmsCall(r)) return false;
    cb->handle = r.x.dx;
    cb->save_offset = 0;
    if (!ForEachPiece([](uint16_t seg, uint16_t size) { return XmsMove(seg, size, true); })) {
        XmsFree();
        return false;
    }
    return true;
}

bool RestoreFromXms() {
    cb->save_offset = 0;
    bool ok = ForEachPiece([](uint16_t seg, uint16_t size) { return XmsMove(seg, size, false); });
    XmsFree();
    return ok;
}

// --- EMS ---------------------------------------------------------------------------------

bool EmsPresent() {
    const rt::InterruptVector handler = rt::getvect(0x67);
    const uint16_t segment = uint16_t(handler.address >> 16);
    if (segment == 0) return false;
    static const char kName[] = "EMMXXXX0";
    rt::far_ptr<char> name(segment, 0x0A);
    for (int i = 0; i < 8; ++i) {
        if (name[i] != kName[i]) return false;
    }
    rt::REGS r{};
    r.h.ah = 0x46;
    rt::int86(0x67, &r, &r);
    return r.h.ah == 0 && r.h.al >= 0x40;
}

bool EmsMove(uint16_t segment, uint16_t paragraphs, bool to_ems) {
    const uint32_t length = uint32_t(paragraphs) * 16;
    if (length == 0) return true;
    SwapEmsMove& m = cb->ems_move;
    m.length = length;
    const uint16_t page = uint16_t(cb->save_offset / kEmsPageBytes);
    const uint16_t offset = uint16_t(cb->save_offset % kEmsPageBytes);
    m.source_type = to_ems ? 0 : 1;
    const uint16_t handle = cb->handle;
    m.source_handle = to_ems ? uint16_t(0) : handle;
    m.source_offset = to_ems ? 0 : offset;
    m.source_segment = to_ems ? segment : page;
    m.dest_type = to_ems ? 1 : 0;
    m.dest_handle = to_ems ? handle : uint16_t(0);
    m.dest_offset = to_ems ? offset : 0;
    m.dest_segment = to_ems ? page : segment;
    rt::REGS r{};
    rt::SREGS s{};
    r.x.ax = 0x5700;
    r.x.si = OffsetOf(&cb->ems_move);
    s.ds = cb_segment;
    rt::int86x(0x67, &r, &r, &s);
    if (r.h.ah != 0) return false;
    cb->save_offset += length;
    return true;
}

void EmsFree() {
    rt::REGS r{};
    r.h.ah = 0x45;
    r.x.dx = cb->handle;
    rt::int86(0x67, &r, &r);
}

bool SaveToEms() {
    if (!EmsPresent()) return false;
    rt::REGS r{};
    r.h.ah = 0x43;
    r.x.bx = uint16_t(cb->total_save_size / 1024 + 1);
    rt::int86(0x67, &r, &r);
    if (r.h.ah != 0) return false;
    cb->handle = r.x.dx;
    cb->save_offset = 0;
    if (!ForEachPiece([](uint16_t seg, uint16_t size) { return EmsMove(seg, size, true); })) {
        EmsFree();
        return false;
    }
    return true;
}

bool RestoreFromEms() {
    cb->save_offset = 0;
    bool ok = ForEachPiece([](uint16_t seg, uint16_t size) { return EmsMove(seg, size, false); });
    EmsFree();
    return ok;
}

// --- The swap file -----------------------------------------------------------------------

// One piece in whole chunks of 32,768 bytes and a last chunk of what remains (possibly
// nothing). A transfer that moves fewer bytes than asked is a failure.
bool FilePiece(uint16_t segment, uint16_t paragraphs, bool write) {
    const uint16_t function = write ? 0x4000 : 0x3F00;
    auto transfer = [&](uint16_t seg, uint16_t bytes) {
        // Writing nothing is the last write of a piece; reading nothing reads nothing.
        Call c = Dos(function, cb->handle, bytes, 0, seg);
        if (write && SwapWriteCount < kSwapWriteLog) SwapWriteLengths[SwapWriteCount++] = bytes;
        return !c.carry && c.r.x.ax == bytes;
    };
    while (paragraphs >= kSwapChunkParagraphs) {
        if (!transfer(segment, kChunkBytes)) return false;
        segment = uint16_t(segment + kSwapChunkParagraphs);
        paragraphs = uint16_t(paragraphs - kSwapChunkParagraphs);
    }
    return transfer(segment, uint16_t(paragraphs * 16));
}

bool SaveToFile() {
    SwapWriteCount = 0;
    Call create = Dos(0x3C00, 0, kHiddenAttribute, OffsetOf(cb->swap_path), cb_segment);
    if (create.carry) return false;
    cb->handle = create.r.x.ax;
    bool ok = ForEachPiece([](uint16_t seg, uint16_t size) { return FilePiece(seg, size, true); });
    ok = !Dos(0x3E00, cb->handle).carry && ok;
    // A half-written image is of no use: it goes rather than linger hidden.
    if (!ok) Dos(0x4100, 0, 0, OffsetOf(cb->swap_path), cb_segment);
    return ok;
}

bool RestoreFromFile() {
    Call open = Dos(0x3D00 | kOpenReadWriteShared, 0, 0, OffsetOf(cb->swap_path), cb_segment);
    bool ok = !open.carry;
    if (ok) {
        cb->handle = open.r.x.ax;
        ok = ForEachPiece([](uint16_t seg, uint16_t size) { return FilePiece(seg, size, false); });
        ok = !Dos(0x3E00, cb->handle).carry && ok;
    }
    Dos(0x4100, 0, 0, OffsetOf(cb->swap_path), cb_segment);
    return ok;
}

// --- The steps ---------------------------------------------------------------------------

void CopyArguments(const char* program, const char* arguments) {
    std::memset(cb->program_path, 0, sizeof cb->program_path);
    std::strncpy(cb->program_path, program != nullptr ? program : "", sizeof cb->program_path - 1);
    const char* args = arguments != nullptr ? arguments : "";
    size_t length = std::strlen(args);
    if (length > kSwapTailRoom) length = kSwapTailRoom;
    std::memcpy(cb->tail, args, length);
    cb->tail[length] = '\r';
    cb->tail_length = uint8_t(length);
}

// The two file control blocks from the first two words of the tail.
void ParseFileControlBlocks() {
    std::memset(cb->fcb1, 0, sizeof cb->fcb1);
    std::memset(cb->fcb2, 0, sizeof cb->fcb2);
    std::memset(cb->fcb1 + 1, ' ', 11);
    std::memset(cb->fcb2 + 1, ' ', 11);
    int at = 0;
    const int end = cb->tail_length;
    auto blank = [&](int i) { return cb->tail[i] == ' ' || cb->tail[i] == '\t'; };
    auto parse = [&](uint8_t* fcb) {
        while (at < end && blank(at)) ++at;
        if (at >= end) return;
        rt::REGS r{};
        rt::SREGS s{};
        r.x.ax = 0x2900;
        r.x.si = uint16_t(OffsetOf(cb->tail) + at);
        r.x.di = OffsetOf(fcb);
        s.ds = s.es = cb_segment;
        rt::int86x(0x21, &r, &r, &s);
        // The next word starts after the run of blanks that ends this one.
        at = r.x.si - OffsetOf(cb->tail);
        while (at < end && !blank(at)) ++at;
    };
    parse(cb->fcb1);
    parse(cb->fcb2);
    cb->exec.environment = 0;
    cb->exec.tail_offset = OffsetOf(&cb->tail_length);
    cb->exec.tail_segment = cb_segment;
    cb->exec.fcb1_offset = OffsetOf(cb->fcb1);
    cb->exec.fcb1_segment = cb_segment;
    cb->exec.fcb2_offset = OffsetOf(cb->fcb2);
    cb->exec.fcb2_segment = cb_segment;
}

// The swap file's fully qualified name; false when it cannot be formed or does not fit.
bool QualifySwapPath(const char* swap_file) {
    // The private stack is free scratch space before the switch.
    char* name = reinterpret_cast<char*>(cb->private_stack);
    char* full = name + 128;
    std::memset(cb->private_stack, 0, sizeof cb->private_stack);
    std::strncpy(name, swap_file != nullptr ? swap_file : "", 127);
    rt::REGS r{};
    rt::SREGS s{};
    r.h.ah = 0x60;
    r.x.si = OffsetOf(name);
    r.x.di = OffsetOf(full);
    s.ds = s.es = cb_segment;
    rt::int86x(0x21, &r, &r, &s);
    std::memset(cb->swap_path, 0, sizeof cb->swap_path);
    if (r.x.cflag != 0 || std::strlen(full) >= sizeof cb->swap_path) return false;
    std::strcpy(cb->swap_path, full);
    return true;
}

// Records the program's block and the blocks it owns after it. False when the chain is
// not as expected, or holds more blocks than the table: those could not be saved.
bool MeasureMemory() {
    const Mcb own = ReadMcb(uint16_t(cb->prefix_segment - 1));
    if (own.owner != cb->prefix_segment || own.size < kSwapResidentParagraphs) return false;
    cb->starting_size = own.size;
    cb->save_start = uint16_t(cb->prefix_segment + kSwapResidentParagraphs);
    cb->resident_size = uint16_t(cb->save_start - cb->prefix_segment);
    cb->main_save_size = uint16_t(cb->starting_size - cb->resident_size);
    cb->extra_count = 0;
    uint32_t total = cb->main_save_size;
    uint16_t at = uint16_t(cb->prefix_segment - 1);
    Mcb block = own;
    while (block.type != 'Z') {
        at = uint16_t(at + 1 + block.size);
        block = ReadMcb(at);
        if (block.type != 'M' && block.type != 'Z') return false;
        if (block.owner != cb->prefix_segment) continue;
        if (cb->extra_count == kSwapExtraBlocks) return false;
        cb->extra[cb->extra_count++] = {uint16_t(at + 1), block.size};
        total += block.size;
    }
    if (total > 0xFFFF) return false;
    cb->total_save_size = uint16_t(total);
    return true;
}

bool Save() {
    if (SaveToXms()) {
        cb->restore_method = kSwapXms;
    } else if (SaveToEms()) {
        cb->restore_method = kSwapEms;
    } else if (SaveToFile()) {
        cb->restore_method = kSwapDisk;
    } else {
        return false;
    }
    return true;
}

// Frees the extra blocks; the count of those freed comes back through freed.
bool Shrink(int* freed) {
    *freed = 0;
    if (Dos(0x4A00, cb->resident_size, 0, 0, 0, cb->prefix_segment).carry) return false;
    for (int i = 0; i < cb->extra_count; ++i) {
        if (Dos(0x4900, 0, 0, 0, 0, cb->extra[i].segment).carry) return false;
        ++*freed;
    }
    return true;
}

// Takes back the program's block and the first `blocks` extra blocks at their segments. A
// free block below a recorded segment (a hole the heap had) is filled while the search goes
// on, then given back.
bool Regrow(int blocks) {
    if (Dos(0x4A00, cb->starting_size, 0, 0, 0, cb->prefix_segment).carry) return false;
    uint16_t fillers[kSwapExtraBlocks];
    int filler_count = 0;
    bool ok = true;
    for (int i = 0; i < blocks && ok; ++i) {
        const uint16_t wanted = cb->extra[i].segment;
        Call c = Dos(0x4800, cb->extra[i].size);
        if (!c.carry && c.r.x.ax < wanted && filler_count < kSwapExtraBlocks) {
            // The hole runs up to the recorded block's header: fill exactly that, try again.
            const uint16_t hole = c.r.x.ax;
            Dos(0x4900, 0, 0, 0, 0, hole);
            Call filler = Dos(0x4800, uint16_t(wanted - hole - 1));
            if (!filler.carry) fillers[filler_count++] = filler.r.x.ax;
            c = Dos(0x4800, cb->extra[i].size);
        }
        if (c.carry) {
            ok = false;
        } else if (c.r.x.ax != wanted) {
            Dos(0x4900, 0, 0, 0, 0, c.r.x.ax);
            ok = false;
        }
    }
    for (int i = 0; i < filler_count; ++i) Dos(0x4900, 0, 0, 0, 0, fillers[i]);
    return ok;
}

bool Restore() {
    switch (cb->restore_method) {
        case kSwapXms:
            return RestoreFromXms();
        case kSwapEms:
            return RestoreFromEms();
        case kSwapDisk:
            return RestoreFromFile();
        default:
            return false;
    }
}

[[noreturn]] void ReloadFailed() {
    Dos(0x4000, 2, cb->message_length, OffsetOf(cb->message), cb_segment);
    Dos(0x4C00 | 0xFF);
    for (;;) {
    }
}

void SwitchStack(bool to_private) {
    // The program's own stack is native and lies outside the machine's memory, so the
    // switch records where the caller was and nothing has to move.
    rt::disable();
    if (to_private) {
        rt::SREGS s{};
        rt::segread(&s);
        cb->caller_ss = s.ss;
        cb->caller_sp = 0;
    }
    rt::enable();
}

void RunChild() {
    Call run =
        Dos(0x4B00, OffsetOf(&cb->exec), 0, OffsetOf(cb->program_path), cb_segment, cb_segment);
    if (run.carry) {
        cb->result = kSwapNotStarted;
        cb->child_code = uint8_t(run.r.x.ax);
        return;
    }
    cb->child_code = Dos(0x4D00).r.h.al;
}

}  // namespace

SwapControlBlock* SWAP_ControlBlock() {
    const uint16_t psp = Dos(0x6200).r.x.bx;
    return rt::far_ptr<SwapControlBlock>(psp, kSwapBlockOffset).native();
}

int16_t SWAP_Exec(const char* program, const char* arguments, uint8_t* child_code,
                  const char* swap_file) {
    cb = SWAP_ControlBlock();
    cb_segment = Dos(0x6200).r.x.bx;
    std::memcpy(cb->message, kReloadMessage, sizeof cb->message);
    cb->message_length = sizeof cb->message;
    CopyArguments(program, arguments);
    ParseFileControlBlocks();
    const bool swap_path_ok = QualifySwapPath(swap_file);
    cb->result = kSwapOk;
    cb->child_code = 0;
    cb->restore_method = kSwapNone;
    SwitchStack(true);

    cb->prefix_segment = cb_segment;
    int freed = 0;
    if (!MeasureMemory()) {
        cb->result = kSwapNoRearrange;
    } else if (!swap_path_ok || !Save()) {
        cb->result = kSwapNoPlace;
    } else if (!Shrink(&freed)) {
        // Nothing was overwritten yet: the blocks come back and the image with them.
        cb->result = kSwapNoRearrange;
        if (!Regrow(freed) || !Restore()) ReloadFailed();
    } else {
        RunChild();
        if (!Regrow(cb->extra_count) || !Restore()) ReloadFailed();
    }

    SwitchStack(false);
    if (child_code != nullptr) *child_code = cb->child_code;
    return int16_t(cb->result);
}
