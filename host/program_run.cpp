// The run of a program on a machine, whatever shows it: the machine built from the
// options, the program's arguments and start directory, its main called, and what the host
// does once it has ended (the console flushed, the --snapshot, the --report line).
// The run-time library's header comes before the C library's, whose RAND_MAX macro would
// otherwise stand in for the name it declares.
// clang-format off
#include "runtime/stdlib.h"
// clang-format on

#include "host/program_run.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/host_paths.h"
#include "host/snapshot.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"

namespace host {

std::string MessageName(const char* dos_name) {
    std::string name = dos_name != nullptr ? dos_name : "program";
    size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return name;
}

namespace {

// The program's argv: its DOS path, then the words the host left for it.
class ProgramArgs {
  public:
    ProgramArgs(std::string program_path, const std::vector<std::string>& words) {
        words_.push_back(std::move(program_path));
        words_.insert(words_.end(), words.begin(), words.end());
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    int argc() const { return int(words_.size()); }
    char** argv() { return pointers_.data(); }
    // The command tail DOS keeps in the program segment prefix: " word word".
    std::string Tail() const {
        std::string tail;
        for (size_t i = 1; i < words_.size(); ++i) tail += " " + words_[i];
        return tail;
    }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// The program starts in the DOS directory of the host's current directory. A word naming
// an existing host file starts it in that file's directory and becomes the file's DOS
// name; a word naming a directory starts it there and is used up. Other words pass as
// they are.
std::vector<std::string> MapHostPaths(pc::Machine& machine, const std::vector<std::string>& words) {
    pc::Drives& drives = machine.dos().drives();
    auto start_in = [&drives](const std::string& dos_dir) {
        if (dos_dir.size() >= 2 && drives.SelectDrive(dos_dir[0])) drives.ChangeDir(dos_dir);
    };
    std::error_code ec;
    if (auto cwd = drives.DosPathOf(std::filesystem::current_path(ec).string())) start_in(*cwd);
    std::vector<std::string> out;
    for (const std::string& word : words) {
        std::string host = ExpandHome(word);
        struct stat st {};
        bool is_path = !word.empty() && word[0] != '-' && ::stat(host.c_str(), &st) == 0 &&
                       (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode));
        std::optional<std::string> dos = is_path ? drives.DosPathOf(host) : std::nullopt;
        if (!dos) {
            out.push_back(word);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            start_in(*dos);
            continue;
        }
        size_t cut = dos->rfind('\\');
        start_in(cut <= 2 ? dos->substr(0, 3) : dos->substr(0, cut));
        out.push_back(dos->substr(cut + 1));
    }
    return out;
}

}  // namespace

std::optional<std::string> OwnFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return self.string();
}

namespace {

// The program's own file as DOS sees it: the host file that is the program.
std::string ProgramPath(pc::Machine& machine, const char* dos_name,
                        const std::optional<std::string>& self) {
    if (self) {
        if (auto dos = machine.dos().drives().DosPathOf(*self)) return *dos;
    }
    return std::string("C:\\") + (dos_name != nullptr ? dos_name : "PROGRAM.EXE");
}

}  // namespace

int RunOnMachine(const ProgramInfo& program, const HostOptions& options, pc::HostLink& link,
                 RunControl& control, const std::string& name,
                 const std::optional<std::string>& own_file,
                 const std::function<void(pc::Machine&)>& ended) {
    pc::Machine machine(options.profile, &link);
    pc::SetCurrent(&machine);
    rt::ResetRuntime();
    ProgramArgs args(ProgramPath(machine, program.dos_name, own_file),
                     MapHostPaths(machine, options.program_args));
    machine.dos().SetCommandLine(args.argv()[0], args.Tail());
    int status = 0;
    std::string failed;
    try {
        control.Start(machine);
        status = rt::RunProgram(program.entry, args.argc(), args.argv());
    } catch (const pc::RunEnded& end) {
        status = end.status;
    } catch (const std::exception& failure) {
        failed = failure.what();
        status = kForcedEndStatus;
    }
    if (ended) ended(machine);
    FlushConsole(1);
    FlushConsole(2);
    std::fflush(stdout);
    if (!failed.empty()) {
        std::fprintf(stderr, "%s: stopped by an internal error: %s\n", name.c_str(),
                     failed.c_str());
    }
    if (!options.snapshot_path.empty()) {
        std::string error;
        if (!WriteSnapshot(machine, options.snapshot_path, &error)) {
            std::fprintf(stderr, "%s: snapshot: %s\n", name.c_str(), error.c_str());
        }
    }
    if (options.report) {
        std::fprintf(stderr, "%s: report: frames=%llu status=%d%s\n", name.c_str(),
                     static_cast<unsigned long long>(machine.FrameCount()), status & 0xFF,
                     control.forced_end() ? " forced" : "");
    }
    pc::SetCurrent(nullptr);
    return status & 0xFF;
}

}  // namespace host
