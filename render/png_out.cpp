/*
 * Writes a PNG with libpng for the header, palette and chunk framing and ISA-L for the
 * compression. Open writes everything before the image data and sets up the deflate stream; rows
 * then gather in staged_, each behind its filter byte, and Deflate turns them into IDAT chunks.
 * Close ends the stream and adds IEND. Rows must come from top to bottom between Open and Close;
 * after a failure further rows are refused and Close removes the file.
 */
#include "render/png_out.h"

#include <isa-l/igzip_lib.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace render {

namespace {

// ISA-L's level 1. Measured on the benchmark's art (docs/render.md): about 1.5 GB/s
// against zlib's 0.25 GB/s at its level 3, for files 12 % bigger; level 2 is no smaller
// and level 3 as slow as zlib.
constexpr int kLevel = 1;
constexpr size_t kStageBytes = 256 << 10;
constexpr size_t kChunkBytes = 256 << 10;
// A chunk type is four bytes; the fifth only holds the literal's closing NUL.
const png_byte kIdat[5] = "IDAT";
const png_byte kIend[5] = "IEND";

// libpng reports errors by longjmp; every call into it goes through one of these.
template <typename F>
bool Guarded(png_structp png, F&& f) {
    // An error inside f() comes back here as a second, nonzero return of setjmp. The jump target
    // is valid only while this function runs, so libpng must be called from within f.
    if (setjmp(png_jmpbuf(png))) return false;
    f();
    return true;
}

}  // namespace

PngWriter::PngWriter() = default;

PngWriter::~PngWriter() {
    // After Close both pointers are null and nothing happens; a writer dropped without Close loses
    // its unfinished file.
    Abandon();
}

// The two parts are tested separately, since Open can fail with the file open but no libpng
// structure made.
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
    bits_per_pixel_ = palette != nullptr ? depth : 24;
    // Rounded up to whole bytes: 75 pixels of 4 bits take 38.
    row_bytes_ = (size_t(width) * size_t(bits_per_pixel_) + 7) / 8;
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
        }
        // Signature, header and palette go out here. From then on libpng only frames chunks; its
        // own row writing and compression are not used.
        png_write_info(png, info);
    });
    if (!ok) {
        *error = "cannot write '" + path + "'";
        Abandon();
        return false;
    }
    stream_ = std::make_unique<isal_zstream>();
    isal_deflate_init(stream_.get());
    level_buffer_.reset(new uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    stream_->level = kLevel;
    // ISA-L works in this buffer at level 1 but does not own it, so it is a member and lives as
    // long as the stream.
    stream_->level_buf = level_buffer_.get();
    stream_->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    // PNG wants its data in a zlib wrapper, not as bare deflate; with this flag ISA-L writes the
    // header and the checksum.
    stream_->gzip_flag = IGZIP_ZLIB;
    stream_->flush = NO_FLUSH;
    staged_.clear();
    // A row is added before the size is tested, so the stage can exceed its limit by one row and
    // its filter byte; reserving that much avoids a reallocation.
    staged_.reserve(kStageBytes + row_bytes_ + 1);
    deflated_.reset(new uint8_t[kChunkBytes]);
    packed_row_.assign(row_bytes_, 0);
    return true;
}

bool PngWriter::Deflate(bool last) {
    isal_zstream& s = *stream_;
    s.next_in = staged_.data();
    s.avail_in = uint32_t(staged_.size());
    // Set only for the last batch: it makes ISA-L finish the stream.
    s.end_of_stream = last ? 1 : 0;
    png_structp png = static_cast<png_structp>(png_);
    for (;;) {
        s.next_out = deflated_.get();
        s.avail_out = uint32_t(kChunkBytes);
        if (isal_deflate(&s) != COMP_OK) return false;
        const size_t made = kChunkBytes - s.avail_out;
        // Each filled buffer becomes an IDAT chunk of its own; readers join consecutive ones into
        // one stream. When nothing was produced no chunk is written.
        if (made > 0 && !Guarded(png, [&] { png_write_chunk(png, kIdat, deflated_.get(), made); }))
            return false;
        // Output that filled the chunk may have more behind it.
        if (last ? s.internal_state.state == ZSTATE_END : s.avail_in == 0 && s.avail_out > 0) break;
    }
    staged_.clear();
    return true;
}

bool PngWriter::WritePackedRow(const uint8_t* row) {
    if (failed_ || png_ == nullptr) return false;
    staged_.push_back(0);  // filter: none
    staged_.insert(staged_.end(), row, row + row_bytes_);
    // Rows are compressed in batches of 256 KiB rather than one by one.
    if (staged_.size() >= kStageBytes && !Deflate(false)) failed_ = true;
    return !failed_;
}

// Takes one index a byte, or three bytes a pixel for RGB. Only 4-bit pictures need packing:
// indices 1 and 10 become 0x1A.
bool PngWriter::WriteRow(const uint8_t* row) {
    if (bits_per_pixel_ != 4) return WritePackedRow(row);
    for (int x = 0; x + 1 < width_; x += 2) {
        packed_row_[size_t(x / 2)] = uint8_t(row[x] << 4 | (row[x + 1] & 0x0F));
    }
    // An odd last pixel has the final byte to itself, in the high nibble with zero below.
    if (width_ & 1) packed_row_.back() = uint8_t(row[width_ - 1] << 4);
    return WritePackedRow(packed_row_.data());
}

bool PngWriter::Close(std::string* error) {
    if (png_ == nullptr) return false;
    png_structp png = static_cast<png_structp>(png_);
    png_infop info = static_cast<png_infop>(info_);
    if (!failed_ && !Deflate(true)) failed_ = true;
    if (!failed_ && !Guarded(png, [&] { png_write_chunk(png, kIend, nullptr, 0); })) failed_ = true;
    png_destroy_write_struct(&png, &info);
    png_ = info_ = nullptr;
    // The file's last buffered bytes may be written only now, so a full disk can first show in
    // this status.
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
