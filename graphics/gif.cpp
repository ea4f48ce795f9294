#include "graphics/gif.h"

#include "browser/config.h"
#include "graphics/picture.h"
#include "kits/svga/svgakit.h"
#include "runtime/conio.h"
#include "startup/debug.h"

namespace {

struct ModeRow {
    uint16_t width, height;
    int16_t (*set_mode)();
    const char* message;
};

// Smallest first: the first row that holds the picture is taken.
const ModeRow kModeTable[] = {
    {320, 200, svgakit::Set320x200, "Choosing 320x200"},
    {640, 400, svgakit::Set640x400, "Choosing 640x400"},
    {640, 480, svgakit::Set640x480, "Choosing 640x480"},
    {800, 600, svgakit::Set800x600, "Choosing 800x600"},
    {1024, 768, svgakit::Set1024x768, "Choosing 1024x768"},
};

constexpr int kScanInsert = 0x52, kScanDelete = 0x53;

}  // namespace

bool GIF_ChooseMode(uint16_t width, uint16_t height, GifPlacement* placement) {
    for (const ModeRow& row : kModeTable) {
        if (height > row.height || width > row.width) continue;
        placement->set_mode = row.set_mode;
        placement->message = row.message;
        placement->x = int16_t((row.width >> 1) - (width >> 1));
        placement->y = int16_t((row.height >> 1) - (height >> 1));
        return true;
    }
    return false;
}

int16_t GIF_View(const char* path) {
    PictureTrouble[0] = '\0';
    svgakit::Detect();
    int16_t width = 0, height = 0, colours = 0;
    uint8_t palette[768];
    // A file the kit cannot read as it is goes to the picture view, which says why.
    if (svgakit::GifInfo(path, &width, &height, &colours, palette) == 0) return PIC_View(path);

    GifPlacement place;
    if (!GIF_ChooseMode(uint16_t(width), uint16_t(height), &place)) {
        // Too big for the largest mode: shown reduced to fit.
        if (DebugMode) {
            DBG_Log("This pic is too big to view, at %dx%d: reduced.", uint16_t(width),
                    uint16_t(height));
        }
        return PIC_View(path);
    }
    if (DebugMode) {
        DBG_Log("%s", place.message);
        Debug_Pause();
    }
    if (place.set_mode() == 0) {
        svgakit::RestoreTextMode();
        return kGifLeave;
    }

    // The GIF's 8-bit components become the DAC's 6.
    for (uint8_t& component : palette) component = uint8_t(component >> 2);
    svgakit::SetPaletteRange(palette, 0, 255);
    svgakit::DrawGif(svgakit::kDrawReplace, place.x, place.y, path);

    int key = rt::getch();
    const bool extended = key == 0;
    if (extended) key = rt::getch();
    svgakit::RestoreTextMode();

    // Scan codes 52h and 53h arrive after a 0; as characters they are "R" and "S".
    if (key == kScanInsert || key == '0') return kGifPreviousFile;
    if (key == kScanDelete || key == '.') return kGifNextFile;
    return kGifLeave;
}
