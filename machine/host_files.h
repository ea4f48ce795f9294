// The machine's one seam to the host's operating system: files and directories, running
// programs and the environment. Files are reached only beneath a drive's root: a path is
// walked one name at a time from the root's open directory, ".." never climbs above it, and
// a symbolic link is followed only while it stays beneath it (a relative link, or an
// absolute one into the root). A path that would leave the root fails with EXDEV.
// A pack (machine/pack.h) is a file and also a read-only directory: "ART/PACK.ZIP/SUB/X.ANS"
// reaches a member, opened as a sealed in-memory file; whatever would change a pack fails
// with EROFS.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What a name beneath the root is, its links followed.
struct HostStat {
    enum class Kind : uint8_t { Missing, File, Directory, Other, Outside };
    Kind kind = Kind::Missing;  // Outside: a link that leads out of the root, or a loop
    uint64_t size = 0;
    time_t mtime = 0;
    bool writable = false;    // the owner may write it
    bool executable = false;  // a file with an execute bit
    mode_t mode = 0;
};

// One directory tree the machine may reach: a drive's root. Paths are relative to the root,
// host names separated by "/" ("" is the root itself).
class HostTree {
  public:
    explicit HostTree(const std::string& root);
    ~HostTree();
    HostTree(const HostTree&) = delete;
    HostTree& operator=(const HostTree&) = delete;

    bool usable() const { return root_fd_ >= 0; }
    // The root's real host path ("/" for the host's own root).
    const std::string& root() const { return root_; }
    // root + "/" + path, for messages and for programs that are given host paths.
    std::string HostPath(std::string_view path) const;
    // The path beneath the root that a host path names, taken as it is spelt (after making
    // it absolute and dropping "." and ".."); nothing when it lies outside.
    std::optional<std::string> Beneath(std::string_view host_path) const;

    HostStat Stat(std::string_view path) const;
    // Stat of each name in one directory (the directory walked once).
    std::vector<HostStat> StatAll(std::string_view directory,
                                  const std::vector<std::string>& names) const;
    // The host names of a directory, without "." and "..", in the host's order.
    std::vector<std::string> Names(std::string_view directory) const;
    // The real path beneath the root that a path leads to, its links followed (the last one
    // too when follow_last); nothing when it leads outside or does not resolve.
    std::optional<std::string> Real(std::string_view path, bool follow_last = true) const;

    // As open(2), with links followed only inside: a file descriptor, or -errno.
    int Open(std::string_view path, int flags, mode_t mode = 0666) const;
    // These act on the last name itself (a link, not its target) and return 0 or -errno.
    int Unlink(std::string_view path) const;
    int Rename(std::string_view from, std::string_view to) const;
    // Writes the directory that holds the last name out to the disk (after a rename, so
    // the new name survives a crash): 0 or -errno.
    int SyncParent(std::string_view path) const;
    int MakeDirectory(std::string_view path) const;
    int RemoveDirectory(std::string_view path) const;
    // These act on what the path leads to.
    int SetWritable(std::string_view path, bool writable) const;
    int SetModified(std::string_view path, time_t when) const;
    // Bytes free for an ordinary user and in all, on the root's file system.
    bool Space(uint64_t* free_bytes, uint64_t* total_bytes) const;

    // Whether a file beneath the root, or a member of a pack, is itself a pack.
    bool IsPack(std::string_view path) const;
    // Whether a path is a pack or goes into one (and so is read-only).
    bool InsidePack(std::string_view path) const;
    // Why a pack, or a member of one, cannot be read: "" when it can, or the path goes
    // through no pack.
    std::string PackTrouble(std::string_view path) const;

  private:
    struct Walked;
    struct InPack;
    // The pack a path goes into and the rest of the path inside it; with enter_last, a
    // path that ends on a pack is its root.
    bool FindInPack(std::string_view path, bool enter_last, InPack* out) const;
    // EROFS for a path into a pack, else the walk's error.
    int ReadOnlyIfInPack(std::string_view path, int error) const;
    int Walk(std::string_view path, bool follow_last, Walked* out) const;

    std::string root_;
    int root_fd_ = -1;
};

// Programs and the environment.
namespace host_os {
// A host variable, or nothing.
std::optional<std::string> Variable(const char* name);
// Every host variable as NAME=VALUE, in the host's order.
std::vector<std::string> Environment();
// The host path, made absolute, with its links resolved; nothing when it does not exist.
std::optional<std::string> RealPath(const std::string& host_path);
// Starts a host program (argv[0] included in argv) in a host directory ("" for the
// current one): 0 and the process, or an errno value. With a terminal (a device path), the
// program gets a session of its own with that terminal as its controlling terminal and its
// three standard handles, and default signal handling; `environment` replaces the host's.
int Start(const std::string& program, const std::vector<std::string>& argv,
          const std::string& directory, pid_t* pid, const std::string& terminal = "",
          const std::vector<std::string>* environment = nullptr);
// Waits for a started program: true with its wait status once it has ended; with `block`
// false, false at once while it still runs.
bool Finished(pid_t pid, bool block, int* wait_status);
// Ends a started program and its session (hang-up, then kill) and waits for it.
void Stop(pid_t pid);
// True while the process is running rather than waiting (for input, or for a child).
bool Running(pid_t pid);
// A new pseudo-terminal of rows x columns: its master side (non-blocking), with the slave's
// device path in *slave; -1 when the host has none.
int OpenTerminal(int rows, int columns, std::string* slave);
// The process group in the foreground of a terminal, or -1.
pid_t ForegroundOf(int terminal);
}  // namespace host_os

}  // namespace pc
