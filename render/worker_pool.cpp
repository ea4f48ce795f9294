/*
 * Runs a batch of jobs on forked worker processes and hands the results back in the jobs' own
 * order. The parent alternates between giving one job to each idle worker and polling the result
 * pipes; a worker reads a job frame, runs it and writes a result frame until its job pipe ends.
 * The frames carry no field names, so each encoder must write its fields in the order its decoder
 * reads them. A worker that dies, sends a broken frame or overruns the time limit has its job
 * reported as failed, and its slot gets a new process on a later round if jobs remain.
 */
#include "render/worker_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace render {

namespace {

using Clock = std::chrono::steady_clock;

// The pipes carry frames: a 32-bit length, then the body; bodies are 32-bit words and
// length-prefixed strings.
class FrameWriter {
  public:
    void Word(uint32_t value) {
        // Least significant byte first: 258 goes out as 02 01 00 00.
        for (int i = 0; i < 4; ++i) bytes_.push_back(char(value >> (8 * i)));
    }
    void Text(const std::string& text) {
        Word(uint32_t(text.size()));
        bytes_ += text;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

class FrameReader {
  public:
    explicit FrameReader(const std::string& bytes) : bytes_(bytes) {}
    bool Word(uint32_t* value) {
        // at_ never passes the size, so the subtraction cannot wrap below zero.
        if (bytes_.size() - at_ < 4) return false;
        *value = 0;
        // The cast to uint8_t comes first: where char is signed, a byte of 80h would otherwise
        // spread its sign over the higher bytes.
        for (int i = 0; i < 4; ++i) *value |= uint32_t(uint8_t(bytes_[at_ + size_t(i)])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool Text(std::string* text) {
        uint32_t size = 0;
        // The length is compared with what is left, not added to at_, so a huge length cannot
        // overflow the check.
        if (!Word(&size) || bytes_.size() - at_ < size) return false;
        text->assign(bytes_, at_, size);
        at_ += size;
        return true;
    }

  private:
    // A reference, not a copy: the frame's string must outlive the reader.
    const std::string& bytes_;
    size_t at_ = 0;
};

constexpr uint32_t kMaxFrame = 64u << 20;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // One write may take part of the data, so the loop goes on from where it stopped; a
        // signal's interruption is retried and another error gives up.
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // 0 is the end of the pipe: between frames it means the other side has closed, within one
        // that the frame is cut short. Both give false.
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool SendFrame(int fd, const std::string& body) {
    FrameWriter frame;
    frame.Word(uint32_t(body.size()));
    return WriteAll(fd, (frame.bytes() + body).data(), body.size() + 4);
}

bool ReceiveFrame(int fd, std::string* body) {
    char header[4];
    if (!ReadAll(fd, header, 4)) return false;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= uint32_t(uint8_t(header[i])) << (8 * i);
    // Checked before the resize, so a garbled length cannot ask for gigabytes.
    if (size > kMaxFrame) return false;
    body->resize(size);
    return ReadAll(fd, body->data(), size);
}

std::string EncodeJob(const RenderJob& job) {
    FrameWriter w;
    w.Text(job.input);
    w.Text(job.label);
    w.Text(job.png);
    w.Text(job.thumbnail);
    w.Text(job.animation);
    return w.bytes();
}

bool DecodeJob(const std::string& bytes, RenderJob* job) {
    FrameReader r(bytes);
    return r.Text(&job->input) && r.Text(&job->label) && r.Text(&job->png) &&
           r.Text(&job->thumbnail) && r.Text(&job->animation);
}

// `retire`: the worker ends after this result (its machine may no longer be sound).
std::string EncodeResult(const RenderResult& result, bool retire) {
    FrameWriter w;
    // Bit 0 is the result's success, bit 1 the worker's retirement: a job that threw is sent as 2.
    w.Word((result.written ? 1u : 0u) | (retire ? 2u : 0u));
    w.Word(uint32_t(result.notes.size()));
    for (const std::string& note : result.notes) w.Text(note);
    const PictureFacts& f = result.facts;
    for (const std::string* text : {&f.title, &f.author, &f.group, &f.date, &f.animation}) {
        w.Text(*text);
    }
    for (int number : {f.columns, f.lines, f.width, f.height, f.thumb_width, f.thumb_height}) {
        // A negative number survives the trip: -1 travels as FFFFFFFFh and the decoder's cast
        // makes it -1 again.
        w.Word(uint32_t(number));
    }
    return w.bytes();
}

bool DecodeResult(const std::string& bytes, RenderResult* result, bool* retire) {
    FrameReader r(bytes);
    uint32_t flags = 0, count = 0;
    if (!r.Word(&flags) || !r.Word(&count)) return false;
    result->written = (flags & 1) != 0;
    *retire = (flags & 2) != 0;
    result->notes.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string note;
        // A count larger than the frame holds ends here, at the first note that does not fit.
        if (!r.Text(&note)) return false;
        result->notes.push_back(std::move(note));
    }
    PictureFacts& f = result->facts;
    for (std::string* text : {&f.title, &f.author, &f.group, &f.date, &f.animation}) {
        if (!r.Text(text)) return false;
    }
    for (int* number :
         {&f.columns, &f.lines, &f.width, &f.height, &f.thumb_width, &f.thumb_height}) {
        uint32_t word = 0;
        if (!r.Word(&word)) return false;
        *number = int(word);
    }
    return true;
}

[[noreturn]] void WorkerMain(int jobs_fd, int results_fd, const PoolCallbacks& callbacks) {
    ::signal(SIGPIPE, SIG_DFL);  // the batch is gone: so is the worker
    JobRunner run;
    try {
        run = callbacks.make_runner();
    } catch (...) {
        ::_exit(1);
    }
    std::string frame;
    // Waits for the next job; the parent closing the pipe ends the loop and with it the worker.
    while (ReceiveFrame(jobs_fd, &frame)) {
        RenderJob job;
        if (!DecodeJob(frame, &job)) break;
        RenderResult result;
        bool retire = false;
        try {
            result = run(job);
        } catch (const std::exception& e) {
            result = RenderResult{false, {std::string("failed in the renderer: ") + e.what()}};
            retire = true;
        } catch (...) {
            result = RenderResult{false, {"failed in the renderer"}};
            retire = true;
        }
        // The result is sent before a retiring worker leaves, so the parent gets the exception's
        // text and not just a dead process.
        if (!SendFrame(results_fd, EncodeResult(result, retire)) || retire) break;
    }
    // _exit skips the exit handlers inherited from the parent and also the flushing of stdio, so
    // that is done by hand.
    std::fflush(nullptr);
    ::_exit(0);
}

struct Worker {
    // -1 marks an empty slot, which Dispatch fills and the other steps pass over.
    pid_t pid = -1;
    int to = -1, from = -1;  // its job pipe's writing end, its result pipe's reading end
    bool busy = false;
    size_t job = 0;
    Clock::time_point started;
    // Taken from the coarse clock: a finer one could read later than the stamp of a file written
    // just afterwards, which would then look older than its job.
    timespec started_wall{};  // the file system's clock, for what the job wrote
};

std::string DeathOf(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = ::strsignal(WTERMSIG(status));
        return "crashed (" + std::string(name != nullptr ? name : "signal") + ")";
    }
    if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

// A worker stopped in the middle of a file may have left half a PNG: what it wrote since
// the job began goes, an older file of that name stays.
void RemovePartialOutputs(const RenderJob& job, const timespec& since) {
    for (const std::string* path : {&job.png, &job.thumbnail, &job.animation}) {
        struct stat st {};
        if (path->empty() || ::stat(path->c_str(), &st) != 0) continue;
        const timespec& m = st.st_mtim;
        // An equal time counts as the job's own, since the coarse clock moves in ticks and a file
        // written at once can carry the same stamp.
        if (m.tv_sec > since.tv_sec || (m.tv_sec == since.tv_sec && m.tv_nsec >= since.tv_nsec)) {
            std::remove(path->c_str());
        }
    }
}

class Pool {
  public:
    Pool(const std::vector<RenderJob>& jobs, const PoolSettings& settings,
         const PoolCallbacks& callbacks)
        : jobs_(jobs), settings_(settings), callbacks_(callbacks) {}

    void Run() {
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);  // a dead worker's pipe gives EPIPE instead
        // No more workers than jobs, and at least one if there are jobs: 3 jobs with 8 workers
        // asked for start 3.
        const size_t count = std::min(jobs_.size(), size_t(std::max(settings_.workers, 1)));
        workers_.resize(count);
        for (Worker& w : workers_) Start(w);
        while (reported_ < jobs_.size()) {
            Dispatch();
            Wait();
        }
        // Each job has been reported by now, so the workers are idle and closing their pipes is
        // enough to end them.
        for (Worker& w : workers_) Stop(w, false);
        ::sigaction(SIGPIPE, &old, nullptr);
    }

  private:
    void Start(Worker& w) {
        int jobs[2], results[2];
        // On failure the slot stays empty, which is how Dispatch learns that the start did not
        // work.
        if (::pipe(jobs) != 0) return;
        if (::pipe(results) != 0) {
            ::close(jobs[0]);
            ::close(jobs[1]);
            return;
        }
        std::fflush(nullptr);  // nothing buffered is written twice
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The worker keeps its own two ends only: a sibling's pipe held open here
            // would keep that sibling from ever seeing the end of its jobs.
            for (const Worker& other : workers_) {
                if (other.to >= 0) ::close(other.to);
                if (other.from >= 0) ::close(other.from);
            }
            ::close(jobs[1]);
            ::close(results[0]);
            // Does not return, so the child cannot run on into the parent's code below.
            WorkerMain(jobs[0], results[1], callbacks_);
        }
        ::close(jobs[0]);
        ::close(results[1]);
        if (pid < 0) {
            ::close(jobs[1]);
            ::close(results[0]);
            return;
        }
        w = Worker{};
        w.pid = pid;
        w.to = jobs[1];
        w.from = results[0];
    }

    // Ends a worker: `kill` for one that is stuck. Returns its wait status.
    int Stop(Worker& w, bool kill) {
        int status = 0;
        if (w.pid < 0) return status;
        if (kill) ::kill(w.pid, SIGKILL);
        ::close(w.to);
        ::close(w.from);
        // The pipes had to be closed first: an idle worker ends when its job pipe does, and one
        // blocked on writing a result is ended by SIGPIPE. Waiting before that could last forever.
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        w = Worker{};
        return status;
    }

    size_t Live() const {
        size_t n = 0;
        for (const Worker& w : workers_) n += w.pid >= 0;
        return n;
    }

    // The job handed out `n`-th.
    size_t JobAt(size_t n) const {
        // An order of another length than the job list is ignored. One that is used must name each
        // job once: with a job left out, reported_ would stop at it and Run would not return.
        return settings_.dispatch_order.size() == jobs_.size() ? settings_.dispatch_order[n] : n;
    }

    void Dispatch() {
        for (Worker& w : workers_) {
            if (next_ >= jobs_.size()) return;
            // Slots emptied by a crash, a retirement or a time-out are refilled here, after the
            // check that jobs remain, so no process is started for nothing.
            if (w.pid < 0) Start(w);
            if (w.pid < 0 || w.busy) continue;
            w.busy = true;
            w.job = JobAt(next_++);
            w.started = Clock::now();
            ::clock_gettime(CLOCK_REALTIME_COARSE, &w.started_wall);
            // A failed send means the worker is gone. Its job is reported as lost and not handed
            // out again.
            if (!SendFrame(w.to, EncodeJob(jobs_[w.job]))) Lost(w, false);
        }
        if (Live() == 0 && next_ < jobs_.size()) {
            // No worker can be started at all: the rest cannot be rendered.
            while (next_ < jobs_.size()) {
                Finish(JobAt(next_++), RenderResult{false, {"no worker process could be started"}},
                       0);
            }
        }
    }

    void Wait() {
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        int timeout_ms = -1;
        const auto now = Clock::now();
        for (Worker& w : workers_) {
            if (w.pid < 0) continue;
            // Idle workers are watched too, so one that dies between jobs is noticed and reaped.
            fds.push_back({w.from, POLLIN, 0});
            owners.push_back(&w);
            if (w.busy && settings_.time_limit_seconds > 0) {
                const double left = settings_.time_limit_seconds -
                                    std::chrono::duration<double>(now - w.started).count();
                // Rounded up so that poll does not wake just short of the limit and spin: 12.3 ms
                // left waits 13. A limit already passed gives 0, a poll without waiting.
                const int ms = std::max(0, int(std::ceil(left * 1000)));
                timeout_ms = timeout_ms < 0 ? ms : std::min(timeout_ms, ms);
            }
        }
        // With no worker alive, poll could wait without end; Run looks again at what is still to
        // report.
        if (fds.empty()) return;
        int ready = ::poll(fds.data(), fds.size(), timeout_ms);
        if (ready < 0) return;  // interrupted: look again
        for (size_t i = 0; i < fds.size(); ++i) {
            Worker& w = *owners[i];
            if (fds[i].revents == 0) continue;
            std::string frame;
            RenderResult result;
            bool retire = false;
            if (!ReceiveFrame(w.from, &frame) || !DecodeResult(frame, &result, &retire)) {
                Lost(w, false);
                continue;
            }
            if (!w.busy) continue;  // nothing was asked of it
            w.busy = false;
            // Must come before Stop, which resets the slot and its start time.
            Finish(w.job, result, Seconds(w));
            if (retire) Stop(w, false);
        }
        if (settings_.time_limit_seconds <= 0) return;
        for (Worker& w : workers_) {
            // Looked at after the results are read, so a job whose result has just been taken in
            // is not stopped for being late.
            if (w.pid >= 0 && w.busy && Seconds(w) >= settings_.time_limit_seconds) Lost(w, true);
        }
    }

    // A worker died, or is stuck (`stuck`) and is stopped; its job is reported.
    void Lost(Worker& w, bool stuck) {
        // Copied out first, because Stop clears the slot.
        const bool busy = w.busy;
        const size_t job = w.job;
        const double seconds = busy ? Seconds(w) : 0;
        const timespec since = w.started_wall;
        const int status = Stop(w, stuck);
        if (!busy) return;
        // The process has been reaped by now, so it cannot write the files again after they are
        // removed.
        RemovePartialOutputs(jobs_[job], since);
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", settings_.time_limit_seconds);
        Finish(job,
               RenderResult{false,
                            {stuck ? "not written: still not done after " + std::string(limit) +
                                         " seconds, its worker was stopped"
                                   : "not written: the worker rendering it " + DeathOf(status)}},
               seconds);
    }

    static double Seconds(const Worker& w) {
        return std::chrono::duration<double>(Clock::now() - w.started).count();
    }

    void Finish(size_t job, const RenderResult& result, double seconds) {
        done_.emplace(job, std::make_pair(result, seconds));
        ++finished_;
        if (callbacks_.on_progress) callbacks_.on_progress(finished_, job, seconds);
        // Results wait in done_ until those before them are in. If jobs finish as 2, 0, 1, then 2
        // is held, 0 is reported at once, and the arrival of 1 releases both 1 and 2.
        for (auto it = done_.find(reported_); it != done_.end(); it = done_.find(reported_)) {
            if (callbacks_.on_result)
                callbacks_.on_result(reported_, it->second.first, it->second.second);
            done_.erase(it);
            ++reported_;
        }
    }

    const std::vector<RenderJob>& jobs_;
    const PoolSettings& settings_;
    const PoolCallbacks& callbacks_;
    std::vector<Worker> workers_;
    // Jobs handed out, finished and reported: reported_ <= finished_ <= next_. next_ counts places
    // in the dispatch order, while reported_ is a job's own index.
    size_t next_ = 0, finished_ = 0, reported_ = 0;
    std::map<size_t, std::pair<RenderResult, double>> done_;
};

}  // namespace

void RunPool(const std::vector<RenderJob>& jobs, const PoolSettings& settings,
             const PoolCallbacks& callbacks) {
    Pool(jobs, settings, callbacks).Run();
}

}  // namespace render
