// A child program's screen. On a PC a program started by another shared its screen and
// keyboard; here a host program writes to a terminal. The child runs on a pseudo-terminal of
// 80 x 25 whose output a terminal emulator (libvterm) turns into cells of the machine's text
// screen; the machine's keys (the window's or a script's) go to the child as a terminal's
// keys would.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace pc {

class Machine;

class ChildTerminal {
  public:
    static constexpr int kRows = 25, kColumns = 80;

    explicit ChildTerminal(Machine& machine);
    ~ChildTerminal();  // a child still running (the run was ended) is stopped
    ChildTerminal(const ChildTerminal&) = delete;
    ChildTerminal& operator=(const ChildTerminal&) = delete;

    // Starts the host program at path with argv (argv[0] included) in directory (none when
    // empty), no shell in between. Returns 0, or the errno that kept it from starting.
    int Start(const std::string& path, const std::vector<std::string>& argv,
              const std::string& directory);
    // Shows the child's screen and feeds it keys until it ends; returns its wait status.
    int Wait();

    // Terminal bytes for a BIOS key code (scan code * 256 + character), as the emulator's
    // keyboard produces them for the terminal's current modes.
    std::string KeyBytes(uint16_t code);
    // Feeds output as if the child had written it, and paints the text screen.
    void Feed(const std::string& bytes);

  private:
    bool SendKeys();
    bool Drain(int quiet_ms);
    bool Busy() const;
    void Paint();
    void Seed();
    void Stop();
    static void Output(const char* bytes, size_t length, void* self);

    Machine& machine_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t pid_ = -1;
    bool cursor_visible_ = true;
    std::string pending_;  // what the emulator's keyboard produced, for the child
    bool capture_ = false;

    friend int ChildTerminalProperty(int, void*, void*);
};

}  // namespace pc
