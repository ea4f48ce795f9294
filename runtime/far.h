// Far pointers: a segment and a 16-bit offset into the machine's address space. Every
// access goes through the machine's bus, so writes into A000h and B800h reach the VGA card
// exactly as they would on a PC. Offset arithmetic wraps at 64 KB, as far pointers do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "machine/machine.h"

namespace rt {

// Stands in for a T in the machine's memory, as a far pointer's dereference yields it: reading
// converts it to a T, assigning writes one through the bus. It holds the address and no value, so
// each use is a new access.
template <typename T>
class far_ref {
    // Values are moved as raw bytes, which is defined for such types alone.
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    explicit far_ref(uint32_t linear) : linear_(linear) {}
    operator T() const {
        unsigned char bytes[sizeof(T)];
        pc::Machine& m = pc::Current();
        // Tries the whole value in one go; if that is refused, the bytes are read singly from the
        // lowest address up.
        if (!m.ReadPlain(linear_, bytes, sizeof(T))) {
            for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = m.Read8(uint32_t(linear_ + i));
        }
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    const far_ref& operator=(const T& value) const {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        pc::Machine& m = pc::Current();
        if (m.WritePlain(linear_, bytes, sizeof(T))) return *this;
        for (size_t i = 0; i < sizeof(T); ++i) m.Write8(uint32_t(linear_ + i), bytes[i]);
        return *this;
    }
    // Copies the value the other refers to, as p[0] = p[1] should; the default assignment would
    // try to copy the address instead.
    const far_ref& operator=(const far_ref& other) const { return *this = T(other); }
    // The compound operators make one full read and then one full write, which matters on video
    // memory, where a VGA read also loads the latches. The outer cast cuts the promoted sum back
    // to T: a byte of FFh plus 1 stores 00h.
    const far_ref& operator+=(const T& v) const { return *this = T(T(*this) + v); }
    const far_ref& operator-=(const T& v) const { return *this = T(T(*this) - v); }
    const far_ref& operator|=(const T& v) const { return *this = T(T(*this) | v); }
    const far_ref& operator&=(const T& v) const { return *this = T(T(*this) & v); }
    const far_ref& operator^=(const T& v) const { return *this = T(T(*this) ^ v); }
    const far_ref& operator++() const { return *this = T(T(*this) + 1); }
    const far_ref& operator--() const { return *this = T(T(*this) - 1); }
    // Gives back the old value as a plain T; a reference would read the memory again and see the
    // new one.
    T operator++(int) const {
        T old = *this;
        *this = T(old + 1);
        return old;
    }
    T operator--(int) const {
        T old = *this;
        *this = T(old - 1);
        return old;
    }

  private:
    uint32_t linear_;
};

// Keeps segment and offset apart, as arithmetic changes the offset alone. The members that need an
// element size are templates constrained on U, so that far_ptr<void> can exist without them.
template <typename T>
class far_ptr {
  public:
    uint16_t seg = 0;
    uint16_t off = 0;

    constexpr far_ptr() = default;
    constexpr far_ptr(std::nullptr_t) {}
    constexpr far_ptr(uint16_t segment, uint16_t offset) : seg(segment), off(offset) {}
    // A pointer of another type converts as it would from void far *.
    template <typename U>
    requires(std::is_void_v<U> || std::is_void_v<T>) constexpr far_ptr(far_ptr<U> other)
        : seg(other.seg), off(other.off) {}
    template <typename U>
    constexpr explicit operator far_ptr<U>() const {
        return far_ptr<U>(seg, off);
    }

    constexpr uint32_t linear() const { return pc::Linear(seg, off); }
    // Null is 0000:0000 alone; 0000:0400 counts as a valid pointer.
    constexpr explicit operator bool() const { return seg != 0 || off != 0; }
    // Compares the parts, not the place: B800:0010 and B801:0000 name the same byte but are
    // unequal.
    constexpr bool operator==(const far_ptr& o) const { return seg == o.seg && off == o.off; }

    template <typename U = T>
    requires(!std::is_void_v<U>) far_ref<U>
    operator*() const { return far_ref<U>(linear()); }
    template <typename U = T>
    requires(!std::is_void_v<U>) far_ref<U>
    operator[](long index) const {
        // The index is scaled by the element size before the offset is cut to 16 bits: with 2-byte
        // elements at offset FFFEh, index 1 lands on offset 0 of the same segment.
        return far_ref<U>(pc::Linear(seg, uint16_t(off + index * long(sizeof(U)))));
    }
    template <typename U = T>
    requires(!std::is_void_v<U>) constexpr far_ptr operator+(long n) const {
        return far_ptr(seg, uint16_t(off + n * long(sizeof(U))));
    }
    template <typename U = T>
    requires(!std::is_void_v<U>) constexpr far_ptr operator-(long n) const {
        return far_ptr(seg, uint16_t(off - n * long(sizeof(U))));
    }
    template <typename U = T>
    requires(!std::is_void_v<U>) far_ptr& operator+=(long n) {
        off = uint16_t(off + n * long(sizeof(U)));
        return *this;
    }
    template <typename U = T>
    requires(!std::is_void_v<U>) far_ptr& operator++() {
        off = uint16_t(off + sizeof(U));
        return *this;
    }
    template <typename U = T>
    requires(!std::is_void_v<U>) far_ptr operator++(int) {
        far_ptr old = *this;
        off = uint16_t(off + sizeof(U));
        return old;
    }

    // Plain memory outside the video window may be used natively, for speed; the caller
    // takes care that the whole object lies in ordinary memory.
    template <typename U = T>
    requires(!std::is_void_v<U>) U* native() const {
        // Arithmetic on the result is flat: it runs on past the segment's end instead of wrapping,
        // and what is written through it does not pass the bus.
        return reinterpret_cast<U*>(pc::Current().mem.data() + linear());
    }
};

using far_void = far_ptr<void>;

constexpr far_void MK_FP(uint16_t segment, uint16_t offset) {
    return far_void(segment, offset);
}
template <typename T>
constexpr uint16_t FP_SEG(far_ptr<T> p) {
    return p.seg;
}
template <typename T>
constexpr uint16_t FP_OFF(far_ptr<T> p) {
    return p.off;
}

// Block copies and fills through the bus.
void movedata(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off, size_t count);
void far_memset(far_void dst, uint8_t value, size_t count);
// The copy is split wherever either offset wraps: 20h bytes from offset FFF0h to offset 0 go as
// two runs of 10h, the second read from offset 0 of the source segment.
void far_memcpy(far_void dst, far_void src, size_t count);
void far_from_native(far_void dst, const void* src, size_t count);
// Only the far side wraps at 64 KB; the native buffer is filled straight on and must hold count
// bytes.
void far_to_native(void* dst, far_void src, size_t count);

}  // namespace rt
