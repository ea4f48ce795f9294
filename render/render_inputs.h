// What a command line asks the renderer to render, as a list of jobs: the files named,
// names read from standard input ("-"), directories walked with -r (the PNGs in a tree that
// mirrors theirs), and packs, whose members are taken out into a scratch directory and
// rendered into PACKNAME/... . Files that are not art are left out with a note.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "render/render_job.h"
#include "render/render_options.h"

namespace render {

struct InputPlan {
    std::vector<RenderJob> jobs;
    // "NAME: skipped: why" for the files left out, in the order they were met.
    std::vector<std::string> skipped;
    // Inputs that could not be listed at all (a directory without -r, a pack that cannot be
    // read): "NAME: why". They count as failed pictures.
    std::vector<std::string> failed;
    // The scratch directory holding members taken out of packs; removed by ~InputPlan.
    std::string scratch;

    InputPlan() = default;
    InputPlan(const InputPlan&) = delete;
    InputPlan& operator=(const InputPlan&) = delete;
    ~InputPlan();
};

// Why a file is not art, by its first bytes and its name ("a PNG picture", "a program"),
// or empty for art. `beside` tells whether a file of the name without its last extension
// is in the same directory (NAME.ANM.gif beside NAME.ANM is the renderer's own animation).
std::string NotArtReason(const std::string& name, const unsigned char* head, size_t size,
                         bool beside);

// Builds the jobs. `names` reads standard input for "-" (one name a line). False with
// *error for a command line that cannot work (-o not a directory where one is needed).
bool PlanInputs(const RenderOptions& options, std::FILE* names, InputPlan* plan,
                std::string* error);

}  // namespace render
