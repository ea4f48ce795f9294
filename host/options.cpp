/*
 * Splits the command line between the host and the program in one pass. ParseHostOptions sends
 * each word that begins with "--" and is not claimed by the program to ReadOption, and appends the
 * others to program_args in their order. ReadOption tries the names it handles itself, then offers
 * the whole word to ApplyProfileOption. The first bad word ends the parse, with the fields set by
 * earlier words left as they are. ResolveDisplay is a separate step that turns an unset display
 * choice into a real one.
 */
#include "host/options.h"

#include <cstdlib>
#include <string_view>

#include "host/profile_options.h"
#include "host/tty_display.h"

namespace host {

namespace {

// Reads a whole decimal number from min to max.
bool ReadNumber(std::string_view text, uint64_t min, uint64_t max, uint64_t* out) {
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so the loop below
    // cannot overflow. Leading zeros count towards the length.
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    // *out is written only past this check, so a refused number leaves the caller's value
    // untouched.
    if (value < min || value > max) return false;
    *out = value;
    return true;
}

bool ReadOption(const std::string& word, HostOptions* options, std::string* error) {
    // The first "=" splits the word, so a value may hold another: "--script=a=b.txt" gives
    // "a=b.txt". With no "=" the name is the whole word and the value is empty.
    size_t equals = word.find('=');
    std::string name = word.substr(0, equals);
    bool has_value = equals != std::string::npos;
    std::string value = has_value ? word.substr(equals + 1) : std::string();

    // Both helpers return false so that a branch can set the message and fail in one return
    // statement.
    auto needs_value = [&](const char* example) {
        *error = "the host option " + name + " needs a value, as in " + name + "=" + example;
        return false;
    };
    auto takes_none = [&] {
        *error = "the host option " + name + " takes no value";
        return false;
    };

    if (name == "--display") {
        // A missing value matches none of the names and gets the error, so Display::Default cannot
        // be asked for by word.
        if (value == "sdl") {
            options->display = Display::Sdl;
        } else if (value == "headless") {
            options->display = Display::Headless;
        } else if (value == "tty") {
            options->display = Display::Tty;
        } else {
            *error = "--display must be sdl, tty or headless, not '" + value + "'";
            return false;
        }
        return true;
    }
    if (name == "--script") {
        if (value.empty()) return needs_value("input.txt");
        options->script_path = value;
        return true;
    }
    if (name == "--snapshot") {
        if (value.empty()) return needs_value("screen.png");
        options->snapshot_path = value;
        return true;
    }
    if (name == "--frames") {
        // The minimum of 1 keeps 0 free to mean that no limit was given.
        if (!ReadNumber(value, 1, kMaxFrameLimit, &options->frame_limit)) {
            *error = "--frames must be a number of frames from 1 to " +
                     std::to_string(kMaxFrameLimit) + ", not '" + value + "'";
            return false;
        }
        return true;
    }
    if (name == "--scale") {
        uint64_t scale = 0;
        if (!ReadNumber(value, 1, kMaxScale, &scale)) {
            *error = "--scale must be a whole number from 1 to " + std::to_string(kMaxScale) +
                     ", not '" + value + "'";
            return false;
        }
        // The value is at most kMaxScale here, so narrowing it to int loses nothing.
        options->scale = int(scale);
        return true;
    }
    if (name == "--tty-graphics") {
        static const std::pair<const char*, TtyGraphics> kModes[] = {
            {"auto", TtyGraphics::Auto},
            {"sixel", TtyGraphics::Sixel},
            {"kitty", TtyGraphics::Kitty},
            {"iterm", TtyGraphics::Iterm},
            {"symbols", TtyGraphics::Symbols}};
        for (const auto& [word, mode] : kModes) {
            // This compares the text, not pointers, since value is a std::string; case matters, so
            // "Sixel" is refused.
            if (value == word) {
                options->tty_graphics = mode;
                return true;
            }
        }
        *error = "--tty-graphics must be auto, sixel, kitty, iterm or symbols, not '" + value + "'";
        return false;
    }
    if (name == "--tty-fps") {
        uint64_t fps = 0;
        if (!ReadNumber(value, 1, kMaxTtyFps, &fps)) {
            *error = "--tty-fps must be a whole number from 1 to " + std::to_string(kMaxTtyFps) +
                     ", not '" + value + "'";
            return false;
        }
        options->tty_fps = int(fps);
        return true;
    }
    if (name == "--fullscreen" || name == "--help-host" || name == "--help" || name == "--report" ||
        name == "--version") {
        // The "=" alone counts as a value: "--report=" is refused just as "--report=1" is.
        if (has_value) return takes_none();
        if (name == "--version") options->version = true;
        if (name == "--fullscreen") options->fullscreen = true;
        if (name == "--help-host" || name == "--help") options->help = true;
        if (name == "--report") options->report = true;
        return true;
    }

    bool known = false;
    std::string profile_error;
    // A false result is a bad value only when known is set; otherwise the word falls through to
    // the unknown-option error below.
    if (!ApplyProfileOption(options->profile, word, &known, &profile_error)) {
        if (known) {
            *error = profile_error.empty() ? "bad value in " + word : profile_error;
            return false;
        }
    }
    if (!known) {
        *error = "unknown host option '" + word + "' (--help lists them)";
        return false;
    }
    return true;
}

}  // namespace

bool ParseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error,
                      const char* const* own_options) {
    auto programs_own = [own_options](const std::string& word) {
        // Only the part before "=" is compared, and it must match whole: a listed "--ansi" claims
        // "--ansi=VALUE" but not "--ansix".
        const std::string name = word.substr(0, word.find('='));
        for (const char* const* own = own_options; own != nullptr && *own != nullptr; ++own) {
            if (name == *own) return true;
        }
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        // Building a std::string from a null pointer is undefined, so a null entry becomes an
        // empty word, which goes to the program.
        std::string word = argv[i] != nullptr ? argv[i] : "";
        // rfind from position 0 can match only at the start of the word. A bare "--" matches too
        // and is read as an option; it does not end the options.
        if (word.rfind("--", 0) == 0 && !programs_own(word)) {
            if (!ReadOption(word, options, error)) return false;
        } else {
            options->program_args.push_back(word);
        }
    }
    return true;
}

Display ResolveDisplay(Display requested) {
    // An explicit choice is returned unchecked; whether that display can be opened shows only when
    // it is tried.
    if (requested != Display::Default) return requested;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and either one of the two is enough.
        if (value != nullptr && *value != '\0') return Display::Sdl;
    }
    return HaveTerminal() ? Display::Tty : Display::Headless;
}

std::string HostOptionsHelp() {
    std::string help =
        "Host options (words beginning with --; the program never sees them):\n"
        "  --display=sdl|tty|headless\n"
        "                          a window, the terminal, or neither on a virtual clock\n"
        "                          (default: sdl when $DISPLAY or $WAYLAND_DISPLAY is set,\n"
        "                          else tty in a terminal)\n"
        "  --script=FILE           type keys and take snapshots as FILE says\n"
        "  --frames=N              Ctrl-Break after N frames; stop 70 frames later\n"
        "  --snapshot=FILE.png     save the last frame when the program ends (and FILE.txt,\n"
        "                          the characters and attributes, in text modes)\n"
        "  --scale=N               window size: N times 320x240 (default 2)\n"
        "  --fullscreen            start full screen (Alt-Enter toggles)\n"
        "  --tty-fps=N             in a terminal, graphics pictures sent a second at most\n"
        "                          (1 to 70, default " +
        std::to_string(kDefaultTtyFps) +
        ")\n"
        "  --tty-graphics=auto|sixel|kitty|iterm|symbols\n"
        "                          in a terminal, graphics modes as sixels, kitty or iTerm2\n"
        "                          pictures, or block symbols (default: as the terminal\n"
        "                          answers and its variables say)\n"
        "  --report                print the end frame and exit status on stderr\n"
        "  --version               the program's name and version\n"
        "  --help, --help-host     this list\n"
        "Machine options:\n";
    help += ProfileOptionsHelp();
    // Makes the text end in a newline whether or not the profile's lines do, so it can be printed
    // with fputs, which adds none.
    if (!help.empty() && help.back() != '\n') help += '\n';
    return help;
}

}  // namespace host
