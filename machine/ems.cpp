#include "machine/ems.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "machine/machine.h"

namespace pc {

namespace {

// Programs see this value too: passed as a logical page it unmaps a window, and saved page maps
// hold it for windows that show nothing.
constexpr uint16_t kUnmapped = 0xFFFF;
constexpr uint32_t kFrameStart = uint32_t(kEmsFrameSegment) << 4;
constexpr uint32_t kFrameEnd = kFrameStart + kEmsPhysicalPages * kEmsPageSize;
constexpr uint32_t kOneMegabyte = 0x100000;
// The distance between two window segments, 0x400 for 16 KB pages; 50h and 58h reckon with it.
constexpr uint16_t kPhysicalPageParagraphs = uint16_t(kEmsPageSize / 16);
constexpr size_t kNameSize = 8;
// A saved page map: handle and logical page for each physical page.
constexpr uint8_t kPageMapBytes = kEmsPhysicalPages * 4;
// Open from the start and never given out by Allocate. Release empties it but leaves it open.
constexpr uint16_t kSystemHandle = 0;

// A handle's pages, zero when allocated or grown, without writing them: calloc's and
// realloc's fresh pages are the system's zero pages until touched, so the megabytes a
// program asks for cost only the pages it then uses.
class ZeroedBytes {
  public:
    ZeroedBytes() = default;
    ZeroedBytes(const ZeroedBytes& other) {
        Allocate(other.size_);
        if (size_ > 0) std::memcpy(data_, other.data_, size_);
        touched_ = other.touched_;
    }
    ZeroedBytes(ZeroedBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          touched_(std::move(other.touched_)) {}
    ZeroedBytes& operator=(ZeroedBytes other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(touched_, other.touched_);
        return *this;
    }
    ~ZeroedBytes() { std::free(data_); }

    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }
    // For writing anywhere: every page counts as written from now on.
    uint8_t* data() {
        std::fill(touched_.begin(), touched_.end(), true);
        return data_;
    }
    // Page n for writing, or reading only.
    uint8_t* Page(size_t n) {
        touched_[n] = true;
        return data_ + n * kEmsPageSize;
    }
    const uint8_t* Page(size_t n) const { return data_ + n * kEmsPageSize; }
    // Page n has never been handed out for writing: all zero.
    bool Untouched(size_t n) const { return !touched_[n]; }

    // Keeps the first bytes; new ones are zero. Only pages handed out for writing are
    // copied, so the others stay unallocated in the new block too.
    void Resize(size_t size) {
        ZeroedBytes grown;
        grown.Allocate(size);
        const size_t kept = std::min(size, size_);
        for (size_t page = 0; page * size_t(kEmsPageSize) < kept; ++page) {
            if (Untouched(page)) continue;
            const size_t at = page * kEmsPageSize;
            std::memcpy(grown.Page(page), data_ + at, std::min<size_t>(kEmsPageSize, kept - at));
        }
        *this = std::move(grown);
    }

  private:
    void Allocate(size_t size) {
        data_ = nullptr;
        if (size > 0) {
            data_ = static_cast<uint8_t*>(std::calloc(size, 1));
            if (data_ == nullptr) throw std::bad_alloc();
        }
        size_ = size;
        touched_.assign((size + kEmsPageSize - 1) / kEmsPageSize, false);
    }

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<bool> touched_;  // a page, once handed out for writing
};

// The page alone tells whether a window is mapped. The handle cannot, since 0 is a real handle.
struct Mapping {
    uint16_t handle = 0;
    uint16_t page = kUnmapped;
    bool mapped() const { return page != kUnmapped; }
};
using PageMap = std::array<Mapping, kEmsPhysicalPages>;
using HandleName = std::array<uint8_t, kNameSize>;

struct Handle {
    bool open = false;
    ZeroedBytes bytes;  // its logical pages, back to back
    HandleName name{};
    bool context_saved = false;
    PageMap saved_map{};
    uint32_t pages() const { return uint32_t(bytes.size() / kEmsPageSize); }
};

// One end of a 57h move: resolved against the handle table once it has been checked.
struct Region {
    // A conventional end leaves handle at 0, which does not mean the system handle: expanded has
    // to be looked at first.
    bool expanded = false;
    uint16_t handle = 0;
    uint32_t start = 0;  // linear address, or byte offset inside the handle's pages
};

// All zeros means the handle has no name; such names are exempt from the uniqueness rule and
// cannot be searched for.
bool IsNull(const HandleName& name) {
    return std::all_of(name.begin(), name.end(), [](uint8_t b) { return b == 0; });
}

class ExpandedMemory {
  public:
    explicit ExpandedMemory(Machine& machine)
        : machine_(machine), total_pages_(std::min(machine.profile().ems_pages, kEmsMaxPages)) {
        handles_[kSystemHandle].open = true;
    }

    void Call(Registers& r) {
        // While the manager works, the logical pages hold the truth: what the program wrote
        // through the frame goes back to its pages first, and the frame shows them after.
        if (r.ah() == 0x44 || r.ah() == 0x50) {
            // A map call changes no page: only the windows it maps anew are copied.
            const PageMap before = map_;
            r.set_ah(Dispatch(r));
            Remap(before);
            return;
        }
        const bool touches_pages = TouchesPages(r.ah());
        // Saving uses the map the program wrote under, loading the one Dispatch leaves, which
        // differs after a release, a shrink or a restore. A window that is no longer mapped just
        // keeps the bytes it last showed.
        if (touches_pages) SaveFrame(map_);
        r.set_ah(Dispatch(r));
        if (touches_pages) LoadFrame(map_);
    }

  private:
    static bool TouchesPages(uint8_t function) {
        switch (function) {
            case 0x44:
            case 0x45:
            case 0x48:
            case 0x4E:
            case 0x50:
            case 0x51:
            case 0x57:
                return true;
            default:
                return false;
        }
    }

    uint8_t Dispatch(Registers& r) {
        switch (r.ah()) {
            case 0x40:
                return emserr::kOk;
            case 0x41:
                r.bx = kEmsFrameSegment;
                return emserr::kOk;
            case 0x42:
                r.bx = uint16_t(FreePages());
                r.dx = uint16_t(total_pages_);
                return emserr::kOk;
            case 0x43:
                // Zero pages are refused here only; 5Ah reaches the same Allocate and may open a
                // handle without pages.
                if (r.bx == 0) return emserr::kZeroPages;
                return Allocate(r);
            case 0x44:
                return MapOne(r.al(), r.bx, r.dx);
            case 0x45:
                return Release(r.dx);
            case 0x46:
                // Version 4.0, one decimal digit in each half of AL.
                r.set_al(0x40);
                return emserr::kOk;
            case 0x47:
                return SaveContext(r.dx);
            case 0x48:
                return RestoreContext(r.dx);
            case 0x4B:
                r.bx = uint16_t(OpenHandleCount());
                return emserr::kOk;
            case 0x4C:
                if (!Valid(r.dx)) return emserr::kBadHandle;
                r.bx = uint16_t(handles_[r.dx].pages());
                return emserr::kOk;
            case 0x4D:
                return ListHandlePages(r);
            case 0x4E:
                return PageMapFunction(r);
            case 0x50:
                return MapMultiple(r);
            case 0x51:
                return Reallocate(r);
            case 0x52:
                return Attribute(r);
            case 0x53:
                return Name(r);
            case 0x54:
                return Directory(r);
            case 0x57:
                return MoveOrExchange(r);
            case 0x58:
                return MappableArray(r);
            case 0x59:
                return HardwareInfo(r);
            case 0x5A:
                // Subfunctions 0 and 1 are served alike, as there is only one page size.
                if (r.al() > 1) return emserr::kBadSubfunction;
                return Allocate(r);
            default:
                return emserr::kBadFunction;
        }
    }

    // --- pages and handles ---

    bool Valid(uint16_t handle) const { return handle < kEmsMaxHandles && handles_[handle].open; }

    // Added up anew each time, so there is no separate counter to keep right when handles change.
    uint32_t AllocatedPages() const {
        uint32_t sum = 0;
        for (const Handle& h : handles_) sum += h.pages();
        return sum;
    }
    // Cannot go below zero, because Allocate and Reallocate refuse whatever exceeds the free
    // pages.
    uint32_t FreePages() const { return total_pages_ - AllocatedPages(); }

    int OpenHandleCount() const {
        return int(std::count_if(handles_.begin(), handles_.end(),
                                 [](const Handle& h) { return h.open; }));
    }

    uint8_t* PageBytes(const Mapping& m) { return handles_[m.handle].bytes.Page(m.page); }
    uint8_t* Window(int physical) {
        return machine_.mem.data() + kFrameStart + uint32_t(physical) * kEmsPageSize;
    }

    // Copies a page writing only the runs that differ: a page of a fresh handle is the
    // system's zero page until a byte of it changes, so saving a window of zeros to it
    // leaves it unallocated.
    static void CopyPage(uint8_t* to, const uint8_t* from) {
        constexpr size_t kRun = 256;
        for (size_t at = 0; at < kEmsPageSize; at += kRun) {
            if (std::memcmp(to + at, from + at, kRun) != 0) std::memcpy(to + at, from + at, kRun);
        }
    }

    // A window back to its page, and a page into its window. A page never written that
    // goes back as zeros stays unwritten (and unallocated), one that comes in is zeros.
    void SaveWindow(const Mapping& m, int physical) {
        const ZeroedBytes& bytes = handles_[m.handle].bytes;
        const uint8_t* window = Window(physical);
        if (bytes.Untouched(m.page) && window[0] == 0 &&
            std::memcmp(window, window + 1, kEmsPageSize - 1) == 0) {
            return;
        }
        CopyPage(PageBytes(m), window);
    }
    void LoadWindow(const Mapping& m, int physical) {
        const ZeroedBytes& bytes = handles_[m.handle].bytes;
        if (bytes.Untouched(m.page)) {
            std::memset(Window(physical), 0, kEmsPageSize);
            return;
        }
        CopyPage(Window(physical), bytes.Page(m.page));
    }

    // The frame is machine memory that programs write directly. Saving goes in physical page
    // order, so when one logical page shows in two windows the higher window's bytes win.
    void SaveFrame(const PageMap& map) {
        for (int p = 0; p < kEmsPhysicalPages; ++p) {
            if (map[p].mapped()) SaveWindow(map[p], p);
        }
    }
    void LoadFrame(const PageMap& map) {
        for (int p = 0; p < kEmsPhysicalPages; ++p) {
            if (map[p].mapped()) LoadWindow(map[p], p);
        }
    }
    // After a map call: the windows whose mapping changed go back to their old pages and
    // show their new ones. A page shown in two windows, before or after, takes the whole
    // frame through its pages, so that both windows agree as they did before.
    void Remap(const PageMap& before) {
        auto shown_twice = [](const PageMap& map) {
            for (int p = 0; p < kEmsPhysicalPages; ++p) {
                for (int q = p + 1; q < kEmsPhysicalPages; ++q) {
                    if (map[p].mapped() && map[q].mapped() && map[p].handle == map[q].handle &&
                        map[p].page == map[q].page) {
                        return true;
                    }
                }
            }
            return false;
        };
        if (shown_twice(before) || shown_twice(map_)) {
            SaveFrame(before);
            LoadFrame(map_);
            return;
        }
        auto same = [](const Mapping& a, const Mapping& b) {
            return a.mapped() == b.mapped() &&
                   (!a.mapped() || (a.handle == b.handle && a.page == b.page));
        };
        for (int p = 0; p < kEmsPhysicalPages; ++p) {
            if (!same(before[p], map_[p]) && before[p].mapped()) SaveWindow(before[p], p);
        }
        for (int p = 0; p < kEmsPhysicalPages; ++p) {
            if (!same(before[p], map_[p]) && map_[p].mapped()) LoadWindow(map_[p], p);
        }
    }

    // A map entry that no longer names an existing page becomes unmapped.
    Mapping Checked(const Mapping& m) const {
        // Reallocate and RestoreContext use this to drop dead entries quietly, ReadPageMap as a
        // test that refuses them.
        if (!m.mapped() || !Valid(m.handle) || m.page >= handles_[m.handle].pages()) return {};
        return m;
    }

    uint8_t Allocate(Registers& r) {
        uint32_t pages = r.bx;
        if (pages > total_pages_) return emserr::kMoreThanTotal;
        if (pages > FreePages()) return emserr::kMoreThanFree;
        for (uint16_t h = 1; h < kEmsMaxHandles; ++h) {
            if (handles_[h].open) continue;
            handles_[h] = Handle{};
            handles_[h].open = true;
            handles_[h].bytes.Resize(size_t(pages) * kEmsPageSize);
            r.dx = h;
            return emserr::kOk;
        }
        return emserr::kNoHandles;
    }

    uint8_t Release(uint16_t handle) {
        if (!Valid(handle)) return emserr::kBadHandle;
        // A saved map must be restored before its handle can be closed, since it is stored in the
        // handle and would be lost.
        if (handles_[handle].context_saved) return emserr::kContextSaved;
        // Unmap before the bytes go: Call loads the frame afterwards and would otherwise read
        // pages that no longer exist.
        for (Mapping& m : map_) {
            if (m.mapped() && m.handle == handle) m = {};
        }
        // The system handle stays open with no pages.
        handles_[handle] = Handle{};
        handles_[handle].open = handle == kSystemHandle;
        return emserr::kOk;
    }

    uint8_t Reallocate(Registers& r) {
        uint16_t handle = r.dx;
        if (!Valid(handle)) return emserr::kBadHandle;
        Handle& h = handles_[handle];
        uint32_t pages = r.bx;
        if (pages > total_pages_) return emserr::kMoreThanTotal;
        if (pages > h.pages() && pages - h.pages() > FreePages()) return emserr::kMoreThanFree;
        h.bytes.Resize(size_t(pages) * kEmsPageSize);
        for (Mapping& m : map_) m = Checked(m);
        r.bx = uint16_t(pages);
        return emserr::kOk;
    }

    // The order decides which status a program sees when several arguments are bad: handle, then
    // window, then logical page. An unmap request needs a valid handle too.
    uint8_t CheckMapping(uint8_t physical, uint16_t logical, uint16_t handle) const {
        if (!Valid(handle)) return emserr::kBadHandle;
        if (physical >= kEmsPhysicalPages) return emserr::kBadPhysicalPage;
        if (logical != kUnmapped && logical >= handles_[handle].pages()) {
            return emserr::kBadLogicalPage;
        }
        return emserr::kOk;
    }

    uint8_t MapOne(uint8_t physical, uint16_t logical, uint16_t handle) {
        uint8_t status = CheckMapping(physical, logical, handle);
        if (status != emserr::kOk) return status;
        map_[physical] = logical == kUnmapped ? Mapping{} : Mapping{handle, logical};
        return emserr::kOk;
    }

    // 50h: the whole list is checked before any page is mapped.
    uint8_t MapMultiple(Registers& r) {
        if (r.al() > 1) return emserr::kBadSubfunction;
        const bool by_segment = r.al() == 1;
        std::vector<std::pair<uint8_t, uint16_t>> plan;
        for (uint16_t i = 0; i < r.cx; ++i) {
            // Each entry is four bytes, the logical page and then the window. The offset is cut to
            // 16 bits, so a list running past the end of its segment wraps to its start.
            uint32_t at = Linear(r.ds, uint16_t(r.si + i * 4));
            uint16_t logical = machine_.Read16(at);
            uint16_t where = machine_.Read16(at + 2);
            // Stays 0xFF when the entry names no window, which CheckMapping then refuses as a bad
            // physical page.
            uint8_t physical = 0xFF;
            if (!by_segment) {
                physical = where < kEmsPhysicalPages ? uint8_t(where) : 0xFF;
            } else if (where >= kEmsFrameSegment &&
                       (where - kEmsFrameSegment) % kPhysicalPageParagraphs == 0) {
                uint32_t index = uint32_t(where - kEmsFrameSegment) / kPhysicalPageParagraphs;
                if (index < kEmsPhysicalPages) physical = uint8_t(index);
            }
            uint8_t status = CheckMapping(physical, logical, r.dx);
            if (status != emserr::kOk) return status;
            plan.emplace_back(physical, logical);
        }
        // Each entry has passed the same check, so MapOne cannot fail halfway. Where two entries
        // name one window, the later wins.
        for (auto [physical, logical] : plan) MapOne(physical, logical, r.dx);
        return emserr::kOk;
    }

    // One map for each handle: a second save is refused until RestoreContext has used the first.
    // Only the numbers are kept, not the bytes in the windows.
    uint8_t SaveContext(uint16_t handle) {
        if (!Valid(handle)) return emserr::kBadHandle;
        Handle& h = handles_[handle];
        if (h.context_saved) return emserr::kContextAlreadySaved;
        h.context_saved = true;
        h.saved_map = map_;
        return emserr::kOk;
    }

    uint8_t RestoreContext(uint16_t handle) {
        if (!Valid(handle)) return emserr::kBadHandle;
        Handle& h = handles_[handle];
        if (!h.context_saved) return emserr::kNoContext;
        // Pages may have been cut or released since the save; their windows come back unmapped and
        // the call still succeeds.
        for (int p = 0; p < kEmsPhysicalPages; ++p) map_[p] = Checked(h.saved_map[p]);
        h.context_saved = false;
        return emserr::kOk;
    }

    uint8_t ListHandlePages(Registers& r) {
        uint16_t count = 0;
        // Begins at the system handle, so that is listed even when it has no pages, and BX is at
        // least 1.
        for (uint16_t h = 0; h < kEmsMaxHandles; ++h) {
            if (!handles_[h].open) continue;
            uint32_t at = Linear(r.es, uint16_t(r.di + count * 4));
            machine_.Write16(at, h);
            machine_.Write16(at + 2, uint16_t(handles_[h].pages()));
            ++count;
        }
        r.bx = count;
        return emserr::kOk;
    }

    // --- page map arrays (4Eh): handle and logical page for each physical page ---

    void WritePageMap(uint16_t seg, uint16_t off) {
        // An unmapped window is written as handle 0 and page 0xFFFF, which ReadPageMap takes back
        // as unmapped.
        for (int p = 0; p < kEmsPhysicalPages; ++p) {
            uint32_t at = Linear(seg, uint16_t(off + p * 4));
            machine_.Write16(at, map_[p].handle);
            machine_.Write16(at + 2, map_[p].page);
        }
    }

    uint8_t ReadPageMap(uint16_t seg, uint16_t off) {
        // Gathered in a separate map and put in place only when all entries are good, so a refused
        // array leaves the current mapping whole.
        PageMap next{};
        for (int p = 0; p < kEmsPhysicalPages; ++p) {
            uint32_t at = Linear(seg, uint16_t(off + p * 4));
            Mapping m{machine_.Read16(at), machine_.Read16(at + 2)};
            if (m.mapped() && !Checked(m).mapped()) return emserr::kBadMapArray;
            next[p] = m.mapped() ? m : Mapping{};
        }
        map_ = next;
        return emserr::kOk;
    }

    uint8_t PageMapFunction(Registers& r) {
        switch (r.al()) {
            case 0x00:
                WritePageMap(r.es, r.di);
                return emserr::kOk;
            case 0x01:
                return ReadPageMap(r.ds, r.si);
            case 0x02:
                // The old map goes out before the new one is read, so the array at ES:DI is filled
                // even when the one at DS:SI is refused.
                WritePageMap(r.es, r.di);
                return ReadPageMap(r.ds, r.si);
            case 0x03:
                r.set_al(kPageMapBytes);
                return emserr::kOk;
            default:
                return emserr::kBadSubfunction;
        }
    }

    // --- handle attributes, names and the directory ---

    uint8_t Attribute(Registers& r) {
        // Asks about the manager and not about a handle, so it is answered before DX is checked.
        if (r.al() == 0x02) {
            r.set_al(0);  // volatile handles only
            return emserr::kOk;
        }
        if (r.al() > 0x02) return emserr::kBadSubfunction;
        if (!Valid(r.dx)) return emserr::kBadHandle;
        if (r.al() == 0x00) {
            r.set_al(0);
            return emserr::kOk;
        }
        // Setting "volatile" (0) changes nothing and succeeds; "non-volatile" (1) is known but not
        // offered; other values are invalid.
        if (r.bl() == 0) return emserr::kOk;
        return r.bl() == 1 ? emserr::kUnsupported : emserr::kBadAttribute;
    }

    HandleName ReadName(uint16_t seg, uint16_t off) {
        HandleName name{};
        for (size_t i = 0; i < kNameSize; ++i) {
            name[i] = machine_.Read8(Linear(seg, uint16_t(off + i)));
        }
        return name;
    }
    void WriteName(uint16_t seg, uint16_t off, const HandleName& name) {
        for (size_t i = 0; i < kNameSize; ++i) {
            machine_.Write8(Linear(seg, uint16_t(off + i)), name[i]);
        }
    }

    uint8_t Name(Registers& r) {
        if (r.al() > 0x01) return emserr::kBadSubfunction;
        if (!Valid(r.dx)) return emserr::kBadHandle;
        if (r.al() == 0x00) {
            WriteName(r.es, r.di, handles_[r.dx].name);
            return emserr::kOk;
        }
        HandleName name = ReadName(r.ds, r.si);
        // Names must differ among open handles, but many may have none. A handle may be given its
        // own name again, and a null name takes its name away.
        if (!IsNull(name)) {
            for (uint16_t h = 0; h < kEmsMaxHandles; ++h) {
                if (h != r.dx && handles_[h].open && handles_[h].name == name) {
                    return emserr::kNameExists;
                }
            }
        }
        handles_[r.dx].name = name;
        return emserr::kOk;
    }

    uint8_t Directory(Registers& r) {
        switch (r.al()) {
            case 0x00: {
                uint8_t count = 0;
                for (uint16_t h = 0; h < kEmsMaxHandles; ++h) {
                    if (!handles_[h].open) continue;
                    // Ten bytes an entry, the handle and then its name: the third entry starts at
                    // DI + 20.
                    uint16_t off = uint16_t(r.di + count * (2 + kNameSize));
                    machine_.Write16(Linear(r.es, off), h);
                    WriteName(r.es, uint16_t(off + 2), handles_[h].name);
                    ++count;
                }
                r.set_al(count);
                return emserr::kOk;
            }
            case 0x01: {
                HandleName name = ReadName(r.ds, r.si);
                // A null name would match the first unnamed handle, so it is refused before the
                // search.
                if (IsNull(name)) return emserr::kNameExists;
                for (uint16_t h = 0; h < kEmsMaxHandles; ++h) {
                    if (handles_[h].open && handles_[h].name == name) {
                        r.dx = h;
                        return emserr::kOk;
                    }
                }
                return emserr::kNameNotFound;
            }
            case 0x02:
                r.bx = kEmsMaxHandles;
                return emserr::kOk;
            default:
                return emserr::kBadSubfunction;
        }
    }

    // --- 57h: move or exchange a region between conventional and expanded memory ---

    // Checks one end of the move structure at `at` and resolves it.
    uint8_t ReadRegion(uint32_t at, uint32_t length, Region* region) {
        // Each end takes seven bytes: type at 0, handle at 1, offset at 3, and the segment or
        // logical page at 5. The handle is ignored for conventional memory.
        uint8_t type = machine_.Read8(at);
        uint16_t handle = machine_.Read16(at + 1);
        uint16_t offset = machine_.Read16(at + 3);
        uint16_t seg_or_page = machine_.Read16(at + 5);
        if (type == 0) {
            uint32_t start = Linear(seg_or_page, offset);
            // The sum cannot overflow 32 bits, as MoveOrExchange has already limited the length to
            // one megabyte. A region may end exactly at the megabyte.
            if (start + length > kOneMegabyte) return emserr::kWrapsMemory;
            *region = {false, 0, start};
            return emserr::kOk;
        }
        if (type != 1) return emserr::kBadMemoryType;
        if (!Valid(handle)) return emserr::kBadHandle;
        if (offset >= kEmsPageSize) return emserr::kOffsetTooLarge;
        uint32_t pages = handles_[handle].pages();
        if (seg_or_page >= pages) return emserr::kBadLogicalPage;
        // Page 2 at offset 0x100 starts at 0x8100 with 16 KB pages. As the pages lie back to back,
        // the region may run on into the next ones, up to the handle's end.
        uint32_t start = uint32_t(seg_or_page) * kEmsPageSize + offset;
        if (start + length > pages * kEmsPageSize) return emserr::kRegionTooLong;
        *region = {true, handle, start};
        return emserr::kOk;
    }

    static bool Overlap(const Region& a, const Region& b, uint32_t length) {
        // Half-open ranges: with length 20, starts 0 and 10 overlap, starts 0 and 20 only touch.
        // Two conventional ends both have handle 0 and so compare by address.
        if (length == 0 || a.expanded != b.expanded || a.handle != b.handle) return false;
        return a.start < b.start + length && b.start < a.start + length;
    }

    // Conventional addresses inside a mapped window reach the logical page it shows, so a
    // move through the frame sees and changes the same bytes the program would.
    uint8_t* FrameAlias(uint32_t linear) {
        // Writing to the window itself would be lost, because Call fills the mapped windows from
        // their pages after the move. Null means that the byte is to be read or written in machine
        // memory.
        if (linear < kFrameStart || linear >= kFrameEnd) return nullptr;
        uint32_t physical = (linear - kFrameStart) / kEmsPageSize;
        if (!map_[physical].mapped()) return nullptr;
        return PageBytes(map_[physical]) + (linear - kFrameStart) % kEmsPageSize;
    }

    void Copy(const Region& from, uint32_t length, std::vector<uint8_t>& out) {
        out.resize(length);
        if (from.expanded) {
            std::memcpy(out.data(), std::as_const(handles_[from.handle].bytes).data() + from.start,
                        length);
            return;
        }
        for (uint32_t i = 0; i < length; ++i) {
            uint8_t* alias = FrameAlias(from.start + i);
            out[i] = alias != nullptr ? *alias : machine_.Read8(from.start + i);
        }
    }

    void Paste(const Region& to, const std::vector<uint8_t>& bytes) {
        if (to.expanded) {
            std::memcpy(handles_[to.handle].bytes.data() + to.start, bytes.data(), bytes.size());
            return;
        }
        for (uint32_t i = 0; i < bytes.size(); ++i) {
            uint8_t* alias = FrameAlias(to.start + i);
            if (alias != nullptr) {
                *alias = bytes[i];
            } else {
                machine_.Write8(to.start + i, bytes[i]);
            }
        }
    }

    uint8_t MoveOrExchange(Registers& r) {
        if (r.al() > 1) return emserr::kBadSubfunction;
        const bool exchange = r.al() == 1;
        uint32_t at = Linear(r.ds, r.si);
        // The move structure begins with a 32-bit length, low word first; the source follows at 4
        // and the destination at 11.
        uint32_t length = uint32_t(machine_.Read16(at)) | uint32_t(machine_.Read16(at + 2)) << 16;
        if (length > kOneMegabyte) return emserr::kLengthTooLarge;
        Region source, dest;
        uint8_t status = ReadRegion(at + 4, length, &source);
        if (status != emserr::kOk) return status;
        status = ReadRegion(at + 11, length, &dest);
        if (status != emserr::kOk) return status;
        const bool overlap = Overlap(source, dest, length);
        // An exchange cannot give both ends each other's bytes where they share some, so it is
        // refused before anything is written.
        if (exchange && overlap) return emserr::kExchangeOverlap;
        // Comes after both ends were checked, so a bad handle or page is reported even when
        // nothing would be moved.
        if (length == 0) return emserr::kOk;
        // Whole-region copies make an overlapping move come out as if it went byte by byte
        // in the safe direction.
        std::vector<uint8_t> from_source, from_dest;
        // For an exchange both ends are read before either is written; otherwise the second copy
        // would pick up bytes the first had just stored.
        Copy(source, length, from_source);
        if (exchange) Copy(dest, length, from_dest);
        Paste(dest, from_source);
        if (exchange) Paste(source, from_dest);
        // An overlapping move has been carried out in full; the separate status only tells the
        // program that part of the source was overwritten.
        return overlap ? emserr::kOverlapMoved : emserr::kOk;
    }

    // --- the mappable array and hardware information ---

    uint8_t MappableArray(Registers& r) {
        if (r.al() > 1) return emserr::kBadSubfunction;
        // Subfunction 0 writes segment and number of each window in rising order. Subfunction 1
        // writes nothing, and both return the count in CX.
        if (r.al() == 0) {
            for (int p = 0; p < kEmsPhysicalPages; ++p) {
                uint32_t at = Linear(r.es, uint16_t(r.di + p * 4));
                machine_.Write16(at, uint16_t(kEmsFrameSegment + p * kPhysicalPageParagraphs));
                machine_.Write16(at + 2, uint16_t(p));
            }
        }
        r.cx = kEmsPhysicalPages;
        return emserr::kOk;
    }

    uint8_t HardwareInfo(Registers& r) {
        // Raw pages are the same as ordinary pages here, so these are the numbers 42h gives.
        if (r.al() == 0x01) {
            r.bx = uint16_t(FreePages());
            r.dx = uint16_t(total_pages_);
            return emserr::kOk;
        }
        if (r.al() != 0x00) return emserr::kBadSubfunction;
        // Raw page size in paragraphs, alternate register sets, context save area size,
        // DMA register sets, DMA channel operation.
        const uint16_t info[5] = {kPhysicalPageParagraphs, 0, kPageMapBytes, 0, 0};
        // Five words, ten bytes in all, at ES:DI.
        for (int i = 0; i < 5; ++i) machine_.Write16(Linear(r.es, uint16_t(r.di + i * 2)), info[i]);
        return emserr::kOk;
    }

    Machine& machine_;
    const uint32_t total_pages_;
    std::array<Handle, kEmsMaxHandles> handles_{};
    // The one current mapping, shared by all handles; a handle's saved_map is a copy of it.
    PageMap map_{};
};

constexpr char kDriverName[] = "EMMXXXX0";

}  // namespace

// Does nothing when the profile gives no pages, or when the entry is already bound, so a repeated
// call keeps the open handles and their contents.
void InstallEms(Machine& machine) {
    const uint32_t entry = uint32_t(kDriverSegment) << 16 | kEmsEntryOffset;
    if (machine.profile().ems_pages == 0 || machine.NativeAt(entry) != nullptr) return;
    // Programs look for expanded memory by reading these eight bytes in the segment the 67h vector
    // points to, so the name must share the entry's segment. The string's closing zero is not
    // copied.
    for (size_t i = 0; i < kNameSize; ++i) {
        machine.mem[Linear(kDriverSegment, uint16_t(kEmsNameOffset + i))] = uint8_t(kDriverName[i]);
    }
    // The bound function shares ownership, so the manager lives as long as the binding. It keeps a
    // reference to the machine, which must outlive it.
    auto manager = std::make_shared<ExpandedMemory>(machine);
    machine.BindNative(entry, [manager](Registers& r) { manager->Call(r); });
    machine.SetVector(0x67, entry);
}

}  // namespace pc
