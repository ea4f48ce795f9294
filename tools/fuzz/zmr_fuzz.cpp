// libFuzzer target: any bytes, as a ZMR drawing, through ZMR_Load into the line store with
// its font and palette. The result must be 0 or -1 and the length inside the store; the
// sanitizers catch the rest.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>

#include "browser/config.h"
#include "decode/zmr.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

fuzz::FuzzMachine& Machine() {
    return fuzz::StoreMachine("zmr-fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& fuzz = Machine();
    fuzz.Put("FUZZ.ZMR", data, size);
    const int16_t result = ZMR_Load("D:\\FUZZ.ZMR");
    if (result != 0 && result != -1) std::abort();
    if (result == 0 && (PictureLength < 0 || PictureLength >= int32_t(LineLimit))) std::abort();
    return 0;
}
