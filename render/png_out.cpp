#include "render/png_out.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace render {

namespace {

// libpng reports errors by longjmp; every call into it goes through one of these.
template <typename F>
bool Guarded(png_structp png, F&& f) {
    if (setjmp(png_jmpbuf(png))) return false;
    f();
    return true;
}

}  // namespace

PngWriter::~PngWriter() {
    Abandon();
}

void PngWriter::Abandon() {
    if (png_ != nullptr) {
        png_structp png = static_cast<png_structp>(png_);
        png_infop info = static_cast<png_infop>(info_);
        png_destroy_write_struct(&png, &info);
        png_ = info_ = nullptr;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        std::remove(path_.c_str());  // no half-written picture is left behind
    }
}

bool PngWriter::Open(const std::string& path, int width, int height,
                     const std::vector<std::array<uint8_t, 3>>* palette, std::string* error) {
    path_ = path;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    // A picture of at most 16 colours takes half a byte a pixel: half the bytes to deflate.
    const int depth = palette != nullptr && palette->size() <= 16 ? 4 : 8;
    width_ = width;
    packed_.assign(depth == 4 ? (size_t(width) + 1) / 2 : 0, 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    png_ = png;
    info_ = info;
    if (info == nullptr) {
        *error = "cannot write '" + path + "': out of memory";
        Abandon();
        return false;
    }
    bool ok = Guarded(png, [&] {
        png_init_io(png, file_);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth,
                     palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (palette != nullptr) {
            std::vector<png_color> colours;
            for (const auto& c : *palette) colours.push_back({c[0], c[1], c[2]});
            png_set_PLTE(png, info, colours.data(), int(colours.size()));
            // Indices, not intensities: no filter helps them, so none is searched for.
            png_set_filter(png, 0, PNG_FILTER_NONE);
            // Our rows never hold an index past the palette: no need to look at every pixel.
            png_set_check_for_invalid_index(png, 0);
        }
        // Level 3: deflate's fast matcher. Measured on text art (docs/render.md): level 1
        // is 13 % faster and 17 % bigger, level 6 twice the time for 21 % less; Z_RLE and
        // the Sub or Up filters are both slower and bigger.
        png_set_compression_level(png, 3);
        png_set_compression_strategy(png, palette != nullptr ? Z_DEFAULT_STRATEGY : Z_FILTERED);
        png_write_info(png, info);
    });
    if (!ok) {
        *error = "cannot write '" + path + "'";
        Abandon();
        return false;
    }
    return true;
}

bool PngWriter::WriteRow(const uint8_t* row) {
    if (failed_ || png_ == nullptr) return false;
    png_structp png = static_cast<png_structp>(png_);
    if (!packed_.empty()) {
        for (int x = 0; x + 1 < width_; x += 2) {
            packed_[size_t(x / 2)] = uint8_t(row[x] << 4 | (row[x + 1] & 0x0F));
        }
        if (width_ & 1) packed_.back() = uint8_t(row[width_ - 1] << 4);
        row = packed_.data();
    }
    if (!Guarded(png, [&] { png_write_row(png, row); })) failed_ = true;
    return !failed_;
}

bool PngWriter::Close(std::string* error) {
    if (png_ == nullptr) return false;
    png_structp png = static_cast<png_structp>(png_);
    png_infop info = static_cast<png_infop>(info_);
    if (!failed_ && !Guarded(png, [&] { png_write_end(png, info); })) failed_ = true;
    png_destroy_write_struct(&png, &info);
    png_ = info_ = nullptr;
    int close_status = std::fclose(file_);
    file_ = nullptr;
    if (failed_ || close_status != 0) {
        *error = "cannot write '" + path_ + "': " + std::strerror(errno);
        std::remove(path_.c_str());
        return false;
    }
    return true;
}

}  // namespace render
