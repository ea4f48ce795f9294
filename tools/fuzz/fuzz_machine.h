// What every fuzz target shares: one machine for the whole run, with a scratch directory of
// its own mounted as D: (removed at exit), and the input written there as a file.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "startup/reset.h"
#include "store/memory.h"

namespace fuzz {

class FuzzMachine {
  public:
    explicit FuzzMachine(const char* target, pc::Profile profile = pc::Profile{}) {
        root_ = std::filesystem::temp_directory_path() /
                (std::string("kolbrin-") + target + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        profile.mounts.push_back({'D', root_.string()});
        machine_ = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine_.get());
        rt::ResetRuntime();
    }
    ~FuzzMachine() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FuzzMachine(const FuzzMachine&) = delete;
    FuzzMachine& operator=(const FuzzMachine&) = delete;

    const std::filesystem::path& root() const { return root_; }
    pc::Machine& machine() { return *machine_; }

    // Writes the input as D:\<name> (name relative to the mounted root).
    void Put(const std::string& name, const uint8_t* data, size_t size) const {
        std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out) std::abort();
    }

  private:
    std::filesystem::path root_;
    std::unique_ptr<pc::Machine> machine_;
};

// The one machine of a target's whole run, with Kolbrin's modules reset and the line store
// set up as at start-up.
inline FuzzMachine& StoreMachine(const char* target, pc::Profile profile = pc::Profile{}) {
    static FuzzMachine* machine = [&] {
        auto* m = new FuzzMachine(target, profile);
        I_ResetModules();
        if (I_InitMem() != 0) std::abort();
        return m;
    }();
    return *machine;
}

}  // namespace fuzz
