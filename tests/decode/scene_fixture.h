// The scene formats' tests: a store with expanded memory, files made by formatmake's
// writers, and the stored cells and look read back.
#pragma once
#include <string>

#include "../store/store_fixture.h"
#include "browser/config.h"
#include "decode/scene.h"
#include "store/line_store.h"
#include "store/look.h"
#include "store/reader.h"
#include "tools/formatmake/format_writer.h"

namespace scenetest {

using formatmake::Cell;
using formatmake::Grid;

class SceneTest : public storetest::StoreTest {
  protected:
    void SetUp() override {
        Boot(EmsPages(512));
        ASSERT_EQ(I_InitMem(), 0);
        SAUCEDetect = 1;
    }
    void TearDown() override {
        RD_Release();
        StoreTest::TearDown();
    }
    std::string File(const std::string& name, const std::string& bytes) {
        return MakeFile(name, bytes);
    }
    static Cell At(int32_t x, int32_t y) {
        const ScreenCell* line = LS_Line(y);
        if (line == nullptr || x >= PictureColumns) return {0xEE, 0xEE};
        return {line[x].character, line[x].attribute};
    }
    // Every cell of the grid is stored where it belongs.
    static void ExpectGrid(const Grid& grid) {
        ASSERT_EQ(PictureColumns, grid.width);
        for (int y = 0; y < grid.height; ++y) {
            for (int x = 0; x < grid.width; ++x) {
                const Cell got = At(x, y), want = grid.At(x, y);
                ASSERT_EQ(got.character, want.character) << x << "," << y;
                ASSERT_EQ(got.attribute, want.attribute) << x << "," << y;
            }
        }
    }
    static std::string Text(const std::string& s) { return s; }
};

// A grid where every cell differs from its neighbours, runs of every kind included.
inline Grid MixedGrid(int width, int height) {
    Grid grid(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Cell& c = grid.At(x, y);
            const int band = x / 8;
            if (band % 4 == 0) {
                c = {0xDB, uint8_t(0x1E)};  // same cell
            } else if (band % 4 == 1) {
                c = {0xB1, uint8_t(x + y)};  // same character
            } else if (band % 4 == 2) {
                c = {uint8_t('A' + (x + y) % 26), 0x4F};  // same attribute
            } else {
                c = {uint8_t(x * 7 + y), uint8_t(x * 3 + y * 5)};  // raw
            }
        }
    }
    return grid;
}

}  // namespace scenetest
