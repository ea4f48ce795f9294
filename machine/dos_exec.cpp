// Running a host program for the DOS program: load and execute (4Bh) and its return code.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "machine/dos.h"
#include "machine/machine.h"

extern char** environ;

namespace pc {

namespace {

uint16_t DosErrorOfSpawn(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return doserr::kFileNotFound;
        case ENOEXEC:
            return doserr::kBadFormat;
        case ENOMEM:
            return doserr::kInsufficientMemory;
        case E2BIG:
            return doserr::kBadEnvironment;
        default:
            return doserr::kAccessDenied;
    }
}

}  // namespace

uint16_t Dos::Execute(const std::string& program, const std::string& tail, uint16_t* status) {
    ResolvedPath target = drives_->Resolve(program);
    if (target.error)
        return target.error == doserr::kInvalidDrive ? doserr::kPathNotFound : target.error;
    if (!target.exists) return doserr::kFileNotFound;
    struct stat st {};
    if (target.is_directory || ::stat(target.host_path.c_str(), &st) != 0) {
        return doserr::kAccessDenied;
    }
    if (!(st.st_mode & 0111)) return doserr::kAccessDenied;

    // The tail splits on blanks, with no shell; words naming DOS files become host paths.
    std::vector<std::string> words{target.host_path};
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        ResolvedPath r = drives_->Resolve(word);
        words.push_back(!r.error && r.exists ? r.host_path : word);
        word.clear();
    };
    for (char c : tail) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // It runs in the host directory of the current DOS directory.
    char drive = drives_->current_drive();
    ResolvedPath here =
        drives_->Resolve(std::string(1, drive) + ":\\" + drives_->CurrentDir(drive));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!here.error && here.exists) {
        posix_spawn_file_actions_addchdir_np(&actions, here.host_path.c_str());
    }
    pid_t pid = 0;
    int error =
        posix_spawn(&pid, target.host_path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return DosErrorOfSpawn(error);

    int wait_status = 0;
    if (machine_.RealTime()) {
        // The window stays responsive while the child runs.
        while (::waitpid(pid, &wait_status, WNOHANG) == 0) machine_.IdleFrame();
    } else {
        // Headless: the virtual clock does not move while another program runs.
        while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
    }
    if (WIFEXITED(wait_status)) {
        *status = uint16_t(WEXITSTATUS(wait_status) & 0xFF);
    } else {
        *status = uint16_t(0x0100 | ((128 + WTERMSIG(wait_status)) & 0xFF));  // as if broken off
    }
    return 0;
}

}  // namespace pc
