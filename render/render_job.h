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

    const std::string& name() const { return label.empty() ? input : label; }
};

struct RenderResult {
    bool written = false;
    // Lines for stderr, each said as "kolbrin-render: NAME: note": the reason a picture
    // failed, or what a written one should make known.
    std::vector<std::string> notes;
};

}  // namespace render
