// The pool hands jobs out in the order it is given and still reports them in the jobs' own
// order, each with what its worker made of it.
#include "render/worker_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace render {
namespace {

TEST(WorkerPool, JobsHandedOutInAnotherOrderAreReportedInTheirOwn) {
    std::vector<RenderJob> jobs;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) jobs.push_back({name, "", "", ""});
    PoolSettings settings;
    settings.workers = 2;
    settings.dispatch_order = {5, 3, 1, 0, 2, 4};
    PoolCallbacks callbacks;
    callbacks.make_runner = [] {
        return [](const RenderJob& job) { return RenderResult{true, {"did " + job.input}, {}}; };
    };
    std::vector<size_t> reported;
    std::vector<std::string> notes;
    callbacks.on_result = [&](size_t index, const RenderResult& result, double) {
        reported.push_back(index);
        notes.push_back(result.notes.empty() ? "" : result.notes[0]);
    };
    RunPool(jobs, settings, callbacks);
    EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3, 4, 5}), reported);
    EXPECT_EQ((std::vector<std::string>{"did a", "did b", "did c", "did d", "did e", "did f"}),
              notes);
}

}  // namespace
}  // namespace render
