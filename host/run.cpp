// host::Run: host options, the machine, the back-end, and the program's run on them.
// The run-time library's header comes before the C library's, whose RAND_MAX macro would
// otherwise stand in for the name it declares.
// clang-format off
#include "runtime/stdlib.h"
// clang-format on

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/host_paths.h"
#include "host/options.h"
#include "host/program.h"
#include "host/program_run.h"
#include "host/run_control.h"
#include "host/script.h"
#include "host/sdl_display.h"
#include "host/tty_display.h"
#include "host/version.h"
#include "machine/drives.h"
#include "machine/machine.h"

namespace host {

namespace {

constexpr int kUsageStatus = 2;

bool OnADrive(const pc::Profile& profile, const std::string& host_path) {
    pc::Drives drives(profile);
    return drives.DosPathOf(host_path).has_value();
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
    // A host file named on the command line is reached through a drive: one outside every
    // drive would silently become some other name.
    for (const std::string& word : options.program_args) {
        struct stat st {};
        const std::string host = ExpandHome(word);
        if (word.empty() || word[0] == '-' || ::stat(host.c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        std::error_code ec;
        const std::string absolute = std::filesystem::absolute(host, ec).string();
        if (!OnADrive(options.profile, absolute)) {
            std::fprintf(stderr,
                         "%s: %s lies outside every drive; mount its directory "
                         "(--mount=D:DIR)\n",
                         name.c_str(), word.c_str());
            return kUsageStatus;
        }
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
        return RunOnMachine(program, options, link, control, name, OwnFile());
    }
    if (display == Display::Tty) {
        std::unique_ptr<TtyLink> link = TtyLink::Open(control, &error);
        if (!link) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return kUsageStatus;
        }
        if (options.tty_fps != 0) link->SetPictureRate(options.tty_fps);
        link->SetGraphics(options.tty_graphics);
        return RunOnMachine(program, options, *link, control, name, OwnFile(),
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
    return RunOnMachine(program, options, *link, control, name, OwnFile());
}

}  // namespace host
