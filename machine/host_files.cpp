/*
 * Resolves paths beneath one root directory by walking them name by name on open directory
 * handles, then acts on the last name through the host's "at" calls. The walk's result carries the
 * handle it ended in, so it must live until the call that uses it is done. A walk that fails with
 * -ENOTDIR has tried to go through a regular file; reads then look for a pack at that point and
 * serve its members, while changes are refused as read-only. The tree's int results are negative
 * errno values on failure. The host_os functions at the end are separate helpers for the
 * environment, child processes and pseudo-terminals.
 */
#include "machine/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>

#include "machine/pack.h"

extern char** environ;

namespace pc {

namespace {

// Links followed in one walk before it counts as a loop, as the host itself does.
constexpr int kMaxLinks = 40;

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and "" or "/" gives an empty list. A
// trailing slash therefore leaves no trace in the result. It is a deque because Walk takes names
// from the front and puts the names of link targets back there.
std::deque<std::string> SplitNames(std::string_view path) {
    std::deque<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The path made absolute and "." and ".." dropped, by its spelling alone.
std::string Lexical(std::string_view host_path) {
    // A relative path is taken from the current directory, or from "/" if that cannot be read. For
    // example "/a/./b/../c" becomes "/a/c", and a ".." at the top is dropped. Links are not
    // consulted, so where "b" is a link the result can differ from the place the host would reach.
    std::string path(host_path);
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
    }
    std::vector<std::string> kept;
    for (const std::string& part : SplitNames(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (const std::string& part : kept) out += "/" + part;
    return out.empty() ? "/" : out;
}

// Sole owner of one descriptor, with -1 for none. Moving leaves the source at -1, so each
// descriptor is closed once; the declared move operations also rule out copying.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

}  // namespace

// Where a walk ended: the directory holding the last name (open), the name ("" when the
// path is that directory itself) and the real path beneath the root.
struct HostTree::Walked {
    Fd owned;      // the directory, unless it is the root
    // Valid only while this object lives when it refers to "owned". For the root "owned" stays -1,
    // so that the tree's own handle is not closed with the walk.
    int dir = -1;  // the directory: owned or the root
    std::string name;
    std::string real;
};

// Links in the root itself are resolved here, once, because Beneath later compares by spelling. If
// the root does not exist, the spelled path is kept and root_fd_ ends up -1, which makes each walk
// return -ENOENT.
HostTree::HostTree(const std::string& root) {
    std::optional<std::string> real = host_os::RealPath(root);
    root_ = real ? *real : Lexical(root);
    root_fd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

HostTree::~HostTree() {
    if (root_fd_ >= 0) ::close(root_fd_);
}

// Joins by spelling only: neither "..", links nor existence are looked at. A root of "/" is
// handled apart to avoid a double slash.
std::string HostTree::HostPath(std::string_view path) const {
    if (path.empty()) return root_;
    return root_ == "/" ? "/" + std::string(path) : root_ + "/" + std::string(path);
}

// The root itself gives an empty string, a path outside gives nullopt. The slash after the root's
// length must be checked: with root "/srv/dos", "/srv/dos/x" gives "x", but "/srv/dosbox/x" shares
// the prefix and is still outside.
std::optional<std::string> HostTree::Beneath(std::string_view host_path) const {
    std::string full = Lexical(host_path);
    if (root_ == "/") return full.substr(1);
    if (full == root_) return std::string();
    if (full.compare(0, root_.size(), root_) == 0 && full.size() > root_.size() &&
        full[root_.size()] == '/') {
        return full.substr(root_.size() + 1);
    }
    return std::nullopt;
}

// Keeps a queue of names to do and two parallel stacks, the handles and the names of the
// directories entered so far. A last name that does not exist still counts as success, so that
// callers can create it; those that need it to exist find out from their own call.
int HostTree::Walk(std::string_view path, bool follow_last, Walked* out) const {
    if (root_fd_ < 0) return -ENOENT;
    std::deque<std::string> todo = SplitNames(path);
    std::vector<Fd> opened;  // the directories below the root, outermost first
    std::vector<std::string> names;
    auto top = [&]() { return opened.empty() ? root_fd_ : opened.back().get(); };
    auto real = [&](const std::string& last) {
        std::string r;
        for (const std::string& n : names) r += (r.empty() ? "" : "/") + n;
        if (!last.empty()) r += (r.empty() ? "" : "/") + last;
        return r;
    };
    int links = 0;
    while (!todo.empty()) {
        std::string name = todo.front();
        todo.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            // Going up pops the stack instead of asking the host for "..", so the walk returns to
            // the directory it came through. With an empty stack it stands at the root and can go
            // no higher.
            if (opened.empty()) return -EXDEV;  // above the root
            opened.pop_back();
            names.pop_back();
            continue;
        }
        // Worked out afresh for each name, so after a link is expanded it refers to the last name
        // of the target. In "file/." the name "file" is not last, and must be a directory.
        const bool last = todo.empty();
        struct stat st {};
        if (::fstatat(top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error != ENOENT || !last) return -error;
            // A mode of 0 is neither link nor directory, so the missing name skips the link step
            // and is returned as the last one.
            st.st_mode = 0;  // a last name that does not exist (yet)
        }
        if (S_ISLNK(st.st_mode) && (!last || follow_last)) {
            // Counted over the whole walk, not per name: the 41st link ends it.
            if (++links > kMaxLinks) return -ELOOP;
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(top(), name.c_str(), target, sizeof target - 1);
            if (n <= 0) return n == 0 ? -ENOENT : -errno;
            // readlinkat does not end its text with a zero, which is why one byte was held back
            // above.
            target[n] = '\0';
            std::deque<std::string> parts;
            if (target[0] == '/') {
                // An absolute target is a host path and must lie beneath the root. Beneath removes
                // ".." by spelling, which can be wrong where links are involved, so a target
                // containing "/.." is refused outright. An accepted one restarts the walk from the
                // root with empty stacks.
                std::optional<std::string> inside = Beneath(target);
                if (!inside || std::string_view(target).find("/..") != std::string_view::npos)
                    return -EXDEV;
                opened.clear();
                names.clear();
                parts = SplitNames(*inside);
            } else {
                parts = SplitNames(target);
            }
            // The target's names go before those still to do: in "a/b/c" with b a link to "x/y",
            // the queue becomes x, y, c. A relative target continues from the directory holding
            // the link, since the stacks are left as they are.
            todo.insert(todo.begin(), parts.begin(), parts.end());
            continue;
        }
        if (last) {
            // The number is read before the handle is moved out of the stack; moving does not
            // change it. The other handles close when the walk returns.
            out->dir = top();
            if (!opened.empty()) out->owned = std::move(opened.back());
            out->name = name;
            out->real = real(name);
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) return -ENOTDIR;
        // Should the name have turned into a link since it was examined, O_NOFOLLOW with
        // O_DIRECTORY makes the open fail instead of going where it points.
        const int fd = ::openat(top(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -errno;
        opened.emplace_back(fd);
        names.push_back(name);
    }
    // The path is a directory (the root, or one the walk ended in).
    out->dir = top();
    // Reached for "", or when the names ran out on "." or "..", or on a link to the root. A plain
    // "a" that is a directory does not come here: it is returned above with the name "a", so
    // callers must handle both forms.
    if (!opened.empty()) out->owned = std::move(opened.back());
    out->name.clear();
    out->real = real("");
    return 0;
}

namespace {

// "writable" is the owner's write bit, not whether this process may write. Links and devices
// become Other, and only regular files can be executable.
HostStat FromStat(const struct stat& st) {
    HostStat s;
    s.kind = S_ISDIR(st.st_mode)   ? HostStat::Kind::Directory
             : S_ISREG(st.st_mode) ? HostStat::Kind::File
                                   : HostStat::Kind::Other;
    s.size = uint64_t(st.st_size);
    s.mtime = st.st_mtime;
    s.writable = (st.st_mode & 0200) != 0;
    s.executable = S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
    s.mode = st.st_mode;
    return s;
}

}  // namespace

// The shared pointer keeps the pack alive while a caller uses the result.
struct HostTree::InPack {
    std::shared_ptr<pack::Pack> pack;
    std::string inner;  // the path inside the pack ("" for its root)
};

// Finds the first regular file along the path and tries to open it as a pack; the names after it
// become the inner path. In "games/set.pak/docs/a" the directory "games" is passed, "set.pak" is
// opened and inner is "docs/a". enter_last decides how a path ending in a pack file is seen: as
// the pack's root if true, as an ordinary file if false.
bool HostTree::FindInPack(std::string_view path, bool enter_last, InPack* out) const {
    const std::deque<std::string> names = SplitNames(path);
    std::string prefix;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "." || names[i] == "..") return false;  // the walk's business
        prefix += (prefix.empty() ? "" : "/") + names[i];
        Walked w;
        // Each prefix is walked from the root with links followed, so a pack may be reached
        // through a link, under the same limits as other files.
        if (Walk(prefix, true, &w) != 0) return false;
        struct stat st {};
        const int rc = w.name.empty() ? ::fstat(w.dir, &st)
                                      : ::fstatat(w.dir, w.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        if (rc != 0) return false;
        if (S_ISDIR(st.st_mode)) continue;
        if (!S_ISREG(st.st_mode)) return false;
        const bool last = i + 1 == names.size();
        if (last && !enter_last) return false;
        std::shared_ptr<pack::Pack> pack = pack::OpenedLately(st);
        if (!pack) {
            const int fd = ::openat(w.dir, w.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return false;
            pack = pack::OpenFile(fd, names[i]);
        }
        if (!pack) return false;
        std::string inner;
        for (size_t j = i + 1; j < names.size(); ++j) {
            if (names[j] == ".") continue;
            if (names[j] == "..") return false;
            inner += (inner.empty() ? "" : "/") + names[j];
            const pack::Member* m = pack->Find(inner);
            const bool at_end = j + 1 == names.size();
            // A missing last name still succeeds, leaving the caller to report it; a missing name
            // in the middle fails.
            if (m == nullptr) {
                if (!at_end) return false;
                break;  // a name not in the pack (where a new file would go)
            }
            // A member file with more names after it must itself be a pack. In "a.pak/b.pak/c",
            // inner grows to "b.pak", is emptied when that opens as a nested pack, and ends as
            // "c". If the last name does not open as a pack, inner goes on naming it as a file.
            if (!m->directory && (!at_end || enter_last)) {
                std::shared_ptr<pack::Pack> nested = pack->Inner(inner);
                if (!nested) {
                    if (!at_end) return false;
                    break;
                }
                pack = nested;
                inner.clear();
            }
        }
        out->pack = pack;
        out->inner = inner;
        return true;
    }
    return false;
}

namespace {

// A null member gives the default HostStat, the same answer Stat gives for a missing path. The
// modes carry no write bits, as members cannot be changed.
HostStat MemberStat(const pack::Member* m) {
    HostStat s;
    if (m == nullptr) return s;
    s.kind = m->directory ? HostStat::Kind::Directory : HostStat::Kind::File;
    s.size = m->size;
    s.mtime = m->mtime;
    s.mode = m->directory ? (S_IFDIR | 0555) : (S_IFREG | 0444);
    return s;
}

// A pack's root is described here directly instead of being looked up as a member.
HostStat PackStat(const std::shared_ptr<pack::Pack>& pack, const std::string& inner) {
    if (inner.empty()) {
        HostStat s;
        s.kind = HostStat::Kind::Directory;
        s.mode = S_IFDIR | 0555;
        return s;
    }
    return MemberStat(pack->Find(inner));
}

}  // namespace

// An empty inner path means the last name itself was entered as a pack; "set.pak/docs" leaves
// "docs" and gives false.
bool HostTree::IsPack(std::string_view path) const {
    InPack p;
    return FindInPack(path, true, &p) && p.inner.empty();
}

// Also true for the pack file itself, and for a last name the pack does not hold.
bool HostTree::InsidePack(std::string_view path) const {
    InPack p;
    return FindInPack(path, true, &p);
}

// An empty string means no trouble was found or the path is not in a pack. For a member file the
// contents are read to find out, so this can cost as much as reading it.
std::string HostTree::PackTrouble(std::string_view path) const {
    InPack p;
    if (!FindInPack(path, true, &p)) return "";
    if (p.inner.empty())
        return p.pack->problem().empty() ? "" : p.pack->name() + ": " + p.pack->problem();
    const pack::Member* m = p.pack->Find(p.inner);
    if (m == nullptr || m->directory) return "";
    pack::Contents c = p.pack->Read(p.inner);
    return c.status == pack::Status::Ok ? "" : c.message;
}

// Opens the directory once and examines the names against that handle, avoiding a walk for each.
// Results keep the order of the names, and one that cannot be examined keeps the default HostStat.
std::vector<HostStat> HostTree::StatAll(std::string_view directory,
                                        const std::vector<std::string>& names) const {
    std::vector<HostStat> out(names.size());
    Walked w;
    const int walked = Walk(directory, true, &w);
    Fd dir(walked != 0 ? -1
                       : ::openat(w.dir, w.name.empty() ? "." : w.name.c_str(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Opening with O_DIRECTORY fails for a pack file too, so a pack is looked for before giving
    // up.
    if (dir.get() < 0) {
        InPack p;
        if (!FindInPack(directory, true, &p)) return out;
        for (size_t i = 0; i < names.size(); ++i) {
            out[i] = PackStat(p.pack, p.inner.empty() ? names[i] : p.inner + "/" + names[i]);
        }
        return out;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        struct stat st {};
        if (::fstatat(dir.get(), names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            // A link: followed, or not, by the walk's rules.
            const std::string base(directory);
            out[i] = Stat(base.empty() ? names[i] : base + "/" + names[i]);
        } else {
            out[i] = FromStat(st);
        }
    }
    return out;
}

// A path that leads out of the root or through too many links is Outside, which is distinct from
// missing. A pack file named last is reported as a File, though Names lists it like a directory.
HostStat HostTree::Stat(std::string_view path) const {
    HostStat s;
    Walked w;
    const int error = Walk(path, true, &w);
    if (error == -EXDEV || error == -ELOOP) {
        s.kind = HostStat::Kind::Outside;
        return s;
    }
    if (error == -ENOTDIR) {
        InPack p;
        return FindInPack(path, false, &p) ? PackStat(p.pack, p.inner) : s;
    }
    if (error != 0) return s;
    struct stat st {};
    const int rc = w.name.empty() ? ::fstat(w.dir, &st)
                                  : ::fstatat(w.dir, w.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    if (rc != 0) return s;
    return FromStat(st);
}

std::vector<std::string> HostTree::Names(std::string_view directory) const {
    std::vector<std::string> names;
    const int fd = Open(directory, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        InPack p;
        if (FindInPack(directory, true, &p)) return p.pack->Names(p.inner);
    }
    if (fd < 0) return names;
    // On success the stream owns fd and closedir closes it; only on failure must it be closed
    // here. Names come in the host's order, unsorted.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::string> HostTree::Real(std::string_view path, bool follow_last) const {
    Walked w;
    const int error = Walk(path, follow_last, &w);
    if (error == -ENOTDIR) {
        // Inside a pack: the real path of the pack, and the names inside it as they are.
        InPack p;
        if (!FindInPack(path, false, &p)) return std::nullopt;
        std::deque<std::string> names = SplitNames(path);
        std::string prefix;
        // Lengthens the prefix until it names a regular file, the pack. Only that part is
        // resolved: if "p.pak" links to "store/set.pak", then "p.pak/doc/a" gives
        // "store/set.pak/doc/a".
        while (!names.empty()) {
            prefix += (prefix.empty() ? "" : "/") + names.front();
            names.pop_front();
            if (Stat(prefix).kind == HostStat::Kind::File) break;
        }
        std::optional<std::string> real = Real(prefix);
        if (!real) return std::nullopt;
        for (const std::string& n : names) *real += "/" + n;
        return real;
    }
    if (error != 0) return std::nullopt;
    return w.real;
}

namespace {

// A member's bytes as a sealed in-memory file: reads and seeks work, writes fail.
int OpenMember(const std::shared_ptr<pack::Pack>& pack, const std::string& inner, int flags) {
    // Checked before the member is looked up, so creating a name the pack lacks gives -EROFS, not
    // -ENOENT.
    if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0) return -EROFS;
    if (inner.empty()) return (flags & O_DIRECTORY) != 0 ? -ENOTDIR : -EISDIR;
    const pack::Member* m = pack->Find(inner);
    if (m == nullptr) return -ENOENT;
    // No descriptor stands for a directory in a pack. Names relies on this failure to turn to the
    // pack's own list.
    if (m->directory) return -EISDIR;
    if ((flags & O_DIRECTORY) != 0) return -ENOTDIR;
    pack::Contents c = pack->Read(inner);
    switch (c.status) {
        case pack::Status::Ok:
            break;
        case pack::Status::Encrypted:
            return -EACCES;
        case pack::Status::TooLarge:
            return -EFBIG;
        default:
            return -EIO;
    }
    // The whole member is copied into memory, giving callers an ordinary descriptor. The seals
    // must come after the copying, since they forbid writing, and the position is set back to 0 so
    // that reading begins at the first byte.
    const int fd = ::memfd_create("pack-member", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -errno;
    size_t done = 0;
    while (done < c.bytes->size()) {
        const ssize_t n = ::write(fd, c.bytes->data() + done, c.bytes->size() - done);
        if (n <= 0) {
            ::close(fd);
            return -EIO;
        }
        done += size_t(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

}  // namespace

// Translates only -ENOTDIR, the error a walk gives when it meets a file in mid-path; other errors
// pass through unchanged.
int HostTree::ReadOnlyIfInPack(std::string_view path, int error) const {
    InPack p;
    if (error == -ENOTDIR && FindInPack(path, false, &p)) return -EROFS;
    return error;
}

// If the last name is a link to a missing file beneath the root, the walk ends at the target's
// name, so O_CREAT creates the target there. An empty name opens the directory itself as ".".
int HostTree::Open(std::string_view path, int flags, mode_t mode) const {
    Walked w;
    if (int error = Walk(path, true, &w); error != 0) {
        InPack p;
        if (error != -ENOTDIR || !FindInPack(path, false, &p)) return error;
        return OpenMember(p.pack, p.inner, flags);
    }
    // The last name is no link now; should one appear there meanwhile, it is not followed.
    const int fd = ::openat(w.dir, w.name.empty() ? "." : w.name.c_str(),
                            flags | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd >= 0 ? fd : -errno;
}

// The last link is not followed, so the link is removed and its target stays.
int HostTree::Unlink(std::string_view path) const {
    Walked w;
    if (int error = Walk(path, false, &w); error != 0) return ReadOnlyIfInPack(path, error);
    if (w.name.empty()) return -EISDIR;
    return ::unlinkat(w.dir, w.name.c_str(), 0) == 0 ? 0 : -errno;
}

// Neither last name is followed, so links are renamed or replaced themselves. Both walks must stay
// alive until renameat, as each may own the directory it names.
int HostTree::Rename(std::string_view from, std::string_view to) const {
    Walked a, b;
    if (int error = Walk(from, false, &a); error != 0) return ReadOnlyIfInPack(from, error);
    if (int error = Walk(to, false, &b); error != 0) return ReadOnlyIfInPack(to, error);
    if (a.name.empty() || b.name.empty()) return -EBUSY;
    return ::renameat(a.dir, a.name.c_str(), b.dir, b.name.c_str()) == 0 ? 0 : -errno;
}

// Syncing a file does not by itself make its directory entry durable, so after a create, rename or
// removal the directory needs its own fsync. For a link this is the directory holding the link,
// not the target's.
int HostTree::SyncParent(std::string_view path) const {
    Walked w;
    if (int error = Walk(path, false, &w); error != 0) return error;
    // The walk's directories are O_PATH handles, which cannot be synced: one opened to read.
    const int fd = ::openat(w.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int result = ::fsync(fd) == 0 ? 0 : -errno;
    ::close(fd);
    return result;
}

int HostTree::MakeDirectory(std::string_view path) const {
    Walked w;
    if (int error = Walk(path, false, &w); error != 0) return ReadOnlyIfInPack(path, error);
    if (w.name.empty()) return -EEXIST;
    return ::mkdirat(w.dir, w.name.c_str(), 0777) == 0 ? 0 : -errno;
}

int HostTree::RemoveDirectory(std::string_view path) const {
    Walked w;
    if (int error = Walk(path, false, &w); error != 0) return ReadOnlyIfInPack(path, error);
    if (w.name.empty()) return -EBUSY;
    return ::unlinkat(w.dir, w.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : -errno;
}

int HostTree::SetWritable(std::string_view path, bool writable) const {
    Walked w;
    if (int error = Walk(path, true, &w); error != 0) return ReadOnlyIfInPack(path, error);
    struct stat st {};
    const char* name = w.name.empty() ? "." : w.name.c_str();
    if (::fstatat(w.dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
    // fchmodat without flags follows links, so one that appears after the walk is refused.
    if (S_ISLNK(st.st_mode)) return -ELOOP;
    mode_t mode = st.st_mode & 07777;
    // Not symmetrical: turning writing on sets only the owner's bit, turning it off clears all
    // three. A file of mode 0666 becomes 0444 and then 0644.
    mode = writable ? (mode | 0200) : (mode & ~mode_t(0222));
    return ::fchmodat(w.dir, name, mode, 0) == 0 ? 0 : -errno;
}

int HostTree::SetModified(std::string_view path, time_t when) const {
    Walked w;
    if (int error = Walk(path, true, &w); error != 0) return ReadOnlyIfInPack(path, error);
    // The access time is set along with the modification time, both to whole seconds.
    const timespec times[2] = {{when, 0}, {when, 0}};
    const char* name = w.name.empty() ? "." : w.name.c_str();
    return ::utimensat(w.dir, name, times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

// Free space counts the blocks open to ordinary users, without those reserved for the superuser.
// On failure the outputs are left untouched.
bool HostTree::Space(uint64_t* free_bytes, uint64_t* total_bytes) const {
    struct statvfs vfs {};
    if (root_fd_ < 0 || ::fstatvfs(root_fd_, &vfs) != 0) return false;
    *free_bytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    *total_bytes = uint64_t(vfs.f_blocks) * vfs.f_frsize;
    return true;
}

namespace host_os {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> Environment() {
    std::vector<std::string> vars;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) vars.emplace_back(*e);
    return vars;
}

// Needs the whole path to exist, otherwise nullopt. With a null buffer realpath allocates the
// result, hence the free.
std::optional<std::string> RealPath(const std::string& host_path) {
    char* real = ::realpath(host_path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out = real;
    std::free(real);
    return out;
}

// Returns 0 or a positive error number, unlike the negative ones of HostTree. The program is a
// path and is not searched for in PATH; a null environment means this process's own.
int Start(const std::string& program, const std::vector<std::string>& argv,
          const std::string& directory, pid_t* pid, const std::string& terminal,
          const std::vector<std::string>* environment) {
    // posix_spawn wants writable strings, so copies are made. The pointers refer into them, so the
    // vectors must not change between here and the spawn.
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    std::vector<std::string> vars = environment != nullptr ? *environment : Environment();
    std::vector<char*> env;
    for (std::string& v : vars) env.push_back(v.data());
    env.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!terminal.empty()) {
        // A new session makes the child leader of its own process group, which Stop relies on.
        // Signals go back to their defaults because ignored ones would otherwise be inherited.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // Opened without O_NOCTTY by a session leader, the terminal becomes the child's
        // controlling terminal on Linux. Descriptors 1 and 2 are then copied from 0, so this must
        // come first.
        posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
    }
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    const int error =
        posix_spawn(pid, program.c_str(), &actions, &attributes, pointers.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

// Signals the whole group, so pid must lead one, as a child started with a terminal does. A pid of
// 0 would address this process's own group, hence the check. The wait collects the child so that
// no zombie remains.
void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGHUP);
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// True only while the process is on or ready for a processor (R) or in uninterruptible sleep (D).
// One waiting for input is alive but gives false.
bool Running(pid_t pid) {
    if (pid <= 0) return false;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    // The program's name stands in parentheses and may itself contain ")" or spaces, so the last
    // one is sought. In "12 (a) b) S 1" the state is the S two places after it.
    const char* paren = std::strrchr(text, ')');
    if (paren == nullptr || paren + 2 >= text + n) return false;
    return paren[2] == 'R' || paren[2] == 'D';
}

// Returns the master side, non-blocking, and the path of the other side for Start to open. Failure
// gives -1 and leaves *slave alone.
int OpenTerminal(int rows, int columns, std::string* slave) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return -1;
    const char* name = nullptr;
    if (::grantpt(master) == 0 && ::unlockpt(master) == 0) name = ::ptsname(master);
    if (name == nullptr) {
        ::close(master);
        return -1;
    }
    *slave = name;
    struct winsize size {};
    size.ws_row = uint16_t(rows);
    size.ws_col = uint16_t(columns);
    ::ioctl(master, TIOCSWINSZ, &size);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

pid_t ForegroundOf(int terminal) {
    return terminal >= 0 ? ::tcgetpgrp(terminal) : -1;
}

// True means there is nothing left to wait for. A child can be collected only once: asking again
// for the same pid makes waitpid fail, which is reported as finished with status 0 so that a
// caller's loop ends. An interrupted wait is retried.
bool Finished(pid_t pid, bool block, int* wait_status) {
    for (;;) {
        const pid_t got = ::waitpid(pid, wait_status, block ? 0 : WNOHANG);
        if (got == pid) return true;
        if (got == 0) return false;
        if (errno != EINTR) {
            *wait_status = 0;
            return true;
        }
    }
}

}  // namespace host_os

}  // namespace pc
