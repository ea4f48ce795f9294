// Which PC key a host key is. Keys are matched by position (SDL scan codes), so the program
// sees the US layout a PC's BIOS assumes, whatever the host's layout.
#pragma once
#include <SDL_scancode.h>

#include "machine/keys.h"

namespace host {

// pc::Key::None for host keys the PC keyboard does not have.
pc::Key PcKeyFromSdl(SDL_Scancode scancode);

}  // namespace host
