// DOS drives on host directories: C: is the host root unless mounted elsewhere, more with
// mounts. Paths resolve case-insensitively through each directory's DOS names, and every
// host access goes through the drive's HostTree (machine/host_files.h): nothing beneath a
// drive is reached through ".." or a symbolic link that leads out of it.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_names.h"
#include "machine/host_files.h"
#include "machine/profile.h"

namespace pc {

namespace attr {
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08;
constexpr uint8_t kDirectory = 0x10, kArchive = 0x20;
}  // namespace attr

struct DirEntry {
    std::string dos_name;
    std::string host_name;
    uint8_t attributes = 0;
    uint32_t size = 0;
    uint16_t time = 0, date = 0;  // DOS packed forms
    bool outside = false;         // a link leading out of the drive (ResolvedPath::outside)
};

struct ResolvedPath {
    uint16_t error = 0;  // a DOS error code; 0 when the path resolved
    char drive = 'C';
    std::string dos_path;     // fully qualified, upper case: "C:\ART\PIC.ANS"
    std::string path;         // beneath the drive's root, host names joined by "/"
    std::string host_path;    // the host file, or where a new one would be made
    std::string host_parent;  // the host directory holding it
    bool exists = false;
    bool is_directory = false;
    // A symbolic link that leads out of the drive (or a loop): it is there, but nothing may
    // be read or written through it, and it is not deleted or renamed either.
    bool outside = false;
};

class Drives {
  public:
    explicit Drives(const Profile& profile);

    bool Mapped(char letter) const;
    std::string Root(char letter) const;   // host directory of a drive's root
    int DriveCount() const { return 26; }  // what "select disk" reports: LASTDRIVE=Z
    char current_drive() const { return current_drive_; }
    bool SelectDrive(char letter);
    // The current directory of a drive without drive and leading backslash ("ART\SUB").
    std::string CurrentDir(char letter) const;
    uint16_t ChangeDir(std::string_view dos_path);

    // Whether a resolved file is a pack: a read-only directory as well (machine/pack.h).
    bool IsPack(const ResolvedPath& r) const;
    // For programs that tell their user why: whether a DOS path is a pack or lies in one,
    // and why it (a pack, or a member of one) cannot be read ("" when it can).
    bool InPack(std::string_view dos_path);
    std::string PackTrouble(std::string_view dos_path);
    // Resolves a DOS path. When the last part does not exist, host_path names where it
    // would be made (with the DOS name as given); missing directories before it fail.
    ResolvedPath Resolve(std::string_view dos_path);
    // The tree of a mapped drive (every host access beneath it goes through it).
    const HostTree& Tree(char letter) const;
    // The listing of a directory beneath a drive, with DOS names and attributes ("." and
    // ".." included below a root).
    std::vector<DirEntry> List(char letter, const std::string& directory, bool dots = true);
    // The same for a host directory, through the drive whose root holds it.
    std::vector<DirEntry> List(const std::string& host_dir, bool at_root);
    std::optional<DirEntry> Stat(char letter, const std::string& directory,
                                 const std::string& host_name);

    // The DOS path of a host file or directory, through the drive whose root holds it (the
    // deepest such root); nothing when no drive holds it. Only the names on the way are
    // looked at, never whole directories.
    std::optional<std::string> DosPathOf(const std::string& host_path);
    // The DOS path a resolved path really leads to, through the symbolic links on the way
    // inside its drive (the path itself when it has none, or leads outside).
    std::string TrueDosPath(const ResolvedPath& r);
    // Files the program made hidden stay hidden from searches for the rest of the run.
    void SetHidden(const std::string& host_path, bool hidden);
    bool MarkedHidden(const std::string& host_path) const;
    void SetDosReadOnly(const ResolvedPath& r, bool read_only);
    // The names of a directory changed through DOS (a file made, deleted or renamed).
    void Forget(char letter, const std::string& directory);

  private:
    DirectoryNames& NamesOf(char letter, const std::string& directory, bool refresh = false);
    std::optional<DirEntry> Entry(char letter, const std::string& directory,
                                  const std::string& host_name, const HostStat& st);
    // The drive whose root holds a host path, and the path beneath it.
    std::optional<std::pair<char, std::string>> Locate(const std::string& host_path) const;
    std::optional<std::string> DosPathBeneath(char letter, const std::string& path);

    std::array<std::unique_ptr<HostTree>, 26> trees_;  // null: not mapped
    std::array<std::string, 26> current_;
    char current_drive_ = 'C';
    std::map<std::pair<char, std::string>, DirectoryNames> names_;
    std::set<std::string> hidden_;
};

// Splits "C:\A\B" into drive and the parts; used by the path functions.
std::vector<std::string> SplitDosPath(std::string_view path);

}  // namespace pc
