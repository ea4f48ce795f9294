// Packs: listing a ZIP of 400 members with libarchive (cold, as on entering it), the
// browser's file list inside it (typing, SAUCE and descriptions through the DOS file
// services), and opening and reading a member of 1 MB through DOS, cold and cached, and
// through the viewer's reader beside the same bytes as a plain file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/config.h"
#include "browser/filelist.h"
#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"
#include "machine/pack.h"
#include "runtime/dir.h"
#include "runtime/io.h"
#include "startup/reset.h"
#include "store/memory.h"
#include "store/reader.h"
#include "tools/packmake/pack_writer.h"

namespace fs = std::filesystem;

namespace {

// Holds one directory for a benchmark run: PACK.ZIP with FILE_ID.DIZ, 400 small pictures under
// art/ and BIG.ANS, and beside it the same BIG.ANS bytes as a plain file. The name depends only on
// the process id and the constructor clears it first, so two fixtures must not be alive at once in
// a process.
struct PackFixture {
    fs::path dir;
    PackFixture() {
        dir = fs::temp_directory_path() / ("kolbrin-bench-pack-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<packmake::Entry> entries;
        entries.push_back(packmake::File("FILE_ID.DIZ", "A pack of 400 pictures\r\n"));
        for (int i = 0; i < 400; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "art/PIC%03d.ANS", i);
            // Colours run through 31 to 37: picture 6 gets 37 and picture 7 starts again at 31.
            std::string body = "\x1b[1;3" + std::to_string(i % 7 + 1) + "mpicture " +
                               std::to_string(i) + "\r\n" + std::string(2000, 'x') + "\r\n";
            entries.push_back(packmake::File(name, body));
        }
        std::string big;
        // Whole numbered lines are added until the text reaches 1 MB, then the resize cuts it to
        // exactly 1,048,576 bytes. The byte rates below count 1 << 20 bytes a pass and depend on
        // that size.
        for (int i = 0; big.size() < (1u << 20); ++i) big += "line " + std::to_string(i) + "\r\n";
        big.resize(1u << 20);
        entries.push_back(packmake::File("BIG.ANS", big));
        packmake::Write((dir / "PACK.ZIP").string(), "zip", entries);
        std::ofstream(dir / "BIG.ANS", std::ios::binary) << big;
    }
    ~PackFixture() { fs::remove_all(dir); }
};

void BM_PackListing400Cold(benchmark::State& state) {
    PackFixture fixture;
    const std::string path = (fixture.dir / "PACK.ZIP").string();
    // Kept outside the loop so that the count of the last pass can be reported as a counter.
    size_t members = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::shared_ptr<pc::pack::Pack> pack = pc::pack::Pack::FromFile(fd, "PACK.ZIP");
        members = pack->members().size();
        benchmark::DoNotOptimize(members);
    }
    state.counters["members"] = double(members);
}
BENCHMARK(BM_PackListing400Cold)->Unit(benchmark::kMillisecond);

// One machine with the pack's drive; `inside` is the directory made current.
struct PackMachine {
    // Declared before the machine, so the directory exists when the machine mounts it and is
    // removed only after the machine is gone.
    PackFixture fixture;
    pc::Machine machine;
    explicit PackMachine(const char* inside) : machine(Profile(fixture.dir)) {
        // The start-up calls below take no machine argument, so this one has to be made current
        // before them.
        pc::SetCurrent(&machine);
        I_ResetModules();
        I_InitMem();
        machine.dos().drives().SelectDrive('D');
        rt::chdir(inside);
        SAUCEDetect = 1;
    }
    // The body runs before the members are destroyed, so the modules shut down while their machine
    // still exists.
    ~PackMachine() {
        I_DeInit();
        DIR_ResetConfig();
    }
    static pc::Profile Profile(const fs::path& dir) {
        pc::Profile profile;
        profile.mounts.push_back({'D', dir.string()});
        return profile;
    }
};

// The machine and the change of directory are set up once, outside the timing; each pass builds
// the whole file list again.
void BM_BrowserListInsidePack400(benchmark::State& state) {
    PackMachine pm("D:\\PACK.ZIP\\ART");
    for (auto _ : state) {
        DIR_InitFileList();
        benchmark::DoNotOptimize(FileCount);
    }
    state.counters["files"] = FileCount;
}
BENCHMARK(BM_BrowserListInsidePack400)->Unit(benchmark::kMillisecond);

// Opening the 1 MB member and reading it whole through DOS, 32 KB a read.
void ReadBig() {
    // Static, so the buffer is allocated once and not on every pass. With full reads the member
    // takes 32 of them (32 x 32,768 = 1,048,576), and one more that returns 0 ends the loop.
    static std::vector<uint8_t> buffer(32768);
    const int handle = rt::open("D:\\PACK.ZIP\\BIG.ANS", rt::kOpenRead | rt::kOpenBinary);
    long total = 0;
    for (int n; (n = rt::read(handle, buffer.data(), unsigned(buffer.size()))) > 0;) total += n;
    rt::close(handle);
    benchmark::DoNotOptimize(total);
}

void BM_OpenMember1MBCold(benchmark::State& state) {
    PackMachine pm("D:\\");
    for (auto _ : state) {
        // Drops what the previous pass left behind, so that every pass has to unpack the member
        // again. The call itself is inside the timing.
        pc::pack::ForgetMembers();
        ReadBig();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}
BENCHMARK(BM_OpenMember1MBCold)->Unit(benchmark::kMillisecond);

void BM_OpenMember1MBCached(benchmark::State& state) {
    PackMachine pm("D:\\");
    // An untimed read first, so that the timed ones find the member already unpacked.
    ReadBig();
    for (auto _ : state) ReadBig();
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}
BENCHMARK(BM_OpenMember1MBCached)->Unit(benchmark::kMillisecond);

// The viewer's way in: the reader's buffered bytes, from the pack (cold) and from disk.
void ReadThroughReader(benchmark::State& state, const char* path, bool cold) {
    // Both callers get the same machine and current directory, and the fixture wrote one string to
    // both files, so the gap between their rates is the cost of going through the pack.
    PackMachine pm("D:\\");
    uint32_t sum = 0;
    for (auto _ : state) {
        if (cold) pc::pack::ForgetMembers();
        if (RD_Open(path) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        while (!RD_AtEnd) sum += RD_GetByte();
        RD_Close();
    }
    // Using the sum keeps the compiler from dropping the byte reads as dead work.
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}
void BM_ReaderMember1MBCold(benchmark::State& state) {
    ReadThroughReader(state, "D:\\PACK.ZIP\\BIG.ANS", true);
}
void BM_ReaderPlainFile1MB(benchmark::State& state) {
    ReadThroughReader(state, "D:\\BIG.ANS", false);
}
BENCHMARK(BM_ReaderMember1MBCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderPlainFile1MB)->Unit(benchmark::kMillisecond);

}  // namespace
