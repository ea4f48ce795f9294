// Keys from the terminal, as libtermkey reads them, turned into PC keys with the modifiers
// to hold around them.
#pragma once
#include <termkey.h>

#include "machine/keys.h"

namespace host {

struct TtyKey {
    pc::Key key = pc::Key::None;
    bool shift = false, ctrl = false, alt = false;
};

// The PC key a terminal key stands for; Key::None for one without a PC key. Typed "+" and
// "-" are the keypad's (Kolbrin's mode keys, which terminals without a keypad still have).
TtyKey PcKeyFromTerm(const TermKeyKey& key);

// Ctrl-C: the terminal's break.
bool IsCtrlC(const TermKeyKey& key);

}  // namespace host
