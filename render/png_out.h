// PNG files written a row at a time: palette pictures of any height, 4 bits a pixel for at
// most 16 colours, else 8 (no filter search: text art compresses well unfiltered), and
// 8-bit RGB thumbnails.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace render {

class PngWriter {
  public:
    PngWriter() = default;
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Opens the file and writes the header: a palette picture when `palette` is given (rows
    // of one byte a pixel, each below the palette's size), else RGB (three). False with *error when
    // the file cannot be written.
    bool Open(const std::string& path, int width, int height,
              const std::vector<std::array<uint8_t, 3>>* palette, std::string* error);
    // One row of pixels; false after a write error.
    bool WriteRow(const uint8_t* row);
    // Ends the file; false with *error when anything failed.
    bool Close(std::string* error);

  private:
    void Abandon();
    std::string path_;
    std::FILE* file_ = nullptr;
    void* png_ = nullptr;   // png_structp
    void* info_ = nullptr;  // png_infop
    bool failed_ = false;
    int width_ = 0;
    std::vector<uint8_t> packed_;  // a row of a 4-bit picture, two pixels a byte
};

}  // namespace render
