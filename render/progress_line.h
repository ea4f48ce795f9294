// The progress bar a long batch shows on a terminal: files done of all, files a second, and
// the slowest file so far, fitted to the terminal's width.
#pragma once
#include <cstddef>
#include <string>

namespace render {

struct BatchProgress {
    size_t done = 0, total = 0;
    double elapsed_seconds = 0;
    std::string slowest;  // the slowest file's name so far, or empty
    double slowest_seconds = 0;
};

// One line, at most `columns` characters (a bar of '#' and '.' shrinks first, then the
// slowest file's name loses its start), with no line end.
std::string ProgressLine(const BatchProgress& progress, int columns);

}  // namespace render
