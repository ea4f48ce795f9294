/*
 * Handles the keys that end a graphics view. TakeRequest calls Leave itself before it reports a
 * request, whereas a loop ended by LeaveKeyHeld has to call Leave afterwards.
 */
#include "graphics/view_keys.h"

#include "startup/startup.h"
#include "textview/input.h"
#include "textview/textscreen.h"

namespace view_keys {

using namespace keystate;

void WaitForRelease(uint8_t pad_key) {
    while (CursorHeld(pad_key)) TXT_WaitRetrace();
}

int16_t Leave(int16_t result) {
    TXT_CursorNormal();
    KEY_RemoveStateMap();
    return result;
}

bool TakeRequest(int16_t* result) {
    auto take = [](uint8_t key) {
        if (!Held(key)) return false;
        // Dropping the flag uses up the press.
        KeyDown[key] = 0;
        return true;
    };
    if (take(kPadIns)) {
        *result = Leave(3);
    } else if (take(kPadDel)) {
        *result = Leave(2);
    } else if (take(kPadPlus)) {
        VideoMode = int16_t((VideoMode + 1) % kVideoModeCount);
        *result = Leave(1);
    } else if (take(kPadMinus)) {
        // Adding the count first keeps the remainder from going negative: mode 0 steps back to the
        // last mode, not to -1.
        VideoMode = int16_t((VideoMode + kVideoModeCount - 1) % kVideoModeCount);
        *result = Leave(1);
    } else {
        return false;
    }
    return true;
}

bool LeaveKeyHeld() {
    return Held(kEsc) || Held(kEnter) || Held(kPadEnter);
}

}  // namespace view_keys
