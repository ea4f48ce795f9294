// libFuzzer target: any bytes, as a .ADF file, through ADF_Load into the line store and the
// picture's look. The result must be -1 or a length inside the store; the sanitizers catch
// the rest.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>

#include "decode/scene.h"
#include "store/line_store.h"
#include "tools/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& fuzz = fuzz::StoreMachine("adf-fuzz");
    fuzz.Put("FUZZ.ADF", data, size);
    const int32_t length = ADF_Load("D:\\FUZZ.ADF");
    if (length < -1 || length >= int32_t(LineLimit)) std::abort();
    return 0;
}
