// One picture of a batch: what to read, how messages name it and where its files go; and
// what came of it.
#pragma once
#include <string>
#include <vector>

namespace render {

struct RenderJob {
    std::string input;      // the host file to decode
    std::string label;      // how messages name it (empty: the input)
    std::string png;        // the PNG to write
    std::string thumbnail;  // the thumbnail to write, or empty for none
    std::string animation;  // with -a, the GIF an ANIM file also becomes, or empty

    const std::string& name() const { return label.empty() ? input : label; }
};

// What the gallery shows of a written picture.
struct PictureFacts {
    std::string title, author, group, date;  // its SAUCE record's fields as they are (CP437)
    int columns = 0, lines = 0;              // its cells; 0 for a picture of pixels
    int width = 0, height = 0;               // its PNG's pixels
    int thumb_width = 0, thumb_height = 0;   // its thumbnail's
    std::string animation;                   // the animated GIF written beside, or empty
};

struct RenderResult {
    bool written = false;
    // Lines for stderr, each said as "kolbrin-render: NAME: note": the reason a picture
    // failed, or what a written one should make known.
    std::vector<std::string> notes;
    PictureFacts facts;
};

}  // namespace render
