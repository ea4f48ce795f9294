// libFuzzer target: any bytes, as an ANIM file, played by ANIM_Play onto the text screen.
// Every write must land inside the 4,000 bytes of the 80 x 25 screen: the rest of the text
// window is filled with a mark first and must keep it. The sanitizers catch the rest.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>

#include "browser/config.h"
#include "decode/anim.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "textview/textscreen.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

constexpr uint32_t kScreen = 0xB8000, kScreenBytes = 4000, kTextWindowBytes = 0x8000;
constexpr uint8_t kMark = 0xA5;

fuzz::FuzzMachine& Machine() {
    static fuzz::FuzzMachine& machine = []() -> fuzz::FuzzMachine& {
        fuzz::FuzzMachine& m = fuzz::StoreMachine("anim-fuzz");
        TXT_SetTextMode(25);
        return m;
    }();
    return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzMachine& fuzz = Machine();
    pc::Machine& m = fuzz.machine();
    for (uint32_t at = kScreenBytes; at < kTextWindowBytes; ++at) m.Write8(kScreen + at, kMark);
    fuzz.Put("FUZZ.ANM", data, size);
    RD_Quiet = 1;
    RD_AtEnd = 0;
    ANIM_Reset();
    ANIM_Play("D:\\FUZZ.ANM");
    for (uint32_t at = kScreenBytes; at < kTextWindowBytes; ++at) {
        if (m.Read8(kScreen + at) != kMark) std::abort();
    }
    return 0;
}
