/*
 * Picks the decoder for a file's type code, then passes the line store it filled to the BIN
 * display or the BMP writer; the look the decoder set stays until that is done.
 */
#include "decode/scene.h"

#include "browser/config.h"
#include "browser/filelist.h"
#include "browser/sauce.h"
#include "decode/picture.h"
#include "startup/debug.h"
#include "store/line_store.h"
#include "store/look.h"
#include "store/reader.h"
#include "textview/input.h"
#include "textview/textscreen.h"

bool SCENE_IsSceneType(uint8_t type) {
    // A new type code must lie between these two to be accepted, and needs its own case in
    // SCENE_Load.
    return type >= FT_XBIN && type <= FT_TUNDRA;
}

int32_t SCENE_Load(uint8_t type, const char* path) {
    switch (type) {
        case FT_XBIN:
            return XBIN_Load(path);
        case FT_ADF:
            return ADF_Load(path);
        case FT_IDF:
            return IDF_Load(path);
        case FT_PCBOARD:
            return PCB_Load(path);
        case FT_AVATAR:
            return AVT_Load(path);
        case FT_TUNDRA:
            return TND_Load(path);
        default:
            return -1;
    }
}

int32_t SCENE_SauceWidth(const char* path, int32_t fallback) {
    if (DIR_ReadSauce(path) == 0) return fallback;
    const int32_t width = SauceRecord.TInfo1;
    // A TInfo1 of 0 or 1001 gives the fallback; 132 gives 132.
    return width >= 1 && width <= 1000 ? width : fallback;
}

int16_t SCENE_View(uint8_t type, char* path, int16_t action, size_t path_room) {
    TXT_FineScroll(0);
    RD_AtEnd = 0;
    if (DebugMode) DBG_Log("SCENE_View: Opening file, %s...", path ? path : "");
    const int32_t length = SCENE_Load(type, path);
    int16_t result = 0;
    if (action == kSceneActionBmp) {
        // On success `path` now holds the BMP name; the result stays 0 either way.
        PIC_MakePicture(path, path_room, length);
    } else {
        result = PIC_Present(length, PictureSource::Bin);
    }
    LOOK_Reset();
    IN_FlushKeys();
    return result;
}
