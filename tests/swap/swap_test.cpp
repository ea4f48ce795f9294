/*
 * Runs SWAP_Exec against a machine that offers one place to save memory, XMS, EMS or disk, and
 * checks that the program's memory is unchanged once the child has ended. Children are shell
 * scripts in the scratch directory, started as .EXE files on drive D:, and the files they leave
 * there show what they saw. Most tests follow one path: Start boots and selects D:, FillFarHeap
 * marks the memory, a snapshot is taken, SWAP_Exec runs, and the snapshot, the control block and
 * the scratch files are compared. The others provoke refusals and failures and check the result
 * code.
 */
#include "swap/swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "../store/store_fixture.h"
#include "machine/host_link.h"
#include "runtime/dos.h"
#include "store/memory.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kConventionalEnd = 640 * 1024;

// The order matters: the method test uses the value as an index into its table of kSwapXms,
// kSwapEms and kSwapDisk.
enum class Place { Xms, Ems, Disk };

// Gives the machine at most one of the two memory kinds, so the place SWAP_Exec must use is known
// beforehand; with neither, only the disk is left.
pc::Profile ProfileFor(Place place) {
    pc::Profile p;
    p.xms_kb = place == Place::Xms ? 16384 : 0;
    // Without EMS the line store lies in conventional memory, and is swapped with the rest.
    p.ems_pages = place == Place::Ems ? 512 : 0;
    return p;
}

std::string PlaceName(Place place) {
    switch (place) {
        case Place::Xms:
            return "Xms";
        case Place::Ems:
            return "Ems";
        default:
            return "Disk";
    }
}

class SwapTest : public storetest::StoreTest {
  protected:
    void Start(Place place) {
        Boot(ProfileFor(place));
        // The tests pass the swap file name without a path, so the current drive decides that it
        // lands in the scratch directory.
        machine->dos().drives().SelectDrive('D');
        // The child lists its directory and records its arguments.
        Script("CHILD",
               "#!/bin/sh\nls -a > listing.txt\nprintf '%s\\n' \"$#\" \"$@\" > args.txt\nexit 5\n");
    }
    // The script has to be executable on the host, hence the mode 0755 set after writing.
    void Script(const std::string& name, const std::string& text) {
        std::ofstream(scratch / name, std::ios::binary) << text;
        ::chmod((scratch / name).c_str(), 0755);
    }
    // A file that does not exist reads as an empty string, so a search in it finds nothing.
    std::string Read(const std::string& name) {
        std::ifstream in(scratch / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The program's far heap as the memory set-up leaves it, with every byte of it marked.
    void FillFarHeap() {
        ASSERT_EQ(I_InitMem(), 0);
        // Three blocks of 3000, 7096 and 11192 bytes, which SWAP_Exec has to save as extra blocks
        // besides the main one.
        for (int i = 0; i < 3; ++i) extra.push_back(rt::farmalloc(3000 + 4096ul * i));
        uint32_t seed = 1;
        for (uint32_t a = pc::Linear(machine->dos().psp(), 0) + kSwapResidentParagraphs * 16;
             a < kConventionalEnd; ++a) {
            // A linear congruential generator gives bytes without a short repeat, so a piece
            // restored at the wrong place shows. Bits 16 to 23 are used because the lowest bits of
            // such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            // Overwriting a header would break the chain that InsideHeader itself walks and that
            // DOS needs for its allocations.
            if (!InsideHeader(a)) machine->mem[a] = uint8_t(seed >> 16);
        }
    }
    // Memory control block headers and free space are DOS's, not the program's.
    bool InsideHeader(uint32_t linear) {
        // Walks the chain from the program's own header, one paragraph below its PSP. The word at
        // offset 3 is the block's size in paragraphs, so a header at segment 0x1000 with size 0x20
        // is followed by one at 0x1021. The loop ends at the block marked Z, so the chain must be
        // intact.
        uint16_t seg = uint16_t(machine->dos().psp() - 1);
        for (;;) {
            uint32_t at = pc::Linear(seg, 0);
            if (linear >= at && linear < at + 16) return true;
            uint16_t size = machine->mem.Word(at + 3);
            if (machine->mem[at] == 'Z') return false;
            seg = uint16_t(seg + 1 + size);
        }
    }
    // Everything above the resident core, up to the top of conventional memory.
    std::vector<uint8_t> Image() {
        uint32_t from = pc::Linear(machine->dos().psp(), 0) + kSwapResidentParagraphs * 16;
        return std::vector<uint8_t>(machine->mem.data() + from,
                                    machine->mem.data() + kConventionalEnd);
    }
    // DOS's memory, the environment and the resident core up to the control block (the BIOS
    // data area below, with its clock, goes on ticking).
    std::vector<uint8_t> Below() {
        constexpr uint32_t kDosMemory = 0x500;
        // The control block stays out of the comparison because SWAP_Exec records its work there,
        // such as restore_method.
        uint32_t to = pc::Linear(machine->dos().psp(), kSwapBlockOffset);
        return std::vector<uint8_t>(machine->mem.data() + kDosMemory, machine->mem.data() + to);
    }
    std::vector<rt::far_void> extra;
};

class SwapMethodTest : public SwapTest, public ::testing::WithParamInterface<Place> {};

TEST_P(SwapMethodTest, TheWholeFarHeapComesBackByteForByte) {
    Start(GetParam());
    FillFarHeap();
    // Both snapshots are taken after the marking and before the swap, so any later difference
    // comes from SWAP_Exec or the child.
    const std::vector<uint8_t> image = Image(), below = Below();
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\CHILD.EXE", "", &code, "kolbrin.swp"), kSwapOk);
    EXPECT_EQ(code, 5);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not hundreds of
    // kilobytes of bytes.
    EXPECT_TRUE(Image() == image) << "the far heap changed";
    EXPECT_TRUE(Below() == below) << "DOS's memory or the resident core changed";
    EXPECT_TRUE(machine->dos().ChainIntact());
    const uint8_t method[] = {kSwapXms, kSwapEms, kSwapDisk};
    EXPECT_EQ(SWAP_ControlBlock()->restore_method, method[int(GetParam())]);
    // At least the three blocks from FillFarHeap; I_InitMem's own allocations may add to them.
    EXPECT_GE(SWAP_ControlBlock()->extra_count, 3);
    // The swap file lies in the current directory only while the child runs.
    const bool on_disk = GetParam() == Place::Disk;
    // The child made this listing while it ran, so it shows whether the swap file existed at that
    // moment.
    EXPECT_EQ(Read("listing.txt").find("KOLBRIN.SWP") != std::string::npos, on_disk);
    EXPECT_FALSE(fs::exists(scratch / "KOLBRIN.SWP"));
}

INSTANTIATE_TEST_SUITE_P(Methods, SwapMethodTest,
                         ::testing::Values(Place::Xms, Place::Ems, Place::Disk),
                         [](const auto& info) { return PlaceName(info.param); });

TEST_F(SwapTest, ExpandedMemoryOtherThanTheSwapPagesIsLeftAlone) {
    Start(Place::Ems);
    rt::REGS r{};
    // EMS function 43h allocates BX pages and returns a handle in DX; AH is 0 on success.
    r.h.ah = 0x43;
    r.x.bx = 2;
    rt::int86(0x67, &r, &r);
    ASSERT_EQ(r.h.ah, 0);
    const uint16_t handle = r.x.dx;
    // Page 0 of our handle, mapped at the frame, marked.
    r.x.ax = 0x4400;
    r.x.bx = 0;
    r.x.dx = handle;
    rt::int86(0x67, &r, &r);
    for (int i = 0; i < 16384; ++i) machine->mem[0xE0000 + uint32_t(i)] = uint8_t(i * 7);
    // Counted after the two pages above were taken, so an equal count later means that SWAP_Exec
    // released exactly what it took.
    const uint16_t free_before = FreeEmsPages();
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\CHILD.EXE", "", &code, "kolbrin.swp"), kSwapOk);
    EXPECT_EQ(SWAP_ControlBlock()->restore_method, kSwapEms);
    EXPECT_EQ(FreeEmsPages(), free_before) << "the swap pages were not released";
    // Page 0 is mapped again before the check, because the test is about the page's content and
    // not about which mapping the swap leaves at the frame.
    r.x.ax = 0x4400;
    r.x.bx = 0;
    r.x.dx = handle;
    rt::int86(0x67, &r, &r);
    for (int i = 0; i < 16384; ++i)
        ASSERT_EQ(machine->mem[0xE0000 + uint32_t(i)], uint8_t(i * 7)) << i;
}

TEST_F(SwapTest, TheSwapFileHoldsTheImageThenEveryExtraBlockAsOneStream) {
    Start(Place::Disk);
    FillFarHeap();
    // The swap file is gone once SWAP_Exec returns, so the child copies it while it exists.
    Script("COPIER", "#!/bin/sh\ncp KOLBRIN.SWP image.bin\n");
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\COPIER.EXE", "", &code, "kolbrin.swp"), kSwapOk);
    const SwapControlBlock* cb = SWAP_ControlBlock();
    std::string expected;
    // Sizes in the control block are in paragraphs of 16 bytes. By now the memory has been
    // restored, so reading it gives the bytes that were saved.
    auto piece = [&](uint16_t segment, uint16_t paragraphs) {
        const uint8_t* at = machine->mem.data() + pc::Linear(segment, 0);
        expected.append(reinterpret_cast<const char*>(at), size_t(paragraphs) * 16);
    };
    piece(cb->save_start, cb->main_save_size);
    for (int i = 0; i < cb->extra_count; ++i) piece(cb->extra[i].segment, cb->extra[i].size);
    // total_save_size covers the main piece and the extra blocks together.
    EXPECT_EQ(expected.size(), size_t(cb->total_save_size) * 16);
    EXPECT_TRUE(Read("image.bin") == expected);
}

// Looks at the swap file's directory entry at every frame while the child runs.
struct SwapFileProbe : pc::HostLink {
    std::string directory;
    // Guards against an empty success: if no frame saw the file, the attribute check would prove
    // nothing.
    int frames_seen = 0;
    uint8_t attributes = 0;
    bool RealTime() const override { return false; }
    void OnFrame(pc::Machine& m) override {
        for (const pc::DirEntry& e : m.dos().drives().List(directory, true)) {
            if (e.dos_name != "KOLBRIN.SWP") continue;
            ++frames_seen;
            attributes = e.attributes;
        }
    }
    void Pump(pc::Machine&) override {}
    void SleepUntil(pc::Machine&, int64_t) override {}
    void Console(int, std::string_view) override {}
};

TEST_F(SwapTest, TheSwapFileIsHiddenWhileTheChildRuns) {
    static SwapFileProbe probe;  // outlives the machine that calls it
    // Being static, the probe would keep its counts if the test were repeated in one process.
    probe = SwapFileProbe{};
    probe.directory = scratch.root().string();
    pc::Profile p = ProfileFor(Place::Disk);
    p.mounts.push_back({'D', scratch.root().string()});
    // Built by hand because Boot has no way to pass a host link; drive D: therefore has to be
    // mounted here as well.
    machine = std::make_unique<pc::Machine>(p, &probe);
    pc::SetCurrent(machine.get());
    rt::ResetRuntime();
    machine->dos().drives().SelectDrive('D');
    // The child sleeps so that frames pass while the swap file exists.
    Script("SLEEPER", "#!/bin/sh\nsleep 0.2\n");
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\SLEEPER.EXE", "", &code, "kolbrin.swp"), kSwapOk);
    EXPECT_GT(probe.frames_seen, 0);
    // Bit 0x02 is the DOS hidden attribute.
    EXPECT_EQ(probe.attributes & 0x02, 0x02) << "not hidden";
    EXPECT_FALSE(fs::exists(scratch / "KOLBRIN.SWP"));
}

TEST_F(SwapTest, APieceOfExactlyOneChunkIsOneFullWriteAndAWriteOfNothing) {
    Start(Place::Disk);
    rt::REGS r{};
    rt::SREGS s{};
    // DOS function 4Ah resizes the block whose segment is in ES to BX paragraphs. With the
    // resident core kept, exactly one chunk remains to be saved: 2048 paragraphs, or 32768 bytes.
    r.h.ah = 0x4A;
    r.x.bx = kSwapResidentParagraphs + kSwapChunkParagraphs;
    s.es = machine->dos().psp();
    rt::int86x(0x21, &r, &r, &s);
    ASSERT_EQ(r.x.cflag, 0);
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\CHILD.EXE", "", &code, "kolbrin.swp"), kSwapOk);
    EXPECT_EQ(SWAP_ControlBlock()->extra_count, 0);
    ASSERT_EQ(SwapWriteCount, 2);
    EXPECT_EQ(SwapWriteLengths[0], 32768);
    EXPECT_EQ(SwapWriteLengths[1], 0);
}

TEST_F(SwapTest, AMissingProgramIsResultThreeWithFileNotFoundAndTheProgramIntact) {
    Start(Place::Disk);
    FillFarHeap();
    const std::vector<uint8_t> image = Image();
    // Starts at a value that is neither 0 nor the expected 2, so the check shows that SWAP_Exec
    // stored the error code.
    uint8_t code = 0xEE;
    EXPECT_EQ(SWAP_Exec("D:\\MISSING.EXE", "x", &code, "kolbrin.swp"), kSwapNotStarted);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(Image() == image);
    EXPECT_TRUE(machine->dos().ChainIntact());
    EXPECT_FALSE(fs::exists(scratch / "KOLBRIN.SWP"));
}

TEST_F(SwapTest, ArgumentsAreCutTo127CharactersAndEndedByACarriageReturn) {
    Start(Place::Xms);
    const std::string long_word(200, 'a');
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\CHILD.EXE", long_word.c_str(), &code, "kolbrin.swp"), kSwapOk);
    const SwapControlBlock* cb = SWAP_ControlBlock();
    EXPECT_EQ(cb->tail_length, 127);
    // The 127 characters fill tail[0] to tail[126], and the carriage return follows them without
    // being counted in tail_length.
    EXPECT_EQ(cb->tail[127], '\r');
    // The script prints the number of its arguments first, then each one on its own line.
    EXPECT_EQ(Read("args.txt"), "1\n" + std::string(127, 'a') + "\n");
}

TEST_F(SwapTest, TheFirstTwoWordsOfTheTailFillTheFileControlBlocks) {
    Start(Place::Xms);
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\CHILD.EXE", "  pic.ans  c:other.txt third", &code, "kolbrin.swp"),
              kSwapOk);
    const SwapControlBlock* cb = SWAP_ControlBlock();
    // A file control block starts with the drive number, 1 for A: and 3 for C:, then holds eight
    // characters of name and three of extension, padded with blanks. Leading blanks in the tail
    // are skipped, and the third word goes into neither block.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cb->fcb1 + 1), 11), "PIC     ANS");
    EXPECT_EQ(cb->fcb2[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cb->fcb2 + 1), 11), "OTHER   TXT");
}

TEST_F(SwapTest, AFailingRestoreEndsTheProgramWithTheMessageAnd255) {
    Start(Place::Disk);
    // The child deletes the swap file, so the saved memory cannot be read back when it ends.
    Script("EATER", "#!/bin/sh\nrm -f KOLBRIN.SWP\n");
    uint8_t code = 0;
    try {
        SWAP_Exec("D:\\EATER.EXE", "", &code, "kolbrin.swp");
        FAIL() << "the program went on without its memory";
    } catch (const pc::RunEnded& end) {
        EXPECT_EQ(end.status, 255);
    }
    // The console copy leaves out carriage returns.
    EXPECT_NE(Console().find("\nSWAP: Unable to reload program.\n"), std::string::npos);
}

TEST_F(SwapTest, AChainNotOwnedByTheProgramIsResultOne) {
    Start(Place::Xms);
    const uint32_t mcb = pc::Linear(uint16_t(machine->dos().psp() - 1), 0);
    // The word at offset 1 of a memory control block is its owner's PSP; a foreign value makes the
    // program's own block look like someone else's.
    machine->mem.SetWord(mcb + 1, 0x1234);
    uint8_t code = 9;
    EXPECT_EQ(SWAP_Exec("D:\\CHILD.EXE", "", &code, "kolbrin.swp"), kSwapNoRearrange);
    EXPECT_EQ(code, 0);
    // The child's first act is to write this file, so its absence shows that the child never ran.
    EXPECT_FALSE(fs::exists(scratch / "listing.txt"));
}

TEST_F(SwapTest, NowhereToSaveIsResultTwoAndNothingRuns) {
    Start(Place::Disk);
    FillFarHeap();
    const std::vector<uint8_t> image = Image();
    uint8_t code = 9;
    // The machine has neither XMS nor EMS and the directory does not exist, so no place is left to
    // save to.
    EXPECT_EQ(SWAP_Exec("D:\\CHILD.EXE", "", &code, "D:\\NODIR\\kolbrin.swp"), kSwapNoPlace);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Image() == image);
    EXPECT_FALSE(fs::exists(scratch / "listing.txt"));
}

TEST_F(SwapTest, MoreBlocksThanTheTableHoldsAreRefusedRatherThanLost) {
    Start(Place::Xms);
    // One block more than the control block's table can list.
    for (int i = 0; i < kSwapExtraBlocks + 1; ++i) extra.push_back(rt::farmalloc(100));
    uint8_t code = 0;
    EXPECT_EQ(SWAP_Exec("D:\\CHILD.EXE", "", &code, "kolbrin.swp"), kSwapNoRearrange);
    EXPECT_FALSE(fs::exists(scratch / "listing.txt"));
}

TEST_F(SwapTest, AHoleInTheHeapDoesNotMoveABlockThatComesBack) {
    Start(Place::Xms);
    rt::far_void a = rt::farmalloc(4000), b = rt::farmalloc(100), c = rt::farmalloc(100);
    // The hole has 250 paragraphs, while b and c need 8 each with their headers. Allocating them
    // afresh on return could put them into it, yet the program's far pointers still name the old
    // segments.
    rt::farfree(a);  // a hole big enough for b and c
    far_memset(b, 0xB0, 100);
    far_memset(c, 0xC0, 100);
    uint8_t code = 0;
    ASSERT_EQ(SWAP_Exec("D:\\CHILD.EXE", "", &code, "kolbrin.swp"), kSwapOk);
    EXPECT_EQ(*rt::far_ptr<uint8_t>(b), 0xB0);
    EXPECT_EQ(*rt::far_ptr<uint8_t>(c), 0xC0);
    EXPECT_TRUE(machine->dos().ChainIntact());
    // Getting the old segment back shows that nothing was left behind in the hole.
    EXPECT_EQ(rt::farmalloc(4000).seg, a.seg) << "the hole is free again";
}

}  // namespace
