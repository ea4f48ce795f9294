// A fresh machine with the memory set-up done, for decoding ANSI fixtures written into a
// scratch directory mounted as D:, and a look at the store's cells afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "../store/store_fixture.h"
#include "decode/ansi.h"
#include "store/line_store.h"
#include "store/slot.h"

namespace ansitest {

// The memory a picture can be decoded into, and how many ANSI lines that holds.
struct MemoryProfile {
    const char* name;
    uint32_t ems_pages;
    int32_t line_limit;
};
constexpr MemoryProfile kNoEms{"NoEms", 0, 8 * 97};                // the 8-page fallback
constexpr MemoryProfile kDefaultEms{"DefaultEms", 512, 128 * 97};  // EMS_Request 2048 KB
constexpr MemoryProfile kSmallEms{"SmallEms", 10, 10 * 97};        // every free page
constexpr MemoryProfile kMemoryProfiles[] = {kNoEms, kDefaultEms, kSmallEms};

constexpr char kEsc = '\x1b';

// A cell of the store: line and column.
struct Position {
    int32_t line;
    int32_t column;
    bool operator==(const Position&) const = default;
};
constexpr Position kNowhere{-1, -1};

class AnsiTest : public storetest::StoreTest {
  protected:
    void SetUp() override { Start(kDefaultEms); }
    void Start(const MemoryProfile& memory) {
        Boot(EmsPages(memory.ems_pages));
        ASSERT_EQ(I_InitMem(), 0);
        ANSI_ResetModule();
    }
    void TearDown() override {
        RD_Release();
        ANSI_ResetModule();
        StoreTest::TearDown();
    }

    // Decodes the bytes as a single picture; returns what the decoder reported.
    int32_t Load(const std::string& bytes, const std::string& name = "PIC.ANS") {
        return ANSI_LoadPicture(MakeFile(name, bytes).c_str());
    }
    // A stored cell; {0xEE, 0xEE} for a line the store does not hold.
    ScreenCell Cell(int32_t line, int32_t column) {
        const ScreenCell* cells = LS_Line(line);
        return cells != nullptr ? cells[column] : ScreenCell{0xEE, 0xEE};
    }
    // `count` characters of a line from `column` on.
    std::string Text(int32_t line, int32_t column, int32_t count) {
        std::string text;
        for (int32_t i = 0; i < count; ++i) text += char(Cell(line, column + i).character);
        return text;
    }
    // The first cell of the first `lines` lines holding the marker character.
    Position Find(uint8_t marker, int32_t lines = 40) {
        for (int32_t line = 0; line < lines; ++line) {
            for (int32_t column = 0; column < PictureColumns + 2; ++column) {
                if (Cell(line, column).character == marker) return {line, column};
            }
        }
        return kNowhere;
    }
    bool Blank(int32_t line, int32_t column) {
        const ScreenCell c = Cell(line, column);
        return c.character == 0 && c.attribute == 0;
    }
};

inline std::string Csi(const std::string& parameters) {
    return std::string(1, kEsc) + "[" + parameters;
}

}  // namespace ansitest
