/*
 * Moves and fills blocks over the machine's bus, with offsets wrapping inside their segment. Fills
 * and copies from native memory go out in whole runs, the other copies byte by byte.
 */
#include "runtime/far.h"

#include <algorithm>

namespace rt {

void movedata(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
              size_t count) {
    far_memcpy(far_void(dst_seg, dst_off), far_void(src_seg, src_off), count);
}

namespace {

// Writes go to the bus in runs that stay within the segment: the offset wraps at 64 KB.
void WriteRuns(far_void dst, const uint8_t* bytes, uint8_t fill, size_t count) {
    pc::Machine& m = pc::Current();
    uint16_t offset = dst.off;
    while (count > 0) {
        // With 20h bytes at offset FFF0h, the first run takes 10h bytes up to the segment's end
        // and the second goes on at offset 0.
        const size_t run = std::min<size_t>(count, 0x10000 - size_t(offset));
        m.WriteSpan(pc::Linear(dst.seg, offset), bytes, fill, run);
        if (bytes != nullptr) bytes += run;
        count -= run;
        offset = uint16_t(offset + run);
    }
}

}  // namespace

void far_memset(far_void dst, uint8_t value, size_t count) {
    WriteRuns(dst, nullptr, value, count);
}

// Bytes move in ascending order, each read just before its write, so overlapping blocks copy
// intact only towards a lower address.
void far_memcpy(far_void dst, far_void src, size_t count) {
    pc::Machine& m = pc::Current();
    for (size_t i = 0; i < count; ++i) {
        m.Write8(pc::Linear(dst.seg, uint16_t(dst.off + i)),
                 m.Read8(pc::Linear(src.seg, uint16_t(src.off + i))));
    }
}

void far_from_native(far_void dst, const void* src, size_t count) {
    WriteRuns(dst, static_cast<const uint8_t*>(src), 0, count);
}

void far_to_native(void* dst, far_void src, size_t count) {
    pc::Machine& m = pc::Current();
    uint8_t* bytes = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = m.Read8(pc::Linear(src.seg, uint16_t(src.off + i)));
}

}  // namespace rt
