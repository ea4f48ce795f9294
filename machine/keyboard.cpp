/*
 * Turns key presses and releases into a byte queue and feeds it to the program one byte at a time.
 * Press and Release fill the queue; ServiceQueue moves its front into a one-byte output buffer and
 * raises IRQ 1. The next byte waits until ReadData has emptied that buffer.
 */
#include "machine/keyboard.h"

#include "machine/machine.h"
#include "machine/pic.h"

namespace pc {

namespace {
constexpr int64_t kTypematicDelayNs = 500'000'000;
constexpr int64_t kTypematicPeriodNs = 91'743'119;  // 10.9 repeats a second
constexpr size_t kQueueLimit = 64;                  // the host can't flood the controller
}  // namespace

void Keyboard::Queue(Key key, bool make) {
    if (key == Key::Pause) {
        if (make) {
            // The sequence carries its own break codes (9Dh is 1Dh with bit 7 set), so release
            // sends nothing.
            for (uint8_t b : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) queue_.push_back(b);
        }
        return;
    }
    ScanCode code = ScanCodeOf(key);
    if (code.make == 0) return;
    // Room for two bytes, so an E0h prefix never goes in without its code.
    if (queue_.size() + 2 > kQueueLimit) return;
    if (code.extended) queue_.push_back(0xE0);
    // Make 1Eh breaks as 9Eh.
    queue_.push_back(make ? code.make : uint8_t(code.make | 0x80));
}

void Keyboard::Press(Key key) {
    if (key == Key::None || key >= Key::Count || held_[size_t(key)]) return;
    held_[size_t(key)] = true;
    Queue(key, true);
    if (key != Key::Pause) {
        // The newest key takes over the repeat; releasing an older one leaves it running.
        repeating_ = key;
        next_repeat_ns_ = machine_.Now() + kTypematicDelayNs;
    }
}

void Keyboard::Release(Key key) {
    if (key == Key::None || key >= Key::Count || !held_[size_t(key)]) return;
    held_[size_t(key)] = false;
    Queue(key, false);
    if (repeating_ == key) repeating_ = Key::None;
}

void Keyboard::ReleaseAll() {
    for (size_t k = 0; k < held_.size(); ++k) {
        if (held_[k]) Release(Key(k));
    }
}

void Keyboard::ServiceQueue(int64_t now_ns) {
    if (repeating_ != Key::None && now_ns >= next_repeat_ns_) {
        // A held key repeats its make code; a long stall yields one repeat, not a burst.
        Queue(repeating_, true);
        next_repeat_ns_ = now_ns + kTypematicPeriodNs;
    }
    if (!output_full_ && !queue_.empty()) {
        output_ = queue_.front();
        queue_.pop_front();
        output_full_ = true;
        machine_.pic().Raise(1);
    }
}

uint8_t Keyboard::ReadData() {
    output_full_ = false;
    // A second read before the next load returns the same byte.
    return output_;
}

uint8_t Keyboard::ReadStatus() {
    return uint8_t(0x14 | (output_full_ ? 0x01 : 0x00));
}

}  // namespace pc
