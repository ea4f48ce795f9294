// kolbrin-render: art files to PNG pictures, through Kolbrin's own decoders and line store
// on virtual PCs, one in each worker process, for any number of files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/version.h"
#include "render/render_batch.h"
#include "render/render_job.h"
#include "render/render_options.h"

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FILE.png beside FILE, in the -o directory, or the -o name itself.
std::string OutputPath(const render::RenderOptions& options, const std::string& input,
                       bool output_is_directory) {
    if (options.output.empty()) return input + ".png";
    if (!output_is_directory) return options.output;
    std::string dir = options.output;
    if (dir.back() != '/') dir += '/';
    return dir + BaseName(input) + ".png";
}

std::string ThumbnailPath(const std::string& png) {
    return png.substr(0, png.size() - 4) + ".thumb.png";
}

}  // namespace

int main(int argc, char** argv) {
    render::RenderOptions options;
    std::string error;
    if (!render::ParseRenderOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "kolbrin-render: %s\n", error.c_str());
        return 2;
    }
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
    const bool output_is_directory = !options.output.empty() && IsDirectory(options.output);
    if (!output_is_directory && !options.output.empty() && options.output.back() == '/') {
        std::fprintf(stderr, "kolbrin-render: -o %s: no such directory\n", options.output.c_str());
        return 2;
    }
    if (!options.output.empty() && !output_is_directory && options.files.size() > 1) {
        std::fprintf(stderr,
                     "kolbrin-render: -o %s: no such directory (-o names one PNG only "
                     "when there is one FILE)\n",
                     options.output.c_str());
        return 2;
    }

    std::vector<render::RenderJob> jobs;
    for (const std::string& input : options.files) {
        render::RenderJob job;
        job.input = input;
        job.png = OutputPath(options, input, output_is_directory);
        if (options.thumbnail_width > 0) job.thumbnail = ThumbnailPath(job.png);
        jobs.push_back(std::move(job));
    }
    return render::RenderBatch(options, jobs);
}
