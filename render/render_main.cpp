// kolbrin-render: art files to PNG pictures, through Kolbrin's own decoders and line store
// on one virtual PC, in one process for any number of files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/version.h"
#include "render/picture_png.h"
#include "render/render_options.h"
#include "render/render_session.h"

namespace {

// stat follows symbolic links, so a link to a directory counts as one; a missing path does not.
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
    // The input's extension stays in the name: art.ans gives art.ans.png and art.bin gives
    // art.bin.png, so the two don't collide.
    if (options.output.empty()) return input + ".png";
    if (!output_is_directory) return options.output;
    std::string dir = options.output;
    if (dir.back() != '/') dir += '/';
    return dir + BaseName(input) + ".png";
}

// art.ans.png becomes art.ans.thumb.png.
std::string ThumbnailPath(const std::string& png) {
    return png.substr(0, png.size() - 4) + ".thumb.png";
}

// The input files by device and inode, so that no PNG is written over one of them: not by
// the same name, nor through a symbolic or hard link.
class InputFiles {
  public:
    // A path that cannot be looked up is left out here; Decode reports it when its turn comes.
    explicit InputFiles(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0) files_.push_back({st.st_dev, st.st_ino, path});
        }
    }
    // The input that writing `output` would replace, or null.
    const std::string* Overwritten(const std::string& output) const {
        struct stat st {};
        // An output that does not exist yet cannot replace anything.
        if (::stat(output.c_str(), &st) != 0) return nullptr;
        for (const File& file : files_) {
            // Inode numbers are unique only within one file system, so the device must match too.
            // The pointer returned is into files_ and lasts as long as this object.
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

// Decoding needs the one machine, so it runs in order on the main thread; drawing and
// compressing the PNGs, most of the work, runs on `workers` threads.
class PngWriters {
  public:
    // `progress`: a progress line is on the terminal, to be cleared before a message.
    PngWriters(const render::RenderOptions& options, int workers, bool progress)
        : options_(options), progress_(progress) {
        // Started in the constructor's body, when the mutex, conditions and queue that Work uses
        // are already built, although threads_ is declared before them.
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
    }
    // After an explicit Finish there are no threads left to join, so this second call is harmless.
    ~PngWriters() { Finish(); }

    void Add(render::CellPicture picture, std::string input, std::string png) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Holds the decoder back when the writers are slower, so decoded pictures don't pile up in
        // memory: with 8 threads at most 17 wait in the queue.
        room_.wait(lock, [this] { return jobs_.size() < 2 * threads_.size() + 1; });
        jobs_.push_back({std::move(picture), std::move(input), std::move(png)});
        ready_.notify_one();
    }
    // Waits for every job; returns how many pictures were written.
    size_t Finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex, or a worker that has just tested the condition but not yet gone
            // to sleep could miss the wake-up and never end.
            done_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        // Needs no lock, as every thread that could change the count has been joined.
        return written_;
    }
    // Prints a line on stderr, kept whole among the threads.
    void Report(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::fputs(line.c_str(), stderr);
    }

  private:
    struct Job {
        render::CellPicture picture;
        std::string input, png;
    };
    void Work() {
        for (;;) {
            // Declared outside the locked block: the job is taken under the lock but drawn without
            // it, so the workers run side by side.
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return done_ || !jobs_.empty(); });
                // The wait ends with an empty queue only when done_ is set, so jobs still queued
                // at Finish are written before the threads leave.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                room_.notify_one();
            }
            std::string error;
            // The thumbnail is tried only after the full picture succeeds, and the job counts as
            // written only if both do.
            bool ok =
                render::WritePicturePng(job.picture, options_.style, job.png, &error) &&
                (options_.thumbnail_width == 0 ||
                 render::WriteThumbnailPng(job.picture, options_.style, options_.thumbnail_width,
                                           ThumbnailPath(job.png), &error));
            // Guards the count and keeps this message from mixing with Report's lines.
            std::lock_guard<std::mutex> lock(mutex_);
            if (ok) {
                ++written_;
            } else {
                std::fprintf(stderr, "%skolbrin-render: %s: %s\n", progress_ ? "\r\033[K" : "",
                             job.input.c_str(), error.c_str());
            }
        }
    }

    // A reference read by the workers without a lock: the options must outlive this object and
    // stay unchanged while it works.
    const render::RenderOptions& options_;
    const bool progress_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Job> jobs_;
    bool done_ = false;
    size_t written_ = 0;
};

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
    // A trailing slash asks for a directory, so it is refused here rather than tried as a file
    // name.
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

    // Looked up before any PNG is written, so the list holds the files as they were at the start.
    const InputFiles inputs(options.files);
    render::RenderSession session(options.decode);
    // Descriptor 2 is stderr; when it goes to a file or pipe, no progress line is put there.
    const bool progress = !options.quiet && options.files.size() > 1 && isatty(2);
    const size_t total = options.files.size();
    int workers = options.jobs;
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that one
    // thread.
    if (workers <= 0) workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // More threads than files would sit idle: 3 files on 8 processors start 3.
    workers = int(std::min<size_t>(size_t(workers), total));
    PngWriters writers(options, workers, progress);
    for (size_t i = 0; i < total; ++i) {
        const std::string& input = options.files[i];
        if (progress) {
            writers.Report("\r\033[Kkolbrin-render: " + std::to_string(i + 1) + "/" +
                           std::to_string(total) + " " + BaseName(input));
        }
        const std::string png = OutputPath(options, input, output_is_directory);
        // Both output names are checked before decoding, so a refused file costs no machine time
        // and nothing of it is queued.
        const std::string* victim = inputs.Overwritten(png);
        if (victim == nullptr && options.thumbnail_width > 0) {
            victim = inputs.Overwritten(ThumbnailPath(png));
        }
        render::CellPicture picture;
        if (victim != nullptr) {
            error = "not written: its PNG would overwrite the input file " + *victim;
        } else if (session.Decode(input, &picture, &error)) {
            writers.Add(std::move(picture), input, png);
            continue;
        }
        // A file that fails is reported and the loop goes on; it is missing from the written
        // count, which makes the exit status 1.
        writers.Report(std::string(progress ? "\r\033[K" : "") + "kolbrin-render: " + input + ": " +
                       error + "\n");
    }
    // Must come before the last lines: after it no worker can print, so stderr needs no lock, and
    // the count is final.
    const size_t written = writers.Finish();
    if (progress) std::fputs("\r\033[K", stderr);
    if (!options.quiet && total > 1) {
        std::fprintf(stderr, "kolbrin-render: %zu of %zu pictures written\n", written, total);
    }
    return written == total ? 0 : 1;
}
