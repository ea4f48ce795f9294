/*
 * Renders a list of jobs through a worker pool and reports on stderr. RenderBatch notes which
 * files are inputs, sets the pool's size and order, and gives RunPool its callbacks: one builds a
 * runner around a RenderSession, one prints notes and collects gallery entries, one moves the bar.
 * RenderOne does a single job inside a runner: it refuses outputs that would replace an input,
 * decodes, writes the pictures, then returns facts and notes. Notes and bar share a terminal line,
 * so a note clears the bar before it prints. The gallery is written after RunPool returns.
 */
#include "render/render_batch.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "render/animation_gif.h"
#include "render/gallery.h"
#include "render/picture_png.h"
#include "render/progress_line.h"
#include "render/render_session.h"
#include "render/worker_pool.h"

namespace render {

namespace {

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The input files by device and inode, so that no PNG is written over one of them: not by
// the same name, nor through a symbolic or hard link.
class InputFiles {
  public:
    explicit InputFiles(const std::vector<RenderJob>& jobs) {
        for (const RenderJob& job : jobs) {
            struct stat st {};
            // An input that cannot be examined is left out here; its job still runs and reports
            // its own failure when decoding.
            if (::stat(job.input.c_str(), &st) == 0) {
                files_.push_back({st.st_dev, st.st_ino, job.input});
            }
        }
    }
    // The input that writing `output` would replace, or null.
    const std::string* Overwritten(const std::string& output) const {
        struct stat st {};
        // An output that does not exist yet has no inode and so can replace nothing; an empty name
        // is an output the job does not ask for.
        if (output.empty() || ::stat(output.c_str(), &st) != 0) return nullptr;
        for (const File& file : files_) {
            if (file.device == st.st_dev && file.inode == st.st_ino) return &file.path;
        }
        return nullptr;
    }

  private:
    struct File {
        dev_t device;
        ino_t inode;
        std::string path;
    };
    std::vector<File> files_;
};

// Test hooks, read only here: a worker given the file of this base name crashes, or never
// finishes, so that the batch's handling of a lost worker can be tested.
void TestHooks(const RenderJob& job) {
    const std::string name = BaseName(job.input);
    const char* crash = std::getenv("KOLBRIN_RENDER_TEST_CRASH");
    if (crash != nullptr && name == crash) {
        // With the core limit at zero the deliberate crash leaves no core file behind.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::raise(SIGSEGV);
    }
    const char* hang = std::getenv("KOLBRIN_RENDER_TEST_HANG");
    if (hang != nullptr && name == hang) {
        // A handled signal makes pause return, hence the loop.
        for (;;) ::pause();
    }
}

RenderResult RenderOne(RenderSession& session, const RenderOptions& options,
                       const InputFiles& inputs, const RenderJob& job) {
    TestHooks(job);
    // All three outputs are checked before any is written, so a refused job leaves the disk as it
    // was.
    const std::string* victim = inputs.Overwritten(job.png);
    if (victim == nullptr) victim = inputs.Overwritten(job.thumbnail);
    if (victim == nullptr) victim = inputs.Overwritten(job.animation);
    if (victim != nullptr) {
        return {false, {"not written: its PNG would overwrite the input file " + *victim}};
    }
    CellPicture picture;
    std::string error;
    std::vector<AnimationFrame> screens;
    // The session outlives this call but `screens` does not, so recording is switched off again
    // right after decoding, whether or not it succeeded. Left on, the next job would record into a
    // dead vector.
    session.RecordAnimation(job.animation.empty() ? nullptr : &screens);
    const bool decoded = session.Decode(job.input, &picture, &error);
    session.RecordAnimation(nullptr);
    // The tests stop at the first failure, so `error` holds the message of the step that failed
    // and the thumbnail is not tried without its PNG.
    if (!decoded || !WritePicturePng(picture, options.style, job.png, &error) ||
        (!job.thumbnail.empty() &&
         !WriteThumbnailPng(picture, options.style, options.thumbnail_width, job.thumbnail,
                            &error))) {
        return {false, {error}};
    }
    // An ANIM file played: its screens as an animated GIF, with its last screen's look.
    if (!screens.empty()) {
        // The cells are cleared in a copy because the facts below are still taken from `picture`.
        CellPicture look = picture;
        look.cells.clear();
        if (!WriteAnimationGif(look, options.style, screens, job.animation, &error)) {
            // The PNG and thumbnail are already on disk at this point; they are removed so that a
            // job reported as failed does not leave half its set behind.
            std::remove(job.png.c_str());
            if (!job.thumbnail.empty()) std::remove(job.thumbnail.c_str());
            return {false, {error}, {}};
        }
    }
    RenderResult result{true, {}, {}};
    if (!screens.empty()) result.facts.animation = job.animation;
    PictureFacts& facts = result.facts;
    facts.title = picture.sauce_title;
    facts.author = picture.sauce_author;
    facts.group = picture.sauce_group;
    facts.date = picture.sauce_date;
    // A picture made of pixels has no text grid, which the facts show as zero columns and lines.
    facts.columns = picture.IsPixels() ? 0 : picture.columns;
    facts.lines = picture.IsPixels() ? 0 : picture.lines;
    // The sizes are read back from the files just written, so they are those of the PNGs
    // themselves and not of the cell grid.
    ReadPngSize(job.png, &facts.width, &facts.height);
    if (!job.thumbnail.empty()) ReadPngSize(job.thumbnail, &facts.thumb_width, &facts.thumb_height);
    if (picture.file_lines > 0) {
        result.notes.push_back("cut after line " + std::to_string(picture.cut_after) + " of its " +
                               std::to_string(picture.file_lines) +
                               " lines: the line store holds no more");
    } else if (picture.cut_after > 0) {
        // A stream whose length is not counted: where it was cut is known, not how long it is.
        result.notes.push_back("cut after line " + std::to_string(picture.cut_after) +
                               ": the line store holds no more");
    }
    return result;
}

// The gallery's name: its folder's.
std::string GalleryTitle(const std::string& folder) {
    std::error_code ec;
    // The absolute form gives "." a real folder name. Normalizing can leave a slash at the end
    // ("/a/out/." becomes "/a/out/"), and BaseName would then return nothing, so such slashes are
    // taken off first.
    std::string path = std::filesystem::absolute(folder, ec).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return BaseName(path);
}

int TerminalColumns() {
    winsize size{};
    // Descriptor 2 is asked because the bar goes to stderr; stdout may well be redirected. A width
    // of zero counts as unknown.
    if (::ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void Draw(BatchProgress& shown, std::chrono::steady_clock::time_point start) {
    shown.elapsed_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The return and the erase sequence wipe the old bar, so a shorter line leaves no tail of a
    // longer one. No newline follows, which keeps the cursor on the bar's line.
    std::fprintf(stderr, "\r\033[K%s", ProgressLine(shown, TerminalColumns()).c_str());
}

}  // namespace

namespace {

// The jobs by the size of their input, biggest first (ties in the jobs' order): a big file
// started last would keep the batch waiting while the other workers stand idle.
std::vector<size_t> BiggestFirst(const std::vector<RenderJob>& jobs) {
    // A file whose size cannot be read counts as 0 and goes to the back. Sizes 10, 500, 10 give
    // the order 1, 0, 2.
    std::vector<off_t> sizes(jobs.size(), 0);
    for (size_t i = 0; i < jobs.size(); ++i) {
        struct stat st {};
        if (::stat(jobs[i].input.c_str(), &st) == 0) sizes[i] = st.st_size;
    }
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&sizes](size_t a, size_t b) { return sizes[a] > sizes[b]; });
    return order;
}

}  // namespace

int WorkerCount(const RenderOptions& options, size_t jobs) {
    // hardware_concurrency may return 0 when the count is unknown, so it is raised to 1. With 8
    // asked for and 3 jobs the result is 3; with no jobs it is still 1.
    size_t workers = options.jobs > 0 ? size_t(options.jobs)
                                      : size_t(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::max<size_t>(1, std::min(workers, jobs)));
}

int RenderBatch(const RenderOptions& options, const std::vector<RenderJob>& jobs) {
    const InputFiles inputs(jobs);
    const bool progress = !options.quiet && jobs.size() > 1 && isatty(2);
    const char* clear = progress ? "\r\033[K" : "";
    size_t written = 0;

    const auto start = std::chrono::steady_clock::now();
    // Set a second back so that the first progress call passes the 100 ms test and the bar appears
    // at once.
    auto drawn = start - std::chrono::seconds(1);
    BatchProgress shown;
    shown.total = jobs.size();
    PoolSettings settings;
    settings.workers = WorkerCount(options, jobs.size());
    settings.time_limit_seconds = options.time_limit_seconds;
    settings.dispatch_order = BiggestFirst(jobs);
    PoolCallbacks callbacks;
    callbacks.make_runner = [&options, &inputs]() -> JobRunner {
        // Each call makes a session of its own, which the runner's shared pointer keeps alive from
        // job to job. `options` and `inputs` are held by reference and must outlive the runners;
        // here they last until RunPool has returned.
        auto session = std::make_shared<RenderSession>(options.decode);
        return [session, &options, &inputs](const RenderJob& job) {
            return RenderOne(*session, options, inputs, job);
        };
    };
    std::vector<GalleryEntry> gallery;
    // Gallery entries are gathered in the order of these calls, and pictures that failed get none.
    // Notes are printed even with `quiet`, which silences just the bar and the summary.
    callbacks.on_result = [&](size_t index, const RenderResult& result, double) {
        if (result.written) ++written;
        if (result.written && options.gallery) {
            gallery.push_back(
                {jobs[index].name(), jobs[index].png, jobs[index].thumbnail, result.facts});
        }
        for (const std::string& note : result.notes) {
            std::fprintf(stderr, "%skolbrin-render: %s: %s\n", clear, jobs[index].name().c_str(),
                         note.c_str());
        }
        if (progress && !result.notes.empty()) Draw(shown, start);  // the bar again, below
    };
    if (progress) {
        callbacks.on_progress = [&](size_t finished, size_t index, double seconds) {
            shown.done = finished;
            // The test for an empty name lets the first file in even when its time is measured as
            // 0.
            if (seconds > shown.slowest_seconds || shown.slowest.empty()) {
                shown.slowest = jobs[index].name();
                shown.slowest_seconds = seconds;
            }
            // A few redraws a second are enough to read, and keep a fast batch fast.
            const auto now = std::chrono::steady_clock::now();
            // The last file skips the time test, so the bar reaches its full count however fast
            // the batch ends.
            if (finished < jobs.size() && now - drawn < std::chrono::milliseconds(100)) return;
            drawn = now;
            Draw(shown, start);
        };
    }
    RunPool(jobs, settings, callbacks);

    if (progress) std::fputs("\r\033[K", stderr);
    if (!options.quiet && jobs.size() > 1) {
        std::fprintf(stderr, "kolbrin-render: %zu of %zu pictures written\n", written, jobs.size());
    }
    bool gallery_written = true;
    if (options.gallery) {
        std::string error;
        gallery_written =
            WriteGallery(options.output, GalleryTitle(options.output), gallery, &error);
        if (!gallery_written) std::fprintf(stderr, "kolbrin-render: %s\n", error.c_str());
    }
    // A gallery that could not be written also gives 1, even when all the pictures were.
    return written == jobs.size() && gallery_written ? 0 : 1;
}

}  // namespace render
