/*
 * Keeps labels for runs of character glyphs, one per starting code, and reports those whose
 * bitmaps match the font currently in plane 2.
 */
#include <algorithm>

#include "machine/vga.h"

namespace pc {

void Vga::LabelGlyphs(GlyphLabel label) {
    auto same = std::find_if(glyph_labels_.begin(), glyph_labels_.end(),
                             [&](const GlyphLabel& l) { return l.first == label.first; });
    if (same != glyph_labels_.end()) {
        *same = std::move(label);
    } else {
        glyph_labels_.push_back(std::move(label));
    }
}

// The pointers lead into glyph_labels_, so a later LabelGlyphs call can leave them dangling.
std::vector<const GlyphLabel*> Vga::GlyphLabelsShown() const {
    // Character map A (attribute bit 3 clear): select bits 0, 1 and 4.
    const uint8_t select = seq[SeqReg::kCharMapSelect];
    const uint32_t block = FontBlockOffset((select & 3) | ((select >> 2) & 4));
    std::vector<const GlyphLabel*> shown;
    for (const GlyphLabel& label : glyph_labels_) {
        if (label.bitmaps.size() != size_t(label.cells) * 16 || label.first + label.cells > 256) {
            continue;
        }
        bool holds = true;
        for (size_t i = 0; i < label.bitmaps.size() && holds; ++i) {
            const uint32_t glyph = uint32_t(label.first) + uint32_t(i / 16);
            holds = planes[2][(block + glyph * 32 + i % 16) & 0xFFFF] == label.bitmaps[i];
        }
        if (holds) shown.push_back(&label);
    }
    return shown;
}

}  // namespace pc
