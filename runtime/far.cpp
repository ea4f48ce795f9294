#include "runtime/far.h"

namespace rt {

void movedata(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off,
              size_t count) {
    far_memcpy(far_void(dst_seg, dst_off), far_void(src_seg, src_off), count);
}

void far_memset(far_void dst, uint8_t value, size_t count) {
    pc::Machine& m = pc::Current();
    for (size_t i = 0; i < count; ++i) m.Write8(pc::Linear(dst.seg, uint16_t(dst.off + i)), value);
}

void far_memcpy(far_void dst, far_void src, size_t count) {
    pc::Machine& m = pc::Current();
    for (size_t i = 0; i < count; ++i) {
        m.Write8(pc::Linear(dst.seg, uint16_t(dst.off + i)),
                 m.Read8(pc::Linear(src.seg, uint16_t(src.off + i))));
    }
}

void far_from_native(far_void dst, const void* src, size_t count) {
    pc::Machine& m = pc::Current();
    const uint8_t* bytes = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < count; ++i)
        m.Write8(pc::Linear(dst.seg, uint16_t(dst.off + i)), bytes[i]);
}

void far_to_native(void* dst, far_void src, size_t count) {
    pc::Machine& m = pc::Current();
    uint8_t* bytes = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = m.Read8(pc::Linear(src.seg, uint16_t(src.off + i)));
}

}  // namespace rt
