/*
 * Turns one "--name=value" word of the command line into fields of a pc::Profile.
 * ApplyProfileOption splits the word at its first '=' and compares the name with one option after
 * another. A branch checks the whole value before it writes to the profile, so a refused option
 * leaves the profile as it was. The caller reads two results together: the return value tells good
 * from bad, and *known tells a profile option from a foreign word. Ranges are written out in the
 * help text as well as in the branches, so the two must be changed together.
 */
#include "host/profile_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace host {

using pc::Cpu;

namespace {

// The end pointer must reach the closing NUL, so "640K" is refused at the K. A number too big for
// a long is clamped by strtol to LONG_MAX or LONG_MIN, which the callers' ranges then turn down.
// *out is written only on success.
bool ParseNumber(const std::string& text, long low, long high, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

}  // namespace

const char* ProfileOptionsHelp() {
    return "  --cpu=8086|286|386|486|586   processor generation (486)\n"
           "  --dos=M.NN                   DOS version (6.22)\n"
           "  --memory=KB                  conventional memory, 64 to 640 (640)\n"
           "  --ems=PAGES                  expanded memory in 16 KB pages, 0 for none (512)\n"
           "  --xms=KB                     extended memory, 0 for none (16384)\n"
           "  --mouse=N                    mouse buttons, 0 for no mouse driver (2)\n"
           "  --desqview=MAJOR.MINOR       DESQview of that version runs\n"
           "  --windows --4dos --ndos      Windows enhanced mode, 4DOS or NDOS runs\n"
           "  --mount=D:PATH               map drive D: to a host directory\n"
           "  --date=YYYY-MM-DD --time=HH:MM:SS   the machine's start date and time\n";
}

bool ApplyProfileOption(pc::Profile& profile, const std::string& option, bool* known,
                        std::string* error) {
    *known = true;
    size_t eq = option.find('=');
    // Without an '=' eq is npos, and substr takes the whole word as the name. Only the first '='
    // splits, so a path may hold another: "--mount=D:/a=b" gives the value "D:/a=b".
    std::string name = option.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : option.substr(eq + 1);
    long n = 0;
    // Gives false so that a branch can set the message and leave in one statement; *known stays
    // true, which marks the option as recognised but wrong.
    auto bad = [&](const char* what) {
        *error = "bad value in " + option + ": " + what;
        return false;
    };

    if (name == "--cpu") {
        if (value == "8086" || value == "88" || value == "8088")
            profile.cpu = Cpu::i8086;
        else if (value == "286")
            profile.cpu = Cpu::i80286;
        else if (value == "386")
            profile.cpu = Cpu::i80386;
        else if (value == "486")
            profile.cpu = Cpu::i80486;
        else if (value == "586" || value == "pentium")
            profile.cpu = Cpu::Pentium;
        else
            return bad("expected 8086, 286, 386, 486 or 586");
        return true;
    }
    if (name == "--dos") {
        unsigned major = 0, minor = 0;
        // Catches whatever follows the minor number: "6.22" converts 2 items and passes, "6.22x"
        // converts 3 and "6" only 1, and both are refused.
        char tail = 0;
        // OS/2's DOS boxes report 10 (OS/2 1.x) and 20 (OS/2 2.x).
        if (std::sscanf(value.c_str(), "%u.%u%c", &major, &minor, &tail) != 2 || major < 2 ||
            major > 30 || minor > 99)
            return bad("expected a version such as 6.22, or 20.0 for OS/2 2.x");
        profile.dos_major = uint8_t(major);
        profile.dos_minor = uint8_t(minor);
        return true;
    }
    if (name == "--memory") {
        if (!ParseNumber(value, 64, 640, &n)) return bad("expected 64 to 640 (KB)");
        profile.conventional_kb = uint32_t(n);
        return true;
    }
    if (name == "--ems") {
        if (!ParseNumber(value, 0, 2048, &n)) return bad("expected 0 to 2048 pages");
        profile.ems_pages = uint32_t(n);
        return true;
    }
    if (name == "--xms") {
        if (!ParseNumber(value, 0, 65535, &n)) return bad("expected 0 to 65535 (KB)");
        profile.xms_kb = uint32_t(n);
        return true;
    }
    if (name == "--mouse") {
        if (!ParseNumber(value, 0, 3, &n)) return bad("expected 0, 2 or 3 buttons");
        profile.mouse_buttons = uint8_t(n);
        return true;
    }
    if (name == "--desqview") {
        unsigned major = 0, minor = 0;
        char tail = 0;
        // The version may be left out: a bare --desqview means major 2, minor 8, the same pair
        // that "2.08" gives, as %u reads 08 as 8.
        if (value.empty()) {
            major = 2, minor = 8;
        } else if (std::sscanf(value.c_str(), "%u.%u%c", &major, &minor, &tail) != 2 || major > 9 ||
                   minor > 99) {
            return bad("expected a version such as 2.08");
        }
        profile.desqview = true;
        profile.desqview_major = uint8_t(major);
        profile.desqview_minor = uint8_t(minor);
        return true;
    }
    if (name == "--windows" || name == "--4dos" || name == "--ndos") {
        if (eq != std::string::npos) return bad("takes no value");
        if (name == "--windows") profile.windows_enhanced = true;
        if (name == "--4dos") profile.four_dos = true;
        if (name == "--ndos") profile.ndos = true;
        return true;
    }
    if (name == "--mount") {
        if (value.size() < 3 || value[1] != ':' || !std::isalpha((unsigned char)value[0]))
            return bad("expected D:PATH");
        // Mounts add up, while a repeated --cpu or --memory overwrites the earlier value.
        // "d:/games" is stored as 'D' and "/games".
        profile.mounts.push_back({char(std::toupper((unsigned char)value[0])), value.substr(2)});
        return true;
    }
    if (name == "--date") {
        unsigned y = 0, m = 0, d = 0;
        char tail = 0;
        if (std::sscanf(value.c_str(), "%u-%u-%u%c", &y, &m, &d, &tail) != 3 || y < 1980 ||
            y > 2099 || m < 1 || m > 12 || d < 1 || d > 31)
            return bad("expected YYYY-MM-DD between 1980 and 2099");
        profile.year = uint16_t(y);
        profile.month = uint8_t(m);
        profile.day = uint8_t(d);
        return true;
    }
    if (name == "--time") {
        unsigned h = 0, mi = 0, s = 0;
        char tail = 0;
        if (std::sscanf(value.c_str(), "%u:%u:%u%c", &h, &mi, &s, &tail) != 3 || h > 23 ||
            mi > 59 || s > 59)
            return bad("expected HH:MM:SS");
        // Year 0 stands for a date not given yet, so a lone --time gets a fixed day to go with it.
        // A --date that follows still replaces all three fields, so the two options work in either
        // order.
        if (profile.year == 0) profile.year = 1996, profile.month = 6, profile.day = 15;
        profile.hour = uint8_t(h);
        profile.minute = uint8_t(mi);
        profile.second = uint8_t(s);
        return true;
    }
    *known = false;
    return true;
}

}  // namespace host
