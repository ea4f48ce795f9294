/*
 * Translates between DOS paths and host files for the drive letters A to Z, and keeps a current
 * directory for each drive. A DOS path enters through Resolve, which walks it one name at a time,
 * and the ResolvedPath it returns is what the pack, true-path and read-only calls work from. In
 * the other direction Locate picks a drive for a host path and DosPathBeneath translates its
 * names. Both directions share the name tables in names_, which NamesOf fills on first use and
 * rereads when a caller misses a name.
 */
#include "machine/drives.h"

#include <algorithm>
#include <ctime>

#include "machine/dos.h"

namespace pc {

namespace {

// Gives 0 to 25 for a letter of either case ('c' and 'C' both give 2) and -1 for anything else, so
// a caller must rule out -1 before using it as an array index.
int Index(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

// An empty directory stands for the drive's root, so joining to it adds no leading slash and the
// result stays relative to the root.
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (name.empty()) return dir;
    return dir + "/" + name;
}

// Packs local time into the two DOS words, with seconds in steps of two: 13:45:30 gives (13 << 11)
// | (45 << 5) | 15 = 0x6DAF.
void PackTime(time_t t, uint16_t* time, uint16_t* date) {
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900, and the DOS date starts at 1980. Anything earlier becomes midnight
    // on 1 January 1980, since a negative year would spill over the other bits.
    if (local.tm_year < 80) {
        *time = 0;
        *date = (0 << 9) | (1 << 5) | 1;
        return;
    }
    // The year field has seven bits, so 1980 + 127 = 2107 is the last year it holds; month, day
    // and time are kept.
    if (local.tm_year > 207) local.tm_year = 207;
    *time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    *date = uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

}  // namespace

// Either slash separates, and empty parts are dropped, so "\ART\\SUB\" gives "ART" and "SUB". A
// drive prefix would come out as a part of its own, which is why Resolve strips it first.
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
    // C: is set before the mounts are read so that a mount for C replaces it; among mounts for one
    // letter the last wins.
    trees_[2] = std::make_unique<HostTree>("/");
    for (const DriveMount& mount : profile.mounts) {
        int i = Index(mount.letter);
        if (i < 0) continue;
        trees_[size_t(i)] = std::make_unique<HostTree>(mount.host_path);
    }
}

bool Drives::Mapped(char letter) const {
    int i = Index(letter);
    return i >= 0 && trees_[size_t(i)] != nullptr;
}

std::string Drives::Root(char letter) const {
    return Mapped(letter) ? Tree(letter).root() : std::string();
}

// Dereferences without a check: the letter must have passed Mapped.
const HostTree& Drives::Tree(char letter) const {
    return *trees_[size_t(Index(letter))];
}

bool Drives::SelectDrive(char letter) {
    if (!Mapped(letter)) return false;
    current_drive_ = char(Index(letter) + 'A');
    return true;
}

// An empty result means the root, and also comes back for a character that is no drive letter.
std::string Drives::CurrentDir(char letter) const {
    int i = Index(letter);
    return i < 0 ? std::string() : current_[size_t(i)];
}

// Resolve reports no error for a missing last name, so existence is tested here too. A pack is
// accepted as a directory.
uint16_t Drives::ChangeDir(std::string_view dos_path) {
    ResolvedPath r = Resolve(dos_path);
    if (r.error != 0) return r.error;
    if (!r.exists || (!r.is_directory && !IsPack(r))) return doserr::kPathNotFound;
    // "C:\ART\SUB" -> "ART\SUB"
    std::string rest = r.dos_path.size() > 3 ? r.dos_path.substr(3) : "";
    // Only the named drive's directory changes; the current drive stays selected. The DOS form is
    // stored, and Resolve looks it up afresh for each relative path.
    current_[size_t(Index(r.drive))] = rest;
    return 0;
}

// The reference points into names_ and holds until Forget erases that directory's entry.
DirectoryNames& Drives::NamesOf(char letter, const std::string& directory, bool refresh) {
    const auto key = std::make_pair(letter, directory);
    auto it = names_.find(key);
    if (it == names_.end()) {
        // The stored callback keeps this pointer, which stays good because trees_ is filled in the
        // constructor and not changed afterwards.
        const HostTree* tree = &Tree(letter);
        // A name without an extension shows as NAME.EXE when the host may run it.
        it = names_
                 .emplace(key, DirectoryNames([tree, directory](const std::string& name) {
                              return tree->Stat(Join(directory, name)).executable;
                          }))
                 .first;
        refresh = true;
    }
    if (refresh) it->second.SetNames(Tree(letter).Names(directory));
    return it->second;
}

void Drives::Forget(char letter, const std::string& directory) {
    names_.erase(std::make_pair(letter, directory));
}

std::optional<DirEntry> Drives::Stat(char letter, const std::string& directory,
                                     const std::string& host_name) {
    if (!Mapped(letter)) return std::nullopt;
    return Entry(letter, directory, host_name, Tree(letter).Stat(Join(directory, host_name)));
}

// Turns a host stat into what DOS sees, or nothing when the name must not show. List passes in
// stats it fetched together, while Stat fetches a single one.
std::optional<DirEntry> Drives::Entry(char letter, const std::string& directory,
                                      const std::string& host_name, const HostStat& st) {
    const std::string path = Join(directory, host_name);
    if (st.kind == HostStat::Kind::Missing || st.kind == HostStat::Kind::Other) {
        return std::nullopt;  // devices, pipes: not for DOS
    }
    DirEntry e;
    e.host_name = host_name;
    DirectoryNames& names = NamesOf(letter, directory);
    std::optional<std::string> dos =
        names.Has(host_name) ? names.DosNameOf(host_name) : std::nullopt;
    // The cached table may predate the file, so the directory is read once more before falling
    // back to the plain upper-cased name.
    if (!dos) dos = NamesOf(letter, directory, true).DosNameOf(host_name);
    e.dos_name = dos ? *dos : UpperDos(host_name);
    const std::string full = Tree(letter).HostPath(path);
    if (st.kind == HostStat::Kind::Outside) {
        // Listed, but as an empty read-only file that nothing can open.
        e.attributes = attr::kArchive | attr::kReadOnly;
        e.outside = true;
        PackTime(0, &e.time, &e.date);
        return e;
    }
    const bool dir = st.kind == HostStat::Kind::Directory;
    e.attributes = dir ? attr::kDirectory : attr::kArchive;
    // Host dot files show as hidden, in addition to those marked through SetHidden.
    if (host_name.size() > 1 && host_name[0] == '.') e.attributes |= attr::kHidden;
    if (MarkedHidden(full)) e.attributes |= attr::kHidden;
    if (!dir && !st.writable) e.attributes |= attr::kReadOnly;
    // The DOS size field has 32 bits, so a 5 GiB file shows as 4294967295 bytes.
    e.size = dir ? 0 : (st.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(st.size));
    PackTime(st.mtime, &e.time, &e.date);
    return e;
}

std::vector<DirEntry> Drives::List(char letter, const std::string& directory, bool dots) {
    std::vector<DirEntry> entries;
    if (!Mapped(letter)) return entries;
    if (dots && !directory.empty()) {
        for (const char* dots : {".", ".."}) {
            DirEntry e;
            e.dos_name = e.host_name = dots;
            e.attributes = attr::kDirectory;
            PackTime(Tree(letter).Stat(directory).mtime, &e.time, &e.date);
            entries.push_back(e);
        }
    }
    std::vector<std::string> names = Tree(letter).Names(directory);
    // The table gets the names just read, so the Entry calls below can find them without another
    // refresh.
    NamesOf(letter, directory).SetNames(names);
    // The host's order, made stable: by host name.
    std::sort(names.begin(), names.end());
    // Stats are matched to names by index, so the sort has to come before this call.
    const std::vector<HostStat> stats = Tree(letter).StatAll(directory, names);
    for (size_t i = 0; i < names.size(); ++i) {
        std::optional<DirEntry> e = Entry(letter, directory, names[i], stats[i]);
        if (e) entries.push_back(*e);
    }
    return entries;
}

std::vector<DirEntry> Drives::List(const std::string& host_dir, bool at_root) {
    std::optional<std::pair<char, std::string>> where = Locate(host_dir);
    if (!where) return {};
    // Links are resolved first so that the listing uses the same real directory path as Resolve,
    // and with it the same name table.
    std::optional<std::string> real = Tree(where->first).Real(where->second);
    return List(where->first, real ? *real : where->second, !at_root);
}

// Works in two stages: the text is reduced to a list of parts from the root, then each part is
// looked up on the host. A missing last part is no error: error stays 0, exists is false and the
// paths say where it would go.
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
    // Without a leading slash the path continues from that drive's own current directory, so
    // "D:PIC.ANS" starts from the one kept for D:.
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        parts = SplitDosPath(CurrentDir(drive));
    }
    // Dots are worked out on the text before any lookup, so in "X\..\ART" the name X need not
    // exist.
    for (const std::string& part : SplitDosPath(path)) {
        if (part == ".") continue;
        // ".." (and "..." and more dots) climb one level, never above the root.
        if (part.find_first_not_of('.') == std::string::npos) {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    const HostTree& tree = Tree(drive);
    // `host` is the directory reached so far, as the real path beneath the root: a link on
    // the way is followed (inside the drive only), so names are looked up where they are.
    std::string host;
    std::string dos = std::string(1, drive) + ":\\";
    // These values are already the answer for the root itself, when the loop has no parts to walk.
    r.exists = true;
    r.is_directory = true;
    r.path = "";
    r.host_parent = tree.root();
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        DirectoryNames& names = NamesOf(drive, host);
        std::optional<std::string> host_name = names.HostNameOf(parts[i]);
        if (!host_name) host_name = NamesOf(drive, host, true).HostNameOf(parts[i]);
        std::optional<DirEntry> entry;
        if (host_name) entry = Stat(drive, host, *host_name);
        if (!entry) {
            if (!last) {
                r.error = doserr::kPathNotFound;
                r.exists = false;
                return r;
            }
            // A name to be made: DOS cuts it to 8.3; characters DOS refuses fail.
            std::string wanted = parts[i];
            // "longfilename.text" is cut to "longfile" and "tex", giving LONGFILE.TEX.
            size_t dot = wanted.find('.');
            std::string base = wanted.substr(0, dot).substr(0, 8);
            std::string ext = dot == std::string::npos ? "" : wanted.substr(dot + 1).substr(0, 3);
            std::string cut = ext.empty() ? base : base + "." + ext;
            if (!FitEightDotThree(cut)) {
                r.error = doserr::kPathNotFound;
                r.exists = false;
                return r;
            }
            r.host_parent = tree.HostPath(host);
            r.path = Join(host, UpperDos(cut));  // DOS keeps names in upper case
            r.host_path = tree.HostPath(r.path);
            r.dos_path = dos + UpperDos(cut);
            r.exists = false;
            r.is_directory = false;
            return r;
        }
        const std::string here = Join(host, *host_name);
        const bool outside = entry->outside;
        const bool directory = (entry->attributes & attr::kDirectory) != 0;
        // Only a directory or a pack can be passed through. A link leading outside carries no
        // directory attribute, so it does not count as a directory here.
        if (!last && !directory && !tree.IsPack(here)) {
            r.error = doserr::kPathNotFound;
            r.exists = false;
            return r;
        }
        r.host_parent = tree.HostPath(host);
        // The directory's own DOS name is used instead of the typed spelling. The first part needs
        // no backslash because the string starts as "C:\".
        dos += (i == 0 ? "" : "\\") + entry->dos_name;
        r.is_directory = directory;
        r.outside = outside;
        // A link in the last place is not followed: path names the link itself, and TrueDosPath
        // gives what it leads to.
        if (last) {
            r.path = here;
        } else {
            std::optional<std::string> real = tree.Real(here);
            host = real ? *real : here;
        }
    }
    if (parts.empty()) r.path = "";
    r.host_path = tree.HostPath(r.path);
    r.dos_path = dos;
    return r;
}

bool Drives::IsPack(const ResolvedPath& r) const {
    if (r.error || !r.exists || r.is_directory || r.outside || !Mapped(r.drive)) return false;
    return Tree(r.drive).IsPack(r.path);
}

// Unlike IsPack, this lets directories through, since one may lie inside a pack.
bool Drives::InPack(std::string_view dos_path) {
    ResolvedPath r = Resolve(dos_path);
    if (r.error || !r.exists || r.outside || !Mapped(r.drive)) return false;
    return Tree(r.drive).InsidePack(r.path);
}

// An empty string also comes back for a path that fails to resolve, is missing or leads outside,
// so it does not by itself mean the file can be read.
std::string Drives::PackTrouble(std::string_view dos_path) {
    ResolvedPath r = Resolve(dos_path);
    if (r.error || !r.exists || r.outside || !Mapped(r.drive)) return "";
    return Tree(r.drive).PackTrouble(r.path);
}

// The longest root wins: with C: on "/" and D: on "/home/art", a file under the latter belongs to
// D: (length 9 against 1). Drives with equal roots go to the lowest letter.
std::optional<std::pair<char, std::string>> Drives::Locate(const std::string& host_path) const {
    int best = -1;
    size_t best_len = 0;
    std::string beneath;
    for (int i = 0; i < 26; ++i) {
        if (trees_[size_t(i)] == nullptr) continue;
        std::optional<std::string> rest = trees_[size_t(i)]->Beneath(host_path);
        const size_t len = trees_[size_t(i)]->root().size();
        if (rest && (best < 0 || len > best_len)) {
            best = i;
            best_len = len;
            beneath = *rest;
        }
    }
    if (best < 0) return std::nullopt;
    return std::make_pair(char('A' + best), beneath);
}

// Takes host names, spelt exactly, and follows no links itself, so callers pass a path already
// made real. An empty path gives the drive's root, and one unknown name makes the whole result
// empty.
std::optional<std::string> Drives::DosPathBeneath(char letter, const std::string& path) {
    std::string dos = std::string(1, letter) + ":\\";
    std::string host;
    bool first = true;
    for (const std::string& name : SplitDosPath(path)) {
        DirectoryNames& names = NamesOf(letter, host);
        std::optional<std::string> d = names.Has(name) ? names.DosNameOf(name) : std::nullopt;
        if (!d) d = NamesOf(letter, host, true).DosNameOf(name);
        if (!d) return std::nullopt;
        dos += (first ? "" : "\\") + *d;
        first = false;
        host = Join(host, name);
    }
    return dos;
}

std::optional<std::string> Drives::DosPathOf(const std::string& host_path) {
    // The real path: the links on the way resolved by the host, so that the drive is the
    // one holding what the path leads to.
    std::optional<std::string> real = host_os::RealPath(host_path);
    if (!real) return std::nullopt;
    std::optional<std::pair<char, std::string>> where = Locate(*real);
    if (!where) return std::nullopt;
    return DosPathBeneath(where->first, where->second);
}

std::string Drives::TrueDosPath(const ResolvedPath& r) {
    if (r.error || !Mapped(r.drive) || r.outside) return r.dos_path;
    std::optional<std::string> real = Tree(r.drive).Real(r.path);
    if (!real) return r.dos_path;
    std::optional<std::string> dos;
    if (Tree(r.drive).Stat(*real).kind == HostStat::Kind::Missing) {
        // A link to a name not made yet: its directory's DOS path and the name.
        const size_t cut = real->rfind('/');
        const std::string dir = cut == std::string::npos ? "" : real->substr(0, cut);
        const std::string name = cut == std::string::npos ? *real : real->substr(cut + 1);
        std::optional<std::string> parent = DosPathBeneath(r.drive, dir);
        std::optional<std::string> fit = FitEightDotThree(name);
        // A parent that is the root already ends in a backslash. If the name does not fit 8.3, dos
        // stays empty and the path as resolved is returned.
        if (parent && fit) dos = *parent + (parent->back() == '\\' ? "" : "\\") + *fit;
    } else {
        dos = DosPathBeneath(r.drive, *real);
    }
    return dos ? *dos : r.dos_path;
}

// The mark lives only in memory, and Entry looks it up by the string HostPath builds, so host_path
// must be spelt the same way.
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

// Changes the host file's writability, from which Entry derives the read-only attribute. Paths
// with an error or leading outside are left alone, and the caller is not told.
void Drives::SetDosReadOnly(const ResolvedPath& r, bool read_only) {
    if (r.error || !Mapped(r.drive) || r.outside) return;
    Tree(r.drive).SetWritable(r.path, !read_only);
}

}  // namespace pc
