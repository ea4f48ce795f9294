// JPEG pictures through libjpeg-turbo's TurboJPEG interface, as 8-bit RGB. A picture too
// large to hold is decoded at 1/2, 1/4 or 1/8 of its size, the first that fits.
#include <turbojpeg.h>

#include "kits/svga/picture.h"

namespace svgakit {

bool DecodeJpeg(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why) {
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) {
        *why = "cannot be decoded";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    bool ok = tjDecompressHeader3(handle, bytes.data(), (unsigned long)bytes.size(), &width,
                                  &height, &subsampling, &colourspace) == 0 &&
              width > 0 && height > 0;
    if (!ok) *why = "is a damaged JPEG picture";
    int scaled_width = width, scaled_height = height;
    for (int denominator = 2; ok && int64_t(scaled_width) * scaled_height > kLargestPixels;
         denominator *= 2) {
        if (denominator > 8) {
            ok = false;
            *why = "is too large a picture";
            break;
        }
        scaled_width = (width + denominator - 1) / denominator;
        scaled_height = (height + denominator - 1) / denominator;
    }
    if (ok) {
        out->width = scaled_width;
        out->height = scaled_height;
        out->rgb.assign(size_t(scaled_width) * size_t(scaled_height) * 3, 0);
        // A picture cut short still shows what it has: TurboJPEG reports it as a warning.
        const int rc = tjDecompress2(handle, bytes.data(), (unsigned long)bytes.size(),
                                     out->rgb.data(), scaled_width, 0, scaled_height, TJPF_RGB, 0);
        if (rc != 0 && tjGetErrorCode(handle) != TJERR_WARNING) {
            ok = false;
            *why = "is a damaged JPEG picture";
        }
    }
    tjDestroy(handle);
    return ok;
}

}  // namespace svgakit
