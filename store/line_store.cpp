#include "store/line_store.h"

#include <algorithm>
#include <cstring>

#include "runtime/dos.h"
#include "runtime/far.h"

int16_t PictureColumns = 0;
int16_t LinesPerPage = 0;
int32_t PictureLength = 0;
int16_t PageCount = 0;
uint16_t NominalLines = 0;
const LineLimitValue LineLimit{};

namespace {

constexpr int32_t kHalfRoom = 16384;  // one expanded-memory page, one physical page
constexpr int kPhysicalPages = 4;
constexpr int kFallbackPages = 8;
// P is at most 8192 KB / 16 KB, so the handle never holds more than twice that.
constexpr int32_t kMaxBlocks = 2 * 512;
constexpr int32_t kNoBlock = -1;  // physical page unmapped
constexpr int32_t kUnknown = -2;  // physical page holding something we did not map
constexpr uint8_t kEmsInterrupt = 0x67;
constexpr uint8_t kMoreThanTotal = 0x87;  // the manager's own answer to a request too large

enum class Backing { None, Ems, Fallback };

}  // namespace

static Backing StoreBacking = Backing::None;

// Expanded memory: the handle's blocks are pages 0..P-1, then (when the handle grew) their
// upper halves, page n's at block n + UpperOffset.
static uint16_t EmsHandle = 0;
static uint16_t FrameSegment = 0;
static int32_t EmsBlocks = 0;
static int32_t UpperOffset = 0;
static int32_t MappedBlock[kPhysicalPages] = {kUnknown, kUnknown, kUnknown, kUnknown};
// Blocks that may hold something other than zeros: mapped since the last clear. Clearing
// only these keeps LS_Clear from mapping every page of a large store for each picture.
static bool Dirty[kMaxBlocks];

static rt::far_void FallbackBlock[kFallbackPages];
static int32_t FallbackRoom[kFallbackPages];

// Counts over the whole process, across runs, so an old number never names a new picture.
static uint32_t PictureSerial = 0;

static int32_t CurrentPage = 0;
static bool CurrentValid = false;
// Where the current page points when the selected page does not exist.
static uint8_t ScratchPage[kStorePageRoom];

// How many 16 KB halves a page of the current geometry needs (1 or 2); 0 when it is no
// geometry at all or needs more than a page can ever hold.
static int32_t PageSpan() {
    if (PictureColumns <= 0 || LinesPerPage <= 0) return 0;
    const int32_t need = int32_t(LinesPerPage) * (2 * int32_t(PictureColumns) + 4);
    if (need <= kHalfRoom) return 1;
    if (need <= kStorePageRoom) return 2;
    return 0;
}

// How many pages, from page 0 on, have room for `span` halves.
static int32_t PagesFor(int32_t span) {
    if (span == 0) return 0;
    switch (StoreBacking) {
        case Backing::Ems:
            return span == 1 ? std::min<int32_t>(PageCount, EmsBlocks)
                             : std::min<int32_t>(PageCount, UpperOffset);
        case Backing::Fallback: {
            int32_t n = 0;
            while (n < PageCount && n < kFallbackPages && FallbackRoom[n] >= span * kHalfRoom) {
                ++n;
            }
            return n;
        }
        case Backing::None:
            break;
    }
    return 0;
}

LineLimitValue::operator int32_t() const {
    return PagesFor(PageSpan()) * int32_t(LinesPerPage);
}

static bool PageExists(int32_t n) {
    if (n < 0 || n >= PageCount) return false;
    if (StoreBacking == Backing::Ems) return n < EmsBlocks;
    if (StoreBacking == Backing::Fallback) return n < kFallbackPages && FallbackRoom[n] > 0;
    return false;
}

static int32_t UpperBlock(int32_t page) {
    if (UpperOffset <= 0 || page < 0 || page >= UpperOffset) return kNoBlock;
    return page + UpperOffset;
}

static uint8_t* Frame() {
    return rt::far_ptr<uint8_t>(FrameSegment, 0).native();
}

// Function 44h, skipped when the physical page already shows that block.
static bool MapPhysical(int physical, int32_t block) {
    if (MappedBlock[physical] == block) return true;
    rt::REGS r{};
    r.h.ah = 0x44;
    r.h.al = uint8_t(physical);
    r.x.bx = block == kNoBlock ? 0xFFFF : uint16_t(block);
    r.x.dx = EmsHandle;
    rt::int86(kEmsInterrupt, &r, &r);
    if (r.h.ah != 0) {
        MappedBlock[physical] = kUnknown;
        return false;
    }
    MappedBlock[physical] = block;
    if (block >= 0) Dirty[block] = true;
    return true;
}

static bool MapAll(const int32_t (&wanted)[kPhysicalPages]) {
    bool ok = true;
    for (int p = 0; p < kPhysicalPages; ++p) ok = MapPhysical(p, wanted[p]) && ok;
    return ok;
}

static bool MapCurrent() {
    const int32_t wanted[kPhysicalPages] = {CurrentPage, UpperBlock(CurrentPage), kNoBlock,
                                            kNoBlock};
    return MapAll(wanted);
}

int16_t LS_SelectPage(int32_t n) {
    CurrentPage = n;
    CurrentValid = PageExists(n);
    if (CurrentValid && StoreBacking == Backing::Ems) CurrentValid = MapCurrent();
    if (!CurrentValid) std::memset(ScratchPage, 0, sizeof ScratchPage);
    return CurrentValid ? 0 : -1;
}

uint8_t* LS_Page() {
    if (!CurrentValid) return ScratchPage;
    if (StoreBacking == Backing::Fallback) {
        return FallbackBlock[CurrentPage].native<uint8_t>();
    }
    // The read window may have taken the frame since the page was selected.
    if (MappedBlock[0] != CurrentPage || MappedBlock[1] != UpperBlock(CurrentPage)) {
        if (!MapCurrent()) {
            CurrentValid = false;
            std::memset(ScratchPage, 0, sizeof ScratchPage);
            return ScratchPage;
        }
    }
    return Frame();
}

int16_t LS_MapReadWindow(int32_t n) {
    const int32_t span = std::max<int32_t>(PageSpan(), 1);
    const int32_t pages = PagesFor(span);
    if (n < 0 || n >= pages) return -1;
    if (StoreBacking != Backing::Ems) return 0;
    int32_t wanted[kPhysicalPages];
    if (span == 1) {
        for (int p = 0; p < kPhysicalPages; ++p) wanted[p] = n + p < pages ? n + p : kNoBlock;
    } else {
        for (int k = 0; k < kPhysicalPages / 2; ++k) {
            const bool there = n + k < pages;
            wanted[2 * k] = there ? n + k : kNoBlock;
            wanted[2 * k + 1] = there ? UpperBlock(n + k) : kNoBlock;
        }
    }
    return MapAll(wanted) ? 0 : -1;
}

// The physical page where `page` is addressable in full, or -1.
static int FindMapped(int32_t page, int32_t span) {
    for (int p = 0; p < kPhysicalPages; ++p) {
        if (MappedBlock[p] != page) continue;
        if (span == 1) return p;
        if (p + 1 < kPhysicalPages && MappedBlock[p + 1] == UpperBlock(page)) return p;
    }
    return -1;
}

ScreenCell* LS_Line(int32_t n) {
    if (n < 0 || n >= int32_t(LineLimit)) return nullptr;
    const int32_t page = n / LinesPerPage;
    const int32_t offset = (n % LinesPerPage) * (2 * int32_t(PictureColumns) + 4);
    if (StoreBacking == Backing::Fallback) {
        return reinterpret_cast<ScreenCell*>(FallbackBlock[page].native<uint8_t>() + offset);
    }
    const int32_t span = PageSpan();
    int physical = FindMapped(page, span);
    if (physical < 0) {
        if (LS_MapReadWindow(page) != 0) return nullptr;
        physical = 0;
    }
    return reinterpret_cast<ScreenCell*>(Frame() + physical * kHalfRoom + offset);
}

uint32_t LS_PictureSerial() {
    return PictureSerial;
}

uint8_t PictureCut = 0;
int32_t PictureCutAt = 0;

void LS_MarkCut(int32_t first_line_left_out) {
    PictureCut = 1;
    PictureCutAt = first_line_left_out;
}

void LS_Clear() {
    ++PictureSerial;
    PictureCut = 0;
    PictureCutAt = 0;
    if (StoreBacking == Backing::Fallback) {
        for (int i = 0; i < kFallbackPages; ++i) {
            if (FallbackRoom[i] > 0) {
                std::memset(FallbackBlock[i].native<uint8_t>(), 0, size_t(FallbackRoom[i]));
            }
        }
    } else if (StoreBacking == Backing::Ems) {
        // Four blocks at a time through the whole frame; all four are mapped before any is
        // written, so a block briefly shown twice never holds two different contents.
        int32_t group[kPhysicalPages];
        int filled = 0;
        auto clear_group = [&]() {
            for (int p = filled; p < kPhysicalPages; ++p) group[p] = kNoBlock;
            MapAll(group);
            for (int p = 0; p < filled; ++p) {
                if (MappedBlock[p] == group[p]) std::memset(Frame() + p * kHalfRoom, 0, kHalfRoom);
            }
            filled = 0;
        };
        for (int32_t b = 0; b < EmsBlocks; ++b) {
            if (!Dirty[b]) continue;
            group[filled++] = b;
            if (filled == kPhysicalPages) clear_group();
        }
        if (filled > 0) clear_group();
        // What stays mapped can still be written; everything else is zero now.
        std::fill(std::begin(Dirty), std::end(Dirty), false);
        for (int32_t block : MappedBlock) {
            if (block >= 0) Dirty[block] = true;
        }
    }
    LS_SelectPage(0);
}

uint8_t LS_AllocateEms(uint16_t frame_segment, int16_t pages, int16_t keep_free) {
    LS_ReleaseStore();
    if (pages > kMaxBlocks / 2) return kMoreThanTotal;
    rt::REGS r{};
    r.h.ah = 0x43;
    r.x.bx = uint16_t(std::max<int16_t>(pages, 0));
    rt::int86(kEmsInterrupt, &r, &r);
    if (r.h.ah != 0) return r.h.ah;
    StoreBacking = Backing::Ems;
    EmsHandle = r.x.dx;
    FrameSegment = frame_segment;
    PageCount = pages;
    EmsBlocks = pages;
    UpperOffset = pages / 2;
    // Room for the upper halves, unless that would eat pages that must stay free.
    r = rt::REGS{};
    r.h.ah = 0x42;
    rt::int86(kEmsInterrupt, &r, &r);
    if (r.h.ah == 0 && int32_t(r.x.bx) >= int32_t(pages) + keep_free &&
        2 * int32_t(pages) <= kMaxBlocks) {
        rt::REGS grow{};
        grow.h.ah = 0x51;
        grow.x.dx = EmsHandle;
        grow.x.bx = uint16_t(2 * pages);
        rt::int86(kEmsInterrupt, &grow, &grow);
        if (grow.h.ah == 0) {
            EmsBlocks = 2 * int32_t(pages);
            UpperOffset = pages;
        }
    }
    // New pages hold whatever the manager left in them.
    std::fill(std::begin(Dirty), std::end(Dirty), false);
    std::fill(Dirty, Dirty + EmsBlocks, true);
    std::fill(std::begin(MappedBlock), std::end(MappedBlock), kUnknown);
    CurrentValid = false;
    return 0;
}

void LS_AllocateFallback(int16_t pages, unsigned long keep_free) {
    LS_ReleaseStore();
    StoreBacking = Backing::Fallback;
    PageCount = std::clamp<int16_t>(pages, 0, kFallbackPages);
    // Full pages only when they leave `keep_free` bytes over; otherwise 16 KB blocks, which
    // still hold every page of up to 16 KB.
    constexpr unsigned long kBlockHeader = 16;
    const unsigned long full_need =
        (unsigned long)PageCount * (kStorePageRoom + kBlockHeader) +
        (unsigned long)(kFallbackPages - PageCount) * (kHalfRoom + kBlockHeader);
    const bool roomy = rt::farcoreleft() >= full_need + keep_free;
    for (int i = 0; i < kFallbackPages; ++i) {
        FallbackRoom[i] = roomy && i < PageCount ? kStorePageRoom : kHalfRoom;
        FallbackBlock[i] = rt::farmalloc((unsigned long)FallbackRoom[i]);
        if (!FallbackBlock[i] && FallbackRoom[i] > kHalfRoom) {
            FallbackRoom[i] = kHalfRoom;
            FallbackBlock[i] = rt::farmalloc(kHalfRoom);
        }
        if (!FallbackBlock[i]) FallbackRoom[i] = 0;
    }
    CurrentValid = false;
}

void LS_ReleaseStore() {
    if (StoreBacking == Backing::Ems && EmsHandle != 0) {
        rt::REGS r{};
        r.h.ah = 0x45;
        r.x.dx = EmsHandle;
        rt::int86(kEmsInterrupt, &r, &r);
    } else if (StoreBacking == Backing::Fallback) {
        for (int i = 0; i < kFallbackPages; ++i) {
            if (FallbackRoom[i] > 0) rt::farfree(FallbackBlock[i]);
        }
    }
    StoreBacking = Backing::None;
    EmsHandle = 0;
    EmsBlocks = UpperOffset = 0;
    std::fill(std::begin(FallbackBlock), std::end(FallbackBlock), rt::far_void());
    std::fill(std::begin(FallbackRoom), std::end(FallbackRoom), 0);
    std::fill(std::begin(MappedBlock), std::end(MappedBlock), kUnknown);
    CurrentValid = false;
}

void LS_Reset() {
    ++PictureSerial;
    PictureCut = 0;
    PictureCutAt = 0;
    StoreBacking = Backing::None;
    EmsHandle = FrameSegment = 0;
    EmsBlocks = UpperOffset = 0;
    std::fill(std::begin(Dirty), std::end(Dirty), false);
    std::fill(std::begin(FallbackBlock), std::end(FallbackBlock), rt::far_void());
    std::fill(std::begin(FallbackRoom), std::end(FallbackRoom), 0);
    std::fill(std::begin(MappedBlock), std::end(MappedBlock), kUnknown);
    CurrentPage = 0;
    CurrentValid = false;
    PictureColumns = LinesPerPage = 0;
    PictureLength = 0;
    PageCount = 0;
    NominalLines = 0;
}
