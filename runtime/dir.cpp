/*
 * Turns directory, drive and path requests into DOS calls whose buffers lie in the segment that
 * TransferArea() gives, then copies the answers into the caller's native memory. A search keeps
 * its position in the caller's ffblk rather than in the machine, so several searches can be
 * interleaved. Where a call reports failure by the carry flag, AX goes through DosFailure as the
 * error code. Splitting and merging paths is plain string work, and getenv reads the environment
 * block in place.
 */
#include "runtime/dir.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/dos.h"
#include "machine/machine.h"
#include "runtime/io.h"

namespace rt {

namespace {

constexpr uint16_t kDtaOffset = 0x7F00;  // a search's DOS transfer area in the run-time data

// Done again before each search call, because DOS has a single current transfer area and another
// call may have moved it since.
void SetSearchArea() {
    pc::Registers r;
    r.set_ah(0x1A);
    r.ds = TransferArea().segment;
    r.dx = kDtaOffset;
    DosCall(r);
}

// Fields are read one by one at DOS's packed offsets, because the native struct has padding: the
// size is at 1Ah (26) in the transfer area but at 28 in ffblk. The 21 reserved bytes hold DOS's
// search position, which findnext needs back unchanged.
void CopyOut(ffblk* block) {
    pc::Machine& m = pc::Current();
    uint32_t dta = pc::Linear(TransferArea().segment, kDtaOffset);
    for (int i = 0; i < 21; ++i) block->ff_reserved[i] = char(m.mem[dta + uint32_t(i)]);
    block->ff_attrib = m.mem[dta + 0x15];
    block->ff_ftime = m.mem.Word(dta + 0x16);
    block->ff_fdate = m.mem.Word(dta + 0x18);
    block->ff_fsize = m.mem.Dword(dta + 0x1A);
    for (int i = 0; i < 13; ++i) block->ff_name[i] = char(m.mem[dta + 0x1E + uint32_t(i)]);
    block->ff_name[12] = '\0';
}

// Copies a bounded part into its slot, cutting it.
void Slot(char* slot, size_t size, const std::string& value) {
    if (slot == nullptr) return;
    // The size counts the terminator: a MAXFILE slot of 9 keeps 8 characters, so "LONGNAME1"
    // becomes "LONGNAME".
    size_t n = std::min(value.size(), size - 1);
    std::memcpy(slot, value.data(), n);
    slot[n] = '\0';
}

}  // namespace

int findfirst(const char* pattern, ffblk* block, int attributes) {
    if (pattern == nullptr || block == nullptr) return DosFailure(pc::doserr::kFileNotFound);
    SetSearchArea();
    pc::Registers r = DosNameCall(0x4E00, pattern, uint16_t(attributes));
    CopyOut(block);
    if (r.carry()) return DosFailure(r.ax);
    return 0;
}

int findnext(ffblk* block) {
    if (block == nullptr) return DosFailure(pc::doserr::kNoMoreFiles);
    SetSearchArea();
    pc::Machine& m = pc::Current();
    uint32_t dta = pc::Linear(TransferArea().segment, kDtaOffset);
    // Puts this block's search position over whatever the last search left in the shared area, so
    // a search nested inside another, as in a walk through directories, does not disturb the outer
    // one.
    for (int i = 0; i < 21; ++i) m.mem[dta + uint32_t(i)] = uint8_t(block->ff_reserved[i]);
    pc::Registers r;
    r.set_ah(0x4F);
    r = DosCall(r);
    if (r.carry()) return DosFailure(r.ax);
    CopyOut(block);
    return 0;
}

int getdisk() {
    pc::Registers r;
    r.set_ah(0x19);
    return DosCall(r).al();
}

int setdisk(int drive) {
    pc::Registers r;
    r.set_ah(0x0E);
    r.set_dl(uint8_t(drive));
    return DosCall(r).al();
}

// The caller's buffer must hold 64 bytes whatever the path's length; when DOS refuses the drive it
// is left as an empty string.
int getcurdir(int drive, char* directory) {
    if (directory == nullptr) return -1;
    pc::Registers r;
    r.set_ah(0x47);
    r.set_dl(uint8_t(drive));
    r.ds = TransferArea().segment;
    r.si = 0x200;
    r = DosCall(r);
    if (r.carry()) {
        directory[0] = '\0';
        return DosFailure(r.ax);
    }
    pc::Machine& m = pc::Current();
    for (int i = 0; i < 64; ++i) {
        directory[i] = char(m.mem[pc::Linear(r.ds, uint16_t(0x200 + i))]);
        if (directory[i] == '\0') break;
    }
    directory[63] = '\0';
    return 0;
}

char* getcwd(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return nullptr;
    char dir[64];
    int drive = getdisk();
    if (getcurdir(0, dir) != 0) return nullptr;
    std::string full = std::string(1, char('A' + drive)) + ":\\" + dir;
    // Drive 2 with directory "ART" gives "C:\ART", 6 characters, which needs a size of at least 7
    // for the terminator. A path that does not fit is refused, not cut.
    if (int(full.size()) >= size) {
        DosFailure(pc::doserr::kInvalidFunction);
        return nullptr;
    }
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return buffer;
}

namespace {
int PathCall(uint8_t function, const char* path) {
    if (path == nullptr) return DosFailure(pc::doserr::kPathNotFound);
    // DosNameCall takes a whole AX value, so the function number moves to the high byte: 3Bh
    // becomes 3B00h.
    pc::Registers r = DosNameCall(uint16_t(function << 8), path);
    return r.carry() ? DosFailure(r.ax) : 0;
}
}  // namespace

int truename(const char* path, char* out, int size) {
    if (path == nullptr || out == nullptr || size <= 0)
        return DosFailure(pc::doserr::kPathNotFound);
    constexpr uint16_t kResult = 0x200;
    // The name and the answer share one segment: SI points at the name at offset 0 and DI at 200h,
    // where DOS writes the result.
    PutName(path);
    pc::Registers r;
    r.ax = 0x6000;
    r.ds = r.es = TransferArea().segment;
    r.si = 0;
    r.di = kResult;
    r = DosCall(r);
    if (r.carry()) return DosFailure(r.ax);
    pc::Machine& m = pc::Current();
    int n = 0;
    // One byte of the caller's buffer is kept for the terminator; a longer name is cut and still
    // counts as success.
    for (; n < size - 1 && n < 128; ++n) {
        const uint8_t c = m.mem[pc::Linear(r.es, uint16_t(kResult + n))];
        if (c == 0) break;
        out[n] = char(c);
    }
    out[n] = '\0';
    return 0;
}

int chdir(const char* path) {
    return PathCall(0x3B, path);
}
int mkdir(const char* path) {
    return PathCall(0x39, path);
}
int rmdir(const char* path) {
    return PathCall(0x3A, path);
}

// Takes the parts off from the left, then the extension from what remains: "C:\ART\A.B.ANS" gives
// "C:", "\ART\", "A.B" and ".ANS", with flags 1Eh. The flags describe the full parts, before any
// is cut to its slot.
int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    std::string p = path == nullptr ? "" : path;
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    int flags = 0;
    std::string d, di, n, e;
    if (p.size() >= 2 && p[1] == ':') {
        d = p.substr(0, 2);
        p = p.substr(2);
        flags |= DRIVE;
    }
    size_t slash = p.find_last_of("\\/");
    if (slash != std::string::npos) {
        di = p.substr(0, slash + 1);
        p = p.substr(slash + 1);
        flags |= DIRECTORY;
    }
    // A bare "." or ".." names a directory; the search for a dot below would split ".." into the
    // name "." and the extension ".".
    if (p == "." || p == "..") {
        di += p;
        p.clear();
        flags |= DIRECTORY;
    }
    // The directory is already gone here, so a dot in a directory's name cannot be taken for the
    // start of an extension.
    size_t dot = p.rfind('.');
    if (dot != std::string::npos) {
        e = p.substr(dot);
        p = p.substr(0, dot);
        flags |= EXTENSION;
    }
    n = p;
    if (!n.empty()) flags |= FILENAME;
    if ((n + e).find_first_of("*?") != std::string::npos) flags |= WILDCARDS;
    Slot(drive, MAXDRIVE, d);
    Slot(dir, MAXDIR, di);
    Slot(name, MAXFILE, n);
    Slot(ext, MAXEXT, e);
    return flags;
}

// Adds the colon, backslash and dot only where they are needed, so parts from fnsplit go back
// together without doubled separators. The path buffer must hold MAXPATH bytes; a longer result is
// cut to 79 characters.
void fnmerge(char* path, const char* drive, const char* dir, const char* name, const char* ext) {
    if (path == nullptr) return;
    std::string out;
    if (drive != nullptr && *drive) {
        out += drive[0];
        out += ':';
    }
    if (dir != nullptr && *dir) {
        out += dir;
        if (out.back() != '\\' && out.back() != '/') out += '\\';
    }
    if (name != nullptr) out += name;
    if (ext != nullptr && *ext) {
        if (*ext != '.') out += '.';
        out += ext;
    }
    Slot(path, MAXPATH, out);
}

const char* getenv(const char* name) {
    // The value stays where DOS keeps it, in the environment block, as the C library's
    // getenv returns it: a pointer that stays valid for the whole run.
    if (name == nullptr) return nullptr;
    pc::Machine& m = pc::Current();
    // Word 2Ch of the PSP holds the segment of the environment, a row of zero-terminated
    // NAME=value strings closed by an empty one.
    uint16_t env = m.mem.Word(pc::Linear(m.dos().psp(), 0x2C));
    size_t len = std::strlen(name);
    uint32_t at = pc::Linear(env, 0);
    const uint32_t end = at + 0x8000;
    while (at < end && m.mem[at] != 0) {
        uint32_t entry = at;
        while (at < end && m.mem[at] != 0) ++at;
        ++at;
        const char* text = reinterpret_cast<const char*>(m.mem.data() + entry);
        // The "=" must follow right after the name's length, so a search for PATH passes over
        // PATHEXT=, whose fifth character is "E". Names compare without regard to case.
        if (std::strlen(text) > len && text[len] == '=' &&
            pc::UpperDos(std::string(text, len)) == pc::UpperDos(name)) {
            return text + len + 1;
        }
    }
    return nullptr;
}

}  // namespace rt
