// GIF pictures through giflib: the file is read through DOS, its first image decoded
// (interlaced or not, with its local colour table or the global one) and written into
// video memory a row at a time, clipped to the screen. Transparency is not looked at:
// every pixel shows the colour it indexes.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kits/svga/picture.h"
#include "kits/svga/screen.h"
#include "kits/svga/svgakit.h"
#include "runtime/io.h"

namespace svgakit {

namespace {

// Files beyond this are refused; a 1024 x 768 picture needs far less.
constexpr long kLargestFile = 8L * 1024 * 1024;
// First images with more pixels than this (2048 x 2048) are decoded by no one: GifInfo
// checks them only up to their image descriptor and DrawGif refuses them.
constexpr long kLargestImage = 2048L * 2048;

struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
    Source& s = *static_cast<Source*>(gif->UserData);
    const size_t left = s.bytes->size() - s.at;
    const size_t n = std::min(left, size_t(std::max(count, 0)));
    std::memcpy(out, s.bytes->data() + s.at, n);
    s.at += n;
    return int(n);
}

bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
    std::string why;
    return ReadWholeFile(path, kLargestFile, bytes, &why);
}

// The first image of a file, decoded or only described.
struct Picture {
    int width = 0, height = 0;  // the logical screen
    int left = 0, top = 0, image_width = 0, image_height = 0;
    int colours = 0;
    uint8_t palette[768] = {};
    std::vector<uint8_t> pixels;  // image_width x image_height, when decoded
};

class GifFile {
  public:
    explicit GifFile(const std::vector<uint8_t>& bytes) : source_{&bytes, 0} {
        int error = 0;
        gif_ = DGifOpen(&source_, ReadBytes, &error);
    }
    ~GifFile() {
        int error = 0;
        if (gif_ != nullptr) DGifCloseFile(gif_, &error);
    }
    bool ScreenWithin(int width, int height) const {
        return gif_ != nullptr && gif_->SWidth <= width && gif_->SHeight <= height;
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    // Reads up to the first image's pixels; with `decode`, those too (when not too many).
    bool Read(Picture* p, bool decode) {
        if (gif_ == nullptr || gif_->SWidth <= 0 || gif_->SHeight <= 0) return false;
        p->width = gif_->SWidth;
        p->height = gif_->SHeight;
        if (!FindImage()) return false;
        const GifImageDesc& d = gif_->Image;
        p->left = d.Left;
        p->top = d.Top;
        p->image_width = d.Width;
        p->image_height = d.Height;
        // Every image lies within its logical screen.
        if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0 ||
            d.Left + d.Width > p->width || d.Top + d.Height > p->height) {
            return false;
        }
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
        if (map != nullptr && map->Colors != nullptr) {
            p->colours = std::min(map->ColorCount, 256);
            for (int i = 0; i < p->colours; ++i) {
                p->palette[i * 3] = map->Colors[i].Red;
                p->palette[i * 3 + 1] = map->Colors[i].Green;
                p->palette[i * 3 + 2] = map->Colors[i].Blue;
            }
        } else {
            // No colour table at all: the indexes as greys.
            p->colours = 256;
            for (int i = 0; i < 256; ++i) std::memset(&p->palette[i * 3], i, 3);
        }
        const long pixels = long(d.Width) * long(d.Height);
        if (!decode) return true;
        return pixels <= kLargestImage && Decode(p);
    }

  private:
    bool FindImage() {
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
            if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif_) != GIF_ERROR;
            if (type != EXTENSION_RECORD_TYPE) return false;  // the end, or no image
            int code;
            GifByteType* block;
            if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
            }
        }
    }

    bool Decode(Picture* p) {
        const int w = p->image_width, h = p->image_height;
        p->pixels.assign(size_t(w) * size_t(h), 0);
        if (!gif_->Image.Interlace) {
            for (int y = 0; y < h; ++y) {
                if (DGifGetLine(gif_, &p->pixels[size_t(y) * size_t(w)], w) == GIF_ERROR)
                    return false;
            }
            return true;
        }
        // Four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd
        // from 1.
        static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < h; y += kStep[pass]) {
                if (DGifGetLine(gif_, &p->pixels[size_t(y) * size_t(w)], w) == GIF_ERROR)
                    return false;
            }
        }
        return true;
    }

    Source source_;
    GifFileType* gif_ = nullptr;
};

// Reads a picture; the raster is decoded when the logical screen fits the largest screen
// the kit has, or when `draw` asks for it.
bool Load(const char* path, Picture* p, bool draw) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) return false;
    GifFile file(bytes);
    const bool decode = draw || file.ScreenWithin(1024, 768);
    return file.Read(p, decode);
}

}  // namespace

bool DecodeGifRgb(const std::vector<uint8_t>& bytes, RgbImage* out, std::string* why) {
    GifFile file(bytes);
    Picture p;
    if (!file.Read(&p, false) || long(p.width) * long(p.height) > kLargestPixels) {
        *why = "is a damaged GIF picture";
        return false;
    }
    GifFile again(bytes);
    Picture q;
    if (!again.Read(&q, true)) {
        *why = "is a damaged GIF picture";
        return false;
    }
    // The first image on its logical screen, black around it.
    out->width = q.width;
    out->height = q.height;
    out->rgb.assign(size_t(q.width) * size_t(q.height) * 3, 0);
    for (int y = 0; y < q.image_height; ++y) {
        for (int x = 0; x < q.image_width; ++x) {
            const uint8_t index = q.pixels[size_t(y) * size_t(q.image_width) + size_t(x)];
            std::memcpy(&out->rgb[(size_t(q.top + y) * size_t(q.width) + size_t(q.left + x)) * 3],
                        &q.palette[index * 3], 3);
        }
    }
    return true;
}

int16_t GifInfo(const char* path, int16_t* width, int16_t* height, int16_t* colours,
                uint8_t* palette) {
    Picture p;
    const bool ok = Load(path, &p, false);
    if (!ok) p = Picture{};
    if (width != nullptr) *width = int16_t(p.width);
    if (height != nullptr) *height = int16_t(p.height);
    if (colours != nullptr) *colours = int16_t(p.colours);
    if (palette != nullptr) std::memcpy(palette, p.palette, sizeof p.palette);
    return ok ? 1 : 0;
}

int16_t DrawGif(int16_t draw_mode, int16_t x, int16_t y, const char* path) {
    if (draw_mode != kDrawReplace) return 0;
    Picture p;
    if (!Load(path, &p, true)) return 0;
    const int left = x + p.left, top = y + p.top;
    const int from = std::max(left, Screen.clip_left);
    const int to = std::min(left + p.image_width - 1, Screen.clip_right);
    if (from > to) return 1;
    for (int row = 0; row < p.image_height; ++row) {
        const int sy = top + row;
        if (sy < Screen.clip_top || sy > Screen.clip_bottom) continue;
        const uint8_t* pixels =
            &p.pixels[size_t(row) * size_t(p.image_width) + size_t(from - left)];
        WriteRun(uint32_t(sy) * uint32_t(Screen.width) + uint32_t(from), pixels, to - from + 1);
    }
    return 1;
}

}  // namespace svgakit
