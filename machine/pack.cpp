/*
 * Turns an archive into a listed, read-only tree and hands out the bytes of its members. OpenFile
 * judges a descriptor by its first bytes and name, then returns a recently opened Pack or lists a
 * new one. List walks the headers once and fixes members_ and entry_member_; Read walks the
 * archive again from the start with a fresh Reader, matching entries by number, and fills a cache
 * shared by the packs. Inner feeds a member's bytes back through FromBytes. The cache, the recent
 * list and each Pack have their own mutex.
 */
#include "machine/pack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <list>
#include <map>
#include <utility>

namespace pc::pack {

namespace {

// Member bytes read lately, across packs, least recently used first out.
class MemberCache {
  public:
    // Null on a miss. A hit is spliced to the back of order_, which leaves list iterators valid,
    // so index_ needs no update. The caller shares ownership of the bytes, so a later eviction
    // cannot pull them away.
    Bytes Get(const std::string& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.end(), order_, it->second);
        return it->second->second;
    }
    // `bytes` must not be null. A key already present keeps its old bytes and its place in the
    // order. Something larger than the whole cache is refused, so the newest item can always stay:
    // with 100 MB held, adding 40 MB makes 140, and items go from the front until at most 128 MB
    // remain.
    void Put(const std::string& key, const Bytes& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index_.count(key) != 0 || bytes->size() > kCacheLimit) return;
        order_.emplace_back(key, bytes);
        index_[key] = std::prev(order_.end());
        held_ += bytes->size();
        while (held_ > kCacheLimit && !order_.empty()) {
            held_ -= order_.front().second->size();
            // The index entry goes first, because its key is read from the front node that
            // pop_front destroys.
            index_.erase(order_.front().first);
            order_.pop_front();
        }
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        order_.clear();
        index_.clear();
        held_ = 0;
    }

  private:
    std::mutex mutex_;
    std::list<std::pair<std::string, Bytes>> order_;
    std::map<std::string, std::list<std::pair<std::string, Bytes>>::iterator> index_;
    uint64_t held_ = 0;
};

MemberCache& Members() {
    static MemberCache cache;
    return cache;
}

// Only `text` is folded to lower case, so `tail` must be given in lower case.
bool EndsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(uint8_t(text[text.size() - tail.size() + i])) != tail[i]) return false;
    }
    return true;
}

// "a/b/c" gives "a/b" and "a" gives "", which is what ends the climb through the parents in List.
std::string Parent(std::string_view path) {
    const size_t cut = path.rfind('/');
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

// The formats and filters read. Not mtree (its entries name host files to read) and no
// filter that runs an outside program.
void Support(archive* a) {
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_lzip(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_filter_compress(a);
    archive_read_support_format_zip(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_format_ar(a);
}

std::string ErrorOf(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? text : "unreadable";
}

}  // namespace

// Backslashes are converted first, so one splitting loop handles both separators.
// "C:\GAMES\..\..\A.TXT" becomes "/GAMES/../../A.TXT" once the drive is cut; GAMES is kept, the
// first ".." removes it, the second finds nothing to remove, and "A.TXT" is left.
std::string Confine(std::string_view stored) {
    std::string text(stored);
    for (char& c : text) {
        if (c == '\\') c = '/';
        // The cast keeps bytes of 0x80 and up, as in UTF-8 names, from comparing as negative and
        // being replaced where char is signed.
        if (uint8_t(c) < 0x20 || c == 0x7F) c = '_';
    }
    if (text.size() >= 2 && std::isalpha(uint8_t(text[0])) && text[1] == ':') text.erase(0, 2);
    std::vector<std::string> kept;
    size_t start = 0;
    // The last part sets start to size + 1, which ends the loop. When start equals size the part
    // is empty and is skipped.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (const std::string& part : kept) out += (out.empty() ? "" : "/") + part;
    return out;
}

// `head` may be null when `size` is 0, as Inner passes it to judge by name alone: `starts` tests
// the size before it touches the bytes, and so must any new check here.
bool LooksLikePack(std::string_view name, const uint8_t* head, size_t size) {
    auto starts = [&](std::string_view magic, size_t at = 0) {
        return size >= at + magic.size() &&
               std::equal(magic.begin(), magic.end(), reinterpret_cast<const char*>(head) + at);
    };
    const bool tar_name = EndsWith(name, ".tar") || EndsWith(name, ".tgz") ||
                          EndsWith(name, ".tbz") || EndsWith(name, ".tbz2") ||
                          EndsWith(name, ".txz") || EndsWith(name, ".tzst") ||
                          name.find(".tar.") != std::string_view::npos ||
                          name.find(".TAR.") != std::string_view::npos;
    if (starts("PK\x03\x04") || starts("PK\x05\x06") || starts("PK\x07\x08")) return true;
    // The method name sits at bytes 2 to 6 of the header, for example "-lh5-"; byte 5 may be
    // anything.
    if (size >= 7 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') &&
        head[6] == '-') {
        return true;  // LHA
    }
    if (starts("Rar!\x1A\x07")) return true;
    if (starts("7z\xBC\xAF\x27\x1C")) return true;
    if (starts("MSCF")) return true;
    if (starts("ustar", 257)) return true;
    if (starts("070707") || starts("070701") || starts("070702")) return true;  // cpio
    // A compressed stream is a pack only when its name says tar: foo.ans.gz is one file.
    if (tar_name && (starts("\x1F\x8B") || starts("BZh") ||
                     starts("\xFD"
                            "7zXZ") ||
                     starts("\x28\xB5\x2F\xFD") || starts("LZIP") || starts("\x1F\x9D"))) {
        return true;
    }
    // By name alone: a damaged pack still opens, to say so.
    for (const char* ext : {".zip", ".lzh", ".lha", ".rar", ".7z", ".cab"}) {
        if (EndsWith(name, ext)) return true;
    }
    return tar_name;
}

// An archive being read: from the pack's descriptor (positioned reads, so several readers
// may share it) or from its bytes.
struct Pack::Reader {
    // The pack's bytes win over its descriptor. A failed open does not throw: check `opened`
    // before reading, and take the reason from `a`. The descriptor is borrowed and stays open
    // after the reader is gone. libarchive holds `this` as callback data, so the object must not
    // move, hence the deleted copies.
    explicit Reader(const Pack& pack) : fd(pack.fd_) {
        a = archive_read_new();
        Support(a);
        if (pack.bytes_) {
            opened =
                archive_read_open_memory(a, pack.bytes_->data(), pack.bytes_->size()) == ARCHIVE_OK;
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0) size = st.st_size;
        buffer.resize(64 * 1024);
        archive_read_set_callback_data(a, this);
        archive_read_set_read_callback(a, &Reader::ReadSome);
        archive_read_set_seek_callback(a, &Reader::SeekTo);
        archive_read_set_skip_callback(a, &Reader::Skip);
        opened = archive_read_open1(a) == ARCHIVE_OK;
    }
    ~Reader() { archive_read_free(a); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // pread leaves the descriptor's own offset alone; `position` belongs to this reader. A return
    // of 0 tells libarchive that the file has ended. The block handed out is `buffer` itself,
    // overwritten by the next call.
    static la_ssize_t ReadSome(archive*, void* self, const void** out) {
        auto* r = static_cast<Reader*>(self);
        const ssize_t n = ::pread(r->fd, r->buffer.data(), r->buffer.size(), r->position);
        if (n < 0) return -1;
        r->position += n;
        *out = r->buffer.data();
        return n;
    }
    // Zip and 7z readers look for their directory from the end: with a size of 1000, offset -22
    // from SEEK_END gives 978. A target before the start fails and leaves the position as it was;
    // one past the end is accepted, and the next read then returns 0.
    static la_int64_t SeekTo(archive*, void* self, la_int64_t offset, int whence) {
        auto* r = static_cast<Reader*>(self);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->position : r->size;
        const int64_t target = base + offset;
        if (target < 0) return ARCHIVE_FATAL;
        r->position = target;
        return target;
    }
    static la_int64_t Skip(archive*, void* self, la_int64_t request) {
        auto* r = static_cast<Reader*>(self);
        // Clamped to what is left of the file: at position 900 of 1000, a request for 300 moves
        // 100 and reports 100.
        const int64_t step =
            std::max<int64_t>(0, std::min<int64_t>(request, r->size - r->position));
        r->position += step;
        return step;
    }

    archive* a = nullptr;
    bool opened = false;
    int fd = -1;
    int64_t position = 0;
    int64_t size = 0;
    std::vector<uint8_t> buffer;
};

Pack::Pack(std::string name, int fd, Bytes bytes)
    : name_(std::move(name)), fd_(fd), bytes_(std::move(bytes)) {}

// The pack owns its descriptor from construction on; a pack made from bytes has -1 and closes
// nothing.
Pack::~Pack() {
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<Pack> Pack::FromFile(int fd, std::string name) {
    std::shared_ptr<Pack> pack(new Pack(std::move(name), fd, nullptr));
    struct stat st {};
    ::fstat(fd, &st);
    // Size and modification time are part of the key, so a file changed on disk gets a new key and
    // is not served members cached from its earlier contents.
    pack->key_ = "f:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                 std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                 std::to_string(st.st_mtim.tv_nsec);
    pack->List();
    return pack;
}

std::shared_ptr<Pack> Pack::FromBytes(Bytes bytes, std::string name) {
    // An empty vector instead of null makes Reader take its memory branch; otherwise it would try
    // to read descriptor -1.
    if (!bytes) bytes = std::make_shared<std::vector<uint8_t>>();
    std::shared_ptr<Pack> pack(new Pack(std::move(name), -1, bytes));
    pack->key_ = "m:" + std::to_string(reinterpret_cast<uintptr_t>(bytes.get()));
    pack->List();
    return pack;
}

// Called by the two factories before the pack is handed out. members_ does not change afterwards,
// which is why Find and Names take no lock and pointers into it last as long as the pack.
void Pack::List() {
    Reader reader(*this);
    std::map<std::string, Member> found;
    // Adds a member unless it clashes with what came before: the first of two members of
    // one name stays, and nothing goes beneath a file.
    auto add = [&](Member m) {
        std::string up = Parent(m.path);
        std::vector<std::string> parents;
        while (!up.empty()) {
            parents.push_back(up);
            up = Parent(up);
        }
        // All parents are checked before anything is added, so a refused member leaves no implied
        // directories behind. For "a/b/c.txt" the parents are "a/b" and "a"; if "a" is already a
        // file, the member is dropped.
        for (const std::string& p : parents) {
            auto it = found.find(p);
            if (it != found.end() && !it->second.directory) return;
        }
        auto it = found.find(m.path);
        if (it != found.end()) {
            // A directory first implied by a member's path carries that member's time; its own
            // entry, coming later, corrects it.
            if (it->second.directory && m.directory) it->second.mtime = m.mtime;
            return;
        }
        for (const std::string& p : parents) {
            if (found.count(p) == 0) {
                Member d;
                d.path = p;
                d.directory = true;
                d.mtime = m.mtime;
                found.emplace(p, d);
            }
        }
        found.emplace(m.path, std::move(m));
    };
    if (!reader.opened) {
        problem_ = "damaged pack (" + ErrorOf(reader.a) + ")";
        return;
    }
    archive_entry* entry = nullptr;
    size_t index = 0;
    int rc = ARCHIVE_OK;
    while ((rc = archive_read_next_header(reader.a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        // Counts every header, including those skipped below, because Read finds a member by
        // counting headers the same way.
        const size_t at = index++;
        if (at >= kEntryLimit) {
            problem_ = "more than " + std::to_string(kEntryLimit) + " members: the rest left out";
            break;
        }
        const mode_t type = archive_entry_filetype(entry);
        // Links are left out: nothing in a pack leads anywhere else.
        if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr)
            continue;
        if (type != AE_IFREG && type != AE_IFDIR) continue;
        const char* stored = archive_entry_pathname_utf8(entry);
        if (stored == nullptr) stored = archive_entry_pathname(entry);
        if (stored == nullptr) continue;
        Member m;
        m.path = Confine(stored);
        // Entries such as "./" or ".." come down to the root itself, which has no Member.
        if (m.path.empty()) continue;
        m.directory = type == AE_IFDIR;
        // An undeclared size is recorded as 0, so it passes the early limit check in Read;
        // ReadData applies the limit to the bytes that really arrive.
        m.size = m.directory || !archive_entry_size_is_set(entry)
                     ? 0
                     : uint64_t(std::max<la_int64_t>(0, archive_entry_size(entry)));
        m.mtime = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0;
        m.encrypted = archive_entry_is_encrypted(entry) != 0;
        m.entry = at;
        add(std::move(m));
    }
    if (rc == ARCHIVE_FATAL || rc == ARCHIVE_FAILED) {
        problem_ = "damaged pack (" + ErrorOf(reader.a) + ")";
    }
    members_.reserve(found.size());
    // The map yields paths in order, and the binary searches in Find and Names depend on that.
    for (auto& [path, m] : found) members_.push_back(std::move(m));
    // Entries that are directories, links, duplicates or otherwise left out keep -1. With entries
    // docs/, b.txt, a link and a.txt, members_ is a.txt, b.txt, docs and this table becomes -1, 1,
    // -1, 0.
    entry_member_.assign(index, -1);
    for (size_t i = 0; i < members_.size(); ++i) {
        const Member& m = members_[i];
        // The directory test matters: implied directories have entry 0 by default and would
        // otherwise claim the archive's first entry.
        if (!m.directory && m.entry < entry_member_.size()) entry_member_[m.entry] = int32_t(i);
    }
}

// The match is exact, including case, and the path is not passed through Confine. The root "" has
// no member, so it gives null.
const Member* Pack::Find(std::string_view path) const {
    auto it = std::lower_bound(members_.begin(), members_.end(), path,
                               [](const Member& m, std::string_view p) { return m.path < p; });
    if (it == members_.end() || it->path != path) return nullptr;
    return &*it;
}

// Everything beneath "a" starts with "a/" and so lies in one run of the sorted list. With a, a/b,
// a/b/c and a0, the search starts at a/b, takes "b", passes over "b/c" and stops at a0. An unknown
// directory gives an empty list.
std::vector<std::string> Pack::Names(std::string_view directory) const {
    std::vector<std::string> names;
    const std::string prefix = directory.empty() ? "" : std::string(directory) + "/";
    auto it = std::lower_bound(members_.begin(), members_.end(), prefix,
                               [](const Member& m, const std::string& p) { return m.path < p; });
    for (; it != members_.end(); ++it) {
        if (it->path.compare(0, prefix.size(), prefix) != 0) break;
        const std::string rest = it->path.substr(prefix.size());
        if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return names;
}

Contents Pack::Read(std::string_view path) {
    Contents out;
    const Member* m = Find(path);
    const std::string label = std::string(path);
    if (m == nullptr) {
        out.message = label + ": not in the pack";
        return out;
    }
    if (m->directory) {
        out.status = Status::IsDirectory;
        out.message = label + ": a directory";
        return out;
    }
    if (m->encrypted) {
        out.status = Status::Encrypted;
        out.message = label + " is encrypted: not read";
        return out;
    }
    const std::string too_large = label + " is too large to open from a pack (more than " +
                                  std::to_string(kMemberLimit >> 20) + " MB, or packed more than " +
                                  std::to_string(kRatioLimit) + " to 1)";
    if (m->size > kMemberLimit) {
        out.status = Status::TooLarge;
        out.message = too_large;
        return out;
    }
    // Confine leaves no zero byte in a member's path, so the separator keeps a pack's key and a
    // path from running together into another pair's key.
    const std::string cache_key = key_ + '\0' + label;
    if (Bytes cached = Members().Get(cache_key)) {
        out.status = Status::Ok;
        out.bytes = cached;
        return out;
    }
    // Held for the whole walk, so one thread at a time reads this pack's archive. Cached members
    // were answered above without waiting for it.
    std::lock_guard<std::mutex> lock(mutex_);
    Reader reader(*this);
    if (!reader.opened) {
        out.status = Status::Damaged;
        out.message = name_ + ": damaged pack (" + ErrorOf(reader.a) + ")";
        return out;
    }
    // The archive is read in order: the small members on the way, before the one asked for
    // and after it, are kept too (within kPrefetchLimit), so reading every member of a pack
    // one after another reads it about once, not once a member.
    uint64_t prefetch = kPrefetchLimit;
    archive_entry* entry = nullptr;
    for (size_t i = 0; i < entry_member_.size(); ++i) {
        // Beyond the wanted entry the walk goes on only for prefetching, while any of the
        // allowance is left.
        if (i > m->entry && prefetch == 0) break;
        const int rc = archive_read_next_header(reader.a, &entry);
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            // Damage after the wanted member does not spoil it: `out` already holds its bytes and
            // is returned as it is.
            if (i <= m->entry) {
                out.status = Status::Damaged;
                out.message = label + ": damaged pack (" + ErrorOf(reader.a) + ")";
            }
            return out;
        }
        if (i == m->entry) {
            out = ReadData(reader.a, label, too_large);
            if (out.status != Status::Ok) return out;
            Members().Put(cache_key, out.bytes);
            continue;
        }
        if (entry_member_[i] < 0) continue;
        const Member& other = members_[size_t(entry_member_[i])];
        if (other.encrypted || other.size > kPrefetchMember || other.size > prefetch) continue;
        const std::string other_key = key_ + '\0' + other.path;
        if (Members().Get(other_key)) continue;
        Contents c = ReadData(reader.a, other.path, too_large);
        // A neighbour that fails to read is passed over; only the wanted member decides the
        // result.
        if (c.status != Status::Ok) continue;
        // The bytes read can exceed the declared size that was checked against the allowance, so
        // the subtraction is capped to keep the unsigned count from wrapping.
        prefetch -= std::min<uint64_t>(prefetch, c.bytes->size());
        Members().Put(other_key, c.bytes);
    }
    return out;
}

// Reads the entry whose header was read last. An empty member gives Ok with an empty vector, not
// null. Any negative result, warnings included, discards what was read so far.
Contents Pack::ReadData(::archive* a, const std::string& label, const std::string& too_large) {
    Contents out;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    const int64_t packed_start = archive_filter_bytes(a, -1);
    uint8_t chunk[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            const std::string why = ErrorOf(a);
            // The first letters are left off so that both "Passphrase" and "passphrase",
            // "Encrypted" and "encrypted" match. This catches encryption that shows only when the
            // data is read.
            const bool secret = why.find("assphrase") != std::string::npos ||
                                why.find("ncrypt") != std::string::npos;
            out.status = secret ? Status::Encrypted : Status::Damaged;
            out.message =
                secret ? label + " is encrypted: not read" : label + ": damaged pack (" + why + ")";
            return out;
        }
        // A bomb: more than the bound, or an expansion no picture needs.
        const uint64_t total = bytes->size() + uint64_t(n);
        // Filter -1 counts the raw bytes taken from the source. That count may not have moved
        // since the start, so it is taken as at least 1. With 40 KB packed, the ratio allows 8000
        // KB, so a member reaching 10 MB is refused; below kRatioFloor the ratio is not looked at.
        const int64_t packed = std::max<int64_t>(1, archive_filter_bytes(a, -1) - packed_start);
        if (total > kMemberLimit ||
            (total >= kRatioFloor && total > kRatioLimit * uint64_t(packed))) {
            out.status = Status::TooLarge;
            out.message = too_large;
            return out;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    out.status = Status::Ok;
    out.bytes = bytes;
    return out;
}

std::shared_ptr<Pack> Pack::Inner(std::string_view path) {
    {
        // The lock covers only the search and is released before Read, which takes the same mutex;
        // holding it across that call would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [where, pack] : inner_) {
            if (where == path) return pack;
        }
    }
    const Member* m = Find(path);
    if (m == nullptr || m->directory) return nullptr;
    Contents c = Read(path);
    if (c.status != Status::Ok) {
        // Named as a pack but unreadable: an empty pack that says why.
        if (!LooksLikePack(path, nullptr, 0)) return nullptr;
        auto empty = FromBytes(nullptr, name_ + "/" + std::string(path));
        // Replaces whatever listing zero bytes reported with the reason the member could not be
        // read.
        empty->problem_ = c.message;
        std::lock_guard<std::mutex> lock(mutex_);
        inner_.emplace_back(std::string(path), empty);
        return empty;
    }
    if (!LooksLikePack(path, c.bytes->data(), std::min(c.bytes->size(), kHeadBytes)))
        return nullptr;
    std::shared_ptr<Pack> inner = FromBytes(c.bytes, name_ + "/" + std::string(path));
    // Replaces the key made from the bytes' address with one made from the outer pack's key and
    // the path, so members cached earlier are found again when the same inner pack is reopened. It
    // must be set before the pack is shared, since Read builds its cache keys from it.
    inner->key_ = key_ + '\0' + std::string(path) + '\0';
    std::lock_guard<std::mutex> lock(mutex_);
    inner_.emplace_back(std::string(path), inner);
    return inner;
}

namespace {

// The packs opened lately, by the file's identity: entering a pack lists it once.
struct RecentPacks {
    // A pack pushed out of the list lives on while someone still holds its pointer.
    static constexpr size_t kRecent = 8;
    std::mutex mutex;
    std::list<std::pair<std::string, std::shared_ptr<Pack>>> packs;

    static std::string Key(const struct stat& st) {
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
               std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }
    // Call with the mutex held.
    std::shared_ptr<Pack> Find(const std::string& key) {
        for (auto it = packs.begin(); it != packs.end(); ++it) {
            if (it->first == key) {
                // A hit moves to the back, so the front, which OpenFile drops, is the pack unused
                // for longest.
                packs.splice(packs.end(), packs, it);
                return packs.back().second;
            }
        }
        return nullptr;
    }
};

RecentPacks& Recent() {
    static RecentPacks recent;
    return recent;
}

}  // namespace

// Takes over the descriptor whatever the outcome: it is closed when the file is no pack or is
// already known, and otherwise passes to the new Pack. Only regular files are read, so a pipe or
// device is turned away without taking data from it.
std::shared_ptr<Pack> OpenFile(int fd, std::string name) {
    struct stat st {};
    uint8_t head[kHeadBytes];
    const ssize_t n =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::pread(fd, head, sizeof head, 0) : -1;
    if (n < 0 || !LooksLikePack(name, head, size_t(n))) {
        ::close(fd);
        return nullptr;
    }
    const std::string key = RecentPacks::Key(st);
    RecentPacks& recent = Recent();
    // Held while a new pack is listed, so two threads opening the same file list it once; other
    // openings wait meanwhile.
    std::lock_guard<std::mutex> lock(recent.mutex);
    if (std::shared_ptr<Pack> known = recent.Find(key)) {
        ::close(fd);
        // The known pack keeps the name it was first opened with, and its messages use that one.
        return known;
    }
    std::shared_ptr<Pack> pack = Pack::FromFile(fd, std::move(name));
    recent.packs.emplace_back(key, pack);
    if (recent.packs.size() > RecentPacks::kRecent) recent.packs.pop_front();
    return pack;
}

std::shared_ptr<Pack> OpenedLately(const struct stat& st) {
    RecentPacks& recent = Recent();
    std::lock_guard<std::mutex> lock(recent.mutex);
    return recent.Find(RecentPacks::Key(st));
}

// Only the cached bytes go; open packs keep their listings, and callers keep the bytes they
// already hold.
void ForgetMembers() {
    Members().Clear();
}

// Null means either that the file could not be opened or that it is no pack; the two are not told
// apart.
std::shared_ptr<Pack> OpenPath(const std::string& host_path) {
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return OpenFile(fd, host_path);
}

}  // namespace pc::pack
