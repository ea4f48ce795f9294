// host::Run: host options, the machine, the back-end, and the program's run on them.
// The run-time library's header comes before the C library's, whose RAND_MAX macro would
// otherwise stand in for the name it declares.
// clang-format off
#include "runtime/stdlib.h"
// clang-format on

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/host_paths.h"
#include "host/options.h"
#include "host/program.h"
#include "host/run_control.h"
#include "host/script.h"
#include "host/sdl_display.h"
#include "host/snapshot.h"
#include "host/tty_display.h"
#include "host/version.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"

namespace host {

namespace {

constexpr int kUsageStatus = 2;

// "BLAZE.EXE" -> "blaze", the name host messages begin with.
std::string MessageName(const char* dos_name) {
    std::string name = dos_name != nullptr ? dos_name : "program";
    size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return name;
}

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

// The running host executable, when the host says which it is.
std::optional<std::string> OwnFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return self.string();
}

bool OnADrive(const pc::Profile& profile, const std::string& host_path) {
    pc::Drives drives(profile);
    return drives.DosPathOf(host_path).has_value();
}

// The program's own file as DOS sees it: the running host executable.
std::string ProgramPath(pc::Machine& machine, const char* dos_name) {
    if (std::optional<std::string> self = OwnFile()) {
        if (auto dos = machine.dos().drives().DosPathOf(*self)) return *dos;
    }
    return std::string("C:\\") + (dos_name != nullptr ? dos_name : "PROGRAM.EXE");
}

// `ended` runs as soon as the program has ended, before the host's own messages.
int RunOnMachine(const ProgramInfo& program, const HostOptions& options, pc::HostLink& link,
                 RunControl& control, const std::string& name,
                 const std::function<void(pc::Machine&)>& ended = {}) {
    pc::Machine machine(options.profile, &link);
    pc::SetCurrent(&machine);
    rt::ResetRuntime();
    ProgramArgs args(ProgramPath(machine, program.dos_name),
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

}  // namespace

int Run(int argc, char** argv, const ProgramInfo& program) {
    std::string name = MessageName(program.dos_name);
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, &options, &error, program.own_options)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return kUsageStatus;
    }
    if (options.version) {
        std::printf("%s %s\n", name.c_str(), kVersion);
        return 0;
    }
    if (options.help) {
        std::fputs(HostOptionsHelp().c_str(), stdout);
        return 0;
    }
    if (program.entry == nullptr) {
        std::fprintf(stderr, "%s: nothing to run\n", name.c_str());
        return kUsageStatus;
    }
    std::optional<Script> script;
    if (!options.script_path.empty()) {
        script = LoadScript(options.script_path, &error);
        if (!script) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return kUsageStatus;
        }
    }
    if (!CheckHostPaths(options.program_args, &error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return kUsageStatus;
    }
    // The program reads its own file (its CRC stamp): it must lie on one of the drives.
    if (std::optional<std::string> self = OwnFile(); self && !OnADrive(options.profile, *self)) {
        std::fprintf(stderr,
                     "%s: the program file %s lies outside every drive; mount its directory "
                     "(--mount=C:DIR)\n",
                     name.c_str(), self->c_str());
        return kUsageStatus;
    }
    Display display = ResolveDisplay(options.display);
    if (display == Display::Headless && options.display == Display::Default && !script &&
        options.frame_limit == 0) {
        // Nothing would show the program and nothing would drive it: it would run unseen
        // for ever.
        std::fprintf(stderr,
                     "%s: no display and no terminal to run on; give --script=FILE or "
                     "--frames=N to run it headless\n",
                     name.c_str());
        return kUsageStatus;
    }
    if (display == Display::Headless && !script && options.frame_limit == 0) {
        // Asked for: kept, but said, as an interactive program then spins unseen.
        std::fprintf(stderr,
                     "%s: warning: headless with no --script or --frames: nothing but a "
                     "signal (Ctrl-C, kill) will end the run if the program waits for keys\n",
                     name.c_str());
    }
    RunControl control(script ? &*script : nullptr, options.frame_limit, name);

    if (display == Display::Headless) {
        HeadlessLink link(control);
        return RunOnMachine(program, options, link, control, name);
    }
    if (display == Display::Tty) {
        std::unique_ptr<TtyLink> link = TtyLink::Open(control, &error);
        if (!link) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return kUsageStatus;
        }
        if (options.tty_fps != 0) link->SetPictureRate(options.tty_fps);
        link->SetGraphics(options.tty_graphics);
        return RunOnMachine(program, options, *link, control, name,
                            [&](pc::Machine& machine) { link->Close(&machine); });
    }
    WindowOptions window;
    window.title = program.dos_name != nullptr ? program.dos_name : name;
    window.scale = options.scale != 0 ? options.scale : 2;
    window.fullscreen = options.fullscreen;
    window.screenshot_name = name;
    std::unique_ptr<SdlLink> link = SdlLink::Open(window, control, &error);
    if (!link) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return kUsageStatus;
    }
    return RunOnMachine(program, options, *link, control, name);
}

}  // namespace host
