// The one way text goes into a fixed character slot: copied up to the slot's size less one
// and always NUL-terminated, so nothing is ever stored outside a slot.
#pragma once
#include <cstddef>
#include <cstring>

inline void SlotCopy(char* slot, size_t slot_size, const char* text) {
    if (slot == nullptr || slot_size == 0) return;
    if (text == nullptr) text = "";
    size_t n = std::strlen(text);
    if (n > slot_size - 1) n = slot_size - 1;
    std::memmove(slot, text, n);
    slot[n] = '\0';
}

template <size_t N>
inline void SlotCopy(char (&slot)[N], const char* text) {
    SlotCopy(slot, N, text);
}
