/*
 * Turns the words of the command line into an InputPlan: jobs to render, files skipped with a
 * reason, and failures. PlanInputs first settles whether the output is a directory, since the PNG
 * paths depend on it, then passes each word or line of standard input to the Planner. Directories
 * are walked, and regular files go through File, which unpacks packs, skips what is not art and
 * makes jobs of the rest. Pack members are copied to a scratch directory that the plan owns, so
 * the plan must live until its jobs are done.
 */
#include "render/render_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "machine/pack.h"

namespace fs = std::filesystem;

namespace render {

namespace {

constexpr size_t kHead = pc::pack::kHeadBytes;

bool StartsWith(const unsigned char* head, size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(head, magic.data(), magic.size()) == 0;
}

// `end` must be given in lower case, as only the name's letters are folded.
bool EndsWithIgnoringCase(std::string_view name, std::string_view end) {
    if (name.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i) {
        const char a = name[name.size() - end.size() + i];
        if (std::tolower(static_cast<unsigned char>(a)) != end[i]) return false;
    }
    return true;
}

std::string BaseName(const std::string& path) {
    // Slashes at the end are dropped first, so "art/old/" gives "old" rather than an empty name.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string Join(const std::string& directory, const std::string& name) {
    // An empty directory leaves the name relative; adding a slash would move it to the root.
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// A pack's folder among the outputs: its name without the last extension ("ART.ZIP" gives
// "ART"), so that it never takes the pack's own name beside it.
std::string PackFolder(const std::string& pack_name) {
    const size_t dot = pack_name.find_last_of('.');
    // A name with no dot, or only a leading one, has nothing to cut off and gets ".d" instead:
    // "ART" gives "ART.d", which keeps the folder apart from the pack.
    return dot == std::string::npos || dot == 0 ? pack_name + ".d" : pack_name.substr(0, dot);
}

// NAME.png's companions: NAME.thumb.png, NAME.gif (a PNG named otherwise keeps its name).
std::string Companion(const std::string& png, const std::string& ending) {
    // The length test keeps a file named just ".png" from losing its whole name. "x.ans.png" gives
    // "x.ans.thumb.png" and "x.ans.gif".
    const bool named_png = png.size() > 4 && EndsWithIgnoringCase(png, ".png");
    return (named_png ? png.substr(0, png.size() - 4) : png) + ending;
}

// `head` must have room for kHead bytes; only the returned count of them is set. An empty file and
// one that cannot be read both give 0, and StartsWith then matches nothing because it compares
// sizes first.
size_t ReadHead(const std::string& path, unsigned char* head) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t got = ::read(fd, head, kHead);
    ::close(fd);
    return got > 0 ? size_t(got) : 0;
}

// Works out the output paths and fills the plan. It keeps a reference to the options and a pointer
// to the plan, so both must outlive it. The output directory is remembered by device and inode,
// which lets Walk recognize it under any spelling of its path.
class Planner {
  public:
    Planner(const RenderOptions& options, InputPlan* plan) : options_(options), plan_(plan) {
        struct stat st {};
        if (!options.output.empty() && ::stat(options.output.c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode)) {
            output_directory_ = true;
            output_device_ = st.st_dev;
            output_inode_ = st.st_ino;
        }
    }

    bool output_directory() const { return output_directory_; }
    // Must run before the first Argument, because SinglePng and Walk read output_directory_. The
    // stat afterwards decides, not the error code: the flag is set only if a directory is really
    // there.
    void MakeOutputDirectory() {
        std::error_code ec;
        fs::create_directories(options_.output, ec);
        struct stat st {};
        if (::stat(options_.output.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            output_directory_ = true;
            output_device_ = st.st_dev;
            output_inode_ = st.st_ino;
        }
    }

    // One word of the command line (or a line of standard input).
    void Argument(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (!options_.recursive) {
                AddJob(path, path, SinglePng(path));  // the batch says it is a directory
                return;
            }
            // The absolute, normalized path gives "." and ".." a real name to use. With output
            // directory "out", the input "../art" sends "x/a.ans" to "out/art/x/a.ans.png";
            // without one, the PNGs land beside their files.
            const std::string top = BaseName(fs::absolute(path).lexically_normal().string());
            Walk(path, output_directory_ ? Join(options_.output, top) : path);
            return;
        }
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            AddJob(path, path, SinglePng(path));  // the batch says what is wrong with it
            return;
        }
        const std::string png = SinglePng(path);
        File(path, path, png);
    }

  private:
    // The PNG of a file named on its own: beside it, in the -o directory, or -o itself.
    std::string SinglePng(const std::string& input) const {
        // For "in/a.ans" the three cases give "in/a.ans.png", the output name itself, and
        // "out/a.ans.png".
        if (options_.output.empty()) return input + ".png";
        if (!output_directory_) return options_.output;
        return Join(options_.output, BaseName(input) + ".png");
    }

    // A directory's files in name order, their PNGs beneath `out` in the same places.
    // Names beginning with "." and the -o directory itself are passed over; links to
    // directories are not followed, so a walk always ends.
    void Walk(const std::string& directory, const std::string& out) {
        std::vector<std::string> names;
        std::error_code ec;
        // The calls that take an error code are used so that an unreadable directory becomes an
        // entry in `failed` instead of an exception. An error partway through also drops the names
        // already collected.
        for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
            names.push_back(it->path().filename().string());
        }
        if (ec) {
            plan_->failed.push_back(directory + ": cannot be read");
            return;
        }
        // The system lists a directory in no set order; sorting makes the jobs come out the same
        // on each run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (name.empty() || name[0] == '.') continue;
            const std::string path = Join(directory, name);
            struct stat link {
            }, st{};
            // lstat tells whether the name is a link, stat what it leads to. A link to a regular
            // file is rendered like the file; one that leads nowhere is passed over without a
            // message.
            if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                if (S_ISLNK(link.st_mode)) continue;
                if (output_directory_ && st.st_dev == output_device_ &&
                    st.st_ino == output_inode_) {
                    continue;
                }
                Walk(path, Join(out, name));
                continue;
            }
            if (!S_ISREG(st.st_mode)) continue;
            File(path, path, Join(out, name + ".png"));
        }
    }

    // A regular host file: a pack, something that is not art, or a picture.
    void File(const std::string& path, const std::string& label, const std::string& png) {
        unsigned char head[kHead];
        const size_t size = ReadHead(path, head);
        const std::string name = BaseName(path);
        if (pc::pack::LooksLikePack(name, head, size)) {
            // The folder goes where the PNG would have gone: for "in/ART.ZIP" and PNG
            // "out/ART.ZIP.png" it is "out/ART". If `png` has no slash, npos + 1 wraps to 0 and
            // the directory part is empty, which Join accepts.
            Pack(path, label, Join(png.substr(0, png.find_last_of('/') + 1), PackFolder(name)));
            return;
        }
        const std::string reason = NotArtReason(name, head, size, HasSibling(path));
        if (!reason.empty()) {
            plan_->skipped.push_back(label + ": skipped: " + reason);
            return;
        }
        AddJob(path, label, png);
    }

    // Whether NAME.EXT.gif has NAME.EXT beside it.
    static bool HasSibling(const std::string& path) {
        const size_t dot = path.find_last_of('.');
        const size_t slash = path.find_last_of('/');
        // A dot before the last slash belongs to a directory's name, so the file itself has no
        // extension to take off.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
        struct stat st {};
        return ::stat(path.substr(0, dot).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    // A pack's members, taken out into the scratch directory, their PNGs beneath `out`.
    void Pack(const std::string& path, const std::string& label, const std::string& out) {
        std::shared_ptr<pc::pack::Pack> pack = pc::pack::OpenPath(path);
        if (!pack) {
            plan_->failed.push_back(label + ": cannot be read as a pack");
            return;
        }
        // A pack can open and still report a problem; that is recorded, and the members it does
        // list are processed all the same.
        if (!pack->problem().empty()) plan_->failed.push_back(label + ": " + pack->problem());
        // A numbered folder for each pack keeps members of the same name in different packs from
        // overwriting each other.
        const std::string into = Join(Scratch(), std::to_string(++packs_));
        std::vector<std::string> members;
        for (const pc::pack::Member& member : pack->members()) {
            if (!member.directory) members.push_back(member.path);
        }
        std::sort(members.begin(), members.end());
        for (const std::string& member : members) {
            const std::string member_label = label + "/" + member;
            const std::string leaf = BaseName(member);
            if (leaf.empty() || leaf[0] == '.') continue;
            // A member that fails is recorded and the loop goes on, so one bad member does not
            // cost the rest of the pack.
            pc::pack::Contents contents = pack->Read(member);
            if (contents.status != pc::pack::Status::Ok || !contents.bytes) {
                plan_->failed.push_back(
                    member_label + ": " +
                    (contents.message.empty() ? std::string("cannot be read") : contents.message));
                continue;
            }
            const std::vector<uint8_t>& bytes = *contents.bytes;
            const size_t size = std::min(bytes.size(), kHead);
            if (pc::pack::LooksLikePack(leaf, bytes.data(), size)) {
                plan_->skipped.push_back(member_label + ": skipped: a pack inside a pack");
                continue;
            }
            // The same question as HasSibling, asked of the pack: "a.ans.png" looks for "a.ans".
            // Without a dot, substr keeps the whole name and Find is asked for the member itself,
            // so the second test is what makes the answer false.
            const bool beside = pack->Find(member.substr(0, member.find_last_of('.'))) != nullptr &&
                                member.find_last_of('.') != std::string::npos;
            const std::string reason = NotArtReason(leaf, bytes.data(), size, beside);
            if (!reason.empty()) {
                plan_->skipped.push_back(member_label + ": skipped: " + reason);
                continue;
            }
            const std::string host = Join(into, member);
            std::error_code ec;
            fs::create_directories(fs::path(host).parent_path(), ec);
            std::ofstream file(host, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Closing flushes the buffer, so the stream is tested only afterwards; the test then
            // also catches a failed open and a disk that filled up late.
            file.close();
            if (!file) {
                plan_->failed.push_back(member_label + ": cannot be taken out of the pack");
                continue;
            }
            AddJob(host, member_label, Join(out, member + ".png"));
        }
    }

    const std::string& Scratch() {
        // Made when first needed, so a run without packs creates nothing. mkdtemp replaces the X's
        // inside `pattern` itself, and storing the result in the plan is what gets the directory
        // removed later.
        if (plan_->scratch.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                                  "/kolbrin-render.XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) plan_->scratch = pattern;
        }
        return plan_->scratch;
    }

    void AddJob(const std::string& input, const std::string& label, const std::string& png) {
        RenderJob job;
        job.input = input;
        // The label is set only where it differs from the path, as for a pack's member, whose
        // input is a scratch file the user never named.
        if (label != input) job.label = label;
        job.png = png;
        if (options_.thumbnail_width > 0) job.thumbnail = Companion(png, ".thumb.png");
        if (options_.animate) job.animation = Companion(png, ".gif");
        // One folder is enough for all the outputs, since Companion changes only the ending. A
        // slash at position 0 means the root, which needs no making.
        const size_t slash = png.find_last_of('/');
        if (slash != std::string::npos && slash > 0) {
            std::error_code ec;
            fs::create_directories(png.substr(0, slash), ec);
        }
        plan_->jobs.push_back(std::move(job));
    }

    const RenderOptions& options_;
    InputPlan* plan_;
    bool output_directory_ = false;
    // Device and inode mean something only while output_directory_ is true.
    dev_t output_device_ = 0;
    ino_t output_inode_ = 0;
    int packs_ = 0;
};

}  // namespace

// The scratch files are the inputs of the jobs made from packs, so destroying the plan earlier
// would leave those jobs nothing to read. The error code keeps a failed removal from throwing out
// of the destructor.
InputPlan::~InputPlan() {
    if (scratch.empty()) return;
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// An empty result means the file is to be rendered. Contents are tested before names, so a PNG is
// caught whatever it is called, while ".exe" and ".com" count as programs by name alone.
std::string NotArtReason(const std::string& name, const unsigned char* head, size_t size,
                         bool beside) {
    if (StartsWith(head, size, "\x89PNG\r\n\x1a\n")) {
        return beside && EndsWithIgnoringCase(name, ".png")
                   ? "the PNG kolbrin-render wrote for the file beside it"
                   : "a PNG picture, not art";
    }
    if (StartsWith(head, size, "\xFF\xD8\xFF")) return "a JPEG picture, not art";
    if (StartsWith(head, size, "MZ") || EndsWithIgnoringCase(name, ".exe") ||
        EndsWithIgnoringCase(name, ".com")) {
        return "a program, not art";
    }
    const bool gif = StartsWith(head, size, "GIF87a") || StartsWith(head, size, "GIF89a");
    // For a PNG, `beside` changes only the wording; for a GIF it decides. "a.ans.gif" next to
    // "a.ans" is skipped as our own output, while "show.gif" with no such neighbour goes on as a
    // picture.
    if (gif && beside && EndsWithIgnoringCase(name, ".gif")) {
        return "the animation kolbrin-render wrote for the file beside it";
    }
    if (gif && !EndsWithIgnoringCase(name, ".gif")) return "a GIF picture not named .GIF";
    if (StartsWith(head, size, "<!DOCTYPE html") || StartsWith(head, size, "<html")) {
        return "an HTML page, not art";
    }
    return "";
}

// Returns false only when the output cannot be made a directory; trouble with single inputs goes
// into the plan and the rest carries on.
bool PlanInputs(const RenderOptions& options, std::FILE* names, InputPlan* plan,
                std::string* error) {
    Planner planner(options, plan);
    if (!options.output.empty() && !planner.output_directory()) {
        // With -r or names from standard input, -o can only be a directory: made when
        // missing.
        const bool many =
            options.recursive || options.gallery ||
            std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
        // Otherwise a missing output path is taken as the name of the PNG to write, so nothing is
        // created for it.
        if (many) planner.MakeOutputDirectory();
        if (many && !planner.output_directory()) {
            *error = "-o " + options.output + ": cannot be made a directory";
            return false;
        }
    }
    for (const std::string& word : options.files) {
        if (word != "-") {
            planner.Argument(word);
            continue;
        }
        char* line = nullptr;
        size_t room = 0;
        ssize_t length;
        // getline enlarges and reuses one buffer, which is freed once after the loop; freeing null
        // is harmless if nothing was read. Line ends of either kind are stripped below and blank
        // lines ignored.
        while (names != nullptr && (length = ::getline(&line, &room, names)) >= 0) {
            std::string name(line, size_t(length));
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            if (!name.empty()) planner.Argument(name);
        }
        std::free(line);
    }
    return true;
}

}  // namespace render
