// Running a host program for the DOS program: load and execute (4Bh) and its return code.
// The child runs on a terminal of its own, shown on the text screen (machine/child_terminal).
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "machine/child_terminal.h"
#include "machine/dos.h"
#include "machine/machine.h"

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
    // It runs in the host directory of the current DOS directory, on a terminal shown on
    // the text screen.
    char drive = drives_->current_drive();
    ResolvedPath here =
        drives_->Resolve(std::string(1, drive) + ":\\" + drives_->CurrentDir(drive));
    ChildTerminal terminal(machine_);
    int error = terminal.Start(target.host_path, words,
                               !here.error && here.exists ? here.host_path : std::string());
    if (error != 0) return DosErrorOfSpawn(error);
    int wait_status = terminal.Wait();
    if (WIFEXITED(wait_status)) {
        *status = uint16_t(WEXITSTATUS(wait_status) & 0xFF);
    } else {
        *status = uint16_t(0x0100 | ((128 + WTERMSIG(wait_status)) & 0xFF));  // as if broken off
    }
    return 0;
}

}  // namespace pc
