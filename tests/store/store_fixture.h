// A fresh machine for the store's tests: the profile they ask for, the configuration at its
// defaults, the memory set-up, reader and debug log forgotten, and a scratch directory
// mounted as drive D: for files to read.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../host/scratch_dir.h"
#include "browser/config.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"

namespace storetest {

constexpr uint32_t kText = 0xB8000;

class StoreTest : public ::testing::Test {
  protected:
    void Boot(pc::Profile profile = pc::Profile{}) {
        profile.mounts.push_back({'D', scratch.root().string()});
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        I_ResetModules();
    }
    static pc::Profile EmsPages(uint32_t pages) {
        pc::Profile p;
        p.ems_pages = pages;
        return p;
    }
    void TearDown() override { I_ResetModules(); }

    // Writes a host file into the scratch directory and gives its DOS path.
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(scratch / name, std::ios::binary) << bytes;
        return "D:\\" + name;
    }

    // Free expanded-memory pages, straight from the manager.
    uint16_t FreeEmsPages() {
        rt::REGS r{};
        r.h.ah = 0x42;
        rt::int86(0x67, &r, &r);
        return r.x.bx;
    }

    uint8_t Char(int row, int column) {
        return machine->Read8(kText + uint32_t(row * 160 + column * 2));
    }
    uint8_t Attr(int row, int column) {
        return machine->Read8(kText + uint32_t(row * 160 + column * 2 + 1));
    }
    std::string Console() const { return machine->dos().console_output; }

    host::ScratchDir scratch;
    std::unique_ptr<pc::Machine> machine;
};

}  // namespace storetest
