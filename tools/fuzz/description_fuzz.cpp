// libFuzzer target: any bytes, as the description file of the current directory, read into a
// small list and then replaced by Alt-D's writer, which keeps the lines of the files not
// listed. The writer must succeed, what it wrote must read back as the same entries (those the
// input described), and writing over its own file again must give the same bytes (the kept
// lines are stable). Every field stays inside its slot; the sanitizers catch the rest.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/sauce.h"
#include "runtime/dir.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

constexpr int kListed = 4;
const char* const kNames[kListed] = {"a.ans", "readme.txt", "x", "pic.gif"};
FileEntry g_entries[kFileListSize];

fuzz::FuzzMachine& Machine() {
    static fuzz::FuzzMachine* machine = [] {
        auto* m = new fuzz::FuzzMachine("description-fuzz");
        std::filesystem::create_directories(m->root() / "PACK");
        I_ResetModules();
        rt::setdisk(3);
        if (rt::chdir("D:\\PACK") != 0) std::abort();
        FileList = g_entries;
        return m;
    }();
    return *machine;
}

void List() {
    std::memset(g_entries, 0, sizeof g_entries);
    for (int i = 0; i < kListed; ++i) {
        std::strcpy(g_entries[i].name, kNames[i]);
        g_entries[i].tag = 0xFF;
    }
    FileListCount = FileCount = kListed;
}

void CheckEntries() {
    for (int i = 0; i < kListed; ++i) {
        const FileEntry& e = g_entries[i];
        if (std::memchr(e.description, '\0', sizeof e.description) == nullptr) std::abort();
        if (std::strcmp(e.name, kNames[i]) != 0) std::abort();
    }
}

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& fuzz = Machine();
    const auto file = fuzz.root() / "PACK" / "PACK.DSC";
    fuzz.Put("PACK/PACK.DSC", data, size);
    List();
    DIR_LoadDescription("D:\\PACK\\PACK.DSC");
    CheckEntries();
    FileEntry read[kListed];
    std::memcpy(read, g_entries, sizeof read);

    if (DIR_WriteDescriptions() != 0) std::abort();
    List();
    DIR_LoadDescription("D:\\PACK\\PACK.DSC");
    CheckEntries();
    for (int i = 0; i < kListed; ++i) {
        const FileEntry& a = read[i];
        const FileEntry& b = g_entries[i];
        // Only entries the input described keep their fields: the others read back blank.
        if (a.description[0] == '\0') continue;
        if (a.type != b.type || std::strcmp(a.description, b.description) != 0) std::abort();
        if (DIR_AuthorLength(a) != DIR_AuthorLength(b) ||
            std::memcmp(a.author, b.author, size_t(DIR_AuthorLength(a))) != 0) {
            std::abort();
        }
    }
    // Written once more from what was read back (undescribed entries now read as blanks),
    // and once again over that: the same bytes.
    if (DIR_WriteDescriptions() != 0) std::abort();
    const std::string second = Read(file);
    List();
    DIR_LoadDescription("D:\\PACK\\PACK.DSC");
    if (DIR_WriteDescriptions() != 0) std::abort();
    if (Read(file) != second) std::abort();
    return 0;
}
