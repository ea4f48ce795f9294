// The Microsoft mouse driver (interrupt 33h): position in the driver's virtual coordinates
// (640 wide; 200 high in 25-line text and 320x200 modes, 8 per text row), buttons, the
// show/hide counter and the text-mode pointer, which the scan-out draws by applying the
// screen and cursor masks to the cell under it.
#pragma once
#include <cstdint>

#include "machine/registers.h"

namespace pc {

class Machine;

namespace mouse_button {
constexpr uint8_t kLeft = 0x01, kRight = 0x02, kMiddle = 0x04;
}

class Mouse {
  public:
    explicit Mouse(Machine& machine);
    void Install();  // sets vector 33h when the profile has a mouse
    bool installed() const { return buttons_ > 0; }
    void Services(Registers& regs);

    // Host input: a position as a fraction of the displayed screen (0..1), or a text cell.
    void MoveToFraction(double fx, double fy);
    void MoveToCell(int column, int row);
    void SetButton(uint8_t button, bool down);

    // For the scan-out: where the text pointer is, when shown.
    bool PointerVisible() const { return installed() && shown_ >= 0; }
    int x() const { return x_; }
    int y() const { return y_; }
    uint16_t screen_mask() const { return screen_mask_; }
    uint16_t cursor_mask() const { return cursor_mask_; }
    uint8_t buttons_down() const { return down_; }
    // The text cell under the pointer, for the current text mode's cell size.
    int PointerColumn() const { return x_ / 8; }
    int PointerRow() const { return y_ / 8; }

  private:
    void Reset();
    int VirtualHeight() const;
    Machine& machine_;
    uint8_t buttons_ = 0;
    int x_ = 320, y_ = 100;
    int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
    int shown_ = -1;  // 0 shows the pointer
    uint8_t down_ = 0;
    // Buttons pressed since the last status query (function 3): a press and release between
    // two queries (a tap, a click within one frame) still shows as down once.
    uint8_t pressed_unseen_ = 0;
    uint16_t press_count_[3] = {}, release_count_[3] = {};
    int press_x_[3] = {}, press_y_[3] = {}, release_x_[3] = {}, release_y_[3] = {};
    int mickeys_x_ = 0, mickeys_y_ = 0;
    uint16_t screen_mask_ = 0x77FF, cursor_mask_ = 0x7700;
    uint8_t last_polled_ = 0xFF;
    int last_polled_x_ = -1, last_polled_y_ = -1;
};

}  // namespace pc
