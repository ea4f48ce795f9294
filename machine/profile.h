// Everything about the virtual PC that a run or a test may vary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

enum class Cpu : uint8_t { i8086, i80286, i80386, i80486, Pentium };

struct DriveMount {
    char letter = 'C';
    std::string host_path;
};

struct Profile {
    Cpu cpu = Cpu::i80486;
    uint8_t dos_major = 6, dos_minor = 22;
    uint32_t conventional_kb = 640;  // size of conventional memory, at most 640
    uint32_t ems_pages = 512;        // 16 KB pages; 0 means no EMS driver
    uint32_t xms_kb = 16384;         // 0 means no XMS driver
    uint8_t mouse_buttons = 2;       // 0 means no mouse driver
    bool desqview = false;
    uint8_t desqview_major = 2, desqview_minor = 8;
    bool windows_enhanced = false;
    bool four_dos = false;
    bool ndos = false;
    std::vector<DriveMount> mounts;  // C: is the host root unless mounted elsewhere
    // COMSPEC and PATH of the DOS environment: the host's shell and search path by their DOS
    // names (which takes listing the host directories they lie in), or, for a machine that
    // starts no programs, C:\COMMAND.COM and an empty PATH.
    bool host_search_path = true;
    // Date and time the machine starts with; year 0 means "take the host's".
    uint16_t year = 0;
    uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

}  // namespace pc
