#include "machine/drives.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "machine/dos.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

int Index(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

void PackTime(time_t t, uint16_t* time, uint16_t* date) {
    std::tm local{};
    localtime_r(&t, &local);
    if (local.tm_year < 80) {
        *time = 0;
        *date = (0 << 9) | (1 << 5) | 1;
        return;
    }
    if (local.tm_year > 207) local.tm_year = 207;
    *time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    *date = uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

}  // namespace

std::vector<std::string> SplitDosPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

Drives::Drives(const Profile& profile) {
    roots_[2] = "/";
    for (const DriveMount& mount : profile.mounts) {
        int i = Index(mount.letter);
        if (i < 0) continue;
        std::error_code ec;
        fs::path p = fs::weakly_canonical(fs::absolute(mount.host_path, ec), ec);
        roots_[size_t(i)] = ec ? mount.host_path : p.string();
    }
}

bool Drives::Mapped(char letter) const {
    int i = Index(letter);
    return i >= 0 && !roots_[size_t(i)].empty();
}

std::string Drives::Root(char letter) const {
    int i = Index(letter);
    return i < 0 ? std::string() : roots_[size_t(i)];
}

bool Drives::SelectDrive(char letter) {
    if (!Mapped(letter)) return false;
    current_drive_ = char(Index(letter) + 'A');
    return true;
}

std::string Drives::CurrentDir(char letter) const {
    int i = Index(letter);
    return i < 0 ? std::string() : current_[size_t(i)];
}

uint16_t Drives::ChangeDir(std::string_view dos_path) {
    ResolvedPath r = Resolve(dos_path);
    if (r.error != 0) return r.error;
    if (!r.exists || !r.is_directory) return doserr::kPathNotFound;
    // "C:\ART\SUB" -> "ART\SUB"
    std::string rest = r.dos_path.size() > 3 ? r.dos_path.substr(3) : "";
    current_[size_t(Index(r.drive))] = rest;
    return 0;
}

DirectoryNames& Drives::NamesOf(const std::string& host_dir) {
    return names_[host_dir];
}

void Drives::Refresh(const std::string& host_dir) {
    std::vector<std::string> names, programs;
    std::error_code ec;
    for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        names.push_back(name);
        if (name.find('.') == std::string::npos) {
            struct stat st {};
            if (::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111))
                programs.push_back(name);
        }
    }
    NamesOf(host_dir).Add(names, programs);
}

std::optional<DirEntry> Drives::Stat(const std::string& host_dir, const std::string& host_name) {
    std::string full = JoinHost(host_dir, host_name);
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0) return std::nullopt;
    bool dir = S_ISDIR(st.st_mode);
    if (!dir && !S_ISREG(st.st_mode)) return std::nullopt;  // devices, pipes: not for DOS
    DirEntry e;
    e.host_name = host_name;
    std::optional<std::string> dos = NamesOf(host_dir).DosNameOf(host_name);
    if (!dos) {
        Refresh(host_dir);
        dos = NamesOf(host_dir).DosNameOf(host_name);
    }
    e.dos_name = dos ? *dos : UpperDos(host_name);
    e.attributes = dir ? attr::kDirectory : attr::kArchive;
    if (host_name.size() > 1 && host_name[0] == '.') e.attributes |= attr::kHidden;
    if (MarkedHidden(full)) e.attributes |= attr::kHidden;
    if (!dir && (st.st_mode & 0222) == 0) e.attributes |= attr::kReadOnly;
    e.size = dir ? 0 : (st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(st.st_size));
    PackTime(st.st_mtime, &e.time, &e.date);
    return e;
}

std::vector<DirEntry> Drives::List(const std::string& host_dir, bool at_root) {
    Refresh(host_dir);
    std::vector<DirEntry> entries;
    if (!at_root) {
        for (const char* dots : {".", ".."}) {
            DirEntry e;
            e.dos_name = e.host_name = dots;
            e.attributes = attr::kDirectory;
            struct stat st {};
            if (::stat(host_dir.c_str(), &st) == 0) PackTime(st.st_mtime, &e.time, &e.date);
            entries.push_back(e);
        }
    }
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // The host's order, made stable: by host name.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::optional<DirEntry> e = Stat(host_dir, name);
        if (e) entries.push_back(*e);
    }
    return entries;
}

ResolvedPath Drives::Resolve(std::string_view dos_path) {
    ResolvedPath r;
    std::string path(dos_path);
    while (!path.empty() && (path.back() == ' ')) path.pop_back();
    char drive = current_drive_;
    if (path.size() >= 2 && path[1] == ':') {
        if (Index(path[0]) < 0) {
            r.error = doserr::kInvalidDrive;
            return r;
        }
        drive = char(Index(path[0]) + 'A');
        path = path.substr(2);
    }
    r.drive = drive;
    if (!Mapped(drive)) {
        r.error = doserr::kInvalidDrive;
        return r;
    }
    std::vector<std::string> parts;
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        parts = SplitDosPath(CurrentDir(drive));
    }
    for (const std::string& part : SplitDosPath(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();  // at the root, ".." stays there
            continue;
        }
        // "..." and more dots climb no further than "..".
        if (part.find_first_not_of('.') == std::string::npos) {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    std::string host = Root(drive);
    std::string dos = std::string(1, drive) + ":\\";
    r.exists = true;
    r.is_directory = true;
    r.host_parent = host;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::optional<std::string> host_name = NamesOf(host).HostNameOf(parts[i]);
        if (!host_name) {
            Refresh(host);
            host_name = NamesOf(host).HostNameOf(parts[i]);
        }
        std::optional<DirEntry> entry;
        if (host_name) entry = Stat(host, *host_name);
        if (!entry) {
            if (!last) {
                r.error = doserr::kPathNotFound;
                r.exists = false;
                return r;
            }
            // A name to be made: DOS cuts it to 8.3; characters DOS refuses fail.
            std::string wanted = parts[i];
            size_t dot = wanted.find('.');
            std::string base = wanted.substr(0, dot).substr(0, 8);
            std::string ext = dot == std::string::npos ? "" : wanted.substr(dot + 1).substr(0, 3);
            std::string cut = ext.empty() ? base : base + "." + ext;
            if (!FitEightDotThree(cut)) {
                r.error = doserr::kPathNotFound;
                r.exists = false;
                return r;
            }
            r.host_parent = host;
            r.host_path = JoinHost(host, UpperDos(cut));  // DOS keeps names in upper case
            r.dos_path = dos + UpperDos(cut);
            r.exists = false;
            r.is_directory = false;
            return r;
        }
        if (!last && !(entry->attributes & attr::kDirectory)) {
            r.error = doserr::kPathNotFound;
            r.exists = false;
            return r;
        }
        r.host_parent = host;
        host = JoinHost(host, *host_name);
        dos += (i == 0 ? "" : "\\") + entry->dos_name;
        r.is_directory = (entry->attributes & attr::kDirectory) != 0;
    }
    r.host_path = host;
    r.dos_path = dos;
    return r;
}

std::optional<std::string> Drives::DosPathOf(const std::string& host_path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(host_path, ec), ec);
    if (ec) return std::nullopt;
    std::string full = p.string();
    int best = -1;
    size_t best_len = 0;
    for (int i = 0; i < 26; ++i) {
        const std::string& root = roots_[size_t(i)];
        if (root.empty()) continue;
        bool inside = root == "/" || full == root ||
                      (full.compare(0, root.size(), root) == 0 && full.size() > root.size() &&
                       full[root.size()] == '/');
        if (inside && (best < 0 || root.size() > best_len)) {
            best = i;
            best_len = root.size();
        }
    }
    if (best < 0) return std::nullopt;
    std::string root = roots_[size_t(best)];
    std::string rest = full.substr(root == "/" ? 1 : root.size());
    std::string dos = std::string(1, char('A' + best)) + ":\\";
    std::string host = root;
    bool first = true;
    for (const fs::path& part : fs::path(rest)) {
        std::string name = part.string();
        if (name.empty() || name == "/") continue;
        std::optional<DirEntry> e = Stat(host, name);
        if (!e) return std::nullopt;
        dos += (first ? "" : "\\") + e->dos_name;
        first = false;
        host = JoinHost(host, name);
    }
    return dos;
}

void Drives::SetHidden(const std::string& host_path, bool hidden) {
    if (hidden) {
        hidden_.insert(host_path);
    } else {
        hidden_.erase(host_path);
    }
}

bool Drives::MarkedHidden(const std::string& host_path) const {
    return hidden_.count(host_path) != 0;
}

void Drives::SetDosReadOnly(const std::string& host_path, bool read_only) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0) return;
    mode_t mode = st.st_mode & 07777;
    mode = read_only ? (mode & ~mode_t(0222)) : (mode | 0200);
    ::chmod(host_path.c_str(), mode);
}

}  // namespace pc
