#include "decode/zmr.h"

#include <cstring>

#include "browser/config.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/io.h"
#include "runtime/stdio.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "textview/textscreen.h"
#include "textview/viewer.h"

namespace {

constexpr int32_t kRowBytes = 2 * kZmrColumns;
constexpr int32_t kTrailerBytes = kZmrFontBytes + kZmrPaletteBytes;  // 4,144
constexpr unsigned kChunkBytes = 1024;
constexpr int32_t kNoByte = -1;

}  // namespace

// The buffers of the current view: far blocks and native views of them.
static rt::far_void WorkBlock = nullptr, FontBlock = nullptr;
static uint8_t* WorkBuffer = nullptr;
static uint8_t* FontBuffer = nullptr;
static uint8_t PaletteBlock[kZmrPaletteBytes];

// The cell stream is read in chunks, so a picture costs a few dozen reads, not 16,000.
static int StreamHandle = -1;
static uint8_t Chunk[kChunkBytes];
static unsigned ChunkFill = 0, ChunkAt = 0;

static uint8_t* NativeBlock(rt::far_void block) {
    return block ? rt::far_ptr<uint8_t>(block).native() : nullptr;
}

static int32_t NextByte() {
    if (ChunkAt == ChunkFill) {
        const int got = rt::read(StreamHandle, Chunk, kChunkBytes);
        ChunkFill = got > 0 ? unsigned(got) : 0;
        ChunkAt = 0;
        if (ChunkFill == 0) return kNoByte;
    }
    return Chunk[ChunkAt++];
}

// The next little-endian word; false at the end of the file (a lone last byte is no word).
static bool NextWord(uint16_t& word) {
    const int32_t low = NextByte();
    if (low == kNoByte) return false;
    const int32_t high = NextByte();
    if (high == kNoByte) return false;
    word = uint16_t(low | (high << 8));
    return true;
}

static void StoreCells(int32_t& at, uint16_t cell, uint32_t count) {
    for (; count > 0 && at < kZmrCells; --count, ++at) {
        WorkBuffer[2 * at] = uint8_t(cell & 0xFF);
        WorkBuffer[2 * at + 1] = uint8_t(cell >> 8);
    }
}

// Fills the work buffer from the stream. A stream that ends early leaves the rest of the
// picture blank rather than showing whatever the buffer held before.
static void DecodeCells() {
    std::memset(WorkBuffer, 0, size_t(kZmrPictureBytes));
    int32_t at = 0;
    uint16_t word = 0;
    while (at < kZmrCells && NextWord(word)) {
        if (word != kZmrRunToken) {
            StoreCells(at, word, 1);
            continue;
        }
        uint16_t count = 0, cell = 0;
        if (!NextWord(count) || !NextWord(cell)) break;
        StoreCells(at, cell, count);
    }
}

// The font and palette from the file's last 4,144 bytes. A file too short to hold them
// gives none, and the screen keeps the ones it has.
static bool ReadTrailer(int handle) {
    const long length = rt::filelength(handle);
    if (length < kTrailerBytes) return false;
    if (rt::lseek(handle, length - kTrailerBytes, rt::kSeekSet) != length - kTrailerBytes) {
        return false;
    }
    if (rt::read(handle, FontBuffer, unsigned(kZmrFontBytes)) != kZmrFontBytes) return false;
    return rt::read(handle, PaletteBlock, unsigned(kZmrPaletteBytes)) == kZmrPaletteBytes;
}

static void CopyToStore() {
    for (int32_t row = 0; row < kZmrRows && row < LineLimit; ++row) {
        if (row % kZmrLinesPerPage == 0 && LS_SelectPage(row / kZmrLinesPerPage) != 0) return;
        uint8_t* record = LS_Page() + (row % kZmrLinesPerPage) * (kRowBytes + 4);
        std::memcpy(record, WorkBuffer + row * kRowBytes, size_t(kRowBytes));
    }
}

// The row of the last cell whose character is neither 0 nor a space; colours do not count.
static int32_t LastDrawnRow() {
    for (int32_t cell = kZmrCells - 1; cell > 0; --cell) {
        const uint8_t character = WorkBuffer[2 * cell];
        if (character != 0 && character != ' ') return cell / kZmrColumns;
    }
    return 0;
}

static bool TakeBuffers() {
    WorkBlock = rt::farmalloc((unsigned long)kZmrPictureBytes);
    WorkBuffer = NativeBlock(WorkBlock);
    if (WorkBuffer == nullptr) return false;
    FontBlock = rt::farmalloc((unsigned long)kZmrFontBufferBytes);
    FontBuffer = NativeBlock(FontBlock);
    return FontBuffer != nullptr;
}

static void ReleaseBuffers() {
    if (FontBlock) rt::farfree(FontBlock);
    if (WorkBlock) rt::farfree(WorkBlock);
    FontBlock = WorkBlock = nullptr;
    FontBuffer = WorkBuffer = nullptr;
}

static int16_t LoadInto(const char* path) {
    LS_SelectPage(0);
    const int handle = path != nullptr ? rt::open(path, rt::kOpenRead | rt::kOpenBinary) : -1;
    if (handle < 0) return -1;
    StreamHandle = handle;
    ChunkFill = ChunkAt = 0;

    uint8_t header[kZmrHeaderBytes];
    const int got = rt::read(handle, header, unsigned(kZmrHeaderBytes));
    if (got == kZmrHeaderBytes) {
        DecodeCells();
    } else {
        std::memset(WorkBuffer, 0, size_t(kZmrPictureBytes));
    }
    const bool has_trailer = ReadTrailer(handle);

    TXT_Timing8Dot();
    PictureColumns = kZmrColumns;
    LinesPerPage = kZmrLinesPerPage;
    CopyToStore();
    PictureLength = LastDrawnRow();
    if (has_trailer) {
        TXT_LoadFont(FontBuffer);
        TXT_SetPalette16(PaletteBlock);
    }
    rt::close(handle);
    StreamHandle = -1;
    return 0;
}

int16_t ZMR_Load(const char* path) {
    if (WorkBuffer != nullptr && FontBuffer != nullptr) return LoadInto(path);
    // Called on its own: buffers for this call only.
    if (!TakeBuffers()) {
        ReleaseBuffers();
        return -1;
    }
    const int16_t result = LoadInto(path);
    ReleaseBuffers();
    return result;
}

int16_t ZMR_View(const char* path) {
    WorkBlock = rt::farmalloc((unsigned long)kZmrPictureBytes);
    WorkBuffer = NativeBlock(WorkBlock);
    if (WorkBuffer == nullptr) {
        WorkBlock = nullptr;
        return -1;
    }
    LS_Clear();
    if (DebugMode) DBG_Log("ZMR_View: Opening ZMR file, %s...", path != nullptr ? path : "");
    FontBlock = rt::farmalloc((unsigned long)kZmrFontBufferBytes);
    FontBuffer = NativeBlock(FontBlock);
    if (FontBuffer == nullptr) {
        ReleaseBuffers();
        return 0;
    }
    rt::printf("One Moment...\n");
    ZMR_Load(path);
    PictureColumns = kZmrColumns;
    LinesPerPage = kZmrLinesPerPage;

    // The viewer runs without its set-up, so the file's font and palette stay on screen.
    int16_t result = kViewModeChanged;
    while (result == kViewModeChanged) {
        TXT_FineScroll(0);
        VideoMode = 0;
        const int16_t status_bar = StatusBar, auto_scroll = AutoScroll;
        StatusBar = 2;
        AutoScroll = 0;
        ViewerFixedLayout = 1;
        result = VIEW_TextViewer();
        ViewerFixedLayout = 0;
        StatusBar = status_bar;
        AutoScroll = auto_scroll;
    }
    TXT_SetTextMode(25);
    ReleaseBuffers();
    return result;
}

void ZMR_Reset() {
    WorkBlock = FontBlock = nullptr;
    WorkBuffer = FontBuffer = nullptr;
    StreamHandle = -1;
    ChunkFill = ChunkAt = 0;
}
