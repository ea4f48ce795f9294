// The DOS kernel's tables of open files and directory searches.
#pragma once
#include <unistd.h>

#include <string>
#include <vector>

#include "machine/dos.h"

namespace pc {

struct Dos::OpenFile {
    int fd = -1;
    std::string host_path;
    uint8_t access = 0;  // 0 read, 1 write, 2 read and write
    int device = 0;      // 0 a file; 1 the console, 2 NUL, 3 AUX, 4 PRN
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

struct Dos::Search {
    uint16_t id = 0;
    std::vector<DirEntry> matches;
    size_t next = 0;
};

}  // namespace pc
