// Pictures for terminals that show pixels by a protocol that takes a PNG: the kitty
// graphics protocol and iTerm2's inline images. The frame goes at its own size, compressed,
// and the terminal scales it to the cells given, so a picture costs what its PNG does.
#pragma once
#include <string>

#include "host/snapshot.h"

namespace host {

// A kitty picture (f=100) shown over columns x rows cells from the cursor, which stays
// where it is; the terminal answers nothing (q=2). Sent in chunks of 4,096 base64 bytes,
// as the protocol asks.
std::string KittyPicture(const std::string& png, int columns, int rows);

// An iTerm2 inline picture (OSC 1337 File=) stretched over columns x rows cells.
std::string ItermPicture(const std::string& png, int columns, int rows);

}  // namespace host
