// crcstamp [--check] FILE...
//
// Appends to each file the CRC-16/ARC of its contents, low byte first. A file whose last two
// bytes already hold the CRC of everything before them is left as it is: for this CRC the
// whole stamped file then has the CRC 0, which is how a stamp is recognised, so running the
// tool again (or after a link that changed nothing) never stamps twice. A linker writes a
// fresh file, which gets a fresh stamp.
//
// With --check nothing is written; the exit status says whether every file is stamped.
// Exit status: 0 done (or all stamped), 1 a file is not stamped (--check), 2 an error.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Bit by bit, polynomial 0x8005 reflected (0xA001), initial value 0, no final XOR.
uint16_t CrcUpdate(uint16_t crc, const unsigned char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        crc = uint16_t(crc ^ data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        }
    }
    return crc;
}

// The CRC of the whole file and its length; false when it cannot be read.
bool FileCrc(const char* path, uint16_t* crc, uint64_t* length) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> block(1 << 16);
    *crc = 0;
    *length = 0;
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()));
        const size_t got = size_t(in.gcount());
        *crc = CrcUpdate(*crc, block.data(), got);
        *length += got;
    }
    return in.eof();
}

bool Stamped(uint16_t whole_crc, uint64_t length) {
    return length >= 2 && whole_crc == 0;
}

int Process(const char* path, bool check_only) {
    uint16_t crc = 0;
    uint64_t length = 0;
    if (!FileCrc(path, &crc, &length)) {
        std::fprintf(stderr, "crcstamp: cannot read %s\n", path);
        return 2;
    }
    if (Stamped(crc, length)) return 0;
    if (check_only) {
        std::fprintf(stderr, "crcstamp: %s is not stamped\n", path);
        return 1;
    }
    const unsigned char stamp[2] = {uint8_t(crc & 0xFF), uint8_t(crc >> 8)};
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(stamp), 2);
    out.close();
    if (!out) {
        std::fprintf(stderr, "crcstamp: cannot write %s\n", path);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool check_only = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
        check_only = true;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: crcstamp [--check] FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        const int result = Process(argv[i], check_only);
        if (result > status) status = result;
    }
    return status;
}
