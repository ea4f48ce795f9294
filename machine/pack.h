// Packs: archives (ZIP, LHA/LZH, RAR, 7z, tar plain or compressed, CAB, ISO and whatever
// else libarchive reads) seen as read-only directory trees. A pack is listed once; a
// member is read into memory when it is asked for, within kMemberLimit, and kept in a
// cache of kCacheLimit bytes. Member names are confined to the pack's own tree ("..",
// absolute paths, drive letters and backslashes cannot leave it), links are left out and
// never followed, duplicates keep the first. The host files seam (machine/host_files.h)
// shows packs to the DOS file services; other programs may use this interface directly.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct archive;  // libarchive's reader

namespace pc::pack {

// The largest member read into memory; a member declared or found larger is refused.
constexpr uint64_t kMemberLimit = 64ull << 20;
// Member bytes kept in memory between reads, across all packs.
constexpr uint64_t kCacheLimit = 128ull << 20;
// A member this big or more must not expand more than kRatioLimit times its packed bytes.
constexpr uint64_t kRatioFloor = 8ull << 20;
constexpr uint64_t kRatioLimit = 200;
// Small members read on the way to the one asked for, kept for the next reads: each at
// most kPrefetchMember bytes, kPrefetchLimit in all for one read.
constexpr uint64_t kPrefetchMember = 256ull << 10;
constexpr uint64_t kPrefetchLimit = 16ull << 20;
// Entries listed from one pack; the rest are left out.
constexpr size_t kEntryLimit = 65536;

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct Member {
    std::string path;  // beneath the pack's root, names joined by "/"
    bool directory = false;
    uint64_t size = 0;
    time_t mtime = 0;
    bool encrypted = false;
    size_t entry = 0;  // the member's position among the archive's entries
};

enum class Status : uint8_t { Ok, NotFound, IsDirectory, Damaged, Encrypted, TooLarge };

struct Contents {
    Status status = Status::NotFound;
    std::string message;  // why it could not be read, for the user ("is encrypted")
    Bytes bytes;
};

// One pack: opened from a host file descriptor or from bytes already in memory.
class Pack {
  public:
    // Takes the descriptor. `name` is for messages.
    static std::shared_ptr<Pack> FromFile(int fd, std::string name);
    static std::shared_ptr<Pack> FromBytes(Bytes bytes, std::string name);
    ~Pack();
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    const std::string& name() const { return name_; }
    // Empty when the whole pack was listed; otherwise what went wrong ("damaged pack").
    // A damaged pack still lists the members read before the damage.
    const std::string& problem() const { return problem_; }
    // Every member, directories included (those implied by paths too), sorted by path.
    const std::vector<Member>& members() const { return members_; }
    const Member* Find(std::string_view path) const;
    // The names directly inside a directory of the pack ("" is its root).
    std::vector<std::string> Names(std::string_view directory) const;
    // A member's bytes (cached).
    Contents Read(std::string_view path);
    // A pack inside this one (cached while this one lives); null when the member is no pack
    // or cannot be read.
    std::shared_ptr<Pack> Inner(std::string_view path);

  private:
    Pack(std::string name, int fd, Bytes bytes);
    void List();
    struct Reader;
    static Contents ReadData(::archive* a, const std::string& label, const std::string& too_large);

    std::string name_;
    int fd_ = -1;
    Bytes bytes_;
    std::string key_;  // identifies the pack in the member cache
    std::string problem_;
    std::vector<Member> members_;
    std::vector<int32_t> entry_member_;  // by the archive's entry: the file member, or -1
    std::vector<std::pair<std::string, std::shared_ptr<Pack>>> inner_;
    std::mutex mutex_;
};

// A member's name as stored, confined to the pack's tree: backslashes become "/", a drive
// letter and leading slashes are dropped, "." goes, ".." climbs but never above the root,
// control characters become "_". Empty when nothing is left (the member is left out).
std::string Confine(std::string_view stored);

// Whether a file is a pack, by its first bytes (at least 262 for tar; fewer are fine for
// the rest) or, failing that, by its name's extension.
bool LooksLikePack(std::string_view name, const uint8_t* head, size_t size);
constexpr size_t kHeadBytes = 512;

// The pack at a host path (kept open and cached by the file's identity), or null when the
// file is not a pack. The file is reached by the caller (confined); this takes its
// descriptor.
std::shared_ptr<Pack> OpenFile(int fd, std::string name);
// The pack a file of this identity (device, inode, size and time, as from stat) was opened
// as lately, or null: a path walk that already has the file's status need not open it again.
std::shared_ptr<Pack> OpenedLately(const struct stat& st);
// Drops every member kept in memory (for measuring a first open).
void ForgetMembers();
// Opens a host path directly (for programs outside the machine, such as batch tools).
std::shared_ptr<Pack> OpenPath(const std::string& host_path);

}  // namespace pc::pack
