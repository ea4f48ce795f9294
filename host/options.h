// Host options: the words of the command line that begin with "--". They choose the
// back-end, the script, the snapshots, the window and the machine; the program never sees
// them. Every other word is the program's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/profile.h"

namespace host {

enum class Display : uint8_t { Default, Sdl, Headless, Tty };

// How a terminal shows graphics modes: asked of the terminal and its variables, or chosen.
enum class TtyGraphics : uint8_t { Auto, Sixel, Kitty, Iterm, Symbols };

struct HostOptions {
    Display display = Display::Default;
    std::string script_path;    // --script=FILE
    uint64_t frame_limit = 0;   // --frames=N; 0: no limit
    std::string snapshot_path;  // --snapshot=FILE.png, taken when the program ends
    int scale = 0;              // --scale=N; 0: the back-end's default
    bool fullscreen = false;    // --fullscreen
    int tty_fps = 0;            // --tty-fps=N; 0: the terminal's default
    TtyGraphics tty_graphics = TtyGraphics::Auto;  // --tty-graphics=...
    bool help = false;                             // --help-host
    bool version = false;                          // --version
    bool report = false;                           // --report: the end frame and status on stderr
    pc::Profile profile;                           // --cpu=, --conventional=, --ems-pages=, ...
    std::vector<std::string> program_args;         // the words left for the program
};

constexpr int kMaxScale = 16;
constexpr uint64_t kMaxFrameLimit = 1'000'000'000;

// Separates and reads the host options of argv[1..argc-1]. Returns false with a message
// for an unknown option or a bad value. Words named in `own_options` (a null-terminated list
// of "--NAME", see ProgramInfo) go to the program as they are.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error,
                      const char* const* own_options = nullptr);

// sdl when a display is there to show a window on ($DISPLAY or $WAYLAND_DISPLAY set), else
// tty when standard input and output are a terminal, else headless.
Display ResolveDisplay(Display requested);

// The help text of --help-host, the machine's options included.
std::string HostOptionsHelp();

}  // namespace host
