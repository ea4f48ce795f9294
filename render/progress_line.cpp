/*
 * Builds the text of the progress bar from the figures in BatchProgress, printing nothing and
 * keeping nothing between calls. Widths are settled first: the counts are fixed, the slowest
 * file's name reserves up to 24 characters, and the bar gets the rest or disappears. The name is
 * then fitted into what really remains, and a last cut holds the line to the width.
 */
#include "render/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace render {

namespace {

constexpr int kBarMost = 30, kBarLeast = 10, kNameMost = 24;

std::string Format(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

std::string ProgressLine(const BatchProgress& p, int columns) {
    const std::string prefix = "kolbrin-render: ";
    std::string counts = std::to_string(p.done) + "/" + std::to_string(p.total) + " files";
    if (p.elapsed_seconds > 0 && p.done > 0) {
        counts += Format(", %.1f/s", double(p.done) / p.elapsed_seconds);
    }
    std::string slowest;
    if (!p.slowest.empty()) slowest = Format(", slowest %.2f s: ", p.slowest_seconds);
    // The bar takes what is left beside the counts, within its bounds.
    const int fixed = int(prefix.size() + counts.size() + 3);
    const int name_room = slowest.empty() ? 0 : std::min<int>(int(p.slowest.size()), kNameMost);
    // With 80 columns, 36 fixed, 18 for the slowest text and a name of 12 characters, the bar gets
    // 14.
    int bar = std::clamp(columns - fixed - int(slowest.size()) - name_room, 0, kBarMost);
    if (bar < kBarLeast) bar = 0;
    std::string line = prefix;
    if (bar > 0) {
        const int filled = p.total == 0 ? bar : int(size_t(bar) * p.done / p.total);
        line +=
            "[" + std::string(size_t(filled), '#') + std::string(size_t(bar - filled), '.') + "] ";
    }
    line += counts;
    if (!slowest.empty()) {
        const int room = columns - int(line.size() + slowest.size());
        // Below 8 the slowest part is dropped whole, since a shortened name spends three columns
        // on its dots.
        if (room >= 8) {
            std::string name = p.slowest;
            if (int(name.size()) > room) name = "..." + name.substr(name.size() - size_t(room - 3));
            line += slowest + name;
        }
    }
    if (int(line.size()) > columns && columns > 0) line.resize(size_t(columns));
    return line;
}

}  // namespace render
