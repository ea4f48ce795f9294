// The file list: building it for the current directory, the include, exclude and type rules,
// its order, removals and the tag list.
#include "browser/filelist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browser/config.h"
#include "browser/file_kind.h"
#include "browser/sauce.h"
#include "runtime/dir.h"
#include "runtime/dos.h"
#include "startup/debug.h"
#include "store/scratch_file.h"
#include "store/slot.h"

int16_t FileListCount = 0;

namespace {

// Entries renamed since the list was built, by index, with the names they were listed under.
struct RenamedEntry {
    int16_t index;
    char listed_name[sizeof(FileEntry::name)];
};
RenamedEntry Renamed[kListedFileLimit];
int RenamedCount = 0;

RenamedEntry* FindRenamed(int16_t index) {
    for (int i = 0; i < RenamedCount; ++i) {
        if (Renamed[i].index == index) return &Renamed[i];
    }
    return nullptr;
}

}  // namespace
int16_t FileCount = 0;
int32_t FilesFound = 0;
char TagList[kTagListSize][kTagSlot];
int16_t TagCount = 0;

namespace {

// The directories stop where the drives' room begins.
constexpr int kDirectoryLimit = kFileListSize - kDriveRoom;
constexpr uint8_t kUntagged = 0xFF;
constexpr int kAllAttributes =
    rt::FA_RDONLY | rt::FA_HIDDEN | rt::FA_SYSTEM | rt::FA_DIREC | rt::FA_ARCH;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return false;
    }
    return *a == *b;
}

// An empty floppy or a missing drive must fail its request quietly instead of asking the user
// to abort, retry or fail.
void FailCriticalError() {
    rt::isr_registers().set_al(3);
}

FileEntry& NextRecord() {
    FileEntry& e = FileList[FileListCount++];
    std::memset(&e, 0, sizeof e);
    e.tag = kUntagged;
    return e;
}

void AddFiles() {
    rt::ffblk found;
    for (int done = rt::findfirst("*.*", &found, 0); done == 0; done = rt::findnext(&found)) {
        if (!DIR_IsIncluded(found.ff_name) || DIR_IsExcluded(found.ff_name)) continue;
        if (found.ff_fsize == 0) continue;
        // The program's own scratch and swap files are no pictures.
        if (SCR_IsOwnName(found.ff_name)) continue;
        ++FilesFound;
        if (FileListCount >= kListedFileLimit) continue;
        FileEntry& e = NextRecord();
        SlotCopy(e.name, found.ff_name);
        e.type = DIR_TypeByContent(found.ff_name, DIR_TypeOfFile(found.ff_name));
    }
}

// A pack without a description says what it is: its FILE_ID.DIZ's first line, else
// "<-- Pack".
void DescribePacks() {
    for (int i = 0; i < FileListCount; ++i) {
        FileEntry& e = FileList[i];
        if (e.type != FT_PACK || e.description[0] != '\0') continue;
        if (!DIR_PackDescription(e.name, e.description, int(sizeof e.description)))
            SlotCopy(e.description, "<-- Pack");
    }
}

void LoadDescriptionFiles() {
    rt::ffblk found;
    for (int done = rt::findfirst("*.dsc", &found, kAllAttributes); done == 0;
         done = rt::findnext(&found)) {
        DIR_LoadDescription(found.ff_name);
    }
}

void ReadSauceRecords() {
    for (int i = 0; i < FileListCount; ++i) {
        FileEntry& e = FileList[i];
        if (e.description[0] != '\0' || e.type == FT_PACK) continue;
        if (!DIR_ReadSauce(e.name)) continue;
        SlotCopy(e.description, SauceTitle);
        DIR_SetAuthor(e, SauceAuthor);
        e.type = DIR_TypeFromSauce();
    }
}

void AddDirectory(const char* name) {
    FileEntry& e = NextRecord();
    SlotCopy(e.name, name);
    e.type = FT_DIRECTORY;
    SlotCopy(e.description, "<-- Directory");
}

// ".." first, whatever the directory's order, so that a directory with more subdirectories
// than there is room for still leads up.
void AddDirectories() {
    rt::ffblk found;
    for (int done = rt::findfirst("*.*", &found, kAllAttributes); done == 0;
         done = rt::findnext(&found)) {
        if ((found.ff_attrib & rt::FA_DIREC) && std::strcmp(found.ff_name, "..") == 0) {
            AddDirectory("..");
            break;
        }
    }
    for (int done = rt::findfirst("*.*", &found, kAllAttributes); done == 0;
         done = rt::findnext(&found)) {
        if ((found.ff_attrib & rt::FA_DIREC) == 0) continue;
        if (std::strcmp(found.ff_name, ".") == 0 || std::strcmp(found.ff_name, "..") == 0) continue;
        if (FileListCount >= kDirectoryLimit) break;
        AddDirectory(found.ff_name);
    }
}

// A: and B: are listed without being asked (a floppy drive would spin up); C: to Z: are
// listed when they can tell their current directory. The list keeps room for all of them;
// they are added in order of use all the same: those that answered other than the current
// one, then the current one, then the untested floppies.
void AddDrives() {
    rt::setvect(0x24, FailCriticalError);
    char wanted[26];
    int count = 0;
    char current = char('A' + rt::getdisk());
    bool current_answers = false;
    for (int drive = 3; drive <= 26; ++drive) {
        char directory[rt::MAXDIR];
        if (rt::getcurdir(drive, directory) != 0) continue;
        char letter = char('A' + drive - 1);
        if (letter == current) {
            current_answers = true;
        } else {
            wanted[count++] = letter;
        }
    }
    if (current_answers) wanted[count++] = current;
    wanted[count++] = 'A';
    wanted[count++] = 'B';
    for (int i = 0; i < count && FileListCount < kFileListSize; ++i) {
        FileEntry& e = NextRecord();
        char name[8];
        std::snprintf(name, sizeof name, "[%c:]", wanted[i]);
        SlotCopy(e.name, name);
        e.type = FT_DRIVE;
        SlotCopy(e.description, "<-- Disk Drive");
    }
}

void LowerFileNames() {
    for (int i = 0; i < FileCount; ++i) {
        for (char* c = FileList[i].name; *c != '\0'; ++c) *c = Lower(*c);
    }
}

}  // namespace

int16_t DIR_IsIncluded(const char* name) {
    if (IncludeCount <= 0) return 1;
    int count = IncludeCount < kMaskListSize ? IncludeCount : kMaskListSize;
    for (int i = 0; i < count; ++i) {
        if (DIR_MatchMask(name, IncludeList[i])) return 1;
    }
    return 0;
}

int16_t DIR_IsExcluded(const char* name) {
    int count = ExcludeCount < kMaskListSize ? ExcludeCount : kMaskListSize;
    for (int i = 0; i < count; ++i) {
        if (DIR_MatchMask(name, ExcludeList[i])) return 1;
    }
    return 0;
}

namespace {

// The extensions of the scene's formats, known after the table and the external masks, so a
// configuration can still give them another type.
constexpr struct {
    const char* ext;
    uint8_t type;
} kSceneExtensions[] = {{"XB", FT_XBIN},     {"ADF", FT_ADF},    {"IDF", FT_IDF},
                        {"PCB", FT_PCBOARD}, {"AVT", FT_AVATAR}, {"TND", FT_TUNDRA}};

}  // namespace

// Every other extension, and a name without one, is taken for an ANSI picture.
uint8_t DIR_TypeOfFile(const char* name) {
    if (name == nullptr) return FT_ANSI;
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) return FT_ANSI;
    int extensions = ExtensionCount < kExtensionTableSize ? ExtensionCount : kExtensionTableSize;
    for (int i = 0; i < extensions; ++i) {
        char ext[sizeof ExtensionTable[i].ext + 1] = {};
        std::memcpy(ext, ExtensionTable[i].ext, sizeof ExtensionTable[i].ext);
        if (SameIgnoringCase(dot + 1, ext)) return ExtensionTable[i].type;
    }
    int externals = ExternalCount < kExternalTableSize ? ExternalCount : kExternalTableSize;
    for (int i = 0; i < externals; ++i) {
        if (DIR_MatchMask(name, ExternalTable[i].mask)) return FT_EXTERNAL;
    }
    for (const auto& scene : kSceneExtensions) {
        if (SameIgnoringCase(dot + 1, scene.ext)) return scene.type;
    }
    return FT_ANSI;
}

int DIR_CompareNames(const void* a, const void* b) {
    const FileEntry* left = static_cast<const FileEntry*>(a);
    const FileEntry* right = static_cast<const FileEntry*>(b);
    return std::strncmp(left->name, right->name, sizeof left->name);
}

void DIR_InitFileList() {
    FileListCount = 0;
    FileCount = 0;
    FilesFound = 0;
    RenamedCount = 0;
    if (FileList == nullptr) return;
    std::memset(FileList, 0, sizeof(FileEntry) * kFileListSize);
    if (DebugMode) DBG_Log("DIR_LoadConfig: %d Extensions found.\n", ExtensionCount);

    AddFiles();
    if (DebugMode) DBG_Log("DIR_InitFileList: %d Files found.\n", FileListCount);
    if (DebugMode && FilesFound > FileListCount) {
        DBG_Log("DIR_InitFileList: %ld files here, %d listed.\n", long(FilesFound), FileListCount);
    }

    LoadDescriptionFiles();
    if (SAUCEDetect == 1) {
        if (DebugMode) DBG_Log("DIR_InitFileList: SAUCE Searching.");
        ReadSauceRecords();
    } else if (DebugMode) {
        DBG_Log("DIR_InitFileList: SAUCE Disabled.");
    }
    DescribePacks();

    // Files are sorted while their names are still upper case.
    if (DebugMode) DBG_Log("DIR_InitFileList: Sorting...");
    if (Alphabetize == 1) {
        std::qsort(FileList, size_t(FileListCount), sizeof(FileEntry), DIR_CompareNames);
    }
    FileCount = FileListCount;
    LowerFileNames();

    AddDirectories();
    AddDrives();
    std::qsort(FileList + FileCount, size_t(FileListCount - FileCount), sizeof(FileEntry),
               DIR_CompareNames);
}

void DIR_RemoveEntry(int16_t index) {
    if (FileList == nullptr || index < 0 || index >= FileListCount) return;
    std::memmove(&FileList[index], &FileList[index + 1],
                 sizeof(FileEntry) * size_t(FileListCount - index - 1));
    --FileListCount;
    std::memset(&FileList[FileListCount], 0, sizeof(FileEntry));
    if (index < FileCount) --FileCount;
    int kept = 0;
    for (int i = 0; i < RenamedCount; ++i) {
        if (Renamed[i].index == index) continue;
        Renamed[kept] = Renamed[i];
        if (Renamed[kept].index > index) --Renamed[kept].index;
        ++kept;
    }
    RenamedCount = kept;
}

void DIR_RenameEntry(int16_t index, const char* name) {
    if (FileList == nullptr || index < 0 || index >= FileListCount || name == nullptr) return;
    // Only files are renamed, at most once each (the first name is the one listed), so the
    // table never runs out.
    if (FindRenamed(index) == nullptr && index < FileCount && RenamedCount < kListedFileLimit) {
        Renamed[RenamedCount].index = index;
        SlotCopy(Renamed[RenamedCount].listed_name, FileList[index].name);
        ++RenamedCount;
    }
    SlotCopy(FileList[index].name, name);
}

const char* DIR_DescribedName(int16_t index) {
    if (FileList == nullptr || index < 0 || index >= FileListCount) return "";
    if (const RenamedEntry* renamed = FindRenamed(index)) return renamed->listed_name;
    return FileList[index].name;
}

// Untagging closes the gap in the TagList and moves every later tag down one place, so each
// tagged entry keeps pointing at its own name.
void DIR_ToggleTag(int16_t index) {
    if (FileList == nullptr || index < 0 || index >= FileListCount) return;
    FileEntry& entry = FileList[index];
    if (entry.tag != kUntagged) {
        int slot = entry.tag;
        entry.tag = kUntagged;
        if (slot >= TagCount) return;
        std::memmove(TagList[slot], TagList[slot + 1], size_t(TagCount - slot - 1) * kTagSlot);
        --TagCount;
        std::memset(TagList[TagCount], 0, kTagSlot);
        for (int i = 0; i < FileListCount; ++i) {
            if (FileList[i].tag != kUntagged && FileList[i].tag > slot) --FileList[i].tag;
        }
        return;
    }
    if (entry.type != FT_ANSI || TagCount >= kTagListSize) return;
    entry.tag = uint8_t(TagCount);
    SlotCopy(TagList[TagCount], entry.name);
    ++TagCount;
}

void DIR_ResetFileList() {
    FileListCount = 0;
    FileCount = 0;
    RenamedCount = 0;
    TagCount = 0;
    std::memset(TagList, 0, sizeof TagList);
}
