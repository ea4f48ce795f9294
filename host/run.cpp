// host::Run: host options, the machine, the back-end, and the program's run on them.
// The run-time library's header comes before the C library's, whose RAND_MAX macro would
// otherwise stand in for the name it declares.
// clang-format off
#include "runtime/stdlib.h"
// clang-format on

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/options.h"
#include "host/program.h"
#include "host/run_control.h"
#include "host/script.h"
#include "host/sdl_display.h"
#include "host/snapshot.h"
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
    ProgramArgs(const char* dos_name, const std::vector<std::string>& words) {
        words_.push_back(std::string("C:\\") + (dos_name != nullptr ? dos_name : "PROGRAM.EXE"));
        words_.insert(words_.end(), words.begin(), words.end());
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    int argc() const { return int(words_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

int RunOnMachine(const ProgramInfo& program, const HostOptions& options, pc::HostLink& link,
                 RunControl& control, const std::string& name) {
    pc::Machine machine(options.profile, &link);
    pc::SetCurrent(&machine);
    rt::ResetRuntime();
    ProgramArgs args(program.dos_name, options.program_args);
    int status = 0;
    try {
        control.Start(machine);
        status = rt::RunProgram(program.entry, args.argc(), args.argv());
    } catch (const pc::RunEnded& end) {
        status = end.status;
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: stopped by an internal error: %s\n", name.c_str(),
                     failure.what());
        status = kForcedEndStatus;
    }
    std::fflush(stdout);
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
    if (!ParseHostOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return kUsageStatus;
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
    RunControl control(script ? &*script : nullptr, options.frame_limit, name);

    if (ResolveDisplay(options.display) == Display::Headless) {
        HeadlessLink link(control);
        return RunOnMachine(program, options, link, control, name);
    }
    WindowOptions window;
    window.title = program.dos_name != nullptr ? program.dos_name : name;
    window.scale = options.scale != 0 ? options.scale : 2;
    window.fullscreen = options.fullscreen;
    std::unique_ptr<SdlLink> link = SdlLink::Open(window, control, &error);
    if (!link) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return kUsageStatus;
    }
    return RunOnMachine(program, options, *link, control, name);
}

}  // namespace host
