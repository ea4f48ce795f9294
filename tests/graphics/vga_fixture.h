// A fresh machine with the memory set-up done, for the VGA renderer's and the BMP writer's
// tests: pictures are written straight into the line store, display memory is read back
// from the card's planes, and a scratch directory is drive D:.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/config.h"
#include "graphics/vga_cells.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "runtime/stdlib.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/line_store.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/host/scratch_dir.h"

namespace vgatest {

class VgaFixture : public ::testing::Test {
  protected:
    VgaFixture() {
        pc::SetCurrent(machine.get());
        I_ResetModules();
        VGA_ForgetPalette();
        EXPECT_EQ(I_InitMem(), 0);
    }
    ~VgaFixture() override {
        I_DeInit();
        DIR_ResetConfig();
        VideoMode = 0;
    }

    // An empty picture of this geometry; lines are then filled cell by cell.
    static void NewPicture(int16_t columns, int16_t lines_per_page, int32_t length) {
        LS_Clear();
        PictureColumns = columns;
        LinesPerPage = lines_per_page;
        PictureLength = length;
    }
    static void Put(int32_t line, int x, uint8_t character, uint8_t attribute) {
        ScreenCell* record = LS_Line(line);
        ASSERT_NE(record, nullptr) << "line " << line;
        record[x] = {character, attribute};
    }
    // Every cell of lines 0 .. lines - 1 (spare cells included) set to one cell.
    static void FillLines(int32_t lines, uint8_t character, uint8_t attribute) {
        for (int32_t n = 0; n < lines; ++n) {
            ScreenCell* record = LS_Line(n);
            if (record == nullptr) return;
            for (int x = 0; x < PictureColumns + 2; ++x) record[x] = {character, attribute};
        }
    }

    std::string Console() const { return machine->dos().console_output; }
    pc::Vga& vga() { return machine->vga(); }
    // The byte of pixel column `column` on scan line `scan_line` of the unchained screen,
    // 80 bytes a scan line in a 64 KB circular window.
    uint8_t Pixel(int32_t scan_line, int32_t column) {
        const uint32_t offset = uint32_t(scan_line * 80 + column / 4) & 0xFFFF;
        return vga().planes[size_t(column & 3)][offset];
    }
    void FillPlanes(uint8_t value) {
        for (auto& plane : vga().planes) plane.fill(value);
    }

    static pc::Profile WithDriveD(const host::ScratchDir& dir) {
        pc::Profile profile;
        profile.mounts.push_back({'D', dir.root().string()});
        return profile;
    }

    host::ScratchDir scratch;
    // On the heap: a fixture a megabyte long upsets the sanitizer's type checks.
    std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>(WithDriveD(scratch));
};

}  // namespace vgatest
