// libFuzzer target: any bytes after a UTF-8 byte order mark, as an ANSI file, so the ANSI
// interpreter reads them as UTF-8 art (sequences, 24-bit and 256-colour SGR, the colour
// layer). The length must stay inside the store; the sanitizers catch the rest.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decode/ansi.h"
#include "store/line_store.h"
#include "tools/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& fuzz = fuzz::StoreMachine("utf8-fuzz");
    std::string bytes = "\xEF\xBB\xBF";
    bytes.append(reinterpret_cast<const char*>(data), size);
    fuzz.Put("FUZZ.ANS", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const int32_t length = ANSI_LoadPicture("D:\\FUZZ.ANS");
    if (length < -1 || length >= int32_t(LineLimit)) std::abort();
    return 0;
}
