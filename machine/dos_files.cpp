// DOS file, directory and drive services, on host files through the drive map.
#include "machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "machine/dos.h"
#include "machine/drives.h"
#include "machine/machine.h"

namespace pc {

namespace {

// FindFirst drops the oldest search once this many are held, since DOS has no call that ends one.
constexpr size_t kMaxSearches = 64;
// Written at the start of the transfer area by FindFirst, so that FindNext can tell an area no
// search has filled.
constexpr uint8_t kSearchMagic = 0x5A;

// A name DOS takes is at most 127 characters; a longer one (no NUL within 128 bytes)
// comes back as "\x01", which no lookup finds, so the call fails with path not found.
std::string ReadAsciiz(Machine& m, uint16_t seg, uint16_t off, size_t limit = 128) {
    std::string s;
    for (size_t i = 0; i < limit; ++i) {
        // The offset wraps within its segment, as a 16-bit register would, and does not run on
        // into the next one.
        uint8_t c = m.Read8(Linear(seg, uint16_t(off + i)));
        if (c == 0) return s;
        s += char(c);
    }
    return "\x01";
}

// room counts the closing NUL: with room 64, at most 63 characters are written and the rest is cut
// off.
void WriteAsciiz(Machine& m, uint16_t seg, uint16_t off, const std::string& s, size_t room) {
    size_t n = std::min(s.size(), room - 1);
    for (size_t i = 0; i < n; ++i) m.Write8(Linear(seg, uint16_t(off + i)), uint8_t(s[i]));
    m.Write8(Linear(seg, uint16_t(off + n)), 0);
}

bool HasWildcards(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// A DOS device name: CON, NUL, AUX, PRN and the numbered ports, CLOCK$. Only the name
// alone names a device here (no extension): a host file is always a file (docs/machine.md).
int DeviceNamed(const std::string& dos_path) {
    std::string name = dos_path;
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    if (name.find('.') != std::string::npos) return 0;
    name = UpperDos(name);
    if (name == "CON") return 1;
    if (name == "NUL" || name == "CLOCK$") return 2;
    if (name == "AUX" ||
        (name.size() == 4 && name.starts_with("COM") && name[3] >= '1' && name[3] <= '4'))
        return 3;
    if (name == "PRN" ||
        (name.size() == 4 && name.starts_with("LPT") && name[3] >= '1' && name[3] <= '3'))
        return 4;
    return 0;
}

// The directory and the last name of a path beneath a drive's root.
std::string Parent(const std::string& path) {
    // For docs/a.txt this is docs; for a.txt it is empty, which stands for the root. With LastName
    // it gives the pair Drives::Stat takes.
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string LastName(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A set carry tells the program that AX holds an error code. Returning void lets callers write
// "return Fail(...)".
void Fail(Registers& regs, uint16_t code) {
    regs.ax = code;
    regs.set_carry(true);
}

// Touches only the carry: a method puts its results in the registers itself.
void Ok(Registers& regs) {
    regs.set_carry(false);
}

}  // namespace

// What a handle refers to. Duplicated handles share one OpenFile, and with it one host descriptor
// and one file position; the descriptor closes when the last of them lets go.
struct DosFiles::OpenFile {
    // Stays -1 for a device, which has no host file behind it.
    int fd = -1;
    std::string host_path;
    char drive = 'C';
    std::string path;    // beneath the drive's root
    uint8_t access = 0;  // 0 read, 1 write, 2 read and write
    int device = 0;      // 0 a file; 1 the console, 2 NUL, 3 AUX, 4 PRN
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// One find-first and its find-next calls. The matches are collected once at the start, so files
// made or deleted during the search do not disturb it.
struct DosFiles::Search {
    uint16_t id = 0;
    std::vector<DirEntry> matches;
    size_t next = 0;
};

DosFiles::DosFiles(Machine& machine, Dos& dos, Drives& drives)
    : machine_(machine), dos_(dos), drives_(drives) {}

// Defined here, where Search is complete, because searches_ owns its elements through unique_ptr.
DosFiles::~DosFiles() = default;

// Only remembers the address. The searches write there later, so the program has to keep that
// memory for them.
void DosFiles::SetTransferArea(uint16_t segment, uint16_t offset) {
    dta_segment_ = segment;
    dta_offset_ = offset;
}

// Returns false, with the registers untouched, for a function it does not handle, and
// Dos::Services then takes it. True means only that the call was answered, be it with an error.
bool DosFiles::Services(Registers& regs) {
    switch (regs.ah()) {
        case 0x0E:  // select disk
            SelectDisk(regs);
            return true;
        case 0x19:  // current disk
            CurrentDisk(regs);
            return true;
        case 0x1A:  // set the disk transfer area
            SetTransferArea(regs);
            return true;
        case 0x29:  // parse a file name into an FCB
            ParseFileName(regs);
            return true;
        case 0x2F:  // get the disk transfer area
            GetTransferArea(regs);
            return true;
        case 0x36:  // free disk space
            FreeDiskSpace(regs);
            return true;
        case 0x39:  // make a directory
            MakeDirectory(regs);
            return true;
        case 0x3A:  // remove a directory
            RemoveDirectory(regs);
            return true;
        case 0x3B:  // change the current directory
            ChangeDirectory(regs);
            return true;
        case 0x3C:  // create a file
            Create(regs, false);
            return true;
        case 0x3D:  // open a file
            Open(regs);
            return true;
        case 0x3E:  // close a handle
            Close(regs);
            return true;
        case 0x3F:  // read
            Read(regs);
            return true;
        case 0x40:  // write
            Write(regs);
            return true;
        case 0x41:  // delete a file
            Delete(regs);
            return true;
        case 0x42:  // seek
            Seek(regs);
            return true;
        case 0x43:  // get or set attributes
            Attributes(regs);
            return true;
        case 0x44:  // device control
            DeviceControl(regs);
            return true;
        case 0x45:  // duplicate a handle
            Duplicate(regs, false);
            return true;
        case 0x46:  // force a duplicate
            Duplicate(regs, true);
            return true;
        case 0x47:  // current directory
            CurrentDirectory(regs);
            return true;
        case 0x4E:  // find first
            FindFirst(regs);
            return true;
        case 0x4F:  // find next
            FindNext(regs);
            return true;
        case 0x56:  // rename
            Rename(regs);
            return true;
        case 0x57:  // get or set a file's date and time
            FileDateTime(regs);
            return true;
        case 0x5B:  // create a new file
            Create(regs, true);
            return true;
        case 0x60:  // fully qualified name
            QualifiedName(regs);
            return true;
        case 0x67:  // set the handle count
            SetHandleCount(regs);
            return true;
        case 0x68:  // commit a file
            Commit(regs);
            return true;
        case 0x71:  // long-name services: only the file information by handle
            // Dos::Services then clears AL and leaves AX = 7100h, by which programs know that long
            // names are not supported.
            if (regs.al() != 0xA6) return false;
            FileInformation(regs);
            return true;
        default:
            return false;
    }
}

// The lowest free handle, or -1 when the table is full. It starts at 5 because 0 to 4 belong to
// the standard devices.
int DosFiles::FreeHandle() const {
    for (int h = 5; h < int(handles_.size()); ++h) {
        if (!handles_[size_t(h)]) return h;
    }
    return -1;
}

// Null both for a number beyond the table and for an unused entry. Handles 0 to 4 are null too
// unless function 46h has put something on them, so callers treat those numbers separately.
std::shared_ptr<DosFiles::OpenFile> DosFiles::HandleAt(uint16_t handle) const {
    if (handle >= handles_.size()) return nullptr;
    return handles_[handle];
}

// A device takes a handle like a file but opens nothing on the host; the device number alone
// steers later reads and writes.
void DosFiles::OpenDevice(Registers& regs, int device, uint8_t access) {
    int h = FreeHandle();
    if (h < 0) return Fail(regs, doserr::kTooManyOpenFiles);
    auto f = std::make_shared<OpenFile>();
    f->device = device;
    f->access = access;
    handles_[size_t(h)] = f;
    regs.ax = uint16_t(h);
    return Ok(regs);
}

// A host file that really has a device's name wins: if Resolve finds it, this returns 0 and the
// caller goes on with the file.
int DosFiles::DeviceAt(const std::string& dos_path) {
    const int device = DeviceNamed(dos_path);
    if (device == 0) return 0;
    ResolvedPath r = drives_.Resolve(dos_path);
    return r.error == 0 && r.exists ? 0 : device;
}

void DosFiles::SelectDisk(Registers& regs) {
    // DL counts from 0 for A:, as CurrentDisk does in AL, so C: is 2. The calls that take a drive
    // number with 0 for the current drive count A: as 1.
    drives_.SelectDrive(char('A' + regs.dl()));
    regs.set_al(uint8_t(drives_.DriveCount()));
}

void DosFiles::CurrentDisk(Registers& regs) {
    regs.set_al(uint8_t(drives_.current_drive() - 'A'));
}

void DosFiles::SetTransferArea(Registers& regs) {
    SetTransferArea(regs.ds, regs.dx);
}

void DosFiles::GetTransferArea(Registers& regs) {
    regs.es = dta_segment_;
    regs.bx = dta_offset_;
}

// Reports failure as AX = FFFFh and leaves the carry alone, unlike the file calls.
void DosFiles::FreeDiskSpace(Registers& regs) {
    char drive = regs.dl() == 0 ? drives_.current_drive() : char('A' + regs.dl() - 1);
    uint64_t free_bytes = 0, total_bytes = 0;
    if (!drives_.Mapped(drive) || !drives_.Tree(drive).Space(&free_bytes, &total_bytes)) {
        regs.ax = 0xFFFF;
        return;
    }
    // 32 KB clusters, at most 65,535 of them: DOS's 2 GB view of a large disk.
    uint64_t cluster = 32768;
    // Whole clusters only; a remainder under 32 KB is not counted.
    uint64_t free_clusters = free_bytes / cluster;
    uint64_t total_clusters = total_bytes / cluster;
    // 64 sectors of 512 bytes make the 32 KB cluster above.
    regs.ax = 64;
    regs.cx = 512;
    // The counts must fit 16 bits. A disk with 100 GB free has 3,276,800 such clusters and reports
    // 65,534, just under 2 GB.
    regs.bx = uint16_t(std::min<uint64_t>(free_clusters, 0xFFFE));
    regs.dx = uint16_t(std::min<uint64_t>(total_clusters, 0xFFFE));
}

void DosFiles::MakeDirectory(Registers& regs) {
    ResolvedPath r = drives_.Resolve(ReadAsciiz(machine_, regs.ds, regs.dx));
    if (r.error) return Fail(regs, doserr::kPathNotFound);
    if (r.exists) return Fail(regs, doserr::kAccessDenied);
    if (drives_.Tree(r.drive).MakeDirectory(r.path) != 0) return Fail(regs, doserr::kAccessDenied);
    // Comes after the change has succeeded. Each method here that adds, removes or renames an
    // entry does this for the directory it changed.
    drives_.Forget(r.drive, Parent(r.path));
    return Ok(regs);
}

void DosFiles::RemoveDirectory(Registers& regs) {
    ResolvedPath r = drives_.Resolve(ReadAsciiz(machine_, regs.ds, regs.dx));
    if (r.error) return Fail(regs, doserr::kPathNotFound);
    if (!r.exists || !r.is_directory) return Fail(regs, doserr::kPathNotFound);
    // Builds the drive's current directory as a full DOS path, to compare it in capitals with the
    // resolved one. The current directory is refused with its own error code.
    std::string current = std::string(1, r.drive) + ":\\" + drives_.CurrentDir(r.drive);
    if (UpperDos(current) == r.dos_path) return Fail(regs, doserr::kCurrentDirectory);
    // A link that leads out of the drive is refused before the host is asked.
    if (r.outside || drives_.Tree(r.drive).RemoveDirectory(r.path) != 0) {
        return Fail(regs, doserr::kAccessDenied);
    }
    drives_.Forget(r.drive, Parent(r.path));
    return Ok(regs);
}

void DosFiles::ChangeDirectory(Registers& regs) {
    uint16_t error = drives_.ChangeDir(ReadAsciiz(machine_, regs.ds, regs.dx));
    // Programs are told "path not found" for a drive that does not exist; Open and Execute answer
    // the same way.
    if (error) return Fail(regs, error == doserr::kInvalidDrive ? doserr::kPathNotFound : error);
    return Ok(regs);
}

// Serves 3Ch, which empties an existing file, and 5Bh (only_new), which refuses one. Opening
// already empties the file, so each refusal, including that of a full handle table, has to come
// before it.
void DosFiles::Create(Registers& regs, bool only_new) {
    std::string path = ReadAsciiz(machine_, regs.ds, regs.dx);
    // A device is not created, just opened for reading and writing.
    if (int device = DeviceAt(path)) return OpenDevice(regs, device, 2);
    ResolvedPath r = drives_.Resolve(path);
    if (r.error) return Fail(regs, doserr::kPathNotFound);
    if (r.exists && r.is_directory) return Fail(regs, doserr::kAccessDenied);
    if (r.exists && only_new) return Fail(regs, doserr::kFileExists);
    // A link that leads out of the drive is refused like a read-only file.
    if (r.outside) return Fail(regs, doserr::kAccessDenied);
    if (r.exists) {
        // Asks for the DOS attributes, where a file may be read-only.
        std::optional<DirEntry> e = drives_.Stat(r.drive, Parent(r.path), LastName(r.path));
        if (e && (e->attributes & attr::kReadOnly)) return Fail(regs, doserr::kAccessDenied);
    }
    int h = FreeHandle();
    if (h < 0) return Fail(regs, doserr::kTooManyOpenFiles);
    // The host's umask takes its bits from 0666.
    int fd = drives_.Tree(r.drive).Open(r.path, O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return Fail(regs, doserr::kAccessDenied);
    drives_.Forget(r.drive, Parent(r.path));
    auto f = std::make_shared<OpenFile>();
    f->fd = fd;
    f->host_path = r.host_path;
    f->drive = r.drive;
    f->path = r.path;
    f->access = 2;
    handles_[size_t(h)] = f;
    uint8_t attributes = regs.cl();
    // Called for a plain file as well, to clear a mark that a former file at this path may have
    // left.
    drives_.SetHidden(r.host_path, (attributes & attr::kHidden) != 0);
    // Set after the file was opened, so the program can still write through this handle, as DOS
    // allows for a new read-only file.
    if (attributes & attr::kReadOnly) drives_.SetDosReadOnly(r, true);
    regs.ax = uint16_t(h);
    return Ok(regs);
}

void DosFiles::Open(Registers& regs) {
    std::string path = ReadAsciiz(machine_, regs.ds, regs.dx);
    // The low three bits are the access; the sharing bits above them are ignored. 42h, for
    // example, becomes 2, read and write. 3 to 7 are invalid.
    uint8_t access = regs.al() & 0x07;
    if (access > 2) return Fail(regs, doserr::kInvalidAccess);
    if (int device = DeviceAt(path)) return OpenDevice(regs, device, access);
    ResolvedPath r = drives_.Resolve(path);
    if (r.error)
        return Fail(regs, r.error == doserr::kInvalidDrive ? doserr::kPathNotFound : r.error);
    if (!r.exists) return Fail(regs, doserr::kFileNotFound);
    if (r.is_directory || r.outside) return Fail(regs, doserr::kAccessDenied);
    int h = FreeHandle();
    if (h < 0) return Fail(regs, doserr::kTooManyOpenFiles);
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    // A read-only file can still be opened for reading, so the attribute matters only for the
    // other two modes.
    if (access != 0) {
        std::optional<DirEntry> e = drives_.Stat(r.drive, Parent(r.path), LastName(r.path));
        if (e && (e->attributes & attr::kReadOnly)) return Fail(regs, doserr::kAccessDenied);
    }
    int fd = drives_.Tree(r.drive).Open(r.path, flags);
    if (fd < 0) return Fail(regs, doserr::kAccessDenied);
    auto f = std::make_shared<OpenFile>();
    f->fd = fd;
    f->host_path = r.host_path;
    f->drive = r.drive;
    f->path = r.path;
    f->access = access;
    handles_[size_t(h)] = f;
    regs.ax = uint16_t(h);
    return Ok(regs);
}

void DosFiles::Close(Registers& regs) {
    if (regs.bx < 5) return Ok(regs);  // the standard devices stay open
    if (!HandleAt(regs.bx)) return Fail(regs, doserr::kInvalidHandle);
    // Drops this handle's share. If a duplicate still holds the file, it stays open.
    handles_[regs.bx].reset();
    return Ok(regs);
}

// The console: a line typed at the keyboard, with echo.
void DosFiles::ReadConsoleLine(Registers& regs) {
    std::string line;
    // Leaves room for the two bytes that Enter adds. With CX = 80, 78 characters and Enter fill
    // the buffer exactly; a 79th character ends the read without a line end.
    while (line.size() + 2 <= regs.cx) {
        uint16_t code = dos_.ReadKeyWaiting();
        uint8_t c = uint8_t(code);
        if (c == '\r') {
            line += "\r\n";
            static const uint8_t kNewLine[] = {'\r', '\n'};
            dos_.ConsoleWrite(1, kNewLine, 2);
            break;
        }
        if (c == 8) {
            if (!line.empty()) line.pop_back();
            continue;
        }
        // Arrows, function keys and the like have no character to put in a line.
        if (c == 0 || c == 0xE0) continue;
        line += char(c);
        dos_.ConsoleWrite(1, &c, 1);
    }
    // The program's memory is written only once the line is complete.
    for (size_t i = 0; i < line.size(); ++i)
        machine_.Write8(Linear(regs.ds, uint16_t(regs.dx + i)), uint8_t(line[i]));
    regs.ax = uint16_t(line.size());
    return Ok(regs);
}

// The console gives a typed line, other devices nothing, files their bytes. A count smaller than
// CX is no error; AX = 0 means the end of the file.
void DosFiles::Read(Registers& regs) {
    Machine& m = machine_;
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    if (regs.bx == 0 || (f && f->device == 1)) return ReadConsoleLine(regs);
    if (!f || regs.bx < 5) {
        // Standard handles other than the input, with nothing put on them, read as if at the end
        // of a file.
        if (regs.bx >= 1 && regs.bx <= 4 && !f) {
            regs.ax = 0;
            return Ok(regs);
        }
        return Fail(regs, doserr::kInvalidHandle);
    }
    if (f->device != 0) {
        regs.ax = 0;
        return Ok(regs);
    }
    // 1 is write only.
    if (f->access == 1) return Fail(regs, doserr::kAccessDenied);
    // The host reads into a buffer of its own, so the program's memory changes only after the read
    // has succeeded.
    std::vector<uint8_t> buffer(regs.cx);
    ssize_t n = ::read(f->fd, buffer.data(), buffer.size());
    if (n < 0) return Fail(regs, doserr::kAccessDenied);
    const uint32_t start = Linear(regs.ds, regs.dx);
    // One copy is allowed only if the offset does not wrap, the video window is not touched and
    // the end stays below F0000h. A read of 200h bytes to offset FF00h fails the first test: FF00h
    // + 200h passes 10000h.
    const bool plain = uint32_t(regs.dx) + uint32_t(n) <= 0x10000 &&
                       (start + uint32_t(n) <= kVideoWindowStart ||
                        start >= kVideoWindowStart + kVideoWindowSize) &&
                       start + uint32_t(n) <= 0xF0000;
    if (n == 0) {
        // Nothing read (end of file, or a read of no bytes): memory stays as it was.
    } else if (plain) {
        // Ordinary memory, no segment wrap: one copy (the bus would do the same).
        std::memcpy(m.mem.data() + start, buffer.data(), size_t(n));
        m.Activity();
    } else {
        // Byte by byte through Write8. Past offset FFFFh the cast brings the rest to the start of
        // the segment: in the example above, the last 100h bytes land at 0000h.
        for (ssize_t i = 0; i < n; ++i)
            m.Write8(Linear(regs.ds, uint16_t(regs.dx + i)), buffer[size_t(i)]);
    }
    regs.ax = uint16_t(n);
    return Ok(regs);
}

// The bytes are fetched first, through Read8 with the offset wrapping in the segment, and then go
// to the console, to a device that discards them, or to the host file.
void DosFiles::Write(Registers& regs) {
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    std::vector<uint8_t> bytes(regs.cx);
    for (uint16_t i = 0; i < regs.cx; ++i)
        bytes[i] = machine_.Read8(Linear(regs.ds, uint16_t(regs.dx + i)));
    if (regs.bx == 1 || regs.bx == 2 || (f && f->device == 1)) {
        // Standard error keeps its own stream number for the host's copy; on the screen there is
        // no difference.
        dos_.ConsoleWrite(regs.bx == 2 ? 2 : 1, bytes.data(), bytes.size());
        regs.ax = regs.cx;
        return Ok(regs);
    }
    if (regs.bx == 3 || regs.bx == 4 || (f && f->device != 0)) {
        regs.ax = regs.cx;  // AUX, PRN and NUL take everything
        return Ok(regs);
    }
    if (!f) return Fail(regs, doserr::kInvalidHandle);
    if (f->access == 0) return Fail(regs, doserr::kAccessDenied);
    // At position 100 of a 500-byte file this leaves 100 bytes. A position past the end makes the
    // file longer instead, up to that position.
    if (regs.cx == 0) {
        // A write of nothing cuts the file at the current position.
        off_t here = ::lseek(f->fd, 0, SEEK_CUR);
        if (here < 0 || ::ftruncate(f->fd, here) != 0) return Fail(regs, doserr::kAccessDenied);
        regs.ax = 0;
        return Ok(regs);
    }
    ssize_t n = ::write(f->fd, bytes.data(), bytes.size());
    // A full disk is no error in DOS: fewer bytes are written than asked.
    if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) n = 0;
    if (n < 0) return Fail(regs, doserr::kAccessDenied);
    // May be less than CX; the program has to compare the two to notice a full disk.
    regs.ax = uint16_t(n);
    return Ok(regs);
}

void DosFiles::Delete(Registers& regs) {
    std::string path = ReadAsciiz(machine_, regs.ds, regs.dx);
    // This call removes one named file, so a pattern is not expanded.
    if (HasWildcards(path)) return Fail(regs, doserr::kFileNotFound);
    ResolvedPath r = drives_.Resolve(path);
    if (r.error) return Fail(regs, doserr::kPathNotFound);
    if (!r.exists) return Fail(regs, doserr::kFileNotFound);
    if (r.is_directory || r.outside) return Fail(regs, doserr::kAccessDenied);
    std::optional<DirEntry> e = drives_.Stat(r.drive, Parent(r.path), LastName(r.path));
    // Checked here because the host's unlink looks at the directory's permissions and not at the
    // file's own.
    if (e && (e->attributes & attr::kReadOnly)) return Fail(regs, doserr::kAccessDenied);
    if (drives_.Tree(r.drive).Unlink(r.path) != 0) return Fail(regs, doserr::kAccessDenied);
    drives_.Forget(r.drive, Parent(r.path));
    // The hidden mark belongs to the path; left behind, it would hide a later file of the same
    // name.
    drives_.SetHidden(r.host_path, false);
    return Ok(regs);
}

void DosFiles::Seek(Registers& regs) {
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    if (!f) {
        // A standard handle with nothing put on it cannot be positioned and answers with position
        // 0, as the devices do below.
        if (regs.bx < 5) {
            regs.ax = regs.dx = 0;
            return Ok(regs);
        }
        return Fail(regs, doserr::kInvalidHandle);
    }
    if (regs.al() > 2) return Fail(regs, doserr::kInvalidFunction);
    if (f->device != 0) {
        regs.ax = regs.dx = 0;
        return Ok(regs);
    }
    // CX is the high word and DX the low one.
    int32_t distance = int32_t((uint32_t(regs.cx) << 16) | regs.dx);
    int whence = regs.al() == 0 ? SEEK_SET : regs.al() == 1 ? SEEK_CUR : SEEK_END;
    off_t base = regs.al() == 0 ? 0 : ::lseek(f->fd, 0, whence);
    // From the start of the file the distance is unsigned, which reaches up to 4 GB; from the
    // current position or the end it is signed. CX:DX = FFFF:FFF6 with AL = 2 is -10, so a file of
    // 100 bytes ends up at 90.
    off_t target = base + (regs.al() == 0 ? off_t(uint32_t(distance)) : off_t(distance));
    if (target < 0 || ::lseek(f->fd, target, SEEK_SET) < 0) {
        return Fail(regs, doserr::kInvalidFunction);
    }
    // The new position goes back in two words: 12345h gives AX = 2345h and DX = 1.
    regs.ax = uint16_t(target);
    regs.dx = uint16_t(uint32_t(target) >> 16);
    return Ok(regs);
}

// AL = 0 reads the attributes into CX, AL = 1 sets them from CL. Of the settable ones only
// read-only and hidden are kept; the others are accepted without effect.
void DosFiles::Attributes(Registers& regs) {
    ResolvedPath r = drives_.Resolve(ReadAsciiz(machine_, regs.ds, regs.dx));
    if (r.error) return Fail(regs, doserr::kPathNotFound);
    if (!r.exists) return Fail(regs, doserr::kFileNotFound);
    std::optional<DirEntry> e = drives_.Stat(r.drive, Parent(r.path), LastName(r.path));
    if (!e) return Fail(regs, doserr::kFileNotFound);
    if (regs.al() == 0) {
        regs.cx = e->attributes;
        return Ok(regs);
    }
    if (regs.al() != 1) return Fail(regs, doserr::kInvalidFunction);
    uint8_t wanted = regs.cl();
    // Being a directory or a volume label is not something a program can switch on.
    if (wanted & (attr::kDirectory | attr::kVolume)) return Fail(regs, doserr::kAccessDenied);
    if (r.outside) return Fail(regs, doserr::kAccessDenied);
    // A directory keeps its read-only state, but the hidden mark below applies to files and
    // directories alike.
    if (!(e->attributes & attr::kDirectory)) {
        drives_.SetDosReadOnly(r, (wanted & attr::kReadOnly) != 0);
    }
    drives_.SetHidden(r.host_path, (wanted & attr::kHidden) != 0);
    return Ok(regs);
}

void DosFiles::DeviceControl(Registers& regs) {
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    switch (regs.al()) {
        case 0x00:  // device information
            // Standard handles that nothing was put on: 0 to 2 are the console, 3 and 4 the serial
            // and printer devices.
            if (regs.bx <= 4 && !f) {
                regs.dx = regs.bx <= 2 ? 0x80D3 : 0x80C0;
                return Ok(regs);
            }
            if (!f) return Fail(regs, doserr::kInvalidHandle);
            // Programs test bit 7 to tell a device from a file: 80D3h and 80C4h have it set, and a
            // drive number does not.
            regs.dx = f->device == 1   ? 0x80D3
                      : f->device != 0 ? 0x80C4
                                       : uint16_t(drives_.current_drive() - 'A');
            return Ok(regs);
        case 0x08:  // removable media: none here
            // BL = 0 means the current drive and needs no check; 1 is A:.
            if (regs.bl() != 0 && !drives_.Mapped(char('A' + regs.bl() - 1)))
                return Fail(regs, doserr::kInvalidDrive);
            // 1 stands for a fixed disk; 0 would mean removable.
            regs.ax = 1;
            return Ok(regs);
        case 0x09:  // remote drive: none here
            if (regs.bl() != 0 && !drives_.Mapped(char('A' + regs.bl() - 1)))
                return Fail(regs, doserr::kInvalidDrive);
            // Bit 12 of DX would mark a remote drive.
            regs.dx = 0;
            return Ok(regs);
        default:
            return Fail(regs, doserr::kInvalidFunction);
    }
}

// Function 45h takes the lowest free handle; 46h (forced) takes the one in CX, 0 to 4 included.
void DosFiles::Duplicate(Registers& regs, bool forced) {
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    if (!f) return Fail(regs, doserr::kInvalidHandle);
    int target = forced ? int(regs.cx) : FreeHandle();
    // Only FreeHandle gives a negative number, as CX is unsigned. So a negative target means a
    // full table, and one beyond the table a bad handle.
    if (target < 0 || target >= int(handles_.size()))
        return Fail(regs, target < 0 ? doserr::kTooManyOpenFiles : doserr::kInvalidHandle);
    // Both entries now share one file position. A file that was on the target is released here and
    // closes if no other handle has it.
    handles_[size_t(target)] = f;
    if (!forced) regs.ax = uint16_t(target);
    return Ok(regs);
}

void DosFiles::CurrentDirectory(Registers& regs) {
    char drive = regs.dl() == 0 ? drives_.current_drive() : char('A' + regs.dl() - 1);
    if (!drives_.Mapped(drive)) return Fail(regs, doserr::kInvalidDrive);
    // The path comes without drive letter or leading backslash, so the root is an empty string.
    // DOS programs provide 64 bytes for it.
    WriteAsciiz(machine_, regs.ds, regs.si, drives_.CurrentDir(drive), 64);
    regs.ax = 0x0100;
    return Ok(regs);
}

// Collects all matches now and leaves only a mark and a search number in the transfer area.
// FindNext finds the search again by that number, so a program can run several searches at once
// with an area for each.
void DosFiles::FindFirst(Registers& regs) {
    Machine& m = machine_;
    uint32_t dta = Linear(dta_segment_, dta_offset_);
    std::string pattern = ReadAsciiz(m, regs.ds, regs.dx);
    size_t cut = pattern.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    // A path that ends in a separator asks for everything in that directory.
    if (name.empty()) name = "*.*";
    if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') && dir[dir.size() - 2] != ':')
        dir.pop_back();
    // A pattern with no directory part searches the current one.
    ResolvedPath r = drives_.Resolve(dir.empty() ? "." : dir);
    if (r.error || !r.exists || (!r.is_directory && !drives_.IsPack(r)))
        return Fail(regs, doserr::kPathNotFound);
    uint8_t mask = regs.cl();
    auto owned = std::make_unique<Search>();
    owned->id = next_search_id_++;
    // After FFFFh the numbers start again at 1, so 0 is not handed out.
    if (next_search_id_ == 0) next_search_id_ = 1;
    if (mask == attr::kVolume) {
        // No volume labels on host drives.
    } else {
        // The directory is listed under its real path when Real gives one, otherwise under the
        // path as resolved.
        std::optional<std::string> real = drives_.Tree(r.drive).Real(r.path);
        for (const DirEntry& e : drives_.List(r.drive, real ? *real : r.path)) {
            // Hidden, system and directory entries show up only if the mask asks for each of those
            // bits; read-only and archive never keep a file out. With mask 10h a hidden directory
            // (12h) leaves bit 02h over and is skipped.
            uint8_t special = e.attributes & (attr::kHidden | attr::kSystem | attr::kDirectory);
            if ((special & ~mask) != 0) continue;
            if (!DosWildcardMatch(name, e.dos_name)) continue;
            owned->matches.push_back(e);
        }
    }
    // Room is made before the new search goes in, so the reference taken below stays valid. A
    // FindNext for the dropped search gets "no more files".
    if (searches_.size() >= kMaxSearches) searches_.erase(searches_.begin());
    searches_.push_back(std::move(owned));
    Search& search = *searches_.back();
    // Written even when nothing matched; a FindNext after that finds the empty search and reports
    // its end.
    m.Write8(dta, kSearchMagic);
    m.Write16(dta + 1, search.id);
    if (search.matches.empty()) {
        // A pattern that matches nothing and a plain name that does not exist have different error
        // codes.
        return Fail(regs, HasWildcards(name) ? doserr::kNoMoreFiles : doserr::kFileNotFound);
    }
    return ReportMatch(regs, search);
}

void DosFiles::FindNext(Registers& regs) {
    uint32_t dta = Linear(dta_segment_, dta_offset_);
    // The transfer area in force now is what counts: a program that moved it has to set it back
    // before it goes on with a search.
    if (machine_.Read8(dta) != kSearchMagic) return Fail(regs, doserr::kNoMoreFiles);
    uint16_t id = machine_.Read16(dta + 1);
    Search* search = nullptr;
    for (auto& s : searches_) {
        if (s->id == id) search = s.get();
    }
    // The number is unknown, for instance because newer searches pushed this one out.
    if (search == nullptr) return Fail(regs, doserr::kNoMoreFiles);
    return ReportMatch(regs, *search);
}

// The search's next match into the disk transfer area.
void DosFiles::ReportMatch(Registers& regs, Search& search) {
    Machine& m = machine_;
    uint32_t dta = Linear(dta_segment_, dta_offset_);
    // next stays where it is, so each further call after the last match fails in the same way.
    if (search.next >= search.matches.size()) return Fail(regs, doserr::kNoMoreFiles);
    const DirEntry& e = search.matches[search.next++];
    // The offsets are those of DOS's find record: attributes at 15h, time at 16h, date at 18h, the
    // size's low and high words at 1Ah and 1Ch, the name at 1Eh.
    m.Write8(dta + 0x15, e.attributes);
    m.Write16(dta + 0x16, e.time);
    m.Write16(dta + 0x18, e.date);
    m.Write16(dta + 0x1A, uint16_t(e.size));
    m.Write16(dta + 0x1C, uint16_t(e.size >> 16));
    // 8 characters, a dot and 3 more make 12; the 13th byte is the NUL.
    std::string dos_name = e.dos_name.substr(0, 12);
    for (size_t i = 0; i < 13; ++i)
        m.Write8(dta + 0x1E + uint32_t(i), i < dos_name.size() ? uint8_t(dos_name[i]) : 0);
    regs.ax = 0;
    return Ok(regs);
}

// The old name is at DS:DX and the new one at ES:DI. Both may lie in different directories of one
// drive, so a rename can also move a file.
void DosFiles::Rename(Registers& regs) {
    std::string from = ReadAsciiz(machine_, regs.ds, regs.dx);
    std::string to = ReadAsciiz(machine_, regs.es, regs.di);
    if (HasWildcards(from) || HasWildcards(to)) return Fail(regs, doserr::kFileNotFound);
    ResolvedPath a = drives_.Resolve(from);
    ResolvedPath b = drives_.Resolve(to);
    if (a.error || b.error) return Fail(regs, doserr::kPathNotFound);
    if (!a.exists) return Fail(regs, doserr::kFileNotFound);
    if (a.drive != b.drive) return Fail(regs, doserr::kNotSameDevice);
    // AL = FFh, this machine's own form: the new name may be an existing file, which is
    // replaced in one step (never a moment without one or the other), and the directory
    // is written out. A read-only file, a directory or a link leading out stays.
    const bool replace = regs.al() == 0xFF;
    if (a.outside || (a.is_directory && replace)) return Fail(regs, doserr::kAccessDenied);
    // Plain DOS refuses a new name that exists. In the replacing form, the file that would be lost
    // has to pass the same tests as one to be deleted.
    if (b.exists) {
        if (!replace || b.outside || b.is_directory) return Fail(regs, doserr::kAccessDenied);
        std::optional<DirEntry> e = drives_.Stat(b.drive, Parent(b.path), LastName(b.path));
        if (e && (e->attributes & attr::kReadOnly)) return Fail(regs, doserr::kAccessDenied);
    }
    if (drives_.Tree(a.drive).Rename(a.path, b.path) != 0) return Fail(regs, doserr::kAccessDenied);
    if (replace) drives_.Tree(b.drive).SyncParent(b.path);
    // Both directories have changed, unless they are the same one.
    drives_.Forget(a.drive, Parent(a.path));
    drives_.Forget(b.drive, Parent(b.path));
    // The mark is kept by path, so it has to be carried over to the new name by hand.
    if (drives_.MarkedHidden(a.host_path)) {
        drives_.SetHidden(a.host_path, false);
        drives_.SetHidden(b.host_path, true);
    }
    return Ok(regs);
}

void DosFiles::FileDateTime(Registers& regs) {
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    if (!f || f->device != 0) return Fail(regs, doserr::kInvalidHandle);
    // Looks the file up by the path it was opened under, since the packed DOS date and time come
    // from the directory entry.
    std::optional<DirEntry> e = drives_.Stat(f->drive, Parent(f->path), LastName(f->path));
    if (!e) return Fail(regs, doserr::kInvalidHandle);
    if (regs.al() == 0) {
        regs.cx = e->time;
        regs.dx = e->date;
        return Ok(regs);
    }
    if (regs.al() != 1) return Fail(regs, doserr::kInvalidFunction);
    // Unpacks DOS's two words. The date holds years since 1980 in bits 9-15, the month in 5-8 and
    // the day in 0-4: 0021h is the first day of January 1980. std::tm counts years from 1900 and
    // months from 0, hence + 80 and - 1.
    std::tm t{};
    t.tm_year = ((regs.dx >> 9) & 0x7F) + 80;
    t.tm_mon = ((regs.dx >> 5) & 0x0F) - 1;
    t.tm_mday = regs.dx & 0x1F;
    t.tm_hour = (regs.cx >> 11) & 0x1F;
    t.tm_min = (regs.cx >> 5) & 0x3F;
    // DOS stores seconds in steps of two.
    t.tm_sec = (regs.cx & 0x1F) * 2;
    // Lets mktime work out whether summer time applied on that day.
    t.tm_isdst = -1;
    drives_.Tree(f->drive).SetModified(f->path, std::mktime(&t));
    return Ok(regs);
}

void DosFiles::QualifiedName(Registers& regs) {
    std::string path = ReadAsciiz(machine_, regs.ds, regs.si);
    size_t cut = path.find_last_of("\\/:");
    std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
    ResolvedPath r;
    // A pattern names no single file, so only its directory is resolved, and the pattern is put
    // back in capitals: C:\DOS\*.txt gives C:\DOS\*.TXT.
    if (HasWildcards(last)) {
        std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
        r = drives_.Resolve(dir);
        // Only a root path already ends in a backslash; it must not get a second one.
        if (!r.error) r.dos_path += (r.dos_path.back() == '\\' ? "" : "\\") + UpperDos(last);
    } else {
        r = drives_.Resolve(path);
        // The name the file really has: a link inside the drive leads to its target.
        if (!r.error) r.dos_path = drives_.TrueDosPath(r);
    }
    if (r.error)
        return Fail(
            regs, r.error == doserr::kInvalidDrive ? doserr::kInvalidDrive : doserr::kPathNotFound);
    // The program's buffer at ES:DI has to hold 128 bytes, the closing NUL among them.
    WriteAsciiz(machine_, regs.es, regs.di, r.dos_path, 128);
    return Ok(regs);
}

void DosFiles::SetHandleCount(Registers& regs) {
    return Ok(regs);  // the table is fixed
}

// The file's data on the disk, as DOS's commit does with its buffers.
void DosFiles::Commit(Registers& regs) {
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    if (!f) {
        // The standard devices have nothing to write out, so the call succeeds.
        if (regs.bx < 5) return Ok(regs);
        return Fail(regs, doserr::kInvalidHandle);
    }
    if (f->device != 0) return Ok(regs);
    // fsync gives EINVAL for a file that cannot be synchronized at all, which is no failure for
    // the program.
    if (::fsync(f->fd) != 0 && errno != EINVAL) return Fail(regs, doserr::kAccessDenied);
    return Ok(regs);
}

// 52 bytes at DS:DX: attributes, three times (left zero), the volume serial number, the
// size, the link count and the file's index. The serial and the index are the host's device
// and inode, so two handles, or two names, of one file tell themselves apart from two files.
void DosFiles::FileInformation(Registers& regs) {
    std::shared_ptr<OpenFile> f = HandleAt(regs.bx);
    if (!f || f->device != 0) return Fail(regs, doserr::kInvalidHandle);
    struct stat st {};
    if (::fstat(f->fd, &st) != 0) return Fail(regs, doserr::kInvalidHandle);
    uint8_t info[52] = {};
    auto put32 = [&info](int at, uint32_t value) {
        // Low byte first, as the PC reads a 32-bit value.
        for (int i = 0; i < 4; ++i) info[at + i] = uint8_t(value >> (8 * i));
    };
    // The host's owner write bit decides: clear means read-only, set means an ordinary file with
    // the archive attribute.
    put32(0, (st.st_mode & 0200) != 0 ? attr::kArchive : attr::kReadOnly);
    // The field has 32 bits, so the two halves of the device number are combined into one.
    put32(28, uint32_t(st.st_dev) ^ uint32_t(uint64_t(st.st_dev) >> 32));
    // For the size and the index, the high half comes before the low one.
    put32(32, uint32_t(uint64_t(st.st_size) >> 32));
    put32(36, uint32_t(st.st_size));
    put32(40, uint32_t(st.st_nlink));
    put32(44, uint32_t(uint64_t(st.st_ino) >> 32));
    put32(48, uint32_t(st.st_ino));
    for (int i = 0; i < 52; ++i) machine_.Write8(Linear(regs.ds, uint16_t(regs.dx + i)), info[i]);
    return Ok(regs);
}

void DosFiles::ParseFileName(Registers& regs) {
    Machine& m = machine_;
    uint8_t flags = regs.al();
    uint16_t si = regs.si;
    auto at = [&](uint16_t off) { return m.Read8(Linear(regs.ds, off)); };
    uint32_t fcb = Linear(regs.es, regs.di);
    // The test for 0 is needed because strchr also finds a string's closing NUL.
    auto is_separator = [](uint8_t c) { return c != 0 && std::strchr(":.;,=+ \t", c) != nullptr; };
    auto is_terminator = [](uint8_t c) {
        // Everything below 21h ends a field: the NUL, the carriage return, other control
        // characters and the space.
        return c < 0x21 || std::strchr("\\/\"[]<>|.:;,=+", c) != nullptr;
    };
    // Bit 0 asks to skip blanks and one separator before the name. A dot is not skipped, as it
    // starts the extension of a name like .TXT.
    if (flags & 0x01) {
        while (at(si) == ' ' || at(si) == '\t') ++si;
        if (is_separator(at(si)) && at(si) != '.') ++si;
        while (at(si) == ' ' || at(si) == '\t') ++si;
    }
    uint8_t result = 0;
    uint8_t c0 = at(si), c1 = at(uint16_t(si + 1));
    // Setting bit 5 makes the letter small, so both cases pass one range test.
    if (c1 == ':' && ((c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z')) {
        char drive = char(c0 & ~0x20);
        m.Write8(fcb, uint8_t(drive - 'A' + 1));
        // The drive number is stored and parsing goes on even for a bad drive; later wildcards do
        // not change the FFh.
        if (!drives_.Mapped(drive)) result = 0xFF;
        si = uint16_t(si + 2);
    } else if (!(flags & 0x02)) {
        // 0 is the current drive. Bit 1 of the flags keeps what the FCB already has.
        m.Write8(fcb, 0);
    }
    // Parses one part into a field of fixed width, padded with blanks. With keep set, a part that
    // is absent leaves the field as it was.
    auto field = [&](uint32_t where, int width, bool keep) {
        bool any = false;
        int i = 0;
        bool star = false;
        std::string out;
        while (i < width && !is_terminator(at(si))) {
            uint8_t c = at(si);
            if (c == '*') {
                star = true;
                ++si;
                break;
            }
            if (c == '?') result = result == 0xFF ? 0xFF : 1;
            out += char((c >= 'a' && c <= 'z') ? c - 32 : c);
            ++si;
            ++i;
            any = true;
        }
        while (!is_terminator(at(si)) && at(si) != '*') ++si;  // the rest of a long part
        if (star) {
            while (int(out.size()) < width) out += '?';
            if (result != 0xFF) result = 1;
            any = true;
        }
        // Bits 2 and 3 of the flags ask for this, so a program can fill in a default name or
        // extension first.
        if (!any && keep) return;
        while (int(out.size()) < width) out += ' ';
        for (int k = 0; k < width; ++k) m.Write8(where + uint32_t(k), uint8_t(out[size_t(k)]));
    };
    field(fcb + 1, 8, (flags & 0x04) != 0);
    // Without a dot there is no extension, and the field is blanked unless bit 3 says to keep it.
    if (at(si) == '.') {
        ++si;
        field(fcb + 9, 3, (flags & 0x08) != 0);
    } else if (!(flags & 0x08)) {
        for (int k = 0; k < 3; ++k) m.Write8(fcb + 9 + uint32_t(k), ' ');
    }
    // Set last, because a program parses the next name on its command line from here.
    regs.si = si;
    regs.set_al(result);
}

}  // namespace pc
