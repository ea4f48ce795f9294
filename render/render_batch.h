// A batch of pictures: the jobs rendered on worker processes, their messages on stderr in
// the jobs' order, a progress line on a terminal, the summary; the exit status.
#pragma once
#include <vector>

#include "render/render_job.h"
#include "render/render_options.h"

namespace render {

// 0 when every picture was written, 1 when any failed.
int RenderBatch(const RenderOptions& options, const std::vector<RenderJob>& jobs);

// Worker processes for `jobs` files: -j, else one a processor; never more than files.
int WorkerCount(const RenderOptions& options, size_t jobs);

}  // namespace render
