#include "store/reader.h"

#include <algorithm>
#include <cstdint>

#include "runtime/io.h"
#include "store/memory.h"
#include "store/percent.h"

int16_t RD_AtEnd = 0;
int16_t RD_Quiet = 0;

static int FileHandle = 0;  // 0: no file open (DOS gives files handles above the devices')
static int32_t FileLength = 0;
// The block in FileBuffer: bytes delivered before it, and how many it holds.
static int32_t BlockStart = 0;
static uint32_t BlockBytes = 0;
// The next byte, and the next byte whose delivery does more than advance (it completes 256
// bytes, or ends the block). Both null when there is nothing to deliver.
static const uint8_t* Cursor = nullptr;
static const uint8_t* Mark = nullptr;
// The gauge is redrawn only when its figure changes: the same percentage draws the same cells.
static int16_t ShownPercent = -1;

static uint32_t ReadBlock() {
    if (FileBuffer == nullptr) return 0;
    const int n = rt::read(FileHandle, FileBuffer, kReaderBlockSize);
    return n > 0 ? uint32_t(n) : 0;
}

static void ShowGauge(int16_t percent) {
    if (RD_Quiet) return;
    ShownPercent = percent;
    PCT_SetGauge(percent);
}

static void SetMark(uint32_t position) {
    // The byte at index i is delivered as byte number BlockStart + i + 1.
    const uint32_t past_group = uint32_t(BlockStart + int32_t(position) + 1) & 0xFF;
    const uint32_t group_end = position + (past_group == 0 ? 0 : 256 - past_group);
    Cursor = FileBuffer + position;
    Mark = FileBuffer + std::min(group_end, BlockBytes - 1);
}

static void Exhaust() {
    RD_AtEnd = 1;
    Cursor = Mark = nullptr;
}

int16_t RD_Open(const char* path) {
    RD_AtEnd = 0;
    if (FileHandle != 0) return -1;
    if (path == nullptr || FileBuffer == nullptr) return -1;
    const int handle = rt::open(path, rt::kOpenRead | rt::kOpenBinary);
    if (handle <= 0) return -1;
    FileHandle = handle;
    BlockStart = 0;
    BlockBytes = ReadBlock();
    const long length = rt::filelength(handle);
    FileLength = length > 0 && length <= INT32_MAX ? int32_t(length) : 0;
    ShownPercent = -1;
    if (BlockBytes == 0) {
        Exhaust();
    } else {
        SetMark(0);
    }
    PCT_DrawBox();
    return 0;
}

// The byte at Mark: the gauge every 256 bytes, the next block, the end.
static uint16_t TakeMarkedByte() {
    if (Cursor == nullptr || FileBuffer == nullptr) return kReaderNoByte;
    const uint8_t byte = *Cursor++;
    uint32_t position = uint32_t(Cursor - FileBuffer);
    const int32_t delivered = BlockStart + int32_t(position);
    if ((delivered & 0xFF) == 0 && FileLength > 0) {
        const int16_t percent = int16_t(int64_t(delivered) * 100 / FileLength);
        if (percent != ShownPercent) ShowGauge(percent);
    }
    if (position == kReaderBlockSize) {
        BlockStart += int32_t(kReaderBlockSize);
        position = 0;
        BlockBytes = ReadBlock();
    }
    if (position == BlockBytes) {
        ShowGauge(100);
        Exhaust();
    } else {
        SetMark(position);
    }
    return byte;
}

uint16_t RD_GetByte() {
    if (Cursor < Mark) return *Cursor++;
    return TakeMarkedByte();
}

void RD_Close() {
    if (FileHandle == 0) return;
    RD_Release();
    ShowGauge(100);
}

void RD_Release() {
    if (FileHandle == 0) return;
    rt::close(FileHandle);
    FileHandle = 0;
    Cursor = Mark = nullptr;
}

void RD_Reset() {
    FileHandle = 0;
    FileLength = BlockStart = 0;
    BlockBytes = 0;
    Cursor = Mark = nullptr;
    ShownPercent = -1;
    RD_AtEnd = RD_Quiet = 0;
}
