// Rendering 50 ANSI pictures to PNG: kolbrin-render in one process for all of them, side
// by side with a peer tool run once per picture (Debian's ansilove, as a black box, when it
// is installed). The counters give both times a picture and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It must stay at global scope, because inside the
// unnamed namespace it would declare a different variable with internal linkage.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 50;

// A picture of typical ANSI art: colour changes every few cells, shading blocks and line
// ends, 60 to 158 lines long.
std::string Picture(int n) {
    std::string s;
    // 37 and 99 share no factor, so the 50 pictures all differ in length: picture 0 has 60 lines,
    // picture 3 has 60 + 111 % 99 = 72.
    const int lines = 60 + (n * 37) % 99;
    for (int line = 0; line < lines; ++line) {
        for (int run = 0; run < 10; ++run) {
            s += "\x1b[" + std::to_string((n + line + run) % 2) + ";" +
                 std::to_string(30 + (line + run) % 8) + ";" + std::to_string(40 + run % 8) + "m";
            s += std::string(8, char(0xB0 + ((n + run) % 4)));
        }
        s += "\x1b[0m\r\n";
    }
    return s;
}

// Runs the words as a process with its output discarded; true on status 0.
bool RunProcess(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    // The pointers borrow the strings in words, which must stay unchanged until the spawn returns;
    // the cast only satisfies the char* signature of posix_spawnp.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number instead of setting errno, and after a failure there is
    // no child to wait for.
    if (spawned != 0) return false;
    int status = 0;
    // Waiting reaps the child and makes the caller's timing cover its whole run. Death by a signal
    // counts as a failure below.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    // The bound is <= so that an empty entry, even the last one, is still tried; it stands for the
    // current directory. With /bin:/usr/bin, 13 characters long, start goes 0, 5, then 14, which
    // ends the loop.
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_RenderFiftyPicturesAgainstAnsilove(benchmark::State& state) {
    fs::path root =
        fs::temp_directory_path() / ("kolbrin-render-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "in");
    fs::create_directories(root / "ours");
    fs::create_directories(root / "peer");
    std::vector<std::string> files;
    for (int n = 0; n < kPictures; ++n) {
        std::string name = (root / "in" / ("PIC" + std::to_string(n) + ".ANS")).string();
        std::ofstream(name, std::ios::binary) << Picture(n);
        files.push_back(name);
    }
    const std::string renderer = std::string(KOLBRIN_BUILD_DIR) + "/kolbrin-render";
    const bool peer = OnPath("ansilove");
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        std::vector<std::string> words = {renderer, "-q", "-o", (root / "ours").string()};
        words.insert(words.end(), files.begin(), files.end());
        auto start = std::chrono::steady_clock::now();
        if (!RunProcess(words)) state.SkipWithError("kolbrin-render failed");
        double t = Seconds(start);
        ours += t;
        if (peer) {
            start = std::chrono::steady_clock::now();
            for (int n = 0; n < kPictures; ++n) {
                RunProcess({"ansilove", "-q", "-o",
                            (root / "peer" / ("PIC" + std::to_string(n) + ".png")).string(),
                            files[size_t(n)]});
            }
            theirs += Seconds(start);
        }
        // Manual time reports the renderer's run alone as the iteration; the peer's runs reach
        // only the counters.
        state.SetIterationTime(t);
    }
    const double iterations = double(state.iterations());
    // The sums are seconds over all iterations: 0.5 s in a single iteration gives 10 ms a picture.
    state.counters["ours_ms_per_picture"] = 1000 * ours / iterations / kPictures;
    if (peer) {
        state.counters["ansilove_ms_per_picture"] = 1000 * theirs / iterations / kPictures;
        // Both sums cover the same iterations, so their number cancels out; 2 means the peer took
        // twice as long.
        state.counters["ansilove_over_ours"] = theirs / ours;
    } else {
        state.SetLabel("ansilove is not installed: no comparison");
    }
    fs::remove_all(root);
}
BENCHMARK(BM_RenderFiftyPicturesAgainstAnsilove)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
