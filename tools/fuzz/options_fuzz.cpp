// libFuzzer target: any bytes, split at NULs and line ends into the words of a command line,
// through the host's options (ParseHostOptions) and then, for the words left to it,
// Kolbrin's own (I_ParseCommandLine). A refused option has a message; an accepted one leaves
// values in their ranges; the file masks stay inside their slots. -? and -F end the program
// as they should (caught here).
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/config.h"
#include "host/options.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "tools/fuzz/fuzz_machine.h"

namespace {

constexpr size_t kMaxWords = 64;

std::vector<std::string> Words(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"KOLBRIN.EXE"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < kMaxWords; ++i) {
        const char c = char(data[i]);
        if (c == '\0' || c == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty() && words.size() < kMaxWords) words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzMachine fuzz("options-fuzz");
    std::vector<std::string> words = Words(data, size);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    host::HostOptions options;
    std::string error;
    if (!host::ParseHostOptions(int(words.size()), argv.data(), &options, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (options.scale < 0 || options.scale > host::kMaxScale) std::abort();
    if (options.frame_limit > host::kMaxFrameLimit) std::abort();

    std::vector<std::string> program{"KOLBRIN.EXE"};
    for (const std::string& w : options.program_args) program.push_back(w);
    std::vector<char*> program_argv;
    for (std::string& w : program) program_argv.push_back(w.data());
    program_argv.push_back(nullptr);
    I_ResetModules();
    try {
        const int16_t masks = I_ParseCommandLine(int(program.size()), program_argv.data());
        if (masks != 0 && masks != 1) std::abort();
    } catch (const pc::RunEnded&) {
        return 0;  // -? and -F end the program
    }
    if (IncludeCount < 0 || IncludeCount > kMaskListSize) std::abort();
    for (const auto& mask : IncludeList) {
        if (std::memchr(mask, '\0', sizeof mask) == nullptr) std::abort();
    }
    if (VideoMode < 0 || VideoMode > 6) std::abort();
    return 0;
}
