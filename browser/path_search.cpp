// The program search: a bare program name becomes the full path of a program on PATH.
#include <cstdio>
#include <cstring>

#include "browser/external.h"
#include "browser/filelist.h"
#include "runtime/dir.h"
#include "store/slot.h"

namespace {

constexpr int kPathCopySize = 256;
constexpr int kMaxPathDirectories = 32;
constexpr int kAllEntries =
    rt::FA_RDONLY | rt::FA_HIDDEN | rt::FA_SYSTEM | rt::FA_DIREC | rt::FA_ARCH;
const char* const kProgramExtensions[] = {"EXE", "COM", "BAT"};

char search_result[kSearchResultSize];

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int CompareIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(Lower(*a));
        unsigned char y = static_cast<unsigned char>(Lower(*b));
        if (x != y || x == '\0') return int(x) - int(y);
    }
}

// Splits the PATH copy in place; empty pieces (";;" or a trailing ";") name no directory.
// Directories past the 32nd are not searched.
int SplitDirectories(char* list, char* directories[]) {
    int count = 0;
    char* piece = list;
    while (count < kMaxPathDirectories) {
        char* semicolon = std::strchr(piece, ';');
        if (semicolon != nullptr) *semicolon = '\0';
        if (*piece != '\0') directories[count++] = piece;
        if (semicolon == nullptr) break;
        piece = semicolon + 1;
    }
    return count;
}

void SortDirectories(char* directories[], int count) {
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (CompareIgnoringCase(directories[i], directories[j]) > 0) {
                char* swap = directories[i];
                directories[i] = directories[j];
                directories[j] = swap;
            }
        }
    }
}

bool EndsInBackslash(const char* text) {
    size_t n = std::strlen(text);
    return n > 0 && text[n - 1] == '\\';
}

// True when directory\entry fits in the result; the entry's name goes in lower case. A path
// that would not fit is no result: a cut path would name some other file.
bool StoreResult(const char* directory, const char* entry) {
    char lower_entry[sizeof(rt::ffblk::ff_name)];
    SlotCopy(lower_entry, entry);
    for (char* c = lower_entry; *c != '\0'; ++c) *c = Lower(*c);
    const char* separator = EndsInBackslash(directory) ? "" : "\\";
    int length = std::snprintf(search_result, sizeof search_result, "%s%s%s", directory, separator,
                               lower_entry);
    if (length < 0 || length >= int(sizeof search_result)) {
        search_result[0] = '\0';
        return false;
    }
    return true;
}

bool SearchDirectory(const char* directory, char wanted[][kSearchResultSize + 4]) {
    char pattern[kPathCopySize + 8];
    std::snprintf(pattern, sizeof pattern, "%s%s*.*", directory,
                  EndsInBackslash(directory) ? "" : "\\");
    rt::ffblk block;
    for (int found = rt::findfirst(pattern, &block, kAllEntries); found == 0;
         found = rt::findnext(&block)) {
        if (block.ff_name[0] == '.') continue;
        for (int e = 0; e < 3; ++e) {
            if (DIR_MatchMask(block.ff_name, wanted[e]) && StoreResult(directory, block.ff_name))
                return true;
        }
    }
    return false;
}

}  // namespace

const char* DIR_FindOnPath(const char* program) {
    search_result[0] = '\0';
    // A name longer than any path could hold is found nowhere.
    if (program == nullptr || std::strlen(program) >= kSearchResultSize) return search_result;
    char wanted[3][kSearchResultSize + 4];
    for (int e = 0; e < 3; ++e)
        std::snprintf(wanted[e], sizeof wanted[e], "%s.%s", program, kProgramExtensions[e]);

    char path_copy[kPathCopySize];
    SlotCopy(path_copy, rt::getenv("PATH"));
    char* directories[kMaxPathDirectories];
    int count = SplitDirectories(path_copy, directories);
    SortDirectories(directories, count);
    for (int d = 0; d < count; ++d) {
        if (SearchDirectory(directories[d], wanted)) return search_result;
    }
    search_result[0] = '\0';
    return search_result;
}
