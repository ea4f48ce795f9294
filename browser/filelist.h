// The file list: one record per listed file, directory and drive, the type codes that decide
// how an entry opens, the tag list, and the wildcard matcher.
#pragma once
#include <cstdint>

// Type codes, one byte in each entry.
constexpr uint8_t FT_NONE = 0, FT_ANSI = 1, FT_ANIM = 2, FT_BIN = 3, FT_GIF = 4, FT_JPEG = 5,
                  FT_PCX = 6, FT_RIP = 7, FT_ZMR = 8, FT_XBIN = 9, FT_ADF = 10, FT_IDF = 11,
                  FT_PCBOARD = 12, FT_AVATAR = 13, FT_TUNDRA = 14, FT_PNG = 15, FT_BMP = 16,
                  FT_EXTERNAL = 43, FT_DIRECTORY = 44, FT_DRIVE = 45, FT_EXE = 46,
                  FT_PACK = 47;  // a pack (an archive): entered like a directory

#pragma pack(push, 1)
struct FileEntry {
    uint8_t type;
    uint8_t tag;  // 0xFF when not tagged, else the position in the TagList
    char name[13];
    char description[38];
    char author[20];      // NUL-terminated only when shorter than 20
    uint8_t reserved[2];  // the records are 75 bytes apart
};
#pragma pack(pop)
static_assert(sizeof(FileEntry) == 75);

// At most 399 files are listed. Behind them there is always room for the way out of a full
// directory: its subdirectories ("..", the way up, first) and every drive.
constexpr int kListedFileLimit = 399;
constexpr int kDirectoryRoom = 64;
constexpr int kDriveRoom = 26;
constexpr int kFileListSize = kListedFileLimit + kDirectoryRoom + kDriveRoom;  // 489 records

// The list itself lives in the far block that the memory set-up allocates.
extern FileEntry* FileList;
extern int16_t FileListCount;
extern int16_t FileCount;
// The files the masks admitted, listed or not: more than FileCount when the list is full.
extern int32_t FilesFound;

// True when name matches the wildcard mask, ignoring case.
int16_t DIR_MatchMask(const char* name, const char* mask);

// Files tagged for side-by-side viewing, in tagging order; only ANSI entries can be tagged.
constexpr int kTagListSize = 64;
constexpr int kTagSlot = 15;
extern char TagList[kTagListSize][kTagSlot];
extern int16_t TagCount;

// Rebuilds FileList for the current directory of the current drive: the admitted files, then
// the subdirectories and the drives. At most 399 files; the directories take the records
// after them that the drives do not need, ".." always among them; the drives always fit.
void DIR_InitFileList();
// 1 when the include list admits name (an empty list admits everything); else 0.
int16_t DIR_IsIncluded(const char* name);
// 1 when an exclude mask matches name; else 0.
int16_t DIR_IsExcluded(const char* name);
// The type code of a file by its name: extension table, then external masks, else ANSI.
uint8_t DIR_TypeOfFile(const char* name);
// Orders two FileEntry records by name as plain C strings (a qsort comparator).
int DIR_CompareNames(const void* a, const void* b);
// Removes entry index, moving the later entries up one place. Out of range: nothing.
void DIR_RemoveEntry(int16_t index);
// Gives entry index a new name (the bitmap Alt-B made of it) and remembers the name it was
// listed under, for the description file. Out of range: nothing.
void DIR_RenameEntry(int16_t index, const char* name);
// The name the description file knows entry index by: the name it was listed under, so an
// entry renamed to its bitmap never gets a line of the picture's type under the bitmap's
// name. Out of range: "".
const char* DIR_DescribedName(int16_t index);
// Tags an untagged ANSI entry or untags a tagged one. A full TagList tags nothing more.
void DIR_ToggleTag(int16_t index);
// Empties the list counts and the TagList (a new run in the same process).
void DIR_ResetFileList();
