/*
 * Turns the machine's current screen into files on disk. WriteSnapshot has the VGA scan out a
 * frame, which is encoded to PNG wholly in memory and only then written, so an encoding failure
 * never creates or truncates the target. In a text mode the character and attribute dump is
 * formatted next and goes through the same file writer. Failures come back as false with a message
 * in *error, which callers must supply.
 */
#include "host/snapshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace host {

namespace {

bool WriteFile(const std::string& path, const std::string& contents, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // Saved at once, because fclose may change errno before the message is built.
    int write_error = errno;
    // Buffered bytes may reach the disk only here, so a full disk can first show up at the close.
    // An earlier write error keeps its own message.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        write_error = errno;
    }
    if (!ok) *error = "cannot write '" + path + "': " + std::strerror(write_error);
    return ok;
}

}  // namespace

std::string PngBytes(const pc::Frame& frame) {
    // The encoder reads width * height pixels from the buffer, so a count that differs is refused
    // too.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != size_t(frame.width) * size_t(frame.height)) {
        return {};
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(frame.pixels.size() * 3);
    for (uint32_t pixel : frame.pixels) {
        rgb.push_back(uint8_t(pixel >> 16));
        rgb.push_back(uint8_t(pixel >> 8));
        rgb.push_back(uint8_t(pixel));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only reports the size needed; the second call encodes into a
    // string of that size. Row stride 0 means rows packed without padding.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    png.resize(size);
    return png;
}

bool WritePng(const pc::Frame& frame, const std::string& path, std::string* error) {
    const std::string png = PngBytes(frame);
    if (png.empty()) {
        *error = "cannot write '" + path + "': the frame is empty";
        return false;
    }
    return WriteFile(path, png, error);
}

std::string FormatTextDump(const pc::TextDump& dump) {
    std::string out;
    if (dump.columns <= 0 || dump.rows <= 0) return out;
    auto cell = [&](const std::vector<uint8_t>& v, size_t i) -> uint8_t {
        return i < v.size() ? v[i] : 0;  // a short dump reads as blanks
    };
    for (int row = 0; row < dump.rows; ++row) {
        for (int column = 0; column < dump.columns; ++column) {
            uint8_t c = cell(dump.chars, size_t(row) * size_t(dump.columns) + size_t(column));
            pc::Utf8Append(out, c == 0 ? U' ' : pc::Cp437ToUnicode(c));
        }
        out += '\n';
    }
    out += '\n';
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int row = 0; row < dump.rows; ++row) {
        for (int column = 0; column < dump.columns; ++column) {
            uint8_t a = cell(dump.attrs, size_t(row) * size_t(dump.columns) + size_t(column));
            // High nibble first: attribute 0x1F comes out as "1F".
            out += kHex[a >> 4];
            out += kHex[a & 0x0F];
        }
        out += '\n';
    }
    return out;
}

std::string TextDumpPath(const std::string& png_path) {
    size_t n = png_path.size();
    if (n > 4 && png_path[n - 4] == '.') {
        std::string ext = png_path.substr(n - 3);
        // Setting bit 0x20 lowercases ASCII letters, so "SHOT.PNG" gives "SHOT.txt", while
        // "shot.jpg" gives "shot.jpg.txt".
        for (char& c : ext) c = char(c | 0x20);
        if (ext == "png") return png_path.substr(0, n - 4) + ".txt";
    }
    return png_path + ".txt";
}

bool WriteSnapshot(pc::Machine& machine, const std::string& png_path, std::string* error) {
    pc::Frame frame;
    machine.vga().ScanOut(frame);
    if (!WritePng(frame, png_path, error)) return false;
    if (!machine.vga().InTextMode()) return true;
    // If this write fails the result is false, yet the PNG already written stays.
    return WriteFile(TextDumpPath(png_path), FormatTextDump(machine.vga().DumpText()), error);
}

}  // namespace host
