/*
 * Keeps one pointer state that two sides share: host input moves the pointer and records button
 * changes, and the program reads or adjusts that state through interrupt 33h. Install must run
 * first, since it takes the button count from the profile and puts Services behind the vector.
 * Host moves and program calls alike clamp the position to the current range. Press counts,
 * release counts and mickeys build up between queries and are cleared by the query that reports
 * them.
 */
#include "machine/mouse.h"

#include <algorithm>

#include "machine/bios.h"
#include "machine/machine.h"

namespace pc {

Mouse::Mouse(Machine& machine) : machine_(machine) {}

// With no buttons in the profile the vector is zeroed and Reset is skipped. Otherwise the handler
// captures this object, which must outlive its use.
void Mouse::Install() {
    buttons_ = machine_.profile().mouse_buttons;
    if (buttons_ == 0) {
        machine_.SetVector(0x33, 0);
        return;
    }
    machine_.SetVector(0x33, machine_.InstallNative([this](Registers& r) { Services(r); }));
    Reset();
}

// Reads the BIOS data area on each call, so it follows mode changes. In text modes a stored 24
// gives (24 + 1) * 8 = 200, and 49 gives 400.
int Mouse::VirtualHeight() const {
    uint8_t mode = machine_.mem[bda::kVideoMode];
    if (mode == 0x12 || mode == 0x11) return 480;
    if (mode == 0x10 || mode == 0x0F) return 350;
    if (mode <= 3 || mode == 7) return (machine_.mem[bda::kRowsMinusOne] + 1) * 8;
    return 200;
}

void Mouse::Reset() {
    min_x_ = 0, max_x_ = 639;
    min_y_ = 0, max_y_ = VirtualHeight() - 1;
    x_ = 320;
    // For a height of 200, max_y_ is 199 and this gives 199 / 2 + 1 = 100.
    y_ = max_y_ / 2 + 1;
    shown_ = -1;
    screen_mask_ = 0x77FF;
    cursor_mask_ = 0x7700;
    for (int b = 0; b < 3; ++b) press_count_[b] = release_count_[b] = 0;
    pressed_unseen_ = 0;
    mickeys_x_ = mickeys_y_ = 0;
}

void Mouse::MoveToFraction(double fx, double fy) {
    fx = std::clamp(fx, 0.0, 1.0);
    fy = std::clamp(fy, 0.0, 1.0);
    // The factors fall just short of 640 and the height, so a fraction of 1.0 lands on the last
    // pixel, 639 across, not one past it.
    int nx = int(fx * 639.999), ny = int(fy * (VirtualHeight() - 0.001));
    // Eight mickeys to eight pixels across, sixteen to eight down: the driver's defaults.
    mickeys_x_ += nx - x_;
    mickeys_y_ += (ny - y_) * 2;
    x_ = std::clamp(nx, min_x_, max_x_);
    y_ = std::clamp(ny, min_y_, max_y_);
}

void Mouse::MoveToCell(int column, int row) {
    x_ = std::clamp(column * 8, min_x_, max_x_);
    y_ = std::clamp(row * 8, min_y_, max_y_);
}

void Mouse::SetButton(uint8_t button, bool down) {
    int index = button == mouse_button::kLeft ? 0 : button == mouse_button::kRight ? 1 : 2;
    if (index == 2 && buttons_ < 3) return;  // a two-button mouse has no middle button
    bool was = (down_ & button) != 0;
    // Repeated reports of the same state stop here, so the counters count transitions only.
    if (was == down) return;
    if (down) {
        down_ |= button;
        pressed_unseen_ |= button;
        press_count_[index]++;
        press_x_[index] = x_;
        press_y_[index] = y_;
    } else {
        down_ &= uint8_t(~button);
        release_count_[index]++;
        release_x_[index] = x_;
        release_y_[index] = y_;
    }
}

void Mouse::Services(Registers& regs) {
    switch (regs.ax) {
        case 0x0000:
        case 0x0021:
            Reset();
            regs.ax = 0xFFFF;
            regs.bx = buttons_ >= 3 ? 3 : 2;
            return;
        case 0x0001:
            // Shows stop at 0 but hides keep counting down: after two hides from 0, two shows are
            // needed.
            if (shown_ < 0) ++shown_;
            return;
        case 0x0002:
            --shown_;
            return;
        case 0x0003: {
            const uint8_t shown = down_ | pressed_unseen_;
            pressed_unseen_ = 0;
            // A program spinning on the position waits for the next frame.
            if (shown == last_polled_ && x_ == last_polled_x_ && y_ == last_polled_y_ &&
                machine_.Poll()) {
                // The position is read after this wait, the buttons before it; a press during the
                // wait stays in pressed_unseen_ for the next query.
                machine_.IdleFrame();
            }
            last_polled_ = shown;
            last_polled_x_ = x_;
            last_polled_y_ = y_;
            regs.bx = shown;
            regs.cx = uint16_t(x_);
            regs.dx = uint16_t(y_);
            return;
        }
        case 0x0004:
            x_ = std::clamp(int(int16_t(regs.cx)), min_x_, max_x_);
            y_ = std::clamp(int(int16_t(regs.dx)), min_y_, max_y_);
            return;
        case 0x0005:
        case 0x0006: {
            int index = std::clamp(int(regs.bx), 0, 2);
            // Must be read before ax is overwritten with the button state.
            bool press = regs.ax == 0x0005;
            regs.ax = down_;
            regs.bx = press ? press_count_[index] : release_count_[index];
            regs.cx = uint16_t(press ? press_x_[index] : release_x_[index]);
            regs.dx = uint16_t(press ? press_y_[index] : release_y_[index]);
            (press ? press_count_ : release_count_)[index] = 0;
            return;
        }
        case 0x0007:
            // The limits may come in either order, as signed values.
            min_x_ = std::min<int>(int16_t(regs.cx), int16_t(regs.dx));
            max_x_ = std::max<int>(int16_t(regs.cx), int16_t(regs.dx));
            x_ = std::clamp(x_, min_x_, max_x_);
            return;
        case 0x0008:
            min_y_ = std::min<int>(int16_t(regs.cx), int16_t(regs.dx));
            max_y_ = std::max<int>(int16_t(regs.cx), int16_t(regs.dx));
            y_ = std::clamp(y_, min_y_, max_y_);
            return;
        case 0x000A:
            if (regs.bx == 0) {
                screen_mask_ = regs.cx;
                cursor_mask_ = regs.dx;
            }
            return;
        case 0x000B:
            // Negative motion goes out as two's complement: -5 becomes 0xFFFB.
            regs.cx = uint16_t(mickeys_x_);
            regs.dx = uint16_t(mickeys_y_);
            mickeys_x_ = mickeys_y_ = 0;
            return;
        case 0x0024:
            regs.bx = 0x0800;  // driver 8.00
            regs.cx = 0x0400;  // a PS/2 mouse, no interrupt
            return;
        default:
            return;
    }
}

}  // namespace pc
