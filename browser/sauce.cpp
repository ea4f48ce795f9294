#include "browser/sauce.h"

#include <cstring>

#include "browser/config.h"
#include "runtime/dir.h"
#include "runtime/dos.h"
#include "runtime/io.h"
#include "runtime/stdio.h"
#include "runtime/string.h"
#include "startup/debug.h"
#include "store/scratch_file.h"
#include "store/slot.h"

SauceBlock SauceRecord = {};
char SauceTitle[36] = "";
char SauceAuthor[21] = "";

namespace {

constexpr int kRecordSize = int(sizeof(SauceBlock));
constexpr int kNameChars = int(sizeof(FileEntry::name)) - 1;
constexpr int kDescriptionChars = int(sizeof(FileEntry::description)) - 1;
constexpr int kAuthorChars = int(sizeof(FileEntry::author));
// A description file's lines are read 79 characters at a time; what runs past that is
// dropped so that it can never pass for a line of its own.
constexpr int kLineChars = 79;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Blanks, tabs, line ends and the NULs some editors pad with.
bool IsPadding(char c) {
    return c == ' ' || c == '\0' || (c >= '\t' && c <= '\r');
}

int BoundedLength(const char* text, int limit) {
    int n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

// A fixed field of the record taken alone: cut at a NUL inside it, trailing padding removed,
// the first character always kept; an empty field also gives a single blank.
void TakeField(char* out, const char* field, int width) {
    int n = BoundedLength(field, width);
    while (n > 1 && IsPadding(field[n - 1])) --n;
    if (n == 0) {
        out[0] = ' ';
        n = 1;
    } else {
        std::memcpy(out, field, size_t(n));
    }
    out[n] = '\0';
}

// The entries a routine may touch: never more than the table holds.
int ListedEntries(int count) {
    if (FileList == nullptr || count < 0) return 0;
    return count > kFileListSize ? kFileListSize : count;
}

bool NameEquals(const char* listed, const char* name) {
    const int length = BoundedLength(listed, kNameChars + 1);
    if (int(std::strlen(name)) != length) return false;
    for (int i = 0; i < length; ++i) {
        if (Lower(listed[i]) != Lower(name[i])) return false;
    }
    return true;
}

bool NameEquals(const FileEntry& entry, const char* name) {
    return NameEquals(entry.name, name);
}

// Reads the next line into buffer (line end removed); false at the end of the file.
bool ReadLine(rt::FILE* file, char (&buffer)[kLineChars + 1]) {
    if (rt::fgets(buffer, sizeof buffer, file) == nullptr) return false;
    char* end = std::strchr(buffer, '\n');
    if (end != nullptr) {
        *end = '\0';
    } else {
        for (int c = rt::fgetc(file); c != rt::kEof && c != '\n'; c = rt::fgetc(file)) {
        }
    }
    // A carriage return the text mode left alone ends the line's text as well.
    if (char* cr = std::strchr(buffer, '\r'); cr != nullptr) *cr = '\0';
    return true;
}

// One line of a description file: NAME,TYPE,DESCRIPTION,AUTHOR.
void ApplyDescriptionLine(char* line) {
    if (!IsLetterOrDigit(line[0])) return;
    char* type = std::strchr(line, ',');
    if (type == nullptr) return;
    *type++ = '\0';
    const char* name = line;
    const uint8_t code = DIR_TypeFromWord(type);
    const char* description = " ";
    const char* author = " ";
    if (char* rest = std::strchr(type, ','); rest != nullptr) {
        ++rest;
        if (char* comma = std::strchr(rest, ','); comma != nullptr) {
            *comma = '\0';
            if (comma[1] != '\0') author = comma + 1;
        }
        if (rest[0] != '\0') description = rest;
    }
    const int count = ListedEntries(FileListCount);
    for (int i = 0; i < count; ++i) {
        FileEntry& entry = FileList[i];
        if (!NameEquals(entry, name)) continue;
        std::memset(entry.description, 0, sizeof entry.description);
        SlotCopy(entry.description, description);
        DIR_SetAuthor(entry, author);
        entry.type = code;
        return;
    }
}

const char* TypeWord(uint8_t type) {
    switch (type) {
        case FT_ANSI:
            return "ANSI";
        case FT_ANIM:
            return "ANIM";
        case FT_BIN:
            return "BIN";
        case FT_GIF:
            return "GIF";
        case FT_JPEG:
            return "JPEG";
        case FT_PCX:
            return "PCX";
        case FT_RIP:
            return "RIP";
        case FT_ZMR:
            return "ZMR";
        case FT_XBIN:
            return "XBIN";
        case FT_ADF:
            return "ADF";
        case FT_IDF:
            return "IDF";
        case FT_PCBOARD:
            return "PCB";
        case FT_AVATAR:
            return "AVT";
        case FT_TUNDRA:
            return "TND";
        case FT_EXTERNAL:
            return "EXT";
        case FT_EXE:
            return "EXE";
        // No type word begins this way, so the line reads back as an unsettled type.
        default:
            return "NONE";
    }
}

void RemoveLineEnds(char* text, int size) {
    int kept = 0;
    for (int i = 0; i < size && text[i] != '\0'; ++i) {
        if (text[i] != '\r' && text[i] != '\n') text[kept++] = text[i];
    }
    if (kept < size) std::memset(text + kept, 0, size_t(size - kept));
}

}  // namespace

void DIR_DescriptionFileName(char* out, int size) {
    if (out == nullptr || size <= 0) return;
    char directory[rt::MAXPATH] = "";
    if (rt::getcwd(directory, sizeof directory) == nullptr) directory[0] = '\0';
    directory[sizeof directory - 1] = '\0';
    const char* last = std::strrchr(directory, '\\');
    const char* component = last != nullptr ? last + 1 : "";
    std::snprintf(out, size_t(size), "%.12s.DSC", component);
}

void DIR_SetAuthor(FileEntry& entry, const char* text) {
    const int n = text != nullptr ? BoundedLength(text, kAuthorChars) : 0;
    std::memset(entry.author, 0, sizeof entry.author);
    if (n > 0) std::memcpy(entry.author, text, size_t(n));
}

int DIR_AuthorLength(const FileEntry& entry) {
    return BoundedLength(entry.author, kAuthorChars);
}

int16_t DIR_ReadSauce(const char* path) {
    if (SAUCEDetect == 0 || path == nullptr) return 0;
    const int handle = rt::open(path, rt::kOpenRead | rt::kOpenBinary);
    if (handle < 0) return 0;
    if (rt::lseek(handle, -kRecordSize, rt::kSeekEnd) < 0) {
        if (DebugMode) DBG_Log("BAD SEEK");
        rt::close(handle);
        return 0;
    }
    SauceBlock block{};
    const int got = rt::read(handle, &block, sizeof block);
    rt::close(handle);
    if (got != kRecordSize) return 0;
    SauceRecord = block;
    if (DebugMode) DBG_Log("SAUCEBlock loaded, %s", path);
    static constexpr char kId[] = "sauce";
    for (int i = 0; i < 5; ++i) {
        if (Lower(SauceRecord.ID[i]) != kId[i]) return 0;
    }
    TakeField(SauceTitle, SauceRecord.Title, int(sizeof SauceRecord.Title));
    TakeField(SauceAuthor, SauceRecord.Author, int(sizeof SauceRecord.Author));
    return 1;
}

long DIR_PictureBytes(const char* path) {
    const int handle = path != nullptr ? rt::open(path, rt::kOpenRead | rt::kOpenBinary) : -1;
    if (handle < 0) return -1;
    const long length = rt::filelength(handle);
    long end = length;
    SauceBlock block{};
    if (length >= kRecordSize && rt::lseek(handle, length - kRecordSize, rt::kSeekSet) >= 0 &&
        rt::read(handle, &block, sizeof block) == kRecordSize &&
        rt::strnicmp(block.ID, "SAUCE", 5) == 0) {
        end = length - kRecordSize;
        const long comments = 5 + 64L * block.Comments;
        char id[5] = {};
        if (block.Comments > 0 && end >= comments &&
            rt::lseek(handle, end - comments, rt::kSeekSet) >= 0 &&
            rt::read(handle, id, sizeof id) == int(sizeof id) &&
            rt::strnicmp(id, "COMNT", 5) == 0) {
            end -= comments;
        }
        if (block.FileSize > 0 && long(block.FileSize) <= end) {
            end = long(block.FileSize);
        } else {
            uint8_t mark = 0;
            if (end > 0 && rt::lseek(handle, end - 1, rt::kSeekSet) >= 0 &&
                rt::read(handle, &mark, 1) == 1 && mark == 0x1A) {
                --end;
            }
        }
    }
    rt::close(handle);
    return end;
}

uint8_t DIR_TypeFromSauce() {
    const uint8_t file_type = SauceRecord.FileType;
    switch (SauceRecord.DataType) {
        case 1:  // character
            if (file_type == 2) return FT_ANIM;
            if (file_type == 3) return FT_RIP;
            if (file_type == 4) return FT_PCBOARD;
            if (file_type == 5) return FT_AVATAR;
            if (file_type == 8) return FT_TUNDRA;
            return FT_ANSI;
        case 2:  // bitmap
            if (file_type == 0) return FT_GIF;
            if (file_type == 1) return FT_PCX;
            if (file_type == 11) return FT_JPEG;
            return FT_ANSI;
        case 5:  // BinaryText
            return FT_BIN;
        case 6:  // XBin, whose only file type is 0
            return file_type == 0 ? FT_XBIN : FT_ANSI;
        default:
            return FT_ANSI;
    }
}

void DIR_LoadDescription(const char* path) {
    rt::FILE* file = path != nullptr ? rt::fopen(path, "r") : nullptr;
    if (file == nullptr) {
        if (DebugMode) {
            DBG_Log("DIR_LoadDescription: No description file exists. (%s)",
                    path != nullptr ? path : "");
        }
        return;
    }
    if (DebugMode) DBG_Log("DIR_LoadDescription: %s opened OK.", path);
    char line[kLineChars + 1];
    while (ReadLine(file, line)) ApplyDescriptionLine(line);
    rt::fclose(file);
}

namespace {

// Reads the next piece of a line, at most size - 1 bytes, through its line end if that comes
// first; returns the bytes read (NULs included), 0 at the end of the file.
int ReadPiece(rt::FILE* file, char* piece, int size) {
    int n = 0;
    while (n < size - 1) {
        const int c = rt::fgetc(file);
        if (c == rt::kEof) break;
        piece[n++] = char(c);
        if (c == '\n') break;
    }
    piece[n] = '\0';
    return n;
}

// Does a line beginning with this piece describe a file that is not listed? Decided on what
// the reader sees of the line: its first kLineChars bytes, up to a NUL or a line end.
bool DescribesUnlistedFile(const char* piece, int count) {
    char seen[kLineChars + 1];
    SlotCopy(seen, piece);
    seen[std::strcspn(seen, "\r\n")] = '\0';
    if (!IsLetterOrDigit(seen[0])) return false;
    char* comma = std::strchr(seen, ',');
    if (comma == nullptr) return false;
    *comma = '\0';
    for (int i = 0; i < count; ++i) {
        if (NameEquals(DIR_DescribedName(int16_t(i)), seen)) return false;
    }
    return true;
}

// Copies the description lines of the old file that name files the list does not hold, in
// their order and byte for byte, so a file mask or a removed entry never costs a file its
// description. Lines the reader skips (comments, blank lines, the old header) are not
// carried over.
void CopyUnlistedLines(rt::FILE* old, rt::FILE* out, int count) {
    char piece[kLineChars + 1];
    bool line_start = true, keep = false;
    for (int n; (n = ReadPiece(old, piece, int(sizeof piece))) > 0;) {
        if (line_start) keep = DescribesUnlistedFile(piece, count);
        line_start = piece[n - 1] == '\n';
        if (keep) rt::fwrite(piece, 1, size_t(n), out);
    }
    if (keep && !line_start) rt::fputs("\n", out);
}

}  // namespace

int16_t DIR_WriteDescriptions() {
    char file_name[24];
    DIR_DescriptionFileName(file_name, sizeof file_name);
    // The file the name really leads to: a link inside the drive has its target replaced
    // (the link stays); one that leads out of it is refused below like a read-only file.
    char name[rt::MAXPATH];
    if (rt::truename(file_name, name, sizeof name) != 0) SlotCopy(name, file_name);
    // Written beside the old file under a name of the program's own, then put in its place.
    char scratch[rt::MAXPATH];
    const int handle = SCR_Create(name, scratch, sizeof scratch);
    if (handle < 0) return -1;
    rt::FILE* file = rt::fdopen(handle, "w");
    if (file == nullptr) {
        rt::close(handle);
        rt::unlink(scratch);
        return -1;
    }
    rt::REGS r{};
    r.h.ah = 0x2A;  // the system date
    rt::int86(0x21, &r, &r);
    rt::fputs("# Kolbrin Description File \n", file);
    rt::fprintf(file, "# Created by KOLBRIN.EXE on %d/%d/%d\n", r.h.dh, r.h.dl, r.x.cx);
    rt::fputs("###############################################\n", file);
    const int count = ListedEntries(FileCount);
    for (int i = 0; i < count; ++i) {
        FileEntry& entry = FileList[i];
        RemoveLineEnds(entry.description, int(sizeof entry.description));
        entry.description[kDescriptionChars] = '\0';
        // An entry renamed to its bitmap is described under the name of its picture.
        const char* described = DIR_DescribedName(int16_t(i));
        rt::fprintf(file, "%.*s,%s,%s,%.*s\n", BoundedLength(described, kNameChars), described,
                    TypeWord(entry.type), entry.description, DIR_AuthorLength(entry), entry.author);
    }
    if (rt::FILE* old = rt::fopen(name, "r"); old != nullptr) {
        CopyUnlistedLines(old, file, count);
        rt::fclose(old);
    } else if (rt::errno_code != rt::kErrNoEntry) {
        // An old file that is there but cannot be read would lose its lines: it stays.
        rt::fclose(file);
        rt::unlink(scratch);
        return -1;
    }
    const bool written = rt::ferror(file) == 0;
    if (rt::fclose(file) != 0 || !written) {
        rt::unlink(scratch);
        return -1;
    }
    // In the old file's place in one step: a read-only one stays, and so does its content.
    return SCR_Replace(scratch, name);
}

void DIR_ResetSauce() {
    SauceRecord = SauceBlock{};
    SauceTitle[0] = '\0';
    SauceAuthor[0] = '\0';
}
