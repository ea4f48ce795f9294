// Building the file list of a directory of 399 art files, each with a SAUCE record, with
// SAUCE detection on.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/config.h"
#include "browser/filelist.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "store/memory.h"

namespace fs = std::filesystem;

namespace {

// Writes some coloured text, the DOS end-of-file byte 1Ah, then the 128-byte SAUCE record as the
// very last bytes, where a SAUCE reader looks for it.
void WriteArt(const fs::path& path, int n) {
    std::string body = "\x1b[1;33mart " + std::to_string(n) + "\r\n\x1a";
    char sauce[128] = {};
    std::memcpy(sauce, "SAUCE00", 7);
    std::string title = "Picture number " + std::to_string(n);
    // The title field runs from offset 7 up to the author at 42, so it holds at most 35 bytes;
    // "Picture number 398" takes 18.
    std::memcpy(sauce + 7, title.data(), title.size());
    std::memcpy(sauce + 42, "Kolbrin team", 12);
    sauce[94] = 1;  // character data
    sauce[95] = 1;  // ANSI
    // The explicit length keeps the record's zero bytes, which a C string would end at. The stream
    // is a temporary, so the file is closed before the function returns.
    std::ofstream(path, std::ios::binary) << body << std::string(sauce, 128);
}

void BM_FileList399WithSauce(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("kolbrin-bench-list-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < 399; ++i) {
        char name[16];
        // Names keep to the 8.3 form of DOS: 7 becomes PIC00007.ANS, 12 characters and a
        // terminator in the 16-byte buffer.
        std::snprintf(name, sizeof name, "PIC%05d.ANS", i);
        WriteArt(dir / name, i);
    }
    pc::Profile profile;
    profile.mounts.push_back({'D', dir.string()});
    pc::Machine machine(profile);
    pc::SetCurrent(&machine);
    I_ResetModules();
    I_InitMem();
    machine.dos().drives().SelectDrive('D');
    SAUCEDetect = 1;
    for (auto _ : state) {
        DIR_InitFileList();
        benchmark::DoNotOptimize(FileCount);
    }
    state.counters["files"] = FileCount;
    I_DeInit();
    DIR_ResetConfig();
    fs::remove_all(dir);
}
BENCHMARK(BM_FileList399WithSauce)->Unit(benchmark::kMillisecond);

}  // namespace
