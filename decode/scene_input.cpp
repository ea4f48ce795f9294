/*
 * Counts the bytes read from one open file against a limit; the state is file-wide, so only one
 * stream can be read at a time.
 */
#include "decode/scene_input.h"

#include "browser/sauce.h"
#include "store/reader.h"

namespace {

long Limit = 0, Taken = 0;
bool IsOpen = false;

}  // namespace

bool SI_Open(const char* path, long limit) {
    Taken = 0;
    IsOpen = false;
    const long end = DIR_PictureBytes(path);
    if (end < 0) return false;
    // With 1000 picture bytes, a limit of -1 or 5000 becomes 1000, and 200 stays 200.
    Limit = limit < 0 || limit > end ? end : limit;
    if (RD_Open(path) != 0) return false;
    IsOpen = true;
    return true;
}

int32_t SI_Next() {
    if (!IsOpen || Taken >= Limit || RD_AtEnd) return -1;
    const uint16_t c = RD_GetByte();
    if (c > 0xFF) return -1;
    ++Taken;
    return int32_t(c);
}

bool SI_Read(uint8_t* out, long count) {
    for (long i = 0; i < count; ++i) {
        const int32_t c = SI_Next();
        if (c < 0) return false;
        out[i] = uint8_t(c);
    }
    return true;
}

long SI_Taken() {
    return Taken;
}

long SI_Limit() {
    return Limit;
}

void SI_Close() {
    // A second close skips the reader; Taken and Limit keep their values.
    if (IsOpen) RD_Close();
    IsOpen = false;
}
