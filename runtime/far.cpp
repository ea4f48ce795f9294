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

// Copies go in runs where neither offset wraps; the bus moves each run at once where it can,
// as the bytes one after another would.
void far_memcpy(far_void dst, far_void src, size_t count) {
    pc::Machine& m = pc::Current();
    uint16_t from = src.off, to = dst.off;
    while (count > 0) {
        const size_t run = std::min({count, 0x10000 - size_t(from), 0x10000 - size_t(to)});
        m.CopySpan(pc::Linear(dst.seg, to), pc::Linear(src.seg, from), run);
        count -= run;
        from = uint16_t(from + run);
        to = uint16_t(to + run);
    }
}

void far_from_native(far_void dst, const void* src, size_t count) {
    WriteRuns(dst, static_cast<const uint8_t*>(src), 0, count);
}

void far_to_native(void* dst, far_void src, size_t count) {
    pc::Machine& m = pc::Current();
    uint8_t* bytes = static_cast<uint8_t*>(dst);
    uint16_t from = src.off;
    while (count > 0) {
        const size_t run = std::min(count, 0x10000 - size_t(from));
        m.ReadSpan(pc::Linear(src.seg, from), bytes, run);
        bytes += run;
        count -= run;
        from = uint16_t(from + run);
    }
}

}  // namespace rt
