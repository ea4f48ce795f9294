// host::Run in a web page: the options come from the page's address (host/web/page), the
// machine runs on the web link, and the page hears when the program has ended.
#include <cstdio>
#include <optional>
#include <string>

#include "host/options.h"
#include "host/program.h"
#include "host/program_run.h"
#include "host/run_control.h"
#include "host/script.h"
#include "host/web/page_calls.h"
#include "host/web/web_link.h"
#include "machine/keys.h"

namespace host {

namespace {

constexpr int kUsageStatus = 2;
// Where the page keeps the program's own file (drive D:, host/web/page/kolbrin.js).
constexpr const char* kProgramFolder = "/prog/";

int Finish(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    page::Ended(status);
    return status;
}

}  // namespace

int Run(int argc, char** argv, const ProgramInfo& program) {
    const std::string name = MessageName(program.dos_name);
    for (int key = 1; key < int(pc::Key::Count); ++key) {
        page::KnowKey(key, std::string(pc::NameOf(pc::Key(key))).c_str());
    }
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return Finish(kUsageStatus);
    }
    std::optional<Script> script;
    if (!options.script_path.empty()) {
        script = LoadScript(options.script_path, &error);
        if (!script) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return Finish(kUsageStatus);
        }
    }
    RunControl control(script ? &*script : nullptr, options.frame_limit, name);
    WebLink link(control, page::Paced());
    const std::string own_file = std::string(kProgramFolder) + program.dos_name;
    const int status = RunOnMachine(program, options, link, control, name, own_file,
                                    [&link](pc::Machine& machine) { link.PresentLast(machine); });
    return Finish(status);
}

}  // namespace host
