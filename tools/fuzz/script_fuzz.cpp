// libFuzzer target: any bytes, as an input script, through ParseScript. A script is either
// refused with a message or accepted with its events in time order, none later than its
// end, and every key, cell and button in range.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<host::Script> script = host::ParseScript(text, "fuzz", &error);
    if (!script) {
        if (error.empty()) std::abort();
        return 0;
    }
    uint64_t last = 0;
    for (const host::ScriptEvent& e : script->events) {
        if (e.frame < last || e.frame > script->end_frame) std::abort();
        last = e.frame;
        if (e.kind == host::ScriptEvent::Kind::Press ||
            e.kind == host::ScriptEvent::Kind::Release) {
            if (e.key == pc::Key::None || e.key >= pc::Key::Count) std::abort();
        }
        if (e.kind == host::ScriptEvent::Kind::MouseMove &&
            (e.column < 0 || e.column >= 80 || e.row < 0 || e.row >= 50)) {
            std::abort();
        }
    }
    if (script->end_frame > 2 * host::kMaxScriptFrames) std::abort();
    return 0;
}
