// What a listed file is, by its first bytes as well as by its name: packs, and pictures
// whose content says what they are whatever their extension, so a PNG never opens as ANSI.
#pragma once
#include <cstdint>

// The type of a file named `name` that its name made `by_name`: a pack (FT_PACK) or a
// picture (FT_GIF, FT_PNG, FT_JPEG, FT_PCX, FT_BMP) when its first bytes say so, else
// `by_name`. Programs, descriptions read from SAUCE and external types are left alone.
uint8_t DIR_TypeByContent(const char* name, uint8_t by_name);
// The first line of a pack's FILE_ID.DIZ, cut to `room` - 1 characters, into `out`; 0 when
// it has none.
int16_t DIR_PackDescription(const char* pack, char* out, int room);
// The host's long name of a listed file when it is no DOS name (shown "myo~2qhp.ans",
// stored "my own art piece 2024.ans"), printable ASCII, cut to `room` - 1; 0 when the
// DOS name is the name.
int16_t DIR_LongName(const char* dos_name, char* out, int room);
