// kolbrin-render: art files to PNG pictures, through Kolbrin's own decoders and line store
// on virtual PCs, one in each worker process, for any number of files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/version.h"
#include "render/render_batch.h"
#include "render/render_inputs.h"
#include "render/render_job.h"
#include "render/render_options.h"

namespace {

// stat follows symbolic links, so a link to a directory counts as one. A missing path and one that
// cannot be looked up both give false.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    render::RenderOptions options;
    std::string error;
    if (!render::ParseRenderOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "kolbrin-render: %s\n", error.c_str());
        return 2;
    }
    // Help and the version are answered before the check for files, so -h alone ends with 0 rather
    // than as a bad command line.
    if (options.help) {
        std::fputs(render::RenderUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kolbrin-render %s\n", host::kVersion);
        return 0;
    }
    if (options.files.empty()) {
        std::fputs(render::RenderUsage().c_str(), stderr);
        return 2;
    }
    if (options.gallery && options.output.empty()) {
        std::fprintf(stderr,
                     "kolbrin-render: --gallery needs -o DIRECTORY, the gallery's folder\n");
        return 2;
    }
    // The gallery's thumbnails: 240 pixels, a third of an 80-column picture, unless -t says.
    if (options.gallery && options.thumbnail_width == 0) options.thumbnail_width = 240;
    // With these the output is a tree, so the two -o checks below are left out and PlanInputs
    // judges the directory.
    const bool mirrored =
        options.recursive || options.gallery ||
        std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
    const bool output_is_directory = !options.output.empty() && IsDirectory(options.output);
    // A closing slash can only mean a directory; without this test "-o out/ a.ans" would pass on
    // to PlanInputs as a PNG's name.
    if (!mirrored && !output_is_directory && !options.output.empty() &&
        options.output.back() == '/') {
        std::fprintf(stderr, "kolbrin-render: -o %s: no such directory\n", options.output.c_str());
        return 2;
    }
    // Two pictures cannot share one PNG: "-o all.png a.ans b.ans" ends here with 2, while a single
    // file may go on.
    if (!mirrored && !options.output.empty() && !output_is_directory && options.files.size() > 1) {
        std::fprintf(stderr,
                     "kolbrin-render: -o %s: no such directory (-o names one PNG only "
                     "when there is one FILE)\n",
                     options.output.c_str());
        return 2;
    }

    render::InputPlan plan;
    if (!render::PlanInputs(options, stdin, &plan, &error)) {
        std::fprintf(stderr, "kolbrin-render: %s\n", error.c_str());
        return 2;
    }
    for (const std::string& line : plan.failed)
        std::fprintf(stderr, "kolbrin-render: %s\n", line.c_str());
    for (const std::string& line : plan.skipped)
        std::fprintf(stderr, "kolbrin-render: %s\n", line.c_str());
    // Failed inputs set the status but do not stop the rest from being rendered; skipped ones
    // leave it at 0.
    int status = plan.failed.empty() ? 0 : 1;
    // A gallery goes to RenderBatch even with no jobs; otherwise an empty plan ends here.
    if ((!plan.jobs.empty() || options.gallery) && render::RenderBatch(options, plan.jobs) != 0) {
        status = 1;
    }
    return status;
}
