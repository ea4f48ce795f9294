/*
 * Turns C-style file calls into DOS int 21h requests on the current machine. Names and data travel
 * through one shared transfer area in machine memory, so each call must finish with what it put
 * there before the next call overwrites it. DOS answers in registers: a set carry flag sends AX to
 * DosFailure, which records the error and yields -1. On top of the raw handles, a small table
 * indexed by handle number decides whether read and write translate line ends.
 */
#include "runtime/io.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "machine/dos.h"
#include "machine/machine.h"

namespace rt {

// Successful calls leave both values as they were, so they mean something only right after a call
// has reported failure.
int errno_code = 0;
int doserrno = 0;

namespace {

// Handles opened in text mode read CR LF as LF and stop at Ctrl-Z.
std::array<bool, 20> g_text_mode{};
std::array<bool, 20> g_at_ctrl_z{};

}  // namespace

// Segments count 16-byte paragraphs: 0x10 skips the 256-byte PSP and 0x1000 skips 64 KB. A PSP at
// 0x0100 gives segment 0x1110.
Transfer TransferArea() {
    // 64 KB into the program image: the run-time library's own data.
    return {uint16_t(pc::Current().dos().psp() + 0x10 + 0x1000)};
}

// Copies at most 127 characters plus the ending zero, so a name fills at most 128 bytes and names
// at offsets 0 and 0x100 cannot overlap. The name must not be null; the callers here check that
// first.
uint16_t PutName(const char* name, uint16_t at) {
    pc::Machine& m = pc::Current();
    uint16_t seg = TransferArea().segment;
    size_t n = std::min<size_t>(std::strlen(name), 127);
    for (size_t i = 0; i < n; ++i) m.mem[pc::Linear(seg, uint16_t(at + i))] = uint8_t(name[i]);
    m.mem[pc::Linear(seg, uint16_t(at + n))] = 0;
    return at;
}

pc::Registers DosCall(pc::Registers regs) {
    pc::Current().Interrupt(0x21, regs);
    return regs;
}

pc::Registers DosNameCall(uint16_t ax, const char* name, uint16_t cx) {
    PutName(name);
    pc::Registers r;
    r.ax = ax;
    r.cx = cx;
    r.ds = TransferArea().segment;
    r.dx = 0;
    return DosCall(r);
}

// Codes without a case become kErrInvalid, while doserrno keeps the exact DOS code. The fixed
// result of -1 lets callers record and return a failure in one statement.
int DosFailure(uint16_t dos_error) {
    doserrno = dos_error;
    switch (dos_error) {
        case pc::doserr::kFileNotFound:
            errno_code = kErrNoEntry;
            break;
        case pc::doserr::kPathNotFound:
            errno_code = kErrNoPath;
            break;
        case pc::doserr::kTooManyOpenFiles:
            errno_code = kErrTooManyFiles;
            break;
        case pc::doserr::kAccessDenied:
            errno_code = kErrAccess;
            break;
        case pc::doserr::kInvalidHandle:
            errno_code = kErrBadHandle;
            break;
        case pc::doserr::kInsufficientMemory:
            errno_code = kErrNoMemory;
            break;
        case pc::doserr::kInvalidDrive:
            errno_code = kErrBadDrive;
            break;
        case pc::doserr::kNotSameDevice:
            errno_code = kErrNotSameDevice;
            break;
        case pc::doserr::kFileExists:
            errno_code = kErrExists;
            break;
        default:
            errno_code = kErrInvalid;
            break;
    }
    return -1;
}

int open(const char* path, int flags) {
    if (path == nullptr) return DosFailure(pc::doserr::kFileNotFound);
    // Read-write wins over write, and read is what remains. For kOpenWrite | kOpenCreate the
    // access is 1, so AX becomes 0x3D01.
    const uint8_t access = (flags & kOpenReadWrite) ? 2 : (flags & kOpenWrite) ? 1 : 0;
    pc::Registers r = DosNameCall(uint16_t(0x3D00 | access), path);
    // Opening comes first because DOS function 3Ch empties a file that exists. Creation follows
    // only when the name was not found; a bad path or denied access stays an error.
    if (r.carry() && (flags & kOpenCreate) && r.ax == pc::doserr::kFileNotFound) {
        r = DosNameCall(0x3C00, path);
    } else if (!r.carry() && (flags & kOpenCreate) && (flags & kOpenExclusive)) {
        // The open succeeded, so the file exists and its handle must be given back. Closing comes
        // before DosFailure so that the exclusive-create error is the one left recorded.
        close(r.ax);
        return DosFailure(pc::doserr::kFileExists);
    } else if (!r.carry() && (flags & kOpenTruncate)) {
        // A DOS write of zero bytes sets the file's length to the current position, which is 0
        // just after opening. The separate register set keeps the new handle in r.
        int h = r.ax;
        pc::Registers cut;
        cut.set_ah(0x40);
        cut.bx = uint16_t(h);
        cut.cx = 0;
        DosCall(cut);
    }
    if (r.carry()) return DosFailure(r.ax);
    int h = r.ax;
    // DOS reuses handle numbers and close leaves the table alone, so each open must set the mode
    // afresh. Handles of 20 and up have no entry and are treated as binary.
    if (h < int(g_text_mode.size())) {
        g_text_mode[size_t(h)] = !(flags & kOpenBinary);
        g_at_ctrl_z[size_t(h)] = false;
    }
    // This moves to the end once; later writes go wherever the handle then stands.
    if (flags & kOpenAppend) lseek(h, 0, kSeekEnd);
    return h;
}

// Empties an existing file, and the handle starts in binary mode; setmode can change that.
int creat(const char* path, unsigned attributes) {
    if (path == nullptr) return DosFailure(pc::doserr::kPathNotFound);
    pc::Registers r = DosNameCall(0x3C00, path, uint16_t(attributes));
    if (r.carry()) return DosFailure(r.ax);
    if (r.ax < g_text_mode.size()) {
        g_text_mode[r.ax] = false;
        g_at_ctrl_z[r.ax] = false;
    }
    return r.ax;
}

int close(int handle) {
    pc::Registers r;
    r.set_ah(0x3E);
    r.bx = uint16_t(handle);
    r = DosCall(r);
    if (r.carry()) return DosFailure(r.ax);
    return 0;
}

namespace {
int ReadRaw(int handle, uint8_t* out, unsigned count) {
    pc::Machine& m = pc::Current();
    uint16_t seg = TransferArea().segment;
    unsigned done = 0;
    while (done < count) {
        // One DOS call moves at most what the transfer area holds: a count of 0x9000 becomes calls
        // of 0x8000 and 0x1000 bytes.
        uint16_t chunk = uint16_t(std::min<unsigned>(count - done, Transfer::kSize));
        pc::Registers r;
        r.set_ah(0x3F);
        r.bx = uint16_t(handle);
        r.cx = chunk;
        r.ds = seg;
        r.dx = 0;
        r = DosCall(r);
        if (r.carry()) return DosFailure(r.ax);
        std::memcpy(out + done, m.mem.data() + pc::Linear(seg, 0), r.ax);
        done += r.ax;
        // Fewer bytes than asked means no more are available now, so another call is not made.
        if (r.ax < chunk) break;
    }
    return int(done);
}
}  // namespace

int read(int handle, void* buffer, unsigned count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    bool text = handle >= 0 && handle < int(g_text_mode.size()) && g_text_mode[size_t(handle)];
    if (!text) return ReadRaw(handle, out, count);
    if (g_at_ctrl_z[size_t(handle)]) return 0;
    // Text mode: drop CRs, end at Ctrl-Z (and leave the file there).
    unsigned produced = 0;
    while (produced < count) {
        uint8_t chunk[512];
        // Asking for no more than the room left keeps the output within count, since translation
        // only removes bytes. With count 4 and "a\r\nbc" in the file, the first pass yields 3
        // bytes and the second asks for just 1.
        int n = ReadRaw(handle, chunk, std::min<unsigned>(sizeof chunk, count - produced));
        if (n <= 0) return produced > 0 ? int(produced) : n;
        for (int i = 0; i < n; ++i) {
            if (chunk[i] == 0x1A) {
                g_at_ctrl_z[size_t(handle)] = true;
                // Steps back to the Ctrl-Z itself: with n = 10 and i = 4 the seek is -6. A later
                // read then meets the mark first and returns 0.
                lseek(handle, long(i - n), kSeekCur);
                return int(produced);
            }
            if (chunk[i] != '\r') out[produced++] = chunk[i];
        }
    }
    return int(produced);
}

int write(int handle, const void* buffer, unsigned count) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    bool text = handle >= 0 && handle < int(g_text_mode.size()) && g_text_mode[size_t(handle)];
    std::vector<uint8_t> bytes;
    bytes.reserve(count + count / 8);
    for (unsigned i = 0; i < count; ++i) {
        if (text && in[i] == '\n') bytes.push_back('\r');
        bytes.push_back(in[i]);
    }
    pc::Machine& m = pc::Current();
    uint16_t seg = TransferArea().segment;
    size_t done = 0;
    // The body runs even for an empty buffer, because a zero-byte DOS write is a request in
    // itself: it cuts or extends the file to the current position.
    do {
        uint16_t chunk = uint16_t(std::min<size_t>(bytes.size() - done, Transfer::kSize));
        std::memcpy(m.mem.data() + pc::Linear(seg, 0), bytes.data() + done, chunk);
        pc::Registers r;
        r.set_ah(0x40);
        r.bx = uint16_t(handle);
        r.cx = chunk;
        r.ds = seg;
        r.dx = 0;
        r = DosCall(r);
        if (r.carry()) return DosFailure(r.ax);
        done += r.ax;
        if (r.ax < chunk) break;  // the disk is full
    } while (done < bytes.size());
    // Complete success reports the caller's count, without the added CRs: "a\nb" in text mode
    // sends 4 bytes and returns 3.
    return done >= bytes.size() ? int(count) : int(done);
}

long lseek(int handle, long offset, int origin) {
    pc::Registers r;
    r.ax = uint16_t(0x4200 | (origin & 3));
    r.bx = uint16_t(handle);
    // DOS takes the offset as CX:DX, high word first, so -1 becomes FFFF:FFFF. The new position
    // comes back the same way in DX:AX.
    r.cx = uint16_t(uint32_t(offset) >> 16);
    r.dx = uint16_t(offset);
    r = DosCall(r);
    if (r.carry()) return DosFailure(r.ax);
    if (handle >= 0 && handle < int(g_at_ctrl_z.size())) g_at_ctrl_z[size_t(handle)] = false;
    return long((uint32_t(r.dx) << 16) | r.ax);
}

long tell(int handle) {
    return lseek(handle, 0, kSeekCur);
}

long filelength(int handle) {
    long here = lseek(handle, 0, kSeekCur);
    if (here < 0) return -1;
    long end = lseek(handle, 0, kSeekEnd);
    // Puts the handle back where it was, so asking for the length does not disturb reading or
    // writing.
    lseek(handle, here, kSeekSet);
    return end;
}

int eof(int handle) {
    long len = filelength(handle);
    if (len < 0) return -1;
    if (handle >= 0 && handle < int(g_at_ctrl_z.size()) && g_at_ctrl_z[size_t(handle)]) return 1;
    return tell(handle) >= len ? 1 : 0;
}

int unlink(const char* path) {
    if (path == nullptr) return DosFailure(pc::doserr::kFileNotFound);
    pc::Registers r = DosNameCall(0x4100, path);
    return r.carry() ? DosFailure(r.ax) : 0;
}

int rename(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return DosFailure(pc::doserr::kFileNotFound);
    PutName(from, 0);
    // Both names must be in place for the one call: the old one at DS:DX, the new one at ES:DI,
    // 0x100 bytes further on.
    PutName(to, 0x100);
    pc::Registers r;
    r.set_ah(0x56);
    r.ds = r.es = TransferArea().segment;
    r.dx = 0;
    r.di = 0x100;
    r = DosCall(r);
    return r.carry() ? DosFailure(r.ax) : 0;
}

int creatnew(const char* path, unsigned attributes) {
    if (path == nullptr) return DosFailure(pc::doserr::kPathNotFound);
    pc::Registers r = DosNameCall(0x5B00, path, uint16_t(attributes));
    if (r.carry()) return DosFailure(r.ax);
    if (r.ax < g_text_mode.size()) {
        g_text_mode[r.ax] = false;
        g_at_ctrl_z[r.ax] = false;
    }
    return r.ax;
}

int commit(int handle) {
    pc::Registers r;
    r.set_ah(0x68);
    r.bx = uint16_t(handle);
    r = DosCall(r);
    return r.carry() ? DosFailure(r.ax) : 0;
}

int replace(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return DosFailure(pc::doserr::kFileNotFound);
    PutName(from, 0);
    PutName(to, 0x100);
    pc::Registers r;
    r.ax = 0x56FF;
    r.ds = r.es = TransferArea().segment;
    r.dx = 0;
    r.di = 0x100;
    r = DosCall(r);
    return r.carry() ? DosFailure(r.ax) : 0;
}

int fileidentity(int handle, FileIdentity* identity) {
    if (identity == nullptr) return DosFailure(pc::doserr::kInvalidHandle);
    pc::Registers r;
    r.ax = 0x71A6;
    r.bx = uint16_t(handle);
    r.ds = TransferArea().segment;
    r.dx = 0;
    r = DosCall(r);
    if (r.carry()) return DosFailure(r.ax);
    pc::Machine& m = pc::Current();
    auto get32 = [&](int at) {
        uint32_t v = 0;
        // Builds the value from the highest byte down, as the reply is little-endian: bytes 78 56
        // 34 12 give 0x12345678.
        for (int i = 3; i >= 0; --i) v = (v << 8) | m.mem[pc::Linear(r.ds, uint16_t(at + i))];
        return v;
    };
    identity->volume = get32(28);
    identity->index_high = get32(44);
    identity->index_low = get32(48);
    return 0;
}

int setmode(int handle, int mode) {
    if (handle < 0 || handle >= int(g_text_mode.size()))
        return DosFailure(pc::doserr::kInvalidHandle);
    bool was_text = g_text_mode[size_t(handle)];
    // Without the kOpenText bit the handle becomes binary. The former mode is returned so that a
    // caller can restore it.
    g_text_mode[size_t(handle)] = (mode & kOpenText) != 0;
    return was_text ? kOpenText : kOpenBinary;
}

int chmod_dos(const char* path, bool set, int attributes) {
    if (path == nullptr) return DosFailure(pc::doserr::kFileNotFound);
    pc::Registers r = DosNameCall(set ? 0x4301 : 0x4300, path, uint16_t(attributes));
    // DOS hands the attributes back in CX, the register that also carries them in when setting.
    return r.carry() ? DosFailure(r.ax) : r.cx;
}

}  // namespace rt
