// libFuzzer target: any bytes, as an ANSI file, through ANSI_Decode into the line store. The
// first byte picks the way in (a single picture, or two or three tagged copies side by
// side); a length outside -1 .. LineLimit - 1 aborts, and the sanitizers catch the rest.
//
// Build with clang and run for a minute:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKOLBRIN_FUZZ=ON \
//       -DKOLBRIN_SANITIZE=ON -DKOLBRIN_TESTS=OFF -DKOLBRIN_BENCH=OFF
//   cmake --build build-fuzz --target ansi_fuzz
//   mkdir -p build-fuzz/ansi-corpus
//   ./build-fuzz/ansi_fuzz build-fuzz/ansi-corpus -max_total_time=60 -max_len=65536
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browser/config.h"
#include "decode/ansi.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"

namespace {

namespace fs = std::filesystem;

// One machine for the whole run, with a directory of its own mounted as D:.
struct FuzzMachine {
    FuzzMachine() {
        root = fs::temp_directory_path() / ("kolbrin-ansi-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(root);
        pc::Profile profile;
        profile.ems_pages = 16;  // a small store, so the line limit is reached often
        profile.mounts.push_back({'D', root.string()});
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        I_ResetModules();
        if (I_InitMem() != 0) std::abort();
    }
    ~FuzzMachine() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    std::unique_ptr<pc::Machine> machine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzMachine fuzz;
    const uint8_t way = size > 0 ? data[0] % 3 : 0;
    {
        std::ofstream out(fuzz.root / "FUZZ.ANS", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    int32_t length;
    if (way == 0) {
        length = ANSI_LoadPicture("D:\\FUZZ.ANS");
    } else {
        const char names[3][kAnsiTagSlot] = {"D:\\FUZZ.ANS", "D:\\FUZZ.ANS", "D:\\FUZZ.ANS"};
        length = ANSI_LoadTagged(names, int16_t(way + 1));
    }
    if (length < -1 || length >= int32_t(LineLimit) || length != PictureLength) std::abort();
    return 0;
}
