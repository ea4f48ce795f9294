// Directory search, drives, the current directory, and path splitting.
#pragma once
#include <cstdint>

namespace rt {

constexpr int FA_RDONLY = 0x01, FA_HIDDEN = 0x02, FA_SYSTEM = 0x04, FA_LABEL = 0x08;
constexpr int FA_DIREC = 0x10, FA_ARCH = 0x20;

struct ffblk {
    char ff_reserved[21];
    uint8_t ff_attrib;
    uint16_t ff_ftime;
    uint16_t ff_fdate;
    uint32_t ff_fsize;
    char ff_name[13];
};

// 0 when an entry was found, -1 otherwise (errno_code tells why).
int findfirst(const char* pattern, ffblk* block, int attributes);
int findnext(ffblk* block);

int getdisk();                              // 0 is A:
int setdisk(int drive);                     // returns the number of drives
int getcurdir(int drive, char* directory);  // drive 0 the current, 1 A:; no leading "\"
char* getcwd(char* buffer, int size);       // "C:\ART"
int chdir(const char* path);
int mkdir(const char* path);
int rmdir(const char* path);
// The fully qualified name DOS gives a path (function 60h): drive, directories and name in
// upper case, through whatever the path's links lead to; 0, or -1 when it does not resolve.
int truename(const char* path, char* out, int size);

constexpr int MAXPATH = 80, MAXDRIVE = 3, MAXDIR = 66, MAXFILE = 9, MAXEXT = 5;
constexpr int WILDCARDS = 0x01, EXTENSION = 0x02, FILENAME = 0x04, DIRECTORY = 0x08, DRIVE = 0x10;
// Splits a path into its parts, each cut to its slot; any part may be null.
int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext);
void fnmerge(char* path, const char* drive, const char* dir, const char* name, const char* ext);

// The environment of the program.
const char* getenv(const char* name);

}  // namespace rt
