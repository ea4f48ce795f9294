/*
 * Replaces a file by way of a numbered scratch file next to it. A caller gets a handle and path
 * from SCR_Create, writes and closes the file, then passes the path to SCR_Replace, which commits
 * and renames it. The name test shared with the start-up cleanup decides which leftovers may be
 * deleted.
 */
#include "store/scratch_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "runtime/dir.h"
#include "runtime/io.h"
#include "runtime/string.h"

namespace {

constexpr char kScratchStem[] = "KOLBRIN.$";
constexpr char kSwapName[] = "KOLBRIN.SWP";
constexpr int kScratchNames = 100;

// The directory part of a path, through its last "\" or ":" (empty for a bare name).
size_t DirectoryLength(const char* path) {
    size_t cut = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        // For "C:\ART\A.ANS" this ends at 7, so the scratch path begins "C:\ART\" and lands in the
        // target's directory.
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i + 1;
    }
    return cut;
}

}  // namespace

int SCR_Create(const char* target, char* scratch, size_t room) {
    if (target == nullptr || scratch == nullptr || room == 0) {
        rt::errno_code = rt::kErrNoEntry;
        return -1;
    }
    const int directory = int(DirectoryLength(target));
    for (int n = 0; n < kScratchNames; ++n) {
        const int length =
            std::snprintf(scratch, room, "%.*s%s%02d", directory, target, kScratchStem, n);
        // A cut-off path is refused before anything is created under it.
        if (length < 0 || size_t(length) >= room) {
            rt::errno_code = rt::kErrNoPath;
            return -1;
        }
        const int handle = rt::creatnew(scratch, 0);
        if (handle >= 0) return handle;
        // Only a name already taken moves on to the next number; other errors would not be cured
        // by one.
        if (rt::errno_code != rt::kErrExists) return -1;
    }
    return -1;  // every name taken: errno_code says "exists"
}

int SCR_Replace(const char* scratch, const char* target) {
    // Opened again to be written out: the handle the data went through is closed by now.
    const int handle = rt::open(scratch, rt::kOpenRead | rt::kOpenBinary);
    bool ok = handle >= 0 && rt::commit(handle) == 0;
    if (handle >= 0) rt::close(handle);
    // The rename is skipped if the commit failed, which leaves the target as it was.
    ok = ok && rt::replace(scratch, target) == 0;
    if (!ok) {
        // Saved first because the unlink may set errno_code itself and hide the real cause.
        const int error = rt::errno_code;
        rt::unlink(scratch);
        rt::errno_code = error;
        return -1;
    }
    return 0;
}

bool SCR_IsOwnName(const char* name) {
    if (name == nullptr) return false;
    if (rt::stricmp(name, kSwapName) == 0) return true;
    const size_t stem = sizeof kScratchStem - 1;
    // The length test comes first, so both digit positions are known to exist.
    return std::strlen(name) == stem + 2 && rt::strnicmp(name, kScratchStem, stem) == 0 &&
           std::isdigit(static_cast<unsigned char>(name[stem])) &&
           std::isdigit(static_cast<unsigned char>(name[stem + 1]));
}

void SCR_RemoveStale() {
    for (const char* pattern : {"KOLBRIN.$??", kSwapName}) {
        rt::ffblk found{};
        // Hidden files are included because the swap code creates its file with the hidden
        // attribute.
        for (int r = rt::findfirst(pattern, &found, rt::FA_HIDDEN); r == 0;
             r = rt::findnext(&found)) {
            if (SCR_IsOwnName(found.ff_name)) rt::unlink(found.ff_name);
        }
    }
}
