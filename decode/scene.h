// The formats of the art scene beside ANSI and BIN: XBin (.XB), Artworx ADF (.ADF), iCE Draw
// (.IDF), PCBoard colour codes (.PCB), Avatar (.AVT) and TundraDraw (.TND). Each decoder
// fills the line store at the picture's own width, with the font, palette and background
// rule (store/look.h) the file brings, and the pictures are shown like BIN pictures.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t kSceneActionBmp = 98;  // "b": write the picture as a BMP file
constexpr size_t kSceneNameRoom = 13;    // a file-list name: 8.3 and the NUL
constexpr int16_t kSceneColumns = 80;    // the width of the stream formats without SAUCE

// Each Load clears the store and the look, decodes the file and sets the geometry and
// PictureLength (the last row drawn; -1 for a picture with no cells), which it returns;
// -1 also when the file cannot be opened. A file that is not of its format (a wrong
// signature, an impossible header) gives an empty picture.
int32_t XBIN_Load(const char* path);
int32_t ADF_Load(const char* path);
int32_t IDF_Load(const char* path);
int32_t PCB_Load(const char* path);
int32_t AVT_Load(const char* path);
int32_t TND_Load(const char* path);

// True for the type codes (browser/filelist.h) of these formats.
bool SCENE_IsSceneType(uint8_t type);
// The Load of `type`; -1 for a type that is not one of them.
int32_t SCENE_Load(uint8_t type, const char* path);
// Loads the file and shows it like BIN_View (action "b" writes NAME.BMP instead); the look
// is forgotten afterwards. Returns 0 when the user left or after a BMP, 2 or 3 for the next
// or previous file, -1 when a renderer failed.
int16_t SCENE_View(uint8_t type, char* path, int16_t action, size_t path_room = kSceneNameRoom);

// The width the SAUCE record gives a character file (TInfo1), when SAUCEDetect found one
// and it is 1 .. 1000; otherwise `fallback`.
int32_t SCENE_SauceWidth(const char* path, int32_t fallback);
