#include "store/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/filelist.h"
#include "machine/bios.h"
#include "machine/dos.h"
#include "runtime/bios.h"
#include "runtime/dos.h"
#include "runtime/stdlib.h"
#include "store_fixture.h"
#include "tests/test_names.h"

namespace storetest {
// The file list's records, in bytes.
constexpr unsigned long kFileListBytes = kFileListSize * sizeof(FileEntry);

namespace {

constexpr char kClearing[] = "EMS memory found, allocated. Clearing...Ok.\n";

using MemorySetUpTest = StoreTest;

void SetGeometry(int16_t columns, int16_t lines_per_page) {
    PictureColumns = columns;
    LinesPerPage = lines_per_page;
}

TEST_F(MemorySetUpTest, WithoutExpandedMemoryEightFallbackPagesHold800Lines) {
    Boot(EmsPages(0));
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_EQ(EmsPresent, 0);
    EXPECT_EQ(PageCount, 8);
    EXPECT_EQ(NominalLines, 800);
    SetGeometry(80, 97);
    EXPECT_EQ(int32_t(LineLimit), 8 * 97);  // a single ANSI picture: 776 lines
    SetGeometry(2, 4000);
    EXPECT_EQ(int32_t(LineLimit), 8 * 4000);  // 32,000-byte pages fit too
    EXPECT_EQ(Console(), kClearing);
}

TEST_F(MemorySetUpTest, DefaultRequestTakes128PagesOfExpandedMemory) {
    Boot();
    const uint16_t free_before = FreeEmsPages();
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_EQ(EmsPresent, 1);
    EXPECT_EQ(EMS_Request, 2048);
    EXPECT_EQ(PageCount, 128);
    EXPECT_EQ(NominalLines, 12800);
    // Every page has its upper half as well.
    EXPECT_EQ(FreeEmsPages(), free_before - 256);
    SetGeometry(80, 97);
    EXPECT_EQ(int32_t(LineLimit), 128 * 97);
    SetGeometry(2, 4000);
    EXPECT_EQ(int32_t(LineLimit), 128 * 4000);
    EXPECT_EQ(Console(), kClearing);
}

TEST_F(MemorySetUpTest, RequestAbove8192IsStoredAs8192AndAsksFor512Pages) {
    Boot(EmsPages(2048));
    EMS_Request = 10000;
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_EQ(EMS_Request, 8192);
    EXPECT_EQ(PageCount, 512);
    EXPECT_EQ(NominalLines, 51200);
}

TEST_F(MemorySetUpTest, WhenTheHandleCannotGrowLargePagesAreHalvedInNumber) {
    Boot(EmsPages(512));
    EMS_Request = 8192;
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_EQ(PageCount, 512);
    EXPECT_EQ(FreeEmsPages(), 0);
    SetGeometry(80, 97);
    EXPECT_EQ(int32_t(LineLimit), 512 * 97);
    SetGeometry(80, 100);  // 16,400 bytes a page
    EXPECT_EQ(int32_t(LineLimit), 256 * 100);
}

TEST_F(MemorySetUpTest, FewerFreePagesThanRequestedBoundTheStore) {
    Boot(EmsPages(40));
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_EQ(EmsPresent, 1);
    EXPECT_EQ(PageCount, 40);
    EXPECT_EQ(NominalLines, 4000);
}

struct SwapCase {
    uint32_t free_pages;
    int16_t ems_present;
    int16_t pages;
    uint16_t free_after;
};

class EmsSwapTest : public MemorySetUpTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(EmsSwapTest, SixteenPagesStayFreeForRunningPrograms) {
    const SwapCase c = GetParam();
    Boot(EmsPages(c.free_pages));
    EMS_Swap = 1;
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_EQ(EmsPresent, c.ems_present);
    EXPECT_EQ(PageCount, c.pages);
    EXPECT_EQ(NominalLines, uint16_t(100 * c.pages));
    EXPECT_EQ(FreeEmsPages(), c.free_after);
    SetGeometry(80, 97);
    EXPECT_EQ(int32_t(LineLimit), c.pages * 97);
}

INSTANTIATE_TEST_SUITE_P(
    FreePages, EmsSwapTest,
    ::testing::Values(
        // Too few to share: the fallback stands in, with the pages the swap leaves over.
        SwapCase{20, 0, 4, 20}, SwapCase{10, 0, 0, 10},
        // 40 pages: 24 for the store, its upper halves would eat the 16 kept back.
        SwapCase{40, 1, 24, 16},
        // Plenty: 128 pages and their upper halves, 16 still free.
        SwapCase{512, 1, 128, 256}),
    [](const auto& info) { return "FreePages" + std::to_string(info.param.free_pages); });

TEST_F(MemorySetUpTest, ExpandedMemoryTooSmallFallsBackToConventionalMemory) {
    Boot(EmsPages(4));
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_EQ(EmsPresent, 0);
    EXPECT_EQ(PageCount, 4);  // the available count is still the 4 free pages
    EXPECT_EQ(FreeEmsPages(), 4);
}

// Refused expanded memory ends the program; RunProgram gives the status it ended with.
int InitMemAsProgram(int, char**) {
    return I_InitMem();
}

TEST_F(MemorySetUpTest, RefusedExpandedMemoryPrintsItsMessagesAndEndsWith255) {
    Boot();
    EMS_Request = 8;  // less than one page: the manager refuses to allocate no pages
    EXPECT_EQ(rt::RunProgram(InitMemAsProgram, 0, nullptr), 255);
    EXPECT_EQ(Console(),
              "Error allocating EMS memory.\n"
              "You need at least 128k EMS available. Only 8192k was found.\n");
    EXPECT_EQ(FreeEmsPages(), 512);
}

TEST_F(MemorySetUpTest, BuffersHaveTheirSizesAndTheFileListStartsZeroed) {
    Boot();
    // Leave junk where the file list will be, to see it cleared.
    rt::far_void junk = rt::farmalloc(64 * 1024);
    rt::far_memset(junk, 0xAA, 64 * 1024);
    rt::farfree(junk);
    ASSERT_EQ(I_InitMem(), 0);
    ASSERT_NE(FileBuffer, nullptr);
    ASSERT_NE(FileList, nullptr);
    ASSERT_NE(PaletteSave, nullptr);
    ASSERT_NE(PaletteGrey, nullptr);
    ASSERT_NE(RipBuffer, nullptr);
    const uint8_t* list = reinterpret_cast<const uint8_t*>(FileList);
    EXPECT_EQ(std::vector<uint8_t>(list, list + kFileListSize * sizeof(FileEntry)),
              std::vector<uint8_t>(kFileListSize * sizeof(FileEntry), 0));
    // Each block is as large as its use needs: DOS keeps the size in the block's header.
    auto paragraphs = [this](const void* block) {
        const uint32_t linear = uint32_t(static_cast<const uint8_t*>(block) - machine->mem.data());
        return machine->mem.Word(linear - 16 + 3);
    };
    EXPECT_EQ(paragraphs(FileBuffer), (kFileBufferSize + 15) / 16);
    EXPECT_EQ(paragraphs(FileList), (kFileListBytes + 15) / 16);
    EXPECT_EQ(paragraphs(PaletteSave), (769 + 15) / 16);
    EXPECT_EQ(paragraphs(PaletteGrey), (769 + 15) / 16);
    EXPECT_EQ(paragraphs(RipBuffer), (2049 + 15) / 16);
}

// Conventional memory a block of n bytes takes, with its DOS header.
constexpr unsigned long Block(unsigned long n) {
    return (n + 15) / 16 * 16 + 16;
}
// The RIP buffer, the file buffer and the file list; the two palettes; a 16 KB store page.
constexpr unsigned long kFirstBuffers = Block(2049) + Block(32800) + Block(kFileListBytes);
constexpr unsigned long kPalettes = 2 * Block(769);
constexpr unsigned long kSmallPage = Block(16384);

// Takes conventional memory until exactly `left` bytes remain free, in one block whose header
// exists already: what fits in it is a total of Block() sizes less 16.
void LeaveConventional(unsigned long left) {
    const unsigned long free_now = rt::farcoreleft();
    ASSERT_GT(free_now, left + 32);
    ASSERT_TRUE(rt::farmalloc(free_now - left - 16));
    ASSERT_EQ(rt::farcoreleft(), left);
}

struct ShortageCase {
    const char* what;
    uint32_t ems_pages;
    unsigned long left;
    int16_t result;
    const char* console;
};

class MemoryShortageTest : public MemorySetUpTest,
                           public ::testing::WithParamInterface<ShortageCase> {};

TEST_P(MemoryShortageTest, MissingBufferFailsTheSetUp) {
    const ShortageCase c = GetParam();
    Boot(EmsPages(c.ems_pages));
    LeaveConventional(c.left);
    EXPECT_EQ(I_InitMem(), c.result) << c.what;
    EXPECT_EQ(Console(), c.console) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Conventional, MemoryShortageTest,
    ::testing::Values(ShortageCase{"no room for the file buffer", 512, Block(2049) + 20000, -1, ""},
                      ShortageCase{"no room for the file list", 512, kFirstBuffers - 32, -1, ""},
                      ShortageCase{"just enough with expanded memory", 512,
                                   kFirstBuffers + kPalettes - 16, 0, kClearing},
                      // The fallback takes what it can silently; the palettes then find too little.
                      ShortageCase{"two fallback pages, no palettes", 0,
                                   kFirstBuffers + 2 * kSmallPage + kPalettes - 32, -1, kClearing},
                      // Not enough to spare for 32 KB pages: 16 KB ones, and everything fits.
                      ShortageCase{"just enough for 16 KB fallback pages", 0,
                                   kFirstBuffers + 8 * kSmallPage + kPalettes - 16, 0, kClearing}),
    [](const auto& info) { return testnames::Identifier(info.param.what); });

TEST_F(MemorySetUpTest, TightConventionalMemoryGivesSmallFallbackPages) {
    Boot(EmsPages(0));
    LeaveConventional(kFirstBuffers + 8 * kSmallPage + kPalettes - 16);
    ASSERT_EQ(I_InitMem(), 0);
    SetGeometry(80, 97);
    EXPECT_EQ(int32_t(LineLimit), 8 * 97);
    SetGeometry(80, 100);  // needs more than 16 KB: no page has room for it
    EXPECT_EQ(int32_t(LineLimit), 0);
    EXPECT_EQ(LS_Line(0), nullptr);
}

TEST_F(MemorySetUpTest, DeInitGivesBackTheFallbackPagesAndTheFileBuffer) {
    Boot(EmsPages(0));
    LeaveConventional(kFirstBuffers + 8 * kSmallPage + kPalettes - 16);
    ASSERT_EQ(I_InitMem(), 0);
    ASSERT_EQ(rt::farcoreleft(), 0u);
    I_DeInit();
    EXPECT_TRUE(rt::farmalloc(32800));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(rt::farmalloc(16384)) << i;
}

TEST_F(MemorySetUpTest, DeInitGivesBackExpandedMemoryAndEmptiesTheKeyboardBuffer) {
    Boot();
    ASSERT_EQ(I_InitMem(), 0);
    ASSERT_LT(FreeEmsPages(), 512);
    const unsigned long before = rt::farcoreleft();
    ASSERT_TRUE(machine->bios().PushKey(0x1E61));
    ASSERT_TRUE(machine->bios().PushKey(0x4800));
    I_DeInit();
    EXPECT_EQ(FreeEmsPages(), 512);
    EXPECT_EQ(FileBuffer, nullptr);
    EXPECT_EQ(rt::bioskey(1), 0);
    EXPECT_GE(rt::farcoreleft(), before);
    SetGeometry(80, 97);
    EXPECT_EQ(int32_t(LineLimit), 0);  // nothing is left to hold lines
    // Releasing again (an exit path after the shut-down) changes nothing.
    LS_ReleaseStore();
    EXPECT_EQ(FreeEmsPages(), 512);
}

// --- the debug log ---

// Records the debug window's four message rows each time a key is taken from the BIOS, which
// is how every debug pause ends.
class DebugLogCapture {
  public:
    explicit DebugLogCapture(pc::Machine& m) : m_(m) {
        previous_ = m.Vector(0x16);
        instance_ = this;
        m.SetVector(0x16, m.InstallNative([](pc::Registers& r) { instance_->Serve(r); }));
    }
    ~DebugLogCapture() { instance_ = nullptr; }
    std::vector<std::vector<std::string>> pauses;

    std::vector<std::string> Window() const {
        std::vector<std::string> rows;
        for (int row = 1; row <= 4; ++row) {
            std::string text;
            for (int c = 2; c < 78; ++c)
                text += char(m_.Read8(kText + uint32_t(row * 160 + c * 2)));
            rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        return rows;
    }

  private:
    void Serve(pc::Registers& r) {
        const uint8_t function = r.ah();
        if (function == 0x00 || function == 0x10) pauses.push_back(Window());
        (*m_.NativeAt(previous_))(r);
    }
    static inline DebugLogCapture* instance_ = nullptr;
    pc::Machine& m_;
    uint32_t previous_;
};

std::string FarCore(const std::string& line) {
    // The free figures depend on the machine; keep the text around them.
    const size_t colon = line.rfind(": ");
    const size_t k = line.rfind("k.");
    if (colon == std::string::npos || k == std::string::npos || k < colon) return line;
    return line.substr(0, colon + 2) + "#" + line.substr(k);
}

TEST_F(MemorySetUpTest, DebugModeLogsEveryStepAndPausesFourTimes) {
    Boot();
    DebugMode = 1;
    DebugLogCapture capture(*machine);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(machine->bios().PushKey(0x1C0D));
    ASSERT_EQ(I_InitMem(), 0);
    ASSERT_EQ(capture.pauses.size(), 4u);
    EXPECT_EQ(rt::bioskey(1), 0x1C0D);  // the fifth key is still waiting
    for (auto& window : capture.pauses) {
        for (auto& line : window) line = FarCore(line);
    }
    using Lines = std::vector<std::string>;
    EXPECT_EQ(capture.pauses[0],
              (Lines{"I_InitMem: Far core avail before alloc: #k.",
                     "I_InitMem: Protecting 20k overflow.", "Debug_Pause: Press a key...", ""}));
    EXPECT_EQ(capture.pauses[1],
              (Lines{"Buffer allocated OK.", "I_InitMem: Allocating FileList Buffer (29k)...",
                     "Buffer allocated OK.", "Debug_Pause: Press a key..."}));
    EXPECT_EQ(
        capture.pauses[2],
        (Lines{"Debug_Pause: Press a key...", "I_InitMem: Initializing EMS driver.",
               "I_InitMem: 8192K available for EMS allocation.", "Debug_Pause: Press a key..."}));
    EXPECT_EQ(
        capture.pauses[3],
        (Lines{"Debug_Pause: Press a key...", "I_InitMem: Allocated 2048k of EMS. (12800 lines)",
               "I_InitMem: Far core avail after alloc : #k.", "Debug_Pause: Press a key..."}));
    // The console lines come in every mode.
    EXPECT_EQ(Console(), kClearing);

    I_DeInit();
    EXPECT_EQ(capture.Window(),
              (Lines{"Debug_Pause: Press a key...", "I_DeInit: Attempting to deallocate mem...",
                     "I_DeInit: File buffer freed...", "I_DeInit: All memory deallocated."}));
}

TEST_F(MemorySetUpTest, WithoutDebugModeNothingIsLoggedAndNoKeyIsTaken) {
    Boot();
    DebugLogCapture capture(*machine);
    ASSERT_TRUE(machine->bios().PushKey(0x1C0D));
    const std::vector<std::string> blank = capture.Window();
    ASSERT_EQ(I_InitMem(), 0);
    EXPECT_TRUE(capture.pauses.empty());
    EXPECT_EQ(capture.Window(), blank);
    EXPECT_EQ(rt::bioskey(1), 0x1C0D);
}

TEST_F(MemorySetUpTest, DebugModeLogsTheFallbackAndTheDefaultAvailableCount) {
    Boot(EmsPages(0));
    DebugMode = 1;
    DebugLogCapture capture(*machine);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(machine->bios().PushKey(0x1C0D));
    ASSERT_EQ(I_InitMem(), 0);
    ASSERT_EQ(capture.pauses.size(), 4u);
    EXPECT_EQ(capture.pauses[2][2], "I_InitMem: 128K available for EMS allocation.");
    EXPECT_EQ(capture.pauses[3][1], "I_InitMem: Allocated 128k of EMS. (800 lines)");
}

}  // namespace
}  // namespace storetest
