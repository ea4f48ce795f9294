/*
 * Settles a listed file's type by its leading bytes and supplies two texts about a file: the first
 * line of a pack's description and its long host name. Typing goes from the name's type through
 * the picture signatures to the pack test, and falls back to the name's type. The two text
 * functions empty the buffer first, so a 0 result leaves an empty string when room is positive.
 */
#include "browser/file_kind.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "browser/filelist.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/pack.h"
#include "runtime/io.h"

namespace {

// The size test comes first, so a short or empty file never has bytes compared that were not read.
bool Starts(const uint8_t* head, int size, const char* magic, int length, int at = 0) {
    return size >= at + length && std::memcmp(head + at, magic, size_t(length)) == 0;
}

uint8_t PictureByContent(const uint8_t* head, int size) {
    if (Starts(head, size, "\x89PNG\r\n\x1A\n", 8)) return FT_PNG;
    if (Starts(head, size, "\xFF\xD8\xFF", 3)) return FT_JPEG;
    if (Starts(head, size, "GIF87a", 6) || Starts(head, size, "GIF89a", 6)) return FT_GIF;
    // BMP: "BM", then a header size the readers know (12, 40, 52, 56, 108 or 124).
    if (size >= 18 && head[0] == 'B' && head[1] == 'M') {
        // Only the low half of the little-endian size field is looked at: bytes 28 00 hex give 40.
        const uint32_t info = uint32_t(head[14]) | uint32_t(head[15]) << 8;
        if (info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124)
            return FT_BMP;
    }
    // PCX: maker 10, version 0-5, run-length encoding 1, 1, 2, 4 or 8 bits.
    if (size >= 128 && head[0] == 0x0A && head[1] <= 5 && head[1] != 1 && head[2] == 1 &&
        (head[3] == 1 || head[3] == 2 || head[3] == 4 || head[3] == 8)) {
        // A version byte of 1 does not match, though it lies within the range.
        return FT_PCX;
    }
    return FT_NONE;
}

}  // namespace

uint8_t DIR_TypeByContent(const char* name, uint8_t by_name) {
    if (by_name != FT_ANSI && by_name != FT_GIF && by_name != FT_JPEG && by_name != FT_PCX &&
        by_name != FT_PNG && by_name != FT_BMP) {
        return by_name;
    }
    uint8_t head[pc::pack::kHeadBytes];
    int size = 0;
    const int handle = rt::open(name, rt::kOpenRead | rt::kOpenBinary);
    if (handle >= 0) {
        size = rt::read(handle, head, sizeof head);
        rt::close(handle);
    }
    // A failed read must not stay negative: the cast to size_t below would turn -1 into a huge
    // length.
    if (size < 0) size = 0;
    const uint8_t picture = PictureByContent(head, size);
    if (picture != FT_NONE) return picture;
    if (pc::pack::LooksLikePack(name, head, size_t(size))) return FT_PACK;
    return by_name;
}

int16_t DIR_PackDescription(const char* pack, char* out, int room) {
    if (room <= 0) return 0;
    out[0] = '\0';
    char path[96];
    // The longest pack name that passes has 81 characters; with the 12 appended and the NUL that
    // takes 94 of the 96 bytes.
    if (std::strlen(pack) + 14 >= sizeof path) return 0;
    std::strcpy(path, pack);
    std::strcat(path, "\\FILE_ID.DIZ");
    const int handle = rt::open(path, rt::kOpenRead | rt::kOpenBinary);
    if (handle < 0) return 0;
    char text[128];
    const int n = rt::read(handle, text, sizeof text);
    rt::close(handle);
    int length = 0;
    // The first line with something on it, blanks at its ends dropped.
    int i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n' || text[i] == '\t')) ++i;
    for (; i < n && text[i] != '\r' && text[i] != '\n' && text[i] != 0x1A && length < room - 1;
         ++i) {
        // The cast keeps bytes above 7F hex from comparing as negative; they become blanks, and
        // trailing ones are trimmed below.
        const uint8_t c = uint8_t(text[i]);
        out[length++] = c >= 0x20 && c <= 0x7E ? char(c) : ' ';
    }
    while (length > 0 && out[length - 1] == ' ') --length;
    out[length] = '\0';
    return length > 0 ? 1 : 0;
}

int16_t DIR_LongName(const char* dos_name, char* out, int room) {
    if (room <= 0) return 0;
    out[0] = '\0';
    if (std::strchr(dos_name, '~') == nullptr) return 0;  // only aliases stand for others
    const pc::ResolvedPath r = pc::Current().dos().drives().Resolve(dos_name);
    if (r.error != 0 || !r.exists) return 0;
    const size_t cut = r.path.rfind('/');
    const std::string host = cut == std::string::npos ? r.path : r.path.substr(cut + 1);
    if (host.empty() || strcasecmp(host.c_str(), dos_name) == 0) return 0;
    int length = 0;
    for (char c : host) {
        if (length >= room - 1) break;
        out[length++] = uint8_t(c) >= 0x20 && uint8_t(c) <= 0x7E ? c : '?';
    }
    out[length] = '\0';
    return 1;
}
