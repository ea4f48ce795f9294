// The part of a run that every back-end shares: the machine, the program on it, and the
// host's own work once it has ended.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "host/options.h"
#include "host/program.h"
#include "host/run_control.h"
#include "machine/host_link.h"

namespace pc {
class Machine;
}

namespace host {

// "BLAZE.EXE" -> "blaze", the name host messages begin with.
std::string MessageName(const char* dos_name);

// The running host executable, when the host says which it is.
std::optional<std::string> OwnFile();

// Builds the machine on `link`, starts the program in it and returns its status (low 8
// bits). `own_file` is the host file DOS shows as the program's own (argv[0]); without one
// it is C:\ and the program's DOS name. `ended` runs as soon as the program has ended,
// before the host's own messages.
int RunOnMachine(const ProgramInfo& program, const HostOptions& options, pc::HostLink& link,
                 RunControl& control, const std::string& name,
                 const std::optional<std::string>& own_file,
                 const std::function<void(pc::Machine&)>& ended = {});

}  // namespace host
