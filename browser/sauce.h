// SAUCE records at the end of art files, and the browser's own description files (.DSC):
// the two places a listed file's description, author and type can come from.
#pragma once
#include <cstdint>

#include "browser/filelist.h"

// The 128 bytes that end a file carrying a SAUCE record, field for field.
#pragma pack(push, 1)
struct SauceBlock {
    char ID[5];  // "SAUCE" in any case
    char Version[2];
    char Title[35];   // space padded, not terminated
    char Author[20];  // space padded, not terminated
    char Group[20];
    char Date[8];  // CCYYMMDD
    uint32_t FileSize;
    uint8_t DataType;
    uint8_t FileType;
    uint16_t TInfo1, TInfo2, TInfo3, TInfo4;
    uint8_t Comments;
    uint8_t TFlags;
    char TInfoS[22];
};
#pragma pack(pop)
static_assert(sizeof(SauceBlock) == 128);

// The last record read, kept whole for other viewers, and its title and author taken alone
// with trailing white space removed (never empty: an all-blank field gives one blank).
extern SauceBlock SauceRecord;
extern char SauceTitle[36];
extern char SauceAuthor[21];

// 1 when the file ends in a SAUCE record (always 0 while SAUCEDetect is off), else 0.
int16_t DIR_ReadSauce(const char* path);
// The bytes of the file before its SAUCE record, the record's comment block and the
// end-of-file mark before them (the record's FileSize when it says so), whether SAUCEDetect
// is on or not: where the picture's own data ends. -1 when the file cannot be opened.
long DIR_PictureBytes(const char* path);
// The type code the last record read gives its file.
uint8_t DIR_TypeFromSauce();
// Reads one description file and updates the FileList entries it names.
void DIR_LoadDescription(const char* path);
// Writes the current directory's description file from the file entries of FileList,
// keeping the old file's lines for files not listed. The new file replaces the old one
// only once it is written whole: 0, or -1 with the old file left as it was.
int16_t DIR_WriteDescriptions();
// The description file's name in the current directory: its last component and ".DSC"
// (just ".DSC" at a root).
void DIR_DescriptionFileName(char* out, int size);
// Forgets the last record (a new run in the same process).
void DIR_ResetSauce();

// Puts text into an entry's author field: up to all 20 characters, NUL-terminated only when
// shorter. A field read back is at most 20 characters long whatever it holds.
void DIR_SetAuthor(FileEntry& entry, const char* text);
int DIR_AuthorLength(const FileEntry& entry);
