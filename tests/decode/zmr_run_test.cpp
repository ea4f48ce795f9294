// A ZMR shown through the headless host: the file's font and palette on screen while the
// picture fills all 25 rows, and the standard text mode back after leaving.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "browser/config.h"
#include "decode/zmr.h"
#include "host/program.h"
#include "runtime/dos.h"
#include "startup/debug.h"
#include "startup/reset.h"
#include "startup/startup.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tests/decode/zmr_fixture.h"
#include "tests/host/headless_run.h"
#include "tests/host/scratch_dir.h"
#include "textview/viewer.h"

namespace zmrtest {
namespace {

// The program runs inside the headless host, so it hands its findings to the test through these
// globals. Their start values differ from the mode, status bar and register values expected below,
// so a run that stops early fails.
int16_t g_result = -9;
int16_t g_mode_after = -1;
uint8_t g_crtc9_after = 0;
uint8_t g_bios_mode_after = 0;
int16_t g_status_bar_after = -1;

int ZmrProgram(int, char**) {
    I_ResetModules();
    VideoMode = 1;  // 50LN, which the ZMR view does not keep
    StatusBar = 1;
    if (I_InitMem() != 0) return 99;
    g_result = ZMR_View("D:\\PIC.ZMR");
    g_mode_after = VideoMode;
    g_status_bar_after = StatusBar;
    // Port 0x3D4 picks the CRTC register that 0x3D5 then reads, so the order matters. The low five
    // bits of register 9 hold the scan lines per row less one: 15 means 16-line cells.
    rt::outportb(0x3D4, 9);
    g_crtc9_after = rt::inportb(0x3D5);
    // The BIOS data area keeps the current video mode at 0x449.
    g_bios_mode_after = pc::Current().Read8(0x449);
    return 0;
}

class ZmrRun : public testing::Test {
  protected:
    int Run(const std::string& script_text) {
        const std::string script = dir_ / "script.txt";
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the host runs.
        std::ofstream(script) << script_text;
        std::vector<std::string> words = {"zmr", "--display=headless", "--script=" + script,
                                          "--mount=D:" + dir_.root().string()};
        return RunHeadless(words, {"ZMR.EXE", ZmrProgram}, &err_);
    }
    std::vector<std::string> Dump(const std::string& name) const {
        std::ifstream in(dir_ / (name + ".txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    host::ScratchDir dir_;
    std::string err_;
};

TEST_F(ZmrRun, ShowsThePictureInItsOwnLookAndLeavesModeThree) {
    // Row r holds character 'A' + r % 26 in colour r % 16 on black; glyph 'A' is solid.
    ZmrStream stream;
    for (int row = 0; row < 200; ++row) {
        stream.Run(80, uint16_t((row % 16) << 8 | ('A' + row % 26)));
    }
    std::string file = ZmrFile(stream);
    // The file ends in 4,096 font bytes and 48 palette bytes, so glyph 'A' starts 65 * 16 = 1,040
    // bytes past this offset.
    const size_t font_at = file.size() - 4144;
    for (int s = 0; s < 16; ++s) file[font_at + 'A' * 16 + size_t(s)] = char(0xFF);
    std::ofstream(dir_ / "PIC.ZMR", std::ios::binary) << file;

    ASSERT_EQ(Run("wait 40\nsnapshot " + std::string(dir_ / "shot.png") +
                  "\ntap Esc\nwait 20\nsnapshot " + std::string(dir_ / "after.png") + "\n"),
              0)
        << err_;
    EXPECT_EQ(g_result, kViewLeft);
    EXPECT_EQ(g_mode_after, 0);
    EXPECT_EQ(g_status_bar_after, 1);
    EXPECT_EQ(g_bios_mode_after, 3);
    EXPECT_EQ(g_crtc9_after & 0x1F, 15);

    const std::vector<std::string> shown = Dump("shot");
    ASSERT_GE(shown.size(), 25u) << err_;
    // Rows 0 to 24 show 'A' to 'Y' without a repeat, so a picture shifted by a row would not
    // match.
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(shown[size_t(row)].substr(0, 3), std::string(3, char('A' + row))) << row;
    }
}

}  // namespace
}  // namespace zmrtest
