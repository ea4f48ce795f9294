// The keyboard and its controller: host key presses become set-1 scan codes, delivered one
// byte at a time through port 60h, each byte raising IRQ 1. Held keys repeat at the
// typematic rate (500 ms delay, then about 10.9 a second), as a real keyboard does.
#pragma once
#include <array>
#include <cstdint>
#include <deque>

#include "machine/keys.h"

namespace pc {

class Machine;

class Keyboard {
  public:
    explicit Keyboard(Machine& machine) : machine_(machine) {}

    void Press(Key key);
    void Release(Key key);
    bool IsHeld(Key key) const { return held_[size_t(key)]; }
    void ReleaseAll();

    // Loads the next queued byte into the output buffer and raises IRQ 1, and generates
    // typematic repeats that have come due.
    void Service(int64_t now_ns) {
        // Asked at every poll: most of the time there is nothing to do.
        if (repeating_ == Key::None && (output_full_ || queue_.empty())) return;
        ServiceQueue(now_ns);
    }
    bool HasPendingInput() const { return output_full_ || !queue_.empty(); }

    uint8_t ReadData();    // port 60h
    uint8_t ReadStatus();  // port 64h

  private:
    void ServiceQueue(int64_t now_ns);
    void Queue(Key key, bool make);

    Machine& machine_;
    std::deque<uint8_t> queue_;
    uint8_t output_ = 0;
    bool output_full_ = false;
    std::array<bool, size_t(Key::Count)> held_{};
    Key repeating_ = Key::None;
    int64_t next_repeat_ns_ = 0;
};

}  // namespace pc
