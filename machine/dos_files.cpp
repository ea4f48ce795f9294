// DOS file, directory and drive functions, on host files through the drive map.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "machine/dos.h"
#include "machine/dos_tables.h"
#include "machine/machine.h"

namespace pc {

Dos::~Dos() = default;

namespace {

constexpr size_t kMaxSearches = 64;
constexpr uint8_t kSearchMagic = 0x5A;

// A name DOS takes is at most 127 characters; a longer one (no NUL within 128 bytes)
// comes back as "\x01", which no lookup finds, so the call fails with path not found.
std::string ReadAsciiz(Machine& m, uint16_t seg, uint16_t off, size_t limit = 128) {
    std::string s;
    for (size_t i = 0; i < limit; ++i) {
        uint8_t c = m.Read8(Linear(seg, uint16_t(off + i)));
        if (c == 0) return s;
        s += char(c);
    }
    return "\x01";
}

void WriteAsciiz(Machine& m, uint16_t seg, uint16_t off, const std::string& s, size_t room) {
    size_t n = std::min(s.size(), room - 1);
    for (size_t i = 0; i < n; ++i) m.Write8(Linear(seg, uint16_t(off + i)), uint8_t(s[i]));
    m.Write8(Linear(seg, uint16_t(off + n)), 0);
}

bool HasWildcards(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// Device names reach their devices from any directory, with any extension.
int DeviceOf(const std::string& dos_path) {
    std::string name = dos_path;
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    name = UpperDos(name.substr(0, name.find('.')));
    if (name == "CON") return 1;
    if (name == "NUL") return 2;
    if (name == "AUX" || name == "COM1") return 3;
    if (name == "PRN" || name == "LPT1") return 4;
    return 0;
}

}  // namespace

bool Dos::FileServices(Registers& regs) {
    Machine& m = machine_;
    auto fail = [&regs](uint16_t code) {
        regs.ax = code;
        regs.set_carry(true);
        return true;
    };
    auto ok = [&regs]() {
        regs.set_carry(false);
        return true;
    };
    auto free_handle = [this]() -> int {
        for (int h = 5; h < int(handles_.size()); ++h) {
            if (!handles_[size_t(h)]) return h;
        }
        return -1;
    };
    auto handle_at = [this](uint16_t h) -> std::shared_ptr<OpenFile> {
        if (h >= handles_.size()) return nullptr;
        return handles_[h];
    };
    auto open_device = [&](int device, uint8_t access) {
        int h = free_handle();
        if (h < 0) return fail(doserr::kTooManyOpenFiles);
        auto f = std::make_shared<OpenFile>();
        f->device = device;
        f->access = access;
        handles_[size_t(h)] = f;
        regs.ax = uint16_t(h);
        return ok();
    };

    switch (regs.ah()) {
        case 0x0E: {  // select disk
            drives_->SelectDrive(char('A' + regs.dl()));
            regs.set_al(uint8_t(drives_->DriveCount()));
            return true;
        }
        case 0x19:
            regs.set_al(uint8_t(drives_->current_drive() - 'A'));
            return true;
        case 0x1A:
            dta_segment_ = regs.ds;
            dta_offset_ = regs.dx;
            return true;
        case 0x2F:
            regs.es = dta_segment_;
            regs.bx = dta_offset_;
            return true;
        case 0x36: {  // free disk space
            char drive = regs.dl() == 0 ? drives_->current_drive() : char('A' + regs.dl() - 1);
            struct statvfs vfs {};
            if (!drives_->Mapped(drive) || ::statvfs(drives_->Root(drive).c_str(), &vfs) != 0) {
                regs.ax = 0xFFFF;
                return true;
            }
            // 32 KB clusters, at most 65,535 of them: DOS's 2 GB view of a large disk.
            uint64_t cluster = 32768;
            uint64_t free_clusters = uint64_t(vfs.f_bavail) * vfs.f_frsize / cluster;
            uint64_t total_clusters = uint64_t(vfs.f_blocks) * vfs.f_frsize / cluster;
            regs.ax = 64;
            regs.cx = 512;
            regs.bx = uint16_t(std::min<uint64_t>(free_clusters, 0xFFFE));
            regs.dx = uint16_t(std::min<uint64_t>(total_clusters, 0xFFFE));
            return true;
        }
        case 0x39:
        case 0x3A:
        case 0x3B: {
            std::string path = ReadAsciiz(m, regs.ds, regs.dx);
            if (regs.ah() == 0x3B) {
                uint16_t error = drives_->ChangeDir(path);
                return error ? fail(error == doserr::kInvalidDrive ? doserr::kPathNotFound : error)
                             : ok();
            }
            ResolvedPath r = drives_->Resolve(path);
            if (r.error) return fail(doserr::kPathNotFound);
            if (regs.ah() == 0x39) {
                if (r.exists) return fail(doserr::kAccessDenied);
                if (::mkdir(r.host_path.c_str(), 0777) != 0) return fail(doserr::kAccessDenied);
                return ok();
            }
            if (!r.exists || !r.is_directory) return fail(doserr::kPathNotFound);
            std::string current = std::string(1, r.drive) + ":\\" + drives_->CurrentDir(r.drive);
            if (UpperDos(current) == r.dos_path) return fail(doserr::kCurrentDirectory);
            if (::rmdir(r.host_path.c_str()) != 0) return fail(doserr::kAccessDenied);
            return ok();
        }
        case 0x3C:
        case 0x5B: {  // create, create new
            std::string path = ReadAsciiz(m, regs.ds, regs.dx);
            if (int device = DeviceOf(path)) return open_device(device, 2);
            ResolvedPath r = drives_->Resolve(path);
            if (r.error) return fail(doserr::kPathNotFound);
            if (r.exists && r.is_directory) return fail(doserr::kAccessDenied);
            if (r.exists && regs.ah() == 0x5B) return fail(doserr::kFileExists);
            if (r.exists) {
                std::optional<DirEntry> e =
                    drives_->Stat(r.host_parent, r.host_path.substr(r.host_path.rfind('/') + 1));
                if (e && (e->attributes & attr::kReadOnly)) return fail(doserr::kAccessDenied);
            }
            int h = free_handle();
            if (h < 0) return fail(doserr::kTooManyOpenFiles);
            int fd = ::open(r.host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0) return fail(doserr::kAccessDenied);
            auto f = std::make_shared<OpenFile>();
            f->fd = fd;
            f->host_path = r.host_path;
            f->access = 2;
            handles_[size_t(h)] = f;
            uint8_t attributes = regs.cl();
            drives_->SetHidden(r.host_path, (attributes & attr::kHidden) != 0);
            if (attributes & attr::kReadOnly) drives_->SetDosReadOnly(r.host_path, true);
            regs.ax = uint16_t(h);
            return ok();
        }
        case 0x3D: {  // open
            std::string path = ReadAsciiz(m, regs.ds, regs.dx);
            uint8_t access = regs.al() & 0x07;
            if (access > 2) return fail(doserr::kInvalidAccess);
            if (int device = DeviceOf(path)) return open_device(device, access);
            ResolvedPath r = drives_->Resolve(path);
            if (r.error)
                return fail(r.error == doserr::kInvalidDrive ? doserr::kPathNotFound : r.error);
            if (!r.exists) return fail(doserr::kFileNotFound);
            if (r.is_directory) return fail(doserr::kAccessDenied);
            int h = free_handle();
            if (h < 0) return fail(doserr::kTooManyOpenFiles);
            int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
            if (access != 0) {
                std::optional<DirEntry> e =
                    drives_->Stat(r.host_parent, r.host_path.substr(r.host_path.rfind('/') + 1));
                if (e && (e->attributes & attr::kReadOnly)) return fail(doserr::kAccessDenied);
            }
            int fd = ::open(r.host_path.c_str(), flags | O_CLOEXEC);
            if (fd < 0) return fail(doserr::kAccessDenied);
            auto f = std::make_shared<OpenFile>();
            f->fd = fd;
            f->host_path = r.host_path;
            f->access = access;
            handles_[size_t(h)] = f;
            regs.ax = uint16_t(h);
            return ok();
        }
        case 0x3E: {
            if (regs.bx < 5) return ok();  // the standard devices stay open
            if (!handle_at(regs.bx)) return fail(doserr::kInvalidHandle);
            handles_[regs.bx].reset();
            return ok();
        }
        case 0x3F: {  // read
            std::shared_ptr<OpenFile> f = handle_at(regs.bx);
            if (regs.bx == 0 || (f && f->device == 1)) {
                // The console: a line typed at the keyboard, with echo.
                std::string line;
                while (line.size() + 2 <= regs.cx) {
                    uint16_t code = ReadKeyWaiting();
                    uint8_t c = uint8_t(code);
                    if (c == '\r') {
                        line += "\r\n";
                        static const uint8_t kNewLine[] = {'\r', '\n'};
                        ConsoleWrite(1, kNewLine, 2);
                        break;
                    }
                    if (c == 8) {
                        if (!line.empty()) line.pop_back();
                        continue;
                    }
                    if (c == 0 || c == 0xE0) continue;
                    line += char(c);
                    ConsoleWrite(1, &c, 1);
                }
                for (size_t i = 0; i < line.size(); ++i)
                    m.Write8(Linear(regs.ds, uint16_t(regs.dx + i)), uint8_t(line[i]));
                regs.ax = uint16_t(line.size());
                return ok();
            }
            if (!f || regs.bx < 5) {
                if (regs.bx >= 1 && regs.bx <= 4 && !f) {
                    regs.ax = 0;
                    return ok();
                }
                return fail(doserr::kInvalidHandle);
            }
            if (f->device != 0) {
                regs.ax = 0;
                return ok();
            }
            if (f->access == 1) return fail(doserr::kAccessDenied);
            std::vector<uint8_t> buffer(regs.cx);
            ssize_t n = ::read(f->fd, buffer.data(), buffer.size());
            if (n < 0) return fail(doserr::kAccessDenied);
            const uint32_t start = Linear(regs.ds, regs.dx);
            const bool plain = uint32_t(regs.dx) + uint32_t(n) <= 0x10000 &&
                               (start + uint32_t(n) <= kVideoWindowStart ||
                                start >= kVideoWindowStart + kVideoWindowSize) &&
                               start + uint32_t(n) <= 0xF0000;
            if (plain) {
                // Ordinary memory, no segment wrap: one copy (the bus would do the same).
                std::memcpy(m.mem.data() + start, buffer.data(), size_t(n));
                m.Activity();
            } else {
                for (ssize_t i = 0; i < n; ++i)
                    m.Write8(Linear(regs.ds, uint16_t(regs.dx + i)), buffer[size_t(i)]);
            }
            regs.ax = uint16_t(n);
            return ok();
        }
        case 0x40: {  // write
            std::shared_ptr<OpenFile> f = handle_at(regs.bx);
            std::vector<uint8_t> bytes(regs.cx);
            for (uint16_t i = 0; i < regs.cx; ++i)
                bytes[i] = m.Read8(Linear(regs.ds, uint16_t(regs.dx + i)));
            if (regs.bx == 1 || regs.bx == 2 || (f && f->device == 1)) {
                ConsoleWrite(regs.bx == 2 ? 2 : 1, bytes.data(), bytes.size());
                regs.ax = regs.cx;
                return ok();
            }
            if (regs.bx == 3 || regs.bx == 4 || (f && f->device != 0)) {
                regs.ax = regs.cx;  // AUX, PRN and NUL take everything
                return ok();
            }
            if (!f) return fail(doserr::kInvalidHandle);
            if (f->access == 0) return fail(doserr::kAccessDenied);
            if (regs.cx == 0) {
                // A write of nothing cuts the file at the current position.
                off_t here = ::lseek(f->fd, 0, SEEK_CUR);
                if (here < 0 || ::ftruncate(f->fd, here) != 0) return fail(doserr::kAccessDenied);
                regs.ax = 0;
                return ok();
            }
            ssize_t n = ::write(f->fd, bytes.data(), bytes.size());
            if (n < 0) return fail(doserr::kAccessDenied);
            regs.ax = uint16_t(n);
            return ok();
        }
        case 0x41: {  // delete
            std::string path = ReadAsciiz(m, regs.ds, regs.dx);
            if (HasWildcards(path)) return fail(doserr::kFileNotFound);
            ResolvedPath r = drives_->Resolve(path);
            if (r.error) return fail(doserr::kPathNotFound);
            if (!r.exists) return fail(doserr::kFileNotFound);
            if (r.is_directory) return fail(doserr::kAccessDenied);
            std::optional<DirEntry> e =
                drives_->Stat(r.host_parent, r.host_path.substr(r.host_path.rfind('/') + 1));
            if (e && (e->attributes & attr::kReadOnly)) return fail(doserr::kAccessDenied);
            if (::unlink(r.host_path.c_str()) != 0) return fail(doserr::kAccessDenied);
            drives_->SetHidden(r.host_path, false);
            return ok();
        }
        case 0x42: {  // seek
            std::shared_ptr<OpenFile> f = handle_at(regs.bx);
            if (!f) {
                if (regs.bx < 5) {
                    regs.ax = regs.dx = 0;
                    return ok();
                }
                return fail(doserr::kInvalidHandle);
            }
            if (regs.al() > 2) return fail(doserr::kInvalidFunction);
            if (f->device != 0) {
                regs.ax = regs.dx = 0;
                return ok();
            }
            int32_t distance = int32_t((uint32_t(regs.cx) << 16) | regs.dx);
            int whence = regs.al() == 0 ? SEEK_SET : regs.al() == 1 ? SEEK_CUR : SEEK_END;
            off_t base = regs.al() == 0 ? 0 : ::lseek(f->fd, 0, whence);
            off_t target = base + (regs.al() == 0 ? off_t(uint32_t(distance)) : off_t(distance));
            if (target < 0 || ::lseek(f->fd, target, SEEK_SET) < 0) {
                return fail(doserr::kInvalidFunction);
            }
            regs.ax = uint16_t(target);
            regs.dx = uint16_t(uint32_t(target) >> 16);
            return ok();
        }
        case 0x43: {  // attributes
            std::string path = ReadAsciiz(m, regs.ds, regs.dx);
            ResolvedPath r = drives_->Resolve(path);
            if (r.error) return fail(doserr::kPathNotFound);
            if (!r.exists) return fail(doserr::kFileNotFound);
            std::string name = r.host_path.substr(r.host_path.rfind('/') + 1);
            std::optional<DirEntry> e = drives_->Stat(r.host_parent, name);
            if (!e) return fail(doserr::kFileNotFound);
            if (regs.al() == 0) {
                regs.cx = e->attributes;
                return ok();
            }
            if (regs.al() != 1) return fail(doserr::kInvalidFunction);
            uint8_t wanted = regs.cl();
            if (wanted & (attr::kDirectory | attr::kVolume)) return fail(doserr::kAccessDenied);
            if (!(e->attributes & attr::kDirectory)) {
                drives_->SetDosReadOnly(r.host_path, (wanted & attr::kReadOnly) != 0);
            }
            drives_->SetHidden(r.host_path, (wanted & attr::kHidden) != 0);
            return ok();
        }
        case 0x44: {  // device control
            std::shared_ptr<OpenFile> f = handle_at(regs.bx);
            switch (regs.al()) {
                case 0x00:
                    if (regs.bx <= 4 && !f) {
                        regs.dx = regs.bx <= 2 ? 0x80D3 : 0x80C0;
                        return ok();
                    }
                    if (!f) return fail(doserr::kInvalidHandle);
                    regs.dx = f->device == 1   ? 0x80D3
                              : f->device != 0 ? 0x80C4
                                               : uint16_t(drives_->current_drive() - 'A');
                    return ok();
                case 0x08:  // removable media: none here
                    if (regs.bl() != 0 && !drives_->Mapped(char('A' + regs.bl() - 1)))
                        return fail(doserr::kInvalidDrive);
                    regs.ax = 1;
                    return ok();
                case 0x09:
                    if (regs.bl() != 0 && !drives_->Mapped(char('A' + regs.bl() - 1)))
                        return fail(doserr::kInvalidDrive);
                    regs.dx = 0;
                    return ok();
                default:
                    return fail(doserr::kInvalidFunction);
            }
        }
        case 0x45:
        case 0x46: {  // duplicate a handle, force a duplicate
            std::shared_ptr<OpenFile> f = handle_at(regs.bx);
            if (!f) return fail(doserr::kInvalidHandle);
            int target = regs.ah() == 0x45 ? free_handle() : int(regs.cx);
            if (target < 0 || target >= int(handles_.size()))
                return fail(target < 0 ? doserr::kTooManyOpenFiles : doserr::kInvalidHandle);
            handles_[size_t(target)] = f;
            if (regs.ah() == 0x45) regs.ax = uint16_t(target);
            return ok();
        }
        case 0x47: {  // current directory
            char drive = regs.dl() == 0 ? drives_->current_drive() : char('A' + regs.dl() - 1);
            if (!drives_->Mapped(drive)) return fail(doserr::kInvalidDrive);
            WriteAsciiz(m, regs.ds, regs.si, drives_->CurrentDir(drive), 64);
            regs.ax = 0x0100;
            return ok();
        }
        case 0x4E:
        case 0x4F: {  // find first, find next
            uint32_t dta = Linear(dta_segment_, dta_offset_);
            Search* search = nullptr;
            if (regs.ah() == 0x4E) {
                std::string pattern = ReadAsciiz(m, regs.ds, regs.dx);
                size_t cut = pattern.find_last_of("\\/:");
                std::string dir = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
                std::string name = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
                if (name.empty()) name = "*.*";
                if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') &&
                    dir[dir.size() - 2] != ':')
                    dir.pop_back();
                ResolvedPath r = drives_->Resolve(dir.empty() ? "." : dir);
                if (r.error || !r.exists || !r.is_directory) return fail(doserr::kPathNotFound);
                uint8_t mask = regs.cl();
                auto owned = std::make_unique<Search>();
                owned->id = next_search_id_++;
                if (next_search_id_ == 0) next_search_id_ = 1;
                bool at_root = r.dos_path.size() <= 3;
                if (mask == attr::kVolume) {
                    // No volume labels on host drives.
                } else {
                    for (const DirEntry& e : drives_->List(r.host_path, at_root)) {
                        uint8_t special =
                            e.attributes & (attr::kHidden | attr::kSystem | attr::kDirectory);
                        if ((special & ~mask) != 0) continue;
                        if (!DosWildcardMatch(name, e.dos_name)) continue;
                        owned->matches.push_back(e);
                    }
                }
                if (searches_.size() >= kMaxSearches) searches_.erase(searches_.begin());
                searches_.push_back(std::move(owned));
                search = searches_.back().get();
                m.Write8(dta, kSearchMagic);
                m.Write16(dta + 1, search->id);
                if (search->matches.empty()) {
                    return fail(HasWildcards(name) ? doserr::kNoMoreFiles : doserr::kFileNotFound);
                }
            } else {
                if (m.Read8(dta) != kSearchMagic) return fail(doserr::kNoMoreFiles);
                uint16_t id = m.Read16(dta + 1);
                for (auto& s : searches_) {
                    if (s->id == id) search = s.get();
                }
                if (search == nullptr) return fail(doserr::kNoMoreFiles);
            }
            if (search->next >= search->matches.size()) return fail(doserr::kNoMoreFiles);
            const DirEntry& e = search->matches[search->next++];
            m.Write8(dta + 0x15, e.attributes);
            m.Write16(dta + 0x16, e.time);
            m.Write16(dta + 0x18, e.date);
            m.Write16(dta + 0x1A, uint16_t(e.size));
            m.Write16(dta + 0x1C, uint16_t(e.size >> 16));
            std::string dos_name = e.dos_name.substr(0, 12);
            for (size_t i = 0; i < 13; ++i)
                m.Write8(dta + 0x1E + uint32_t(i), i < dos_name.size() ? uint8_t(dos_name[i]) : 0);
            regs.ax = 0;
            return ok();
        }
        case 0x56: {  // rename
            std::string from = ReadAsciiz(m, regs.ds, regs.dx);
            std::string to = ReadAsciiz(m, regs.es, regs.di);
            if (HasWildcards(from) || HasWildcards(to)) return fail(doserr::kFileNotFound);
            ResolvedPath a = drives_->Resolve(from);
            ResolvedPath b = drives_->Resolve(to);
            if (a.error || b.error) return fail(doserr::kPathNotFound);
            if (!a.exists) return fail(doserr::kFileNotFound);
            if (a.drive != b.drive) return fail(doserr::kNotSameDevice);
            if (b.exists) return fail(doserr::kAccessDenied);
            if (::rename(a.host_path.c_str(), b.host_path.c_str()) != 0)
                return fail(doserr::kAccessDenied);
            if (drives_->MarkedHidden(a.host_path)) {
                drives_->SetHidden(a.host_path, false);
                drives_->SetHidden(b.host_path, true);
            }
            return ok();
        }
        case 0x57: {  // file date and time
            std::shared_ptr<OpenFile> f = handle_at(regs.bx);
            if (!f || f->device != 0) return fail(doserr::kInvalidHandle);
            std::string dir = f->host_path.substr(0, f->host_path.rfind('/'));
            if (dir.empty()) dir = "/";
            std::optional<DirEntry> e =
                drives_->Stat(dir, f->host_path.substr(f->host_path.rfind('/') + 1));
            if (!e) return fail(doserr::kInvalidHandle);
            if (regs.al() == 0) {
                regs.cx = e->time;
                regs.dx = e->date;
                return ok();
            }
            if (regs.al() != 1) return fail(doserr::kInvalidFunction);
            std::tm t{};
            t.tm_year = ((regs.dx >> 9) & 0x7F) + 80;
            t.tm_mon = ((regs.dx >> 5) & 0x0F) - 1;
            t.tm_mday = regs.dx & 0x1F;
            t.tm_hour = (regs.cx >> 11) & 0x1F;
            t.tm_min = (regs.cx >> 5) & 0x3F;
            t.tm_sec = (regs.cx & 0x1F) * 2;
            t.tm_isdst = -1;
            struct utimbuf times {};
            times.actime = times.modtime = std::mktime(&t);
            ::utime(f->host_path.c_str(), &times);
            return ok();
        }
        case 0x60: {  // fully qualified name
            std::string path = ReadAsciiz(m, regs.ds, regs.si);
            std::string name;
            size_t cut = path.find_last_of("\\/:");
            std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
            ResolvedPath r;
            if (HasWildcards(last)) {
                std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
                r = drives_->Resolve(dir);
                if (!r.error)
                    r.dos_path += (r.dos_path.back() == '\\' ? "" : "\\") + UpperDos(last);
            } else {
                r = drives_->Resolve(path);
            }
            if (r.error)
                return fail(r.error == doserr::kInvalidDrive ? doserr::kInvalidDrive
                                                             : doserr::kPathNotFound);
            WriteAsciiz(m, regs.es, regs.di, r.dos_path, 128);
            return ok();
        }
        case 0x29:
            ParseFcbName(regs);
            return true;
        case 0x67:  // handle count: the table is fixed
            return ok();
        default:
            return false;
    }
}

void Dos::ParseFcbName(Registers& regs) {
    Machine& m = machine_;
    uint8_t flags = regs.al();
    uint16_t si = regs.si;
    auto at = [&](uint16_t off) { return m.Read8(Linear(regs.ds, off)); };
    uint32_t fcb = Linear(regs.es, regs.di);
    auto is_separator = [](uint8_t c) { return c != 0 && std::strchr(":.;,=+ \t", c) != nullptr; };
    auto is_terminator = [](uint8_t c) {
        return c < 0x21 || std::strchr("\\/\"[]<>|.:;,=+", c) != nullptr;
    };
    if (flags & 0x01) {
        while (at(si) == ' ' || at(si) == '\t') ++si;
        if (is_separator(at(si)) && at(si) != '.') ++si;
        while (at(si) == ' ' || at(si) == '\t') ++si;
    }
    uint8_t result = 0;
    uint8_t c0 = at(si), c1 = at(uint16_t(si + 1));
    if (c1 == ':' && ((c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z')) {
        char drive = char(c0 & ~0x20);
        m.Write8(fcb, uint8_t(drive - 'A' + 1));
        if (!drives_->Mapped(drive)) result = 0xFF;
        si = uint16_t(si + 2);
    } else if (!(flags & 0x02)) {
        m.Write8(fcb, 0);
    }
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
        if (!any && keep) return;
        while (int(out.size()) < width) out += ' ';
        for (int k = 0; k < width; ++k) m.Write8(where + uint32_t(k), uint8_t(out[size_t(k)]));
    };
    field(fcb + 1, 8, (flags & 0x04) != 0);
    if (at(si) == '.') {
        ++si;
        field(fcb + 9, 3, (flags & 0x08) != 0);
    } else if (!(flags & 0x08)) {
        for (int k = 0; k < 3; ++k) m.Write8(fcb + 9 + uint32_t(k), ' ');
    }
    regs.si = si;
    regs.set_al(result);
}

}  // namespace pc
