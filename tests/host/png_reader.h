// Test helper: a snapshot PNG read back as 0x00RRGGBB pixels (an empty frame when it can't be).
#pragma once
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/frame.h"

inline pc::Frame ReadPng(const std::string& path) {
    pc::Frame frame;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return frame;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return frame;
    frame.Resize(int(image.width), int(image.height));
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        frame.pixels[i] = uint32_t(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    }
    return frame;
}
