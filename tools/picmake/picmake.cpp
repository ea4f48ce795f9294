// picmake OUT WIDTH HEIGHT PATTERN: writes a test picture, its format by OUT's extension
// (.png, .jpg, .pcx for 256 colours, .pcx24 for three planes, .bmp for 24 bits, .bmp8 for
// 256 colours), written under OUT without the "24" or "8". Patterns:
//   halves    left half red (255, 0, 0), right half blue (0, 0, 255)
//   gradient  red across, green down, blue 128: thousands of colours
#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pixels lie row by row from the top with no padding, three bytes each in red, green, blue order,
// so pixel (x, y) starts at (y * width + x) * 3. The encoders below index it that way and rely on
// rgb holding exactly width * height * 3 bytes.
struct Image {
    int width, height;
    std::vector<uint8_t> rgb;
};

Image Make(int width, int height, const std::string& pattern) {
    Image image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            if (pattern == "halves") {
                // The halving rounds down, so a width of 5 gives two red columns and three blue
                // ones.
                p[0] = x < width / 2 ? 255 : 0;
                p[1] = 0;
                p[2] = x < width / 2 ? 0 : 255;
            } else {
                // Dividing by width - 1 makes the last column reach 255: width 5 gives 0, 63, 127,
                // 191, 255. The max keeps a picture one pixel wide or high from dividing by zero.
                p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
                p[1] = uint8_t(y * 255 / std::max(height - 1, 1));
                p[2] = 128;
            }
        }
    }
    return image;
}

void Le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Low half first, and Le16 puts the low byte first, so 0x00000436 comes out as 36 04 00 00.
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

// Up to 256 colours: a palette and indexes (colours past 256 share the last entry).
void Index(const Image& image, std::vector<uint8_t>* palette, std::vector<uint8_t>* pixels) {
    palette->clear();
    pixels->clear();
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        size_t n = 0;
        for (; n < palette->size() / 3; ++n) {
            if (std::memcmp(&(*palette)[n * 3], &image.rgb[i], 3) == 0) break;
        }
        // n equals the palette's count only when the search found no match, and it is then also
        // the index the new colour gets. Colours are thus numbered by first appearance: in
        // "halves" red is 0 and blue 1.
        if (n == palette->size() / 3 && n < 256)
            palette->insert(palette->end(), &image.rgb[i], &image.rgb[i] + 3);
        pixels->push_back(uint8_t(std::min<size_t>(n, 255)));
    }
    // Padded to all 256 entries, since Pcx appends the palette whole and Bmp reads every entry.
    palette->resize(768, 0);
}

std::vector<uint8_t> Pcx(const Image& image, bool true_colour) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // PCX stores the last column and row, not the size: a width of 320 is written as 319, bytes 3F
    // 01.
    out[8] = uint8_t(image.width - 1);
    out[9] = uint8_t((image.width - 1) >> 8);
    out[10] = uint8_t(image.height - 1);
    out[11] = uint8_t((image.height - 1) >> 8);
    const int planes = true_colour ? 3 : 1;
    // PCX wants an even number of bytes per plane line, so width 5 gives 6; the extra column
    // repeats the last pixel through cx below.
    const int line = (image.width + 1) & ~1;
    out[65] = uint8_t(planes);
    out[66] = uint8_t(line);
    out[67] = uint8_t(line >> 8);
    std::vector<uint8_t> palette, pixels;
    if (!true_colour) Index(image, &palette, &pixels);
    for (int y = 0; y < image.height; ++y) {
        std::vector<uint8_t> scan;
        // A row holds its planes one after another: all the reds, then the greens, then the blues.
        for (int p = 0; p < planes; ++p) {
            for (int x = 0; x < line; ++x) {
                const int cx = std::min(x, image.width - 1);
                const size_t i = size_t(y) * size_t(image.width) + size_t(cx);
                scan.push_back(true_colour ? image.rgb[i * 3 + size_t(p)] : pixels[i]);
            }
        }
        for (size_t i = 0; i < scan.size();) {
            size_t run = 1;
            while (i + run < scan.size() && run < 63 && scan[i + run] == scan[i]) ++run;
            // A byte with its top two bits set is a count, with the run length in the low six
            // bits, hence the limit of 63. A lone byte that looks like a count needs one of its
            // own: FF becomes C1 FF, while 40 stays 40. A hundred equal bytes v become FF v E5 v
            // (63 + 37).
            if (run > 1 || (scan[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
            out.push_back(scan[i]);
            i += run;
        }
    }
    if (!true_colour) {
        // Readers look for this marker 769 bytes before the end of the file, so nothing may follow
        // the palette.
        out.push_back(12);
        out.insert(out.end(), palette.begin(), palette.end());
    }
    return out;
}

std::vector<uint8_t> Bmp(const Image& image, bool indexed) {
    const int bits = indexed ? 8 : 24;
    // BMP rows are padded to a multiple of four bytes: width 5 at 24 bits needs 15 bytes and takes
    // 16.
    const uint32_t stride = ((uint32_t(image.width) * uint32_t(bits) + 31) / 32) * 4;
    const uint32_t palette_bytes = indexed ? 1024 : 0;
    // The 14-byte file header and the 40-byte info header come first, then 256 palette entries of
    // four bytes if indexed, which puts the pixels at 54 or 1078.
    const uint32_t offset = 54 + palette_bytes;
    std::vector<uint8_t> out = {'B', 'M'};
    Le32(out, offset + stride * uint32_t(image.height));
    Le32(out, 0);
    Le32(out, offset);
    Le32(out, 40);
    Le32(out, uint32_t(image.width));
    Le32(out, uint32_t(image.height));
    Le16(out, 1);
    Le16(out, uint32_t(bits));
    for (int i = 0; i < 6; ++i) Le32(out, 0);
    std::vector<uint8_t> palette, pixels;
    if (indexed) {
        Index(image, &palette, &pixels);
        for (int i = 0; i < 256; ++i) {
            out.push_back(palette[size_t(i) * 3 + 2]);
            out.push_back(palette[size_t(i) * 3 + 1]);
            out.push_back(palette[size_t(i) * 3]);
            out.push_back(0);
        }
    }
    // The positive height in the header means the bottom row is stored first.
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < image.width; ++x) {
            const size_t i = size_t(y) * size_t(image.width) + size_t(x);
            if (indexed) {
                row.push_back(pixels[i]);
            } else {
                row.push_back(image.rgb[i * 3 + 2]);
                row.push_back(image.rgb[i * 3 + 1]);
                row.push_back(image.rgb[i * 3]);
            }
        }
        row.resize(stride, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and so that an
    // error in flushing the last bytes counts as a failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(
            stderr,
            "usage: picmake OUT.png|.jpg|.pcx|.pcx24|.bmp|.bmp8 WIDTH HEIGHT halves|gradient\n");
        return 2;
    }
    std::string out = argv[1];
    const Image image = Make(std::stoi(argv[2]), std::stoi(argv[3]), argv[4]);
    // The lambda sees out by reference, so once a suffix is cut off it answers for the shortened
    // name; the branches below store its answer before they resize.
    auto ends = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return out.size() >= n && out.compare(out.size() - n, n, tail) == 0;
    };
    bool ok = false;
    if (ends(".png")) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = uint32_t(image.width);
        png.height = uint32_t(image.height);
        png.format = PNG_FORMAT_RGB;
        ok = png_image_write_to_file(&png, out.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
    } else if (ends(".jpg")) {
        tjhandle tj = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        // With jpeg null and size 0 the library allocates the buffer itself, so tjFree must
        // release it, after Save has had its copy. TJSAMP_444 keeps colour at full resolution, so
        // the edge in "halves" is not blurred by chroma subsampling.
        ok = tjCompress2(tj, image.rgb.data(), image.width, 0, image.height, TJPF_RGB, &jpeg, &size,
                         TJSAMP_444, 95, 0) == 0;
        if (ok) ok = Save(out, std::vector<uint8_t>(jpeg, jpeg + size));
        tjFree(jpeg);
        tjDestroy(tj);
    } else if (ends(".pcx") || ends(".pcx24")) {
        const bool rgb = ends(".pcx24");
        // Only the digits go: "a.pcx24" is written as "a.pcx".
        if (rgb) out.resize(out.size() - 2);
        ok = Save(out, Pcx(image, rgb));
    } else if (ends(".bmp") || ends(".bmp8")) {
        const bool indexed = ends(".bmp8");
        if (indexed) out.resize(out.size() - 1);
        ok = Save(out, Bmp(image, indexed));
    } else {
        std::fprintf(stderr, "picmake: what format is %s?\n", argv[1]);
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "picmake: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
