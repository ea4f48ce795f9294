// PNG pictures through libpng's simplified reader: every colour type and depth comes out
// as 8-bit RGB, transparency composed over black.
#include <png.h>

#include "kits/svga/picture.h"

namespace svgakit {

bool DecodePng(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *why = "is a damaged PNG picture";
        return false;
    }
    if (image.width == 0 || image.height == 0 ||
        uint64_t(image.width) * image.height > uint64_t(kLargestPixels)) {
        png_image_free(&image);
        *why = "is too large a picture";
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out->width = int(image.width);
    out->height = int(image.height);
    out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, out->rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        *why = "is a damaged PNG picture";
        return false;
    }
    return true;
}

}  // namespace svgakit
