// packmake OUT FORMAT ENTRY...: writes a pack for tests (tools/packmake/pack_writer.h).
// Each ENTRY is one of
//   NAME=TEXT         a file holding TEXT          NAME=@HOSTFILE   a file copied from the host
//   NAME/             a directory                  NAME->TARGET     a symbolic link
//   NAME=>TARGET      a hard link                  NAME=0xCOUNT     COUNT zero bytes (decimal)
//   NAME=?TEXT        an encrypted file (zip; passphrase "secret")
// NAME is stored exactly as given: "../x", "/abs", "C:\x" are all kept.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/packmake/pack_writer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: packmake OUT zip|7z|tar|tgz|cpio ENTRY...\n");
        return 2;
    }
    std::vector<packmake::Entry> entries;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        size_t at;
        if ((at = arg.find("->")) != std::string::npos) {
            entries.push_back(packmake::Link(arg.substr(0, at), arg.substr(at + 2)));
        } else if ((at = arg.find("=>")) != std::string::npos) {
            entries.push_back(packmake::Link(arg.substr(0, at), arg.substr(at + 2), true));
        } else if ((at = arg.find("=0x")) != std::string::npos) {
            entries.push_back(packmake::Zeros(arg.substr(0, at), std::stoull(arg.substr(at + 3))));
        } else if ((at = arg.find("=?")) != std::string::npos) {
            entries.push_back(packmake::Secret(arg.substr(0, at), arg.substr(at + 2)));
        } else if ((at = arg.find("=@")) != std::string::npos) {
            std::ifstream in(arg.substr(at + 2), std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "packmake: cannot read %s\n", arg.substr(at + 2).c_str());
                return 1;
            }
            entries.push_back(packmake::File(arg.substr(0, at),
                                             std::string(std::istreambuf_iterator<char>(in), {})));
        } else if ((at = arg.find('=')) != std::string::npos) {
            entries.push_back(packmake::File(arg.substr(0, at), arg.substr(at + 1)));
        } else if (!arg.empty() && arg.back() == '/') {
            entries.push_back(packmake::Directory(arg));
        } else {
            std::fprintf(stderr, "packmake: what is %s?\n", arg.c_str());
            return 2;
        }
    }
    const std::string error = packmake::Write(argv[1], argv[2], entries);
    if (!error.empty()) {
        std::fprintf(stderr, "packmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
