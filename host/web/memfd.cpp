// memfd_create for the page, where emscripten's C library declares it but has none: an
// anonymous file is a file in the page's memory file system, unlinked as soon as it is
// open. The machine shows a pack member to DOS through one.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

extern "C" int memfd_create(const char* name, unsigned flags) {
    static std::atomic<unsigned> serial{0};
    ::mkdir("/tmp", 0700);
    const std::string path = "/tmp/memfd-" + std::to_string(serial++) + "-" + (name ? name : "");
    const int fd = ::open(
        path.c_str(), O_RDWR | O_CREAT | O_EXCL | ((flags & MFD_CLOEXEC) ? O_CLOEXEC : 0), 0600);
    if (fd >= 0) ::unlink(path.c_str());
    return fd;
}
