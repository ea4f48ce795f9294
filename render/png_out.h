// PNG files written a row at a time: palette pictures of any height, 4 bits a pixel for at
// most 16 colours, else 8 (no filter: text art compresses well unfiltered), and 8-bit RGB
// thumbnails. libpng writes the header and the chunks; the image data is deflated by
// ISA-L's fast compressor, several times quicker than zlib's fastest levels on this art
// for files about a tenth bigger (docs/render.md).
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct isal_zstream;

namespace render {

class PngWriter {
  public:
    PngWriter();
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Opens the file and writes the header: a palette picture when `palette` is given (rows
    // of one byte a pixel, each below the palette's size), else RGB (three). False with *error when
    // the file cannot be written.
    bool Open(const std::string& path, int width, int height,
              const std::vector<std::array<uint8_t, 3>>* palette, std::string* error);
    // Bits a pixel in the file: 4 or 8 for a palette picture, 24 for RGB.
    int BitsPerPixel() const { return bits_per_pixel_; }
    // One row of pixels, a byte a pixel (three for RGB); false after a write error.
    bool WriteRow(const uint8_t* row);
    // One row already in the file's layout (two pixels a byte, the first in the high
    // nibble, for a 4-bit picture): RowBytes() bytes.
    bool WritePackedRow(const uint8_t* row);
    size_t RowBytes() const { return row_bytes_; }
    // Ends the file; false with *error when anything failed.
    bool Close(std::string* error);

  private:
    void Abandon();
    // Deflates what is staged (all of it, and the stream's end when `last`) into IDAT chunks.
    bool Deflate(bool last);
    std::string path_;
    std::FILE* file_ = nullptr;
    void* png_ = nullptr;   // png_structp
    void* info_ = nullptr;  // png_infop
    bool failed_ = false;
    int width_ = 0;
    int bits_per_pixel_ = 8;
    size_t row_bytes_ = 0;
    std::unique_ptr<isal_zstream> stream_;
    // The compressor's tables and one IDAT chunk's output, left unwritten until used.
    std::unique_ptr<uint8_t[]> level_buffer_, deflated_;
    std::vector<uint8_t> staged_;      // rows, each after its filter byte, not yet deflated
    std::vector<uint8_t> packed_row_;  // a row of a 4-bit picture, two pixels a byte
};

}  // namespace render
