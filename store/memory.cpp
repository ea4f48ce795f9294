/*
 * Sets up and gives back the program's large buffers and the line store's memory. I_InitMem takes
 * the file buffer and file list first, then probes for expanded memory and lets the line store
 * claim either that or conventional blocks; the palettes come last, from what the store left over.
 * It reads EMS_Request, EMS_Swap and DebugMode, so the configuration must be loaded before it
 * runs. I_DeInit undoes the file buffer and the store at exit, while I_ResetMem merely clears the
 * variables.
 */
#include "store/memory.h"

#include <algorithm>
#include <cstring>

#include "browser/config.h"
#include "browser/filelist.h"
#include "kits/bgi/graphics.h"
#include "runtime/conio.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "store/reader.h"

uint8_t* FileBuffer = nullptr;
uint8_t* PaletteSave = nullptr;
uint8_t* PaletteGrey = nullptr;
uint8_t* RipBuffer = nullptr;
FileEntry* FileList = nullptr;
int16_t EmsPresent = 0;

namespace {

constexpr uint8_t kEmsInterrupt = 0x67;
constexpr char kEmsDriverName[] = "EMMXXXX0";
constexpr uint16_t kEmsNameOffset = 0x0A;
constexpr int16_t kFallbackPages = 8;      // the store's pages without expanded memory
constexpr int16_t kSwapReserve = 16;       // pages EMS_Swap keeps free for running programs
// 8192 / 16 is 512 pages, the most LS_AllocateEms accepts; 100 * 512 = 51200 lines also still fits
// NominalLines.
constexpr int16_t kLargestRequest = 8192;  // KB of expanded memory the store ever claims
constexpr int kEmsFailureStatus = 255;
// Conventional memory the fallback store leaves for the palettes and for later work (a ZMR
// picture, GIF decoding, the CRC check of a program) before it takes full 32 KB pages.
constexpr unsigned long kWorkingReserve = 2 * (kPaletteBufferSize + 16) + 128 * 1024UL;

}  // namespace

// Kept beside FileBuffer, its native view, because farfree needs the far pointer.
static rt::far_void FileBufferBlock;

// Pages the store may take; stays 8 without an expanded-memory manager.
static int16_t AvailablePages = kFallbackPages;
static uint16_t EmsFrameSegment = 0;

static uint8_t EmsCall(rt::REGS& r) {
    rt::int86(kEmsInterrupt, &r, &r);
    return r.h.ah;
}

// The manager is there when int 67h leads to a segment carrying its device name.
static bool EmsDriverInstalled() {
    // Only the vector's segment is used: the driver's header starts at offset 0 there, with its
    // name at 0Ah. The eight characters have no terminator, hence the - 1 below. Without this
    // test, int 67h could jump into nothing.
    const rt::InterruptVector vector = rt::getvect(kEmsInterrupt);
    if (!vector) return false;
    rt::far_ptr<char> name(uint16_t(vector.address >> 16), kEmsNameOffset);
    for (size_t i = 0; i < sizeof kEmsDriverName - 1; ++i) {
        if (name[long(i)] != kEmsDriverName[i]) return false;
    }
    return true;
}

// Asks for status (40h), frame segment (41h) and free pages (42h). EmsPresent becomes 1 only after
// all three succeed, so an early return leaves the fallback's values in place.
static void ProbeEms() {
    EmsPresent = 0;
    AvailablePages = kFallbackPages;
    if (!EmsDriverInstalled()) return;
    rt::REGS r{};
    r.h.ah = 0x40;
    if (EmsCall(r) != 0) return;
    r = rt::REGS{};
    r.h.ah = 0x41;
    if (EmsCall(r) != 0) return;
    EmsFrameSegment = r.x.bx;
    r = rt::REGS{};
    r.h.ah = 0x42;
    if (EmsCall(r) != 0) return;
    const int32_t free_pages = r.x.bx;
    EmsPresent = 1;
    // The manager's count is unsigned 16-bit; uncapped, 40000 pages would turn negative here.
    AvailablePages = int16_t(std::min<int32_t>(free_pages, INT16_MAX));
    if (EMS_Swap) {
        // 24 less the 16 reserved is 8 pages, the same 128 KB minimum as without EMS_Swap.
        if (free_pages < 24) EmsPresent = 0;
        AvailablePages = int16_t(AvailablePages - kSwapReserve);
    } else if (free_pages < 8) {
        EmsPresent = 0;
    }
}

// Releases the store itself because I_Shutdown is not registered with atexit until I_InitMem has
// returned.
[[noreturn]] static void EmsRefused() {
    LS_ReleaseStore();
    rt::printf("Error allocating EMS memory.\n");
    rt::printf("You need at least 128k EMS available. ");
    rt::printf("Only %dk was found.\n", AvailablePages * 16);
    rt::exit(kEmsFailureStatus);
}

static uint8_t* NativeBlock(rt::far_void block) {
    return block ? rt::far_ptr<uint8_t>(block).native() : nullptr;
}

// Returns 0, or -1 when a required block cannot be had; the caller then releases the store and
// exits. A refused expanded-memory request does not return at all.
int16_t I_InitMem() {
    bgi::registerfarbgidriver(bgi::EGAVGA_driver_far);
    RipBuffer = NativeBlock(rt::farmalloc(kRipBufferSize));

    if (DebugMode) {
        DBG_Log("I_InitMem: Far core avail before alloc: %luk.\n", rt::farcoreleft() / 1024);
        DBG_Log("I_InitMem: Protecting 20k overflow.\n");
        Debug_Pause();
    }

    if (DebugMode) DBG_Log("I_InitMem: Allocating File Buffer...");
    FileBufferBlock = rt::farmalloc(kFileBufferSize);
    if (!FileBufferBlock) return -1;
    FileBuffer = NativeBlock(FileBufferBlock);
    if (DebugMode) DBG_Log("Buffer allocated OK.\n");

    if (DebugMode) DBG_Log("I_InitMem: Allocating FileList Buffer (%dk)...", 29);
    rt::far_void list = rt::farcalloc(kFileListSize, sizeof(FileEntry));
    if (!list) return -1;
    FileList = rt::far_ptr<FileEntry>(list).native();
    if (DebugMode) {
        DBG_Log("Buffer allocated OK.\n");
        Debug_Pause();
    }

    if (DebugMode) DBG_Log("I_InitMem: Initializing EMS driver.\n");
    ProbeEms();
    if (DebugMode) {
        DBG_Log("I_InitMem: %dK available for EMS allocation.\n", AvailablePages * 16);
        Debug_Pause();
    }

    if (EMS_Request > kLargestRequest) EMS_Request = kLargestRequest;
    // The smaller of request and supply, in 16 KB pages: 1000 KB asked with 40 pages available
    // gives min(62, 40) = 40. The outer max matters when the swap reserve exceeds the free pages:
    // 10 - 16 = -6 becomes 0.
    const int16_t pages = std::max<int16_t>(std::min<int16_t>(EMS_Request / 16, AvailablePages), 0);

    if (EmsPresent) {
        if (LS_AllocateEms(EmsFrameSegment, pages, EMS_Swap ? kSwapReserve : 0) != 0) {
            EmsRefused();
        }
    } else {
        LS_AllocateFallback(pages, kWorkingReserve);
    }

    rt::printf("EMS memory found, allocated. Clearing...");
    NominalLines = uint16_t(100 * pages);
    if (DebugMode) {
        DBG_Log("I_InitMem: Allocated %dk of EMS. (%u lines)\n", pages * 16,
                unsigned(NominalLines));
    }
    // Has to follow the allocation, since new blocks hold leftover bytes that would show up as
    // screen cells.
    LS_Clear();
    rt::printf("Ok.\n");

    PaletteSave = NativeBlock(rt::farmalloc(kPaletteBufferSize));
    PaletteGrey = NativeBlock(rt::farmalloc(kPaletteBufferSize));
    // The store is already held at this point, so a failure here relies on the caller's
    // LS_ReleaseStore.
    if (PaletteSave == nullptr || PaletteGrey == nullptr) return -1;

    if (DebugMode) {
        DBG_Log("I_InitMem: Far core avail after alloc : %luk.\n", rt::farcoreleft() / 1024);
        Debug_Pause();
    }
    return 0;
}

// Runs from I_Shutdown. Expanded memory is not returned by DOS when a program ends, so the store's
// handle has to be released here.
void I_DeInit() {
    if (DebugMode) DBG_Log("I_DeInit: Attempting to deallocate mem...\n");
    // The reader must not go on filling a buffer that is given back.
    RD_Release();
    rt::farfree(FileBufferBlock);
    FileBufferBlock = rt::far_void();
    FileBuffer = nullptr;
    LS_ReleaseStore();
    if (DebugMode) {
        DBG_Log("I_DeInit: File buffer freed...\n");
        DBG_Log("I_DeInit: All memory deallocated.\n");
    }
    while (rt::kbhit()) rt::getch();
}

// Frees nothing: blocks still held when this runs can no longer be reached through these
// variables.
void I_ResetMem() {
    FileBufferBlock = rt::far_void();
    FileBuffer = PaletteSave = PaletteGrey = RipBuffer = nullptr;
    FileList = nullptr;
    EmsPresent = 0;
    AvailablePages = kFallbackPages;
    EmsFrameSegment = 0;
    LS_Reset();
}
