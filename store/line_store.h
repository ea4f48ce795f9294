// The line store: decoded pictures as pages of line records of screen cells, backed by
// expanded memory or, without it, by conventional memory.
//
// Line n of the current geometry lies in page n / LinesPerPage as record n % LinesPerPage;
// a record is PictureColumns cells and 2 spare cells, so cell x of line n is at byte
// (n % LinesPerPage) * (2 * PictureColumns + 4) + 2 * x of its page.
//
// Every page has room for 32 KB, so that narrow BIN rows (up to 32,000 bytes a page) fit as
// well as ANSI pages (15,908 bytes) do:
//  - With expanded memory the store holds P pages of 16 KB, and the handle is then grown to
//    2P pages when the free pages allow it (keeping 16 back with EMS_Swap): page n is EMS
//    page n and, as its upper half, EMS page n + P, mapped into physical pages 0 and 1 of the
//    frame so the page lies contiguous at frame:0000. When the handle cannot grow, pages of
//    up to 16 KB still number P; larger pages pair EMS pages n and n + P / 2, so there are
//    only P / 2 of them, and LineLimit says so.
//  - Without it, each fallback page in use is one 32 KB far block when conventional memory
//    has that much to spare beyond what later work needs, else a 16 KB block, which still
//    holds every page of up to 16 KB (larger pages then have no room: LineLimit is 0).
// LineLimit is always the number of lines that really fit, never more.
//
// Decoders reach cells through native pointers into the mapped frame or the fallback block
// (both plain memory): LS_Page() for the current page, LS_Line() for any line. A pointer
// stays valid until the next LS_ call that maps pages (LS_SelectPage, LS_Line to a line
// outside the mapped window, LS_MapReadWindow, LS_Clear) or the store's release.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// One cell of VGA text memory: character code, then attribute (bits 0-3 foreground, 4-6
// background, 7 blink or, with OruColor, bright background). A cleared cell is 0, 0.
struct ScreenCell {
    uint8_t character;
    uint8_t attribute;
};
#pragma pack(pop)
static_assert(sizeof(ScreenCell) == 2);

constexpr int32_t kStorePageRoom = 32768;  // bytes every page can hold when memory allows

// Geometry, set by the decoder that last filled the store.
extern int16_t PictureColumns;  // W: cells a line shows
extern int16_t LinesPerPage;    // LPP: line records in one page
extern int32_t PictureLength;   // as the decoder reports it
// P, the page count I_InitMem settled on, and the capacity shown to users (100 * P).
extern int16_t PageCount;
extern uint16_t NominalLines;

// The number of lines the current geometry can hold (pages that fit it times LinesPerPage);
// 0 for a geometry with no columns or no lines per page. Read it as a number: it always
// follows the geometry as it is now, also right after a decoder changed it.
struct LineLimitValue {
    operator int32_t() const;
};
extern const LineLimitValue LineLimit;

// Set by a decoder whose picture went on past the last line the store holds: the picture
// shown is cut at line PictureCutAt (0-based, the first line left out). LS_Clear and
// LS_Reset clear it, so it always speaks of the picture loaded last.
extern uint8_t PictureCut;
extern int32_t PictureCutAt;
void LS_MarkCut(int32_t first_line_left_out);

// Every byte of every page to 0; page 0 is current afterwards; PictureCut cleared.
void LS_Clear();
// A number that changes with every LS_Clear and LS_Reset and never comes back within the
// process: while it stays the same, the store holds the same loaded picture, so what was
// worked out from it (the blend palette) still holds.
uint32_t LS_PictureSerial();
// Makes page n current (physical page 0, with its upper half in physical page 1). Returns 0,
// or -1 when page n does not exist for the current geometry: the current page is then a
// cleared scratch page whose contents are thrown away, so stray writes do no harm.
int16_t LS_SelectPage(int32_t n);
// The current page's bytes (never null; see LS_SelectPage).
uint8_t* LS_Page();
// The viewer's read path: maps pages n, n+1, ... into the four physical pages (four pages
// of up to 16 KB, or two of 32 KB), leaving alone a physical page that already holds the
// wanted one. Returns 0, or -1 when page n does not exist.
int16_t LS_MapReadWindow(int32_t n);
// Cell 0 of line n's record (the record has PictureColumns + 2 cells), mapping the read
// window at n's page when that page is not addressable already; nullptr when n is outside
// 0 .. LineLimit - 1.
ScreenCell* LS_Line(int32_t n);

// Gives the store's memory back (the expanded-memory handle or the fallback blocks); safe to
// call again. Every exit after the memory set-up runs it, so expanded memory is never lost.
void LS_ReleaseStore();

// Store set-up, used by I_InitMem. Expanded memory: allocates P pages on a fresh handle
// (function 43h) and, when the free pages allow, grows it for the upper halves, keeping
// `keep_free` pages free. Returns the manager's status: 0, or its error code (nothing is
// then held).
uint8_t LS_AllocateEms(uint16_t frame_segment, int16_t pages, int16_t keep_free);
// The conventional fallback: 8 far blocks, whatever P is; the first P make the store. They
// are 32 KB for the pages in use when that leaves `keep_free` bytes of conventional memory,
// else 16 KB. A block that cannot be had is not used.
void LS_AllocateFallback(int16_t pages, unsigned long keep_free);
// Forgets the store without touching the machine (a new run in the same process).
void LS_Reset();
