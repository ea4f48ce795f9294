/*
 * Checks the CRC stamp at the end of a program file and, on the result, lets this program carry on
 * or starts a chosen one. The lookup table is built at compile time, and CRC_CheckFile sends the
 * body through it one byte at a time before comparing the stamp. I_CheckCRC wraps that check with
 * a temporary FileBuffer, while CRC_Mod wraps it with a warning prompt and then launches the
 * program. The byte reader is shared state: RD_Quiet is raised for the check and lowered again on
 * every return.
 */
#include "extras/crc.h"

#include <array>

#include "browser/config.h"
#include "browser/external.h"
#include "runtime/conio.h"
#include "runtime/dos.h"
#include "runtime/io.h"
#include "runtime/stdio.h"
#include "runtime/stdlib.h"
#include "store/memory.h"
#include "store/reader.h"
#include "swap/swap.h"
#include "textview/input.h"

namespace {

// Entry n is what eight shift steps make of the byte n alone. For n = 0x80, seven shifts bring the
// bit down to 1, and the eighth shifts it out and leaves 0xA001.
constexpr std::array<uint16_t, 256> BuildCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        uint16_t crc = uint16_t(n);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        }
        table[n] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = BuildCrcTable();

constexpr const char kProgramName[] = "Kolbrin";
// The self check cannot run without its block buffer, so the program cannot either.
constexpr int kStatusNoBuffer = 1;
// One progress figure for every twentieth of the body.
constexpr int32_t kProgressSteps = 20;

// The file's length in bytes, or -1 when it cannot be opened.
int32_t FileLength(const char* path) {
    const int handle = rt::open(path, rt::kOpenRead | rt::kOpenBinary);
    // A handle of 0 counts as a failure too.
    if (handle <= 0) return -1;
    const long length = rt::filelength(handle);
    rt::close(handle);
    return length >= 0 && length <= INT32_MAX ? int32_t(length) : -1;
}

}  // namespace

uint16_t CRC_Step(uint16_t crc, uint8_t byte) {
    // The low byte of the CRC and the new byte together select the entry. From crc 0, byte 1 gives
    // 0xC0C1.
    return uint16_t((crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFF]);
}

uint16_t CRC_Block(uint16_t crc, const uint8_t* data, size_t count) {
    // A count of 0 returns crc unchanged, and passing each result into the next call gives the
    // same value as one call over the joined data.
    for (size_t i = 0; i < count; ++i) crc = CRC_Step(crc, data[i]);
    return crc;
}

int16_t CRC_CheckFile(const char* path) {
    RD_Quiet = 1;
    if (path == nullptr || RD_Open(path) != 0) {
        RD_Quiet = 0;
        return 0;
    }
    const int32_t length = FileLength(path);
    // This also catches the -1 from FileLength. A file of exactly two bytes has an empty body, so
    // it passes only with a stamp of 0.
    if (length < 2) {
        RD_Close();
        RD_Quiet = 0;
        return 0;
    }
    const int32_t body = length - 2;
    int32_t chunk = body / kProgressSteps;
    int32_t done = 0;
    uint16_t crc = 0;
    bool readable = true;
    while (done < body) {
        const uint16_t byte = RD_GetByte();
        // A result above 0xFF is no data byte, so it ends the loop and fails the check instead of
        // entering the CRC.
        if (byte > 0xFF) {
            readable = false;
            break;
        }
        ++done;
        crc = CRC_Step(crc, uint8_t(byte));
        // Below twenty bytes the countdown starts at 0 and never prints.
        if (chunk > 0 && --chunk == 0) {
            // The backspaces cover the previous figure, three digits and a percent sign. A body of
            // 1,000 bytes gives a chunk of 50, so the first figure comes at byte 50: 5000 / 1000 +
            // 1 = 6. The product is 64-bit because done * 100 outgrows 32 bits past about 21
            // million bytes.
            rt::printf("\b\b\b\b%3d%%", int(int64_t(done) * 100 / body + 1));
            chunk = body / kProgressSteps;
        }
    }
    uint16_t stamp = 0;
    if (readable) {
        // Separate statements fix the order of the two reads, low byte first.
        const uint16_t low = RD_GetByte();
        const uint16_t high = RD_GetByte();
        readable = low <= 0xFF && high <= 0xFF;
        stamp = uint16_t(low | (high << 8));
    }
    RD_Close();
    RD_Quiet = 0;
    return readable && stamp == crc ? 1 : 0;
}

void I_CheckCRC(const char* program_path) {
    rt::printf("I_CheckCRC:     ");
    const rt::far_void block = rt::farmalloc(kFileBufferSize);
    if (!block) {
        rt::printf("CRC_MOD: Failed to allocate 32800 bytes.\n");
        rt::exit(kStatusNoBuffer);
    }
    // FileBuffer points at the temporary block only during the check; the old pointer is back
    // before the block is freed, so it is never left dangling.
    uint8_t* const held = FileBuffer;
    FileBuffer = rt::far_ptr<uint8_t>(block).native();
    const int16_t clean = CRC_CheckFile(program_path);
    // Memory set-up allocates the block buffer again for the rest of the run.
    FileBuffer = held;
    rt::farfree(block);
    if (!clean) {
        rt::printf("\b\b\b\b\nError! %s's internal CRC check revealed an error.\n", kProgramName);
        rt::printf("This file may be infected. Reboot at once and use a virus scanner.\n");
        rt::exit(0);
    }
    rt::printf("\b\b\b\bCRC Ok, file clean.\n");
}

int16_t CRC_Mod(const char* path) {
    if (CRCCheck != 0) {
        rt::printf("CRC checking     ");
        if (CRC_CheckFile(path)) {
            rt::printf(" Ok.\n");
        } else {
            rt::printf("\n\nCRC_Mod: \a\a\aCRC check failed.\n");
            rt::printf(
                "This is normal if the file is not an Oru program released after 3/1/1995,\n");
            rt::printf(
                "or has not been previously stamped using Kolbrin's internal CRC routines.\n");
            rt::printf("If this IS an Oru program, it has been modified (probably VIRUSED) and\n");
            rt::printf("should not be used.\n\n");
            rt::printf("You can avoid this message by setting CRCCheck=NO in KOLBRIN.CNF.\n");
            rt::printf("\nPress <ESC> to abort or any other key to continue.\n");
            // Keys typed during the check are dropped, so none of them can answer the warning.
            IN_FlushKeys();
            const int key = rt::getch();
            // An extended key is two reads; the second belongs to it, not to the next prompt.
            if (key == 0 || key == 0xE0) {
                rt::getch();
            } else if (key == 27) {
                rt::printf("Program Aborted.\n");
                return 0;
            }
        }
    }
    rt::printf("Swapping %s out.\n", kProgramName);
    uint8_t child_code = 0;
    // The caller gets the result of SWAP_Exec itself; whatever lands in child_code is dropped.
    return SWAP_Exec(path, "", &child_code, kSwapFileName);
}
