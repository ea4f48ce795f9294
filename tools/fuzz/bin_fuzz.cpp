// libFuzzer target: any bytes, as a BIN file, with or without SAUCE detection (the first
// byte decides), through BIN_Load into the line store. The length (complete rows minus 3, or
// -1 for a file that cannot be opened) must stay inside the store and agree with
// PictureLength; the sanitizers catch the rest.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>

#include "browser/config.h"
#include "browser/sauce.h"
#include "decode/bin.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

fuzz::FuzzMachine& Machine() {
    pc::Profile profile;
    profile.ems_pages = 16;  // a small store, so the line limit is reached often
    return fuzz::StoreMachine("bin-fuzz", profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& fuzz = Machine();
    SAUCEDetect = (size > 0 && (data[0] & 1)) ? 1 : 0;
    fuzz.Put("FUZZ.BIN", data, size);
    const int32_t length = BIN_Load("D:\\FUZZ.BIN");
    // Complete rows minus 3, so a file of fewer than 3 rows gives -3 to -1.
    if (length < -3 || length >= int32_t(LineLimit) || length != PictureLength) std::abort();
    return 0;
}
