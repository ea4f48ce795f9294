// How a DOS program of this project is started: its main() hands its entry point to the
// host, which parses the host options, builds the machine and runs the program on it.
#pragma once

namespace host {

struct ProgramInfo {
    const char* dos_name;                 // the program file's DOS name, as "BLAZE.EXE"
    int (*entry)(int argc, char** argv);  // the program's own main, given DOS arguments
    // Words beginning with "--" that are the program's own, not the host's ("--ansi" takes
    // "--ansi" and "--ansi=VALUE"); null-terminated, or null for none.
    const char* const* own_options = nullptr;
};

// Runs the program and returns its exit status for the operating system.
int Run(int argc, char** argv, const ProgramInfo& program);

}  // namespace host
