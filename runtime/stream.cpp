/*
 * Puts buffered C streams on top of the handle functions. Bytes written collect in a stream until
 * 512 are waiting or something forces them out, and reads fetch up to 512 at a time. Nearly all
 * input passes through fgetc and output through fputc, which switch a stream between reading and
 * writing by emptying the other buffer first. Opened streams belong to one list until fclose
 * destroys them; the three standard streams are separate objects that live as long as the process.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/io.h"
#include "runtime/stdio.h"

namespace rt {

// At most one of the two buffers holds live bytes at a time: fgetc flushes out before it refills,
// and fputc drops in before it stores. While in has unread bytes, the DOS position is ahead of the
// caller's; while out has bytes, it is behind.
struct FILE {
    int handle = -1;
    bool readable = false, writable = false, append = false;
    bool at_eof = false, failed = false;
    bool console = false;     // standard output and error: written straight through
    std::vector<uint8_t> in;  // read-ahead
    size_t in_pos = 0;
    std::vector<uint8_t> out;  // written, not yet passed to DOS
    // One byte given back by ungetc, or -1 for none; fgetc hands it out before anything else.
    int pushed_back = -1;
};

namespace {

constexpr size_t kBufferSize = 512;
constexpr size_t kMaxStreams = 20;

// The list owns the streams, and callers hold plain pointers. Each FILE is allocated on its own,
// so its address stays valid when the vector grows or shrinks.
std::vector<std::unique_ptr<FILE>>& Streams() {
    static std::vector<std::unique_ptr<FILE>> streams;
    return streams;
}

// Standard input carries the console flag too, so ftell and fseek refuse it and fclose leaves its
// handle open. None of the three counts towards kMaxStreams.
FILE g_stdin{0, true, false, false, false, false, true, {}, 0, {}, -1};
FILE g_stdout{1, false, true, false, false, false, true, {}, 0, {}, -1};
FILE g_stderr{2, false, true, false, false, false, true, {}, 0, {}, -1};

bool FlushOut(FILE* f) {
    if (f->out.empty()) return true;
    // Each flush of an append stream goes to the end anew, since reads or seeks in between may
    // have moved the handle.
    if (f->append) lseek(f->handle, 0, kSeekEnd);
    int n = write(f->handle, f->out.data(), unsigned(f->out.size()));
    bool ok = n == int(f->out.size());
    // The bytes are dropped even when the write failed, so they are not tried again. The failed
    // flag keeps the loss visible to ferror.
    f->out.clear();
    if (!ok) f->failed = true;
    if (!ok && n >= 0) errno_code = kErrNoSpace;  // DOS's full disk: fewer bytes written
    return ok;
}

// Reading after writing (or the reverse) passes through a seek, as the C library requires;
// here it is simply done for the caller.
void DropReadAhead(FILE* f) {
    // On a binary stream with 512 bytes fetched and 10 taken, this seeks by -502, so the next
    // write lands right after the last byte the caller saw.
    if (f->in_pos < f->in.size()) lseek(f->handle, -long(f->in.size() - f->in_pos), kSeekCur);
    f->in.clear();
    f->in_pos = 0;
}

}  // namespace

FILE* StdIn() {
    return &g_stdin;
}
FILE* StdOut() {
    return &g_stdout;
}
FILE* StdErr() {
    return &g_stderr;
}

namespace {

// A stream on an open handle, for a mode of kind 'r', 'w' or 'a' (with '+' for both ways).
FILE* NewStream(int handle, char kind, bool plus) {
    auto f = std::make_unique<FILE>();
    f->handle = handle;
    f->readable = kind == 'r' || plus;
    f->writable = kind != 'r' || plus;
    f->append = kind == 'a';
    Streams().push_back(std::move(f));
    return Streams().back().get();
}

}  // namespace

FILE* fopen(const char* path, const char* mode) {
    // These refusals return before any DOS call and leave errno_code unchanged.
    if (path == nullptr || mode == nullptr || Streams().size() >= kMaxStreams) return nullptr;
    char kind = mode[0];
    bool plus = std::strchr(mode, '+') != nullptr;
    bool binary = std::strchr(mode, 'b') != nullptr;
    // The flags build up from here: "wb" ends as 0x8302, which is binary, write, create and
    // truncate.
    int flags = binary ? kOpenBinary : kOpenText;
    if (kind == 'r') {
        flags |= plus ? kOpenReadWrite : kOpenRead;
    } else if (kind == 'w') {
        flags |= (plus ? kOpenReadWrite : kOpenWrite) | kOpenCreate | kOpenTruncate;
    } else if (kind == 'a') {
        // kOpenAppend is not passed, because FlushOut does the seek to the end itself.
        flags |= (plus ? kOpenReadWrite : kOpenWrite) | kOpenCreate;
    } else {
        // Code 1 has no case in DosFailure, so errno_code becomes kErrInvalid.
        DosFailure(1);
        return nullptr;
    }
    int handle = open(path, flags);
    if (handle < 0) return nullptr;
    return NewStream(handle, kind, plus);
}

FILE* fdopen(int handle, const char* mode) {
    if (handle < 0 || mode == nullptr || Streams().size() >= kMaxStreams) return nullptr;
    const char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') {
        DosFailure(1);
        return nullptr;
    }
    const bool plus = std::strchr(mode, '+') != nullptr;
    // The mode belongs to the handle, not the stream, so direct read and write calls on this
    // handle change with it. If fdopen returns null, the caller still has to close the handle.
    setmode(handle, std::strchr(mode, 'b') != nullptr ? kOpenBinary : kOpenText);
    return NewStream(handle, kind, plus);
}

int fclose(FILE* f) {
    if (f == nullptr) return kEof;
    if (f->console) return fflush(f);
    // Waiting bytes must go out while the handle is open. A failed flush still goes on to close
    // and erase, so the pointer is dead afterwards whatever the result.
    bool ok = FlushOut(f);
    if (close(f->handle) != 0) ok = false;
    auto& streams = Streams();
    streams.erase(std::remove_if(streams.begin(), streams.end(),
                                 [f](const std::unique_ptr<FILE>& s) { return s.get() == f; }),
                  streams.end());
    return ok ? 0 : kEof;
}

// fclose removes the stream from the list even on failure, so the loop ends. Standard input is
// then reset by hand, or a later run in the same process would inherit its read-ahead and end
// mark.
void CloseAllStreams() {
    while (!Streams().empty()) fclose(Streams().back().get());
    g_stdin.in.clear();
    g_stdin.in_pos = 0;
    g_stdin.at_eof = g_stdin.failed = false;
    g_stdin.pushed_back = -1;
}

int fgetc(FILE* f) {
    if (f == nullptr || !f->readable) return kEof;
    if (f->pushed_back >= 0) {
        int c = f->pushed_back;
        f->pushed_back = -1;
        return c;
    }
    if (!f->out.empty()) FlushOut(f);
    if (f->in_pos >= f->in.size()) {
        // The end mark is sticky: DOS is not asked again until ungetc or fseek clears it.
        if (f->at_eof) return kEof;
        f->in.resize(kBufferSize);
        int n = read(f->handle, f->in.data(), unsigned(kBufferSize));
        if (n <= 0) {
            f->in.clear();
            f->in_pos = 0;
            // A read error sets both flags, so callers need ferror to tell it from a plain end of
            // file.
            if (n < 0) f->failed = true;
            f->at_eof = true;
            return kEof;
        }
        f->in.resize(size_t(n));
        f->in_pos = 0;
    }
    return f->in[f->in_pos++];
}

int ungetc(int c, FILE* f) {
    if (f == nullptr || c == kEof) return kEof;
    // There is a single slot, so a second ungetc without a read between replaces the first byte.
    f->pushed_back = c & 0xFF;
    f->at_eof = false;
    return c & 0xFF;
}

char* fgets(char* buffer, int size, FILE* f) {
    if (buffer == nullptr || size <= 0 || f == nullptr) return nullptr;
    int n = 0;
    // One place is kept for the ending zero: size 5 takes at most 4 characters. The newline is
    // stored, and a last line without one is still returned.
    while (n < size - 1) {
        int c = fgetc(f);
        if (c == kEof) break;
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n == 0 ? nullptr : buffer;
}

int fputc(int c, FILE* f) {
    if (f == nullptr || !f->writable) return kEof;
    uint8_t byte = uint8_t(c);
    if (f->console) {
        std::string s(1, char(byte));
        // The byte goes in as an argument, not as the format, so a '%' is printed as it is.
        return (f->handle == 2 ? eprintf("%s", s.c_str()) : printf("%s", s.c_str())) >= 0 ? byte
                                                                                          : kEof;
    }
    if (!f->in.empty()) DropReadAhead(f);
    f->out.push_back(byte);
    // A write error shows up only on the byte that fills the buffer, or at a later flush, not on
    // the bytes stored before it.
    if (f->out.size() >= kBufferSize && !FlushOut(f)) return kEof;
    return byte;
}

int fputs(const char* text, FILE* f) {
    if (text == nullptr) return kEof;
    for (const char* p = text; *p; ++p) {
        if (fputc(static_cast<unsigned char>(*p), f) == kEof) return kEof;
    }
    return 0;
}

int vfprintf(FILE* f, const char* format, va_list args) {
    if (f == nullptr) return -1;
    va_list copy;
    // Formatting uses up a va_list, so the measuring pass works on a copy. For "%d" and 1234 it
    // gives 4; the buffer gets 5 bytes for the zero and is then cut back to 4.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size < 0) return -1;
    std::string text(size_t(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(size));
    if (f->console) {
        return f->handle == 2 ? eprintf("%s", text.c_str()) : printf("%s", text.c_str());
    }
    for (char c : text) {
        if (fputc(static_cast<unsigned char>(c), f) == kEof) return -1;
    }
    return size;
}

int fprintf(FILE* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vfprintf(f, format, args);
    va_end(args);
    return n;
}

size_t fread(void* buffer, size_t size, size_t count, FILE* f) {
    if (buffer == nullptr || f == nullptr || size == 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t total = size * count, done = 0;
    while (done < total) {
        int c = fgetc(f);
        if (c == kEof) break;
        out[done++] = uint8_t(c);
    }
    // Counts whole items only: 10 bytes read with size 4 give 2, though all 10 are in the buffer
    // and consumed.
    return done / size;
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* f) {
    if (buffer == nullptr || f == nullptr || size == 0) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    size_t total = size * count, done = 0;
    for (; done < total; ++done) {
        if (fputc(in[done], f) == kEof) break;
    }
    return done / size;
}

int fflush(FILE* f) {
    if (f == nullptr) {
        // Failures here show only in each stream's failed flag, as the result is 0 regardless.
        for (auto& s : Streams()) FlushOut(s.get());
        return 0;
    }
    return FlushOut(f) ? 0 : kEof;
}

long ftell(FILE* f) {
    if (f == nullptr || f->console) return -1;
    long here = tell(f->handle);
    if (here < 0) return -1;
    // Corrects the DOS position for what the caller has not seen yet. On a binary stream with 512
    // bytes fetched and 10 taken, 512 - 502 gives 10, or 9 after an ungetc.
    return here - long(f->in.size() - f->in_pos) + long(f->out.size()) -
           (f->pushed_back >= 0 ? 1 : 0);
}

int fseek(FILE* f, long offset, int origin) {
    if (f == nullptr || f->console) return -1;
    // A relative move counts from the caller's position, so it is made absolute while the buffers
    // ftell needs are still intact. In that same state, an offset of 5 leads to 15, not 517.
    if (origin == kSeekCur) offset = ftell(f) + offset, origin = kSeekSet;
    if (!FlushOut(f)) return -1;
    f->in.clear();
    f->in_pos = 0;
    f->pushed_back = -1;
    f->at_eof = false;
    return lseek(f->handle, offset, origin) < 0 ? -1 : 0;
}

void rewind(FILE* f) {
    fseek(f, 0, kSeekSet);
    // Unlike fseek, this also clears the error flag, even when the seek was refused.
    if (f != nullptr) f->failed = false;
}

int feof(FILE* f) {
    // True only after a read has run into the end: in a 3-byte file it is the fourth fgetc that
    // sets it, not the third.
    return f != nullptr && f->at_eof && f->in_pos >= f->in.size();
}
int ferror(FILE* f) {
    return f != nullptr && f->failed;
}
int fileno(FILE* f) {
    // Work done directly on this handle bypasses the buffers, so flush waiting output first.
    return f == nullptr ? -1 : f->handle;
}
int remove(const char* path) {
    return unlink(path);
}

const char* strerror(int error) {
    switch (error) {
        case 0:
            return "Error 0";
        case kErrNoEntry:
            return "No such file or directory";
        case kErrNoPath:
            return "Path not found";
        case kErrTooManyFiles:
            return "Too many open files";
        case kErrAccess:
            return "Permission denied";
        case kErrBadHandle:
            return "Bad file number";
        case kErrNoMemory:
            return "Not enough memory";
        case kErrBadDrive:
            return "Invalid drive specified";
        case kErrNotSameDevice:
            return "Not same device";
        case kErrExists:
            return "File already exists";
        case kErrNoSpace:
            return "No space left on device";
        case kErrInvalid:
            return "Invalid argument";
        default:
            return "Unknown error";
    }
}

void perror(const char* prefix) {
    if (prefix != nullptr && *prefix) {
        // The argument is evaluated before eprintf runs, so the message shows the error as it
        // stood on entry.
        eprintf("%s: %s\n", prefix, strerror(errno_code));
    } else {
        eprintf("%s\n", strerror(errno_code));
    }
}

}  // namespace rt
