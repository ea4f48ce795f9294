// libFuzzer target: any bytes, as KOLBRIN.CNF, read by DIR_LoadConfig. Every count must stay
// inside its table and every text inside its slot, NUL-terminated; the function-key table
// and the memory past it must be untouched beyond their 10 entries. The sanitizers catch the
// rest.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "browser/config.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

template <size_t N>
void CheckSlot(const char (&slot)[N]) {
    if (std::memchr(slot, '\0', N) == nullptr) std::abort();
}

// Ten entries for the table and one more, which must keep its mark.
FunctionKeyEntry g_keys[kFunctionKeys + 1];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzMachine fuzz("config-fuzz");
    DIR_ResetConfig();
    std::memset(g_keys, 0, sizeof g_keys);
    std::memset(&g_keys[kFunctionKeys], 0xA5, sizeof(FunctionKeyEntry));
    FunctionKeyTable = g_keys;
    fuzz.Put("KOLBRIN.CNF", data, size);
    DIR_LoadConfig("D:\\KOLBRIN.CNF");

    if (ExtensionCount < 0 || ExtensionCount > kExtensionTableSize) std::abort();
    if (IncludeCount < 0 || IncludeCount > kMaskListSize) std::abort();
    if (ExcludeCount < 0 || ExcludeCount > kMaskListSize) std::abort();
    if (ExternalCount < 0 || ExternalCount > kExternalTableSize) std::abort();
    for (const ExtensionEntry& e : ExtensionTable) CheckSlot(e.ext);
    for (const auto& mask : IncludeList) CheckSlot(mask);
    for (const auto& mask : ExcludeList) CheckSlot(mask);
    for (const ExternalEntry& e : ExternalTable) {
        CheckSlot(e.mask);
        CheckSlot(e.command);
    }
    CheckSlot(ComSpec);
    for (int i = 0; i < kFunctionKeys; ++i) {
        CheckSlot(g_keys[i].program);
        CheckSlot(g_keys[i].arguments);
    }
    const uint8_t* past = reinterpret_cast<const uint8_t*>(&g_keys[kFunctionKeys]);
    for (size_t i = 0; i < sizeof(FunctionKeyEntry); ++i) {
        if (past[i] != 0xA5) std::abort();
    }
    FunctionKeyTable = nullptr;
    return 0;
}
