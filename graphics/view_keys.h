#pragma once
// The keys the VGA and SVGA renderers share: the jump keys wait for their release, Insert,
// Delete and keypad +/- end the view with a request, Esc and the Enter keys leave.
#include <cstdint>

namespace view_keys {

// Waits, a retrace at a time, until the keypad key and its grey twin are up.
void WaitForRelease(uint8_t pad_key);
// Hands the screen back to the caller: cursor as usual, the BIOS keyboard handler again.
int16_t Leave(int16_t result);
// Insert (3), Delete (2), keypad + and - (1, with VideoMode stepped): each acts once a
// press and leaves the view with its result in *result.
bool TakeRequest(int16_t* result);
bool LeaveKeyHeld();

}  // namespace view_keys
