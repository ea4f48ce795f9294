// libFuzzer target: any bytes as a RIP script. The first byte picks the way in: one chunk
// straight through RIP_Interpret (the position must end on the chunk's NUL, never past it),
// or a file shown by RIP_View with its 2,048-byte chunks and carried-over commands (the
// view must succeed). Huge point counts, long texts and copies of large blocks come from
// tools/fuzz/rip.dict; the sanitizers catch anything that leaves a buffer.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/config.h"
#include "graphics/rip.h"
#include "kits/bgi/graphics.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "runtime/bios.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

fuzz::FuzzMachine& Machine() {
    return fuzz::StoreMachine("rip-fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& fuzz = Machine();
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        const std::string chunk(reinterpret_cast<const char*>(data + 1), size - 1);
        int driver = bgi::EGA, mode = bgi::EGAHI;
        bgi::initgraph(&driver, &mode, "");
        const int16_t result = RIP_Interpret(chunk.c_str());
        const auto* end = reinterpret_cast<const uint8_t*>(chunk.c_str()) +
                          std::char_traits<char>::length(chunk.c_str());
        if (result != 0 || RipScript != end) std::abort();
        bgi::closegraph();
    } else {
        fuzz.Put("FUZZ.RIP", data + 1, size - 1);
        fuzz.machine().keyboard().Press(pc::Key::Space);  // the key that ends the view
        fuzz.machine().Service();
        if (RIP_View("D:\\FUZZ.RIP") != 0) std::abort();
        fuzz.machine().keyboard().ReleaseAll();
        fuzz.machine().Service();
        while (rt::bioskey(1) != 0) rt::bioskey(0);
    }
    return 0;
}
