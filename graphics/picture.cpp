/*
 * Decodes a picture into an indexed image already scaled to fit, then shows it through the mode
 * table shared with the GIF view, which in turn falls back to this view. Loading comes before any
 * mode change, so a file that fails to load leaves the text screen up. Each call clears
 * PictureTrouble first, so a message lasts only until the next view.
 */
#include "graphics/picture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "browser/config.h"
#include "graphics/gif.h"
#include "kits/svga/picture.h"
#include "kits/svga/svgakit.h"
#include "runtime/conio.h"
#include "startup/debug.h"

char PictureTrouble[96] = "";

namespace {

constexpr int kScanInsert = 0x52, kScanDelete = 0x53;
// These match the last row of GIF_ChooseMode's table; with larger limits a loaded picture could
// find no mode.
constexpr int kLargestWidth = 1024, kLargestHeight = 768;

// The file's own name, without the path before it.
const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        // The last separator wins: "C:\ART\A.PCX" gives "A.PCX", and a path ending in one gives an
        // empty name.
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    }
    return name;
}

}  // namespace

int16_t PIC_View(const char* path) {
    PictureTrouble[0] = '\0';
    svgakit::Detect();
    svgakit::IndexedPicture picture;
    std::string why;
    if (!svgakit::LoadPicture(path, kLargestWidth, kLargestHeight, &picture, &why)) {
        // A message longer than 95 characters is cut off, still with its NUL.
        std::snprintf(PictureTrouble, sizeof PictureTrouble, "%s %s", BaseName(path), why.c_str());
        if (DebugMode) DBG_Log("%s\n", PictureTrouble);
        return kGifLeave;
    }
    if (DebugMode) {
        DBG_Log("%s picture, %dx%d", svgakit::PictureFormatName(picture.format),
                picture.source_width, picture.source_height);
        if (picture.reduced) {
            DBG_Log("Reduced from %dx%d to %dx%d to fit", picture.source_width,
                    picture.source_height, picture.width, picture.height);
        }
        if (picture.quantised) DBG_Log("More than 255 colours: reduced to 255, dithered");
    }
    GifPlacement place;
    if (!GIF_ChooseMode(uint16_t(picture.width), uint16_t(picture.height), &place)) {
        return kGifLeave;  // cannot happen: the picture was made to fit
    }
    if (DebugMode) {
        DBG_Log("%s", place.message);
        Debug_Pause();
    }
    if (place.set_mode() == 0) {
        svgakit::RestoreTextMode();
        std::snprintf(PictureTrouble, sizeof PictureTrouble,
                      "%s needs a screen mode this card does not have", BaseName(path));
        return kGifLeave;
    }
    uint8_t palette[768];
    // The DAC takes 6 bits per component, so 255 becomes 63.
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(picture.palette[i] >> 2);
    svgakit::SetPaletteRange(palette, 0, 255);
    svgakit::DrawPicture(picture, place.x, place.y);

    int key = rt::getch();
    // An extended key arrives as 0 and then its scan code; a typed "R" (52h) therefore also counts
    // as Insert.
    if (key == 0) key = rt::getch();
    svgakit::RestoreTextMode();
    if (key == kScanInsert || key == '0') return kGifPreviousFile;
    if (key == kScanDelete || key == '.') return kGifNextFile;
    return kGifLeave;
}
