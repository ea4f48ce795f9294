#include "decode/picture.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "browser/config.h"
#include "graphics/bmp.h"
#include "graphics/svga.h"
#include "graphics/vga.h"
#include "runtime/dir.h"
#include "runtime/io.h"
#include "runtime/stdio.h"
#include "runtime/string.h"
#include "startup/debug.h"
#include "startup/startup.h"
#include "store/look.h"
#include "store/slot.h"
#include "textview/textscreen.h"
#include "textview/viewer.h"

void PIC_ApplyLook() {
    static uint8_t glyphs[256 * 16];
    const int height = LOOK_FontHeight();
    if (height > 0 && VideoMode == 0) {
        LOOK_Font16(0, glyphs);
        TXT_LoadFont(glyphs);
        if (LOOK_GlyphCount() > 256) {
            // Attribute bit 3 picks the second 256 glyphs (font block 1).
            LOOK_Font16(256, glyphs);
            TXT_LoadFontBlock(glyphs, 1);
            TXT_SelectCharMaps(0x04);
        }
    } else if (height > 0 && height <= 8 && VideoMode == 1) {
        // The 50-line screen's cells are 8 lines: such a font is shown as it is.
        LOOK_Font8(0, glyphs);
        TXT_LoadFont8Block(glyphs, 0);
        if (LOOK_GlyphCount() > 256) {
            LOOK_Font8(256, glyphs);
            TXT_LoadFont8Block(glyphs, 1);
            TXT_SelectCharMaps(0x04);
        }
    }
    if (LOOK_HasPalette()) TXT_SetPalette16(LOOK_TextColours());
    if (LOOK_BrightBackgrounds()) TXT_SetBrightBackground(1);
}

namespace {

int16_t ShowInTextViewer() {
    VIEW_Setup();
    PIC_ApplyLook();
    return VIEW_TextViewer();
}

// The one place VideoMode picks the display: the text viewer for 25LN and 50LN, the VGA
// renderer for VGAW and VGA (the SVGA renderer's 320 x 200 instead for ANSI pictures with
// VGABugFix), the SVGA renderer for S480, S600 and S768. The renderers never run with a
// negative length (a file that could not be read): they show it as the empty picture it is.
int16_t Display(int32_t length, PictureSource source) {
    const int32_t lines = std::max<int32_t>(length, 0);
    switch (VideoMode) {
        case 0:
        case 1:
            return ShowInTextViewer();
        case 2:
        case 3:
            if (source == PictureSource::Ansi && VGABugFix) return SVGA_View(lines);
            return VGA_View(lines);
        default:
            return SVGA_View(lines);
    }
}

}  // namespace

int16_t PIC_Present(int32_t length, PictureSource source) {
    int16_t result;
    do {
        TXT_FineScroll(0);
        result = Display(length, source);
        TXT_SetTextMode(25);
    } while (result == kViewModeChanged);
    return result;
}

namespace {

bool SameName(const char* a, const char* b) {
    return rt::stricmp(a, b) == 0;
}

// The file a name leads to, as DOS tells it; false when it cannot be opened.
bool IdentityOf(const char* name, rt::FileIdentity* identity) {
    const int handle = rt::open(name, rt::kOpenRead | rt::kOpenBinary);
    if (handle < 0) return false;
    const bool known = rt::fileidentity(handle, identity) == 0;
    rt::close(handle);
    return known;
}

}  // namespace

bool PIC_SameFile(const char* a, const char* b) {
    if (SameName(a, b)) return true;
    char full_a[rt::MAXPATH], full_b[rt::MAXPATH];
    if (rt::truename(a, full_a, sizeof full_a) == 0 &&
        rt::truename(b, full_b, sizeof full_b) == 0 && SameName(full_a, full_b)) {
        return true;
    }
    // Two names of one file (a hard link): the same file by device and index.
    rt::FileIdentity first, second;
    return IdentityOf(a, &first) && IdentityOf(b, &second) && first == second;
}

void PIC_MakeBmpName(char* path, size_t room) {
    static const char kExtension[] = ".BMP";
    if (path == nullptr || room == 0) return;
    const size_t length = strnlen(path, room - 1);
    const char* dot = static_cast<const char*>(std::memchr(path, '.', length));
    size_t base = dot != nullptr ? size_t(dot - path) : length;
    // The name gives way before the extension does.
    const size_t extension = std::min(sizeof kExtension - 1, room - 1);
    base = std::min(base, room - 1 - extension);
    std::memcpy(path + base, kExtension, extension);
    path[base + extension] = '\0';
}

bool PIC_MakePicture(char* path, size_t room, int32_t length) {
    if (path == nullptr || room == 0) return false;
    char bmp[rt::MAXPATH];
    SlotCopy(bmp, path);
    PIC_MakeBmpName(bmp, std::min(room, sizeof bmp));
    if (DebugMode) {
        DBG_Log("Creating %s...", bmp);
        Debug_Pause();
    }
    // The bitmap never replaces the picture it is made from (NAME.BMP shown as ANSI, or a
    // name that leads to the same file).
    BMP_ClearFailure();
    if (PIC_SameFile(path, bmp)) {
        if (DebugMode) DBG_Log("Open Failed!");
        BMP_SayFailure("ARGH: %s is the picture itself, not overwritten by its bitmap", bmp);
        return false;
    }
    if (!BMP_Write(bmp, length)) return false;
    // The path names the bitmap only once it is there: a failure never looks like success.
    SlotCopy(path, room, bmp);
    return true;
}
