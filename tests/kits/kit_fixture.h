// A fresh machine for the SVGA kit's tests, with a scratch directory as drive D: for GIF
// files, and the card's memory read back the way the screen shows it.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../host/scratch_dir.h"
#include "kits/svga/svgakit.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"

namespace kittest {

class KitTest : public ::testing::Test {
  protected:
    KitTest() {
        pc::Profile profile;
        profile.mounts.push_back({'D', scratch.root().string()});
        machine = std::make_unique<pc::Machine>(profile);
        pc::SetCurrent(machine.get());
        rt::ResetRuntime();
    }
    ~KitTest() override { svgakit::RestoreTextMode(); }

    std::string MakeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(scratch / name, std::ios::binary) << bytes;
        return "D:\\" + name;
    }

    // The colour index at (x, y) of the mode on.
    uint8_t Pixel(int x, int y) {
        pc::Vga& vga = machine->vga();
        const uint32_t at = uint32_t(y) * uint32_t(svgakit::ScreenWidth()) + uint32_t(x);
        if (vga.svga.mode != nullptr) return vga.svga.memory[at];
        return vga.planes[at & 3][at & ~3u];  // mode 13h, chain-4
    }

    host::ScratchDir scratch;
    std::unique_ptr<pc::Machine> machine;
};

}  // namespace kittest
