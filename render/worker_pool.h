// Renders a batch on worker processes, each with its own virtual PC: the machine and the
// programs keep module state, so a process is the unit that can run beside others. A
// worker that crashes or hangs costs the one file it had; a fresh worker takes its place
// and the batch goes on.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "render/render_job.h"

namespace render {

// Turns one job into its files, inside a worker.
using JobRunner = std::function<RenderResult(const RenderJob&)>;

struct PoolSettings {
    int workers = 1;
    // A job that takes longer than this (wall clock) is stopped and reported; 0: no limit.
    double time_limit_seconds = 0;
    // The order jobs are handed out in, as indices (empty: the jobs' own order). Results
    // are still reported in the jobs' own order.
    std::vector<size_t> dispatch_order;
};

struct PoolCallbacks {
    // Builds the worker's runner, in the worker process itself (its machine, its session).
    std::function<JobRunner()> make_runner;
    // Each job's result, in the jobs' order, with the seconds it took.
    std::function<void(size_t index, const RenderResult& result, double seconds)> on_result;
    // After every job that finishes, in the order they finish: how many have, which one
    // this was and the seconds it took.
    std::function<void(size_t finished, size_t index, double seconds)> on_progress;
};

// Runs every job; returns when all are reported.
void RunPool(const std::vector<RenderJob>& jobs, const PoolSettings& settings,
             const PoolCallbacks& callbacks);

}  // namespace render
