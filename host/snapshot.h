// Pictures of the screen: the frame as a PNG at its native size, and for text modes a
// plain-text dump of the characters (as UTF-8) and their attributes (as hex).
#pragma once
#include <string>

#include "machine/frame.h"

namespace pc {
class Machine;
}

namespace host {

// Writes the frame as an 8-bit RGB PNG. Returns false with a message on failure.
bool WritePng(const pc::Frame& frame, const std::string& path, std::string* error);
// The frame as an 8-bit RGB PNG in memory; empty for an empty frame.
std::string PngBytes(const pc::Frame& frame);

// The text dump: one line of characters per screen row (code page 437 shown as Unicode,
// character 0 as a blank), an empty line, then one line per row of attributes, two
// uppercase hex digits per cell.
std::string FormatTextDump(const pc::TextDump& dump);

// The text dump's file name beside a snapshot: "shot.png" -> "shot.txt".
std::string TextDumpPath(const std::string& png_path);

// Takes the snapshot of what the machine shows now: the PNG, and in a text mode the text
// dump beside it.
bool WriteSnapshot(pc::Machine& machine, const std::string& png_path, std::string* error);

}  // namespace host
