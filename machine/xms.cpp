/*
 * Answers extended-memory calls in native code, keeping each block's contents in a host vector and
 * its place in extended memory as bookkeeping. InstallXms binds one ExtendedMemory to the entry
 * point; CallXms finds that entry through interrupt 2Fh and runs its handler. Call then passes the
 * registers to Dispatch, which picks a function by AH, and turns a nonzero result into AX = 0 with
 * the code in BL. The functions share one handle table whose used blocks must not overlap and must
 * end within total_kb_, which Allocate and Reallocate ensure through Fits.
 */
#include "machine/xms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "machine/machine.h"

namespace pc {

namespace {

constexpr uint16_t kVersion = 0x0300;
constexpr uint16_t kRevision = 0x0395;
constexpr uint32_t kKilobyte = 1024;
constexpr uint8_t kMaxLocks = 0xFF;

// In a used slot bytes.size() equals size_kb * 1024, so the two must change together. A size of 0
// is legal and still takes up a handle.
struct Block {
    bool used = false;
    uint32_t start_kb = 0;  // where it lies in extended memory, for lock and fragmentation
    uint32_t size_kb = 0;
    uint8_t locks = 0;
    std::vector<uint8_t> bytes;
};

// One end of a move: a block's bytes, or conventional memory through the bus.
struct Place {
    // Borrowed from the block's vector, so it must not be kept past the move: Free and Reallocate
    // can invalidate it.
    uint8_t* block = nullptr;  // null for conventional memory
    uint32_t start = 0;        // offset in the block, or linear address
};

class ExtendedMemory {
  public:
    explicit ExtendedMemory(Machine& machine)
        : machine_(machine), total_kb_(std::min(machine.profile().xms_kb, kXmsMaxKb)) {}

    void Call(Registers& r) {
        uint8_t error = Dispatch(r);
        // Only AX and BL are overwritten on failure, so other results set by the function, such as
        // DX = 0 from 10h, still reach the caller.
        if (error != 0) {
            r.ax = 0;
            r.set_bl(error);
        }
    }

  private:
    // Returns 0 with AX = 1 (or the function's own results) set, or an error code.
    uint8_t Dispatch(Registers& r) {
        switch (r.ah()) {
            case 0x00:
                r.ax = kVersion;
                r.bx = kRevision;
                r.dx = 1;  // the high memory area exists
                return 0;
            case 0x01:
                if (hma_taken_) return xmserr::kHmaInUse;
                hma_taken_ = true;
                return Done(r);
            case 0x02:
                if (!hma_taken_) return xmserr::kHmaNotAllocated;
                hma_taken_ = false;
                return Done(r);
            case 0x03:
                a20_global_ = true;
                return Done(r);
            case 0x04:
                a20_global_ = false;
                // The global flag is cleared even when this reports an error; the error only says
                // that local enables still hold the line on.
                return a20_local_ > 0 ? xmserr::kA20StillEnabled : Done(r);
            case 0x05:
                ++a20_local_;
                return Done(r);
            case 0x06:
                // Local enables nest, and the count stops at 0 so that a surplus disable can't
                // cancel a later enable. The drop stands even if the result is 94h: with the
                // global flag set, one 05h followed by 06h reports that error.
                if (a20_local_ > 0) --a20_local_;
                return A20Enabled() ? xmserr::kA20StillEnabled : Done(r);
            case 0x07:
                r.ax = A20Enabled() ? 1 : 0;
                r.set_bl(0);
                return 0;
            case 0x08:
                return QueryFree(r);
            case 0x09:
                return Allocate(r);
            case 0x0A:
                return Free(r);
            case 0x0B:
                return Move(r);
            case 0x0C:
                return Lock(r);
            case 0x0D:
                return Unlock(r);
            case 0x0E:
                return Info(r);
            case 0x0F:
                return Reallocate(r);
            case 0x10:
                r.dx = 0;  // largest upper memory block available
                return xmserr::kNoUmbs;
            case 0x11:
            case 0x12:
                return xmserr::kBadUmb;
            default:
                return xmserr::kNotImplemented;
        }
    }

    static uint8_t Done(Registers& r) {
        r.ax = 1;
        r.set_bl(0);
        return 0;
    }

    bool A20Enabled() const { return a20_global_ || a20_local_ > 0; }

    // --- blocks and their layout ---

    Block* Find(uint16_t handle) {
        // Handles are slot numbers plus one, so 1 to 32 are valid and 0 stays free to mean
        // conventional memory in a move.
        if (handle == 0 || handle > kXmsHandles) return nullptr;
        Block& b = blocks_[handle - 1];
        return b.used ? &b : nullptr;
    }

    int FreeHandles() const {
        return int(
            std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return !b.used; }));
    }

    uint32_t UsedKb() const {
        uint32_t sum = 0;
        for (const Block& b : blocks_) sum += b.used ? b.size_kb : 0;
        return sum;
    }

    // Whether [start, start + size) is inside extended memory and clear of other blocks.
    bool Fits(uint32_t start, uint32_t size, const Block* ignore) const {
        if (start + size > total_kb_) return false;
        for (const Block& b : blocks_) {
            if (!b.used || &b == ignore || b.size_kb == 0 || size == 0) continue;
            // Both ranges exclude their end, so blocks may touch. Against a block at 100 to 200, a
            // request for 50 at 200 is clear, while one at 180 clashes because 180 < 200 and 100 <
            // 230.
            if (start < b.start_kb + b.size_kb && b.start_kb < start + size) return false;
        }
        return true;
    }

    // First fit: free space begins at 0 or where a block ends.
    bool FindSpace(uint32_t size, const Block* ignore, uint32_t* start) const {
        std::vector<uint32_t> candidates{0};
        for (const Block& b : blocks_) {
            if (b.used && &b != ignore) candidates.push_back(b.start_kb + b.size_kb);
        }
        // Slots are not in address order, so sorting is what makes the lowest gap that fits win.
        std::sort(candidates.begin(), candidates.end());
        for (uint32_t c : candidates) {
            if (Fits(c, size, ignore)) {
                *start = c;
                return true;
            }
        }
        return false;
    }

    uint32_t LargestFreeKb() const {
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        for (const Block& b : blocks_) {
            // Empty blocks must stay out: one may keep a start that now lies inside another block.
            // With a block at 10 to 30 and an empty one at 20, begin - at below would be 20 - 30
            // and wrap to a huge gap.
            if (b.used && b.size_kb > 0) spans.emplace_back(b.start_kb, b.start_kb + b.size_kb);
        }
        std::sort(spans.begin(), spans.end());
        uint32_t largest = 0, at = 0;
        for (auto [begin, end] : spans) {
            largest = std::max(largest, begin - at);
            at = end;
        }
        return std::max(largest, total_kb_ - at);
    }

    uint8_t QueryFree(Registers& r) {
        uint32_t largest = LargestFreeKb();
        r.ax = uint16_t(largest);
        // The total can exceed the largest gap. With 1000 KB and one block at 100 to 200, AX is
        // 800 and DX is 900.
        r.dx = uint16_t(total_kb_ - UsedKb());
        if (largest == 0) {
            r.dx = 0;
            return xmserr::kAllAllocated;
        }
        r.set_bl(0);
        return 0;
    }

    uint8_t Allocate(Registers& r) {
        uint32_t size = r.dx;
        uint32_t start = 0;
        // Space is checked before handles, so when both have run out the caller gets A0h, not A1h.
        // A request for 0 KB passes even with memory full, as an empty range clashes with nothing.
        if (!FindSpace(size, nullptr, &start)) return xmserr::kAllAllocated;
        for (int i = 0; i < kXmsHandles; ++i) {
            Block& b = blocks_[i];
            if (b.used) continue;
            b.used = true;
            b.start_kb = start;
            b.size_kb = size;
            b.locks = 0;
            b.bytes.assign(size_t(size) * kKilobyte, 0);
            Done(r);
            r.dx = uint16_t(i + 1);
            return 0;
        }
        return xmserr::kNoHandles;
    }

    uint8_t Free(Registers& r) {
        Block* b = Find(r.dx);
        if (b == nullptr) return xmserr::kBadHandle;
        if (b->locks > 0) return xmserr::kLocked;
        *b = Block{};
        return Done(r);
    }

    uint8_t Reallocate(Registers& r) {
        Block* b = Find(r.dx);
        if (b == nullptr) return xmserr::kBadHandle;
        if (b->locks > 0) return xmserr::kLocked;
        uint32_t size = r.bx;
        // Passing b as the block to ignore lets it overlap its own old range. With A at 0 to 100,
        // B at 100 to 200 and 1000 KB in all, growing A to 300 fails in place and at 0, then lands
        // at 200. Only start_kb moves; the contents stay in the vector, with any added bytes
        // zeroed.
        uint32_t start = b->start_kb;
        // Grows in place when the space after it is free, else moves to the first gap.
        if (!Fits(start, size, b) && !FindSpace(size, b, &start)) return xmserr::kAllAllocated;
        b->start_kb = start;
        b->size_kb = size;
        b->bytes.resize(size_t(size) * kKilobyte, 0);
        return Done(r);
    }

    uint8_t Lock(Registers& r) {
        Block* b = Find(r.dx);
        if (b == nullptr) return xmserr::kBadHandle;
        // Without this test the byte would wrap from 255 to 0, and a locked block could then be
        // freed or moved.
        if (b->locks == kMaxLocks) return xmserr::kLockCountOverflow;
        ++b->locks;
        // A block at 64 KB gives 110000h + 10000h = 120000h, returned as DX = 0012h and BX =
        // 0000h. Free and Reallocate refuse locked blocks, so the address holds until the last
        // unlock.
        uint32_t address = kXmsBaseAddress + b->start_kb * kKilobyte;
        Done(r);
        r.dx = uint16_t(address >> 16);
        r.bx = uint16_t(address);
        return 0;
    }

    uint8_t Unlock(Registers& r) {
        Block* b = Find(r.dx);
        if (b == nullptr) return xmserr::kBadHandle;
        if (b->locks == 0) return xmserr::kNotLocked;
        --b->locks;
        return Done(r);
    }

    uint8_t Info(Registers& r) {
        Block* b = Find(r.dx);
        if (b == nullptr) return xmserr::kBadHandle;
        // Done is not used here because BL carries the free handle count instead of 0.
        r.ax = 1;
        r.set_bh(b->locks);
        r.set_bl(uint8_t(FreeHandles()));
        r.dx = uint16_t(b->size_kb);
        return 0;
    }

    // --- 0Bh: move between blocks and conventional memory ---

    // Resolves one end of the move; handle 0 takes the offset as a segment:offset pointer.
    bool Resolve(uint16_t handle, uint32_t offset, uint32_t length, Place* place, uint8_t* error,
                 uint8_t bad_handle, uint8_t bad_offset) {
        if (handle == 0) {
            uint32_t linear = Linear(uint16_t(offset >> 16), uint16_t(offset));
            if (linear + length > kMemorySize) {
                *error = bad_offset;
                return false;
            }
            *place = {nullptr, linear};
            return true;
        }
        Block* b = Find(handle);
        if (b == nullptr) {
            *error = bad_handle;
            return false;
        }
        // This has to come before the length test, whose subtraction would wrap for an offset past
        // the end. An offset equal to the size passes, but then only length 0 does.
        if (offset > b->bytes.size()) {
            *error = bad_offset;
            return false;
        }
        if (length > b->bytes.size() - offset) {
            *error = xmserr::kBadLength;
            return false;
        }
        *place = {b->bytes.data(), offset};
        return true;
    }

    // DS:SI points to a 16-byte packed table: length at 0, source handle at 4 and offset at 6,
    // destination handle at 10 and offset at 12. Both ends are resolved before a byte is written,
    // so a rejected move changes nothing, and a source error is reported ahead of a destination
    // error.
    uint8_t Move(Registers& r) {
        uint32_t at = Linear(r.ds, r.si);
        uint32_t length = ReadDword(at);
        uint16_t source_handle = machine_.Read16(at + 4);
        uint32_t source_offset = ReadDword(at + 6);
        uint16_t dest_handle = machine_.Read16(at + 10);
        uint32_t dest_offset = ReadDword(at + 12);
        if (length % 2 != 0) return xmserr::kBadLength;
        Place source, dest;
        uint8_t error = 0;
        if (!Resolve(source_handle, source_offset, length, &source, &error,
                     xmserr::kBadSourceHandle, xmserr::kBadSourceOffset) ||
            !Resolve(dest_handle, dest_offset, length, &dest, &error, xmserr::kBadDestHandle,
                     xmserr::kBadDestOffset)) {
            return error;
        }
        // Tested after Resolve, so an empty move with a bad handle still fails. An empty block's
        // data() may be null, which Place reads as conventional memory, but such a block admits
        // only length 0 and so goes no further.
        if (length == 0) return Done(r);
        // Overlapping moves come out as if the bytes went through a buffer.
        if (source.block != nullptr && dest.block != nullptr) {
            std::memmove(dest.block + dest.start, source.block + source.start, length);
        } else {
            // The source is read in full before the first write, which keeps overlapping ranges in
            // conventional memory intact.
            std::vector<uint8_t> buffer(length);
            for (uint32_t i = 0; i < length; ++i) {
                buffer[i] = source.block != nullptr ? source.block[source.start + i]
                                                    : machine_.Read8(source.start + i);
            }
            for (uint32_t i = 0; i < length; ++i) {
                if (dest.block != nullptr) {
                    dest.block[dest.start + i] = buffer[i];
                } else {
                    machine_.Write8(dest.start + i, buffer[i]);
                }
            }
        }
        return Done(r);
    }

    uint32_t ReadDword(uint32_t at) {
        return uint32_t(machine_.Read16(at)) | uint32_t(machine_.Read16(at + 2)) << 16;
    }

    Machine& machine_;
    const uint32_t total_kb_;
    std::array<Block, kXmsHandles> blocks_{};
    bool hma_taken_ = false;
    // The bus always reaches the high memory area; this is what the calls report.
    bool a20_global_ = true;
    int a20_local_ = 0;
};

}  // namespace

bool XmsInstalled(const Machine& machine) {
    return machine.NativeAt(kXmsEntry) != nullptr;
}

void InstallXms(Machine& machine) {
    if (machine.profile().xms_kb == 0 || XmsInstalled(machine)) return;
    // Copies of the handler share this one manager, and with it the handle table and A20 state. It
    // holds a reference to the machine, which must outlive it.
    auto manager = std::make_shared<ExtendedMemory>(machine);
    machine.BindNative(kXmsEntry, [manager](Registers& r) { manager->Call(r); });
}

void CallXms(Machine& machine, Registers& regs) {
    // A separate register set keeps the query from disturbing the caller's arguments in regs.
    Registers query;
    query.ax = 0x4310;
    machine.Interrupt(0x2F, query);
    const uint32_t entry = uint32_t(query.es) << 16 | query.bx;
    const NativeHandler* handler = entry != 0 ? machine.NativeAt(entry) : nullptr;
    if (handler == nullptr) {
        regs.ax = 0;
        regs.set_bl(xmserr::kNotImplemented);
        return;
    }
    // Runs a copy, so the call does not depend on the machine's stored handler staying in place
    // meanwhile.
    NativeHandler call = *handler;
    call(regs);
}

}  // namespace pc
