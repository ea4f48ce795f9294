// Running a host program for the DOS program: load and execute (4Bh) and its return code.
// The child runs on a terminal of its own, shown on the text screen (machine/child_terminal).
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "machine/child_terminal.h"
#include "machine/dos.h"
#include "machine/host_files.h"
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
    // The program itself, through the links on the way: never one outside the drive.
    const HostTree& tree = drives_->Tree(target.drive);
    std::optional<std::string> real = tree.Real(target.path);
    if (target.is_directory || target.outside || !real) return doserr::kAccessDenied;
    if (!tree.Stat(*real).executable) return doserr::kAccessDenied;
    const std::string program_path = tree.HostPath(*real);

    // The tail splits on blanks, with no shell; words naming DOS files become host paths.
    std::vector<std::string> words{program_path};
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        ResolvedPath r = drives_->Resolve(word);
        words.push_back(!r.error && r.exists && !r.outside ? r.host_path : word);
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
    // It runs in the host directory of the current DOS directory (the real one, beneath the
    // drive), on a terminal shown on the text screen.
    char drive = drives_->current_drive();
    ResolvedPath here =
        drives_->Resolve(std::string(1, drive) + ":\\" + drives_->CurrentDir(drive));
    std::optional<std::string> here_real =
        !here.error && here.exists ? drives_->Tree(drive).Real(here.path) : std::nullopt;
    ChildTerminal terminal(machine_);
    int error = terminal.Start(program_path, words,
                               here_real ? drives_->Tree(drive).HostPath(*here_real) : "");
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
