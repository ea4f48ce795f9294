// A decoded picture to PNG files: the whole picture as an 8-bit palette PNG, and a thumbnail
// scaled down (box filter) as RGB.
#pragma once
#include <string>

#include "render/cell_picture.h"

namespace render {

// Width cells x dots, height lines x font height. False with *error on a write failure (no
// file is left behind then).
bool WritePicturePng(const CellPicture& picture, const RasterStyle& style, const std::string& path,
                     std::string* error);

// The picture scaled to `width` pixels (never enlarged), the height in proportion.
bool WriteThumbnailPng(const CellPicture& picture, const RasterStyle& style, int width,
                       const std::string& path, std::string* error);

}  // namespace render
