// Key caps and other runs of glyphs that a program's own font draws as pictures become
// their names in a terminal, which shows characters, not the font: "F1" and "Alt" in place
// of the glyphs a code page would show there (αß, δ∞).
#pragma once
#include <vector>

#include "machine/frame.h"
#include "machine/vga.h"

namespace host {

// The characters a terminal shows for each cell of the dump, code page 437 as Unicode
// (character 0 as a blank), with each labelled run written as its name in the run's
// colours turned round (a cap, as the font draws it). A name longer than its run takes the
// room of blanks further along the row (the blanks before a frame or the row's end, never
// across a frame line), else its shorter form is used. dump's attributes change with it.
std::vector<char32_t> LabelCells(const std::vector<const pc::GlyphLabel*>& labels, bool blink_mode,
                                 pc::TextDump& dump);

}  // namespace host
