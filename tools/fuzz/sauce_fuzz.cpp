// libFuzzer target: any bytes, as a file that may end in a SAUCE record and as a description
// file read into a small list, which is then written out and read back. Every field must stay
// inside its slot and the records past the listed ones must stay untouched; anything else
// aborts, and the sanitizers catch the rest.
//
// Build with clang and run for a minute:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKOLBRIN_FUZZ=ON \
//       -DKOLBRIN_SANITIZE=ON -DKOLBRIN_TESTS=OFF -DKOLBRIN_BENCH=OFF
//   cmake --build build-fuzz --target sauce_fuzz
//   mkdir -p build-fuzz/sauce-corpus
//   ./build-fuzz/sauce_fuzz build-fuzz/sauce-corpus -max_total_time=60 -max_len=4096
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/sauce.h"
#include "machine/machine.h"
#include "runtime/dir.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"

namespace {

namespace fs = std::filesystem;

constexpr int kListed = 4;
const char* const kNames[kListed] = {"a.ans", "readme.txt", "x", "pic.gif"};

// One machine for the whole run; D:\PACK is the current directory.
struct FuzzMachine {
    FuzzMachine() {
        root = fs::temp_directory_path() / ("kolbrin-sauce-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(root / "PACK");
        pc::Profile profile;
        profile.mounts.push_back({'D', root.string()});
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        I_ResetModules();
        rt::setdisk(3);
        if (rt::chdir("D:\\PACK") != 0) std::abort();
        SAUCEDetect = 1;
        DebugMode = 1;
        FileList = entries;
    }
    ~FuzzMachine() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    std::unique_ptr<pc::Machine> machine;
    FileEntry entries[kFileListSize];
};

void CheckEntries(const FileEntry* entries) {
    static const FileEntry untouched = [] {
        FileEntry e;
        std::memset(&e, 0xA5, sizeof e);
        return e;
    }();
    for (int i = 0; i < kListed; ++i) {
        const FileEntry& e = entries[i];
        if (std::memchr(e.description, '\0', sizeof e.description) == nullptr) std::abort();
        if (DIR_AuthorLength(e) > int(sizeof e.author)) std::abort();
        if (std::strcmp(e.name, kNames[i]) != 0) std::abort();
    }
    for (int i = kListed; i < kFileListSize; ++i) {
        if (std::memcmp(&entries[i], &untouched, sizeof untouched) != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzMachine fuzz;
    {
        std::ofstream out(fuzz.root / "PACK" / "FUZZ.DSC", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (DIR_ReadSauce("D:\\PACK\\FUZZ.DSC") == 1) {
        const size_t title = std::strlen(SauceTitle), author = std::strlen(SauceAuthor);
        if (title < 1 || title > 35 || author < 1 || author > 20) std::abort();
        if (DIR_TypeFromSauce() == FT_NONE) std::abort();
    }

    std::memset(fuzz.entries, 0xA5, sizeof fuzz.entries);
    for (int i = 0; i < kListed; ++i) {
        std::memset(&fuzz.entries[i], 0, sizeof(FileEntry));
        std::strcpy(fuzz.entries[i].name, kNames[i]);
    }
    FileListCount = FileCount = kListed;
    DIR_LoadDescription("D:\\PACK\\FUZZ.DSC");
    CheckEntries(fuzz.entries);

    // What was read is written out and read again: the same entries come back.
    FileEntry first[kListed];
    std::memcpy(first, fuzz.entries, sizeof first);
    DIR_WriteDescriptions();
    DIR_LoadDescription("D:\\PACK\\PACK.DSC");
    CheckEntries(fuzz.entries);
    for (int i = 0; i < kListed; ++i) {
        const FileEntry& a = first[i];
        const FileEntry& b = fuzz.entries[i];
        // Only entries the input described keep their fields: the others read back blank.
        if (a.description[0] == '\0') continue;
        if (a.type != b.type || std::strcmp(a.description, b.description) != 0) std::abort();
        if (DIR_AuthorLength(a) != DIR_AuthorLength(b) ||
            std::memcmp(a.author, b.author, size_t(DIR_AuthorLength(a))) != 0) {
            std::abort();
        }
    }
    return 0;
}
