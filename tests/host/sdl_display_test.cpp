// The window back-end, run for real on a private Xvfb server.
#include "host/sdl_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/program.h"
#include "runtime/conio.h"
#include "runtime/dos.h"
#include "tests/host/scratch_dir.h"
#include "tests/test_names.h"

extern char** environ;

// Under LeakSanitizer: SDL and the D-Bus library it loads keep some memory until the
// process ends; that is theirs, not ours. (OpenGL drivers do too, and their stacks cannot be
// traced, so sanitized runs draw without OpenGL: see WindowRun.)
extern "C" const char* __lsan_default_suppressions() {
    // Each line is one pattern, and a leak is ignored when its pattern matches a module, file or
    // function name in the stack of the allocation.
    return "leak:libSDL2\nleak:libdbus-1\n";
}

namespace host {
namespace {

// A window size and the picture rectangle Letterbox should place in it.
struct LetterboxCase {
    int w, h;
    SDL_Rect expected;
};

class LetterboxTest : public testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, PictureIsTheLargestCentred4By3Rectangle) {
    SDL_Rect r = Letterbox(GetParam().w, GetParam().h);
    const SDL_Rect& e = GetParam().expected;
    EXPECT_EQ(r.x, e.x);
    EXPECT_EQ(r.y, e.y);
    EXPECT_EQ(r.w, e.w);
    EXPECT_EQ(r.h, e.h);
}

// At 800x480 the height is the limit: 480 * 4 / 3 is 640, and the 160 columns left over are split
// 80 and 80. At 640x600 the width is the limit: 640 * 3 / 4 is 480, so 60 rows stay free above and
// below. A 1x1 window checks the rounding: three quarters of one pixel becomes height 0.
INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxTest,
                         testing::Values(LetterboxCase{640, 480, {0, 0, 640, 480}},
                                         LetterboxCase{800, 480, {80, 0, 640, 480}},
                                         LetterboxCase{640, 600, {0, 60, 640, 480}},
                                         LetterboxCase{1920, 1080, {240, 0, 1440, 1080}},
                                         LetterboxCase{1, 1, {0, 0, 1, 0}}),
                         [](const auto& info) {
                             return "Window" + std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

// An Xvfb of the test's own, found by -displayfd so parallel tests never share one.
class XvfbServer {
  public:
    // Starts the server and waits for its display number. Each way of failing leaves display_
    // empty, which SetUp takes as the reason to skip.
    XvfbServer() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        // The write end keeps its number across the spawn because pipe() does not mark it
        // close-on-exec, so the server can be told that number as text.
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd,   "-screen", "0",
                                         "800x600x24",    "-nolisten",  "tcp"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay alive and unchanged until the
        // spawn has been made.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The server now holds its own copy. If this one stayed open, a server that died early
        // would give no end of file, and the loop below would sit out its whole timeout.
        close(fds[1]);
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        // The number arrives as digits and a newline, so "7\n" becomes ":7". Each wait is at most
        // ten seconds, and a timeout, an error or end of file also ends the loop. A spawn that
        // failed has pid_ 0 and does not wait at all.
        while (pid_ != 0 && poll(&waiting, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    // SIGTERM lets the server shut down in order, and waitpid then reaps it so that no zombie is
    // left behind.
    ~XvfbServer() {
        if (pid_ != 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = 0;
    std::string display_;
};

// Tiny programs that act the user's part by posting window events to themselves.
void PostKey(Uint32 type, SDL_Scancode scancode, Uint16 mod = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

// Alt-Enter belongs to the window, so the first key the program reads is the Z.
int ReadAfterAltEnter(int, char**) {
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PostKey(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    PostKey(SDL_KEYUP, SDL_SCANCODE_LALT);
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_Z);
    PostKey(SDL_KEYUP, SDL_SCANCODE_Z);
    // No Shift was posted, so the Z reads as a lower-case 'z'.
    return rt::getch();
}

// Posts releases as well as presses, so that no key is still down when the next toggle comes.
void AltEnter() {
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PostKey(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    PostKey(SDL_KEYUP, SDL_SCANCODE_LALT);
}

// Alt-Enter twice: full screen and back. Returns 1 when the window has its first size again,
// else 2 (0 when there is no window to look at).
int FullScreenAndBack(int, char**) {
    // SDL numbers windows from 1, so this is the first window it opened.
    SDL_Window* window = SDL_GetWindowFromID(1);
    if (window == nullptr) return 0;
    int w0 = 0, h0 = 0;
    SDL_GetWindowSize(window, &w0, &h0);
    AltEnter();
    // The switch takes time in both the back-end and the window system. Without the pause, the
    // second toggle or the size check could come before it is done.
    rt::delay(300);
    AltEnter();
    rt::delay(300);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The desktop flag contains the plain full screen bit too, so a zero result rules out both
    // kinds of full screen.
    bool windowed = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    return windowed && w == w0 && h == h0 ? 1 : 2;
}

// PrintScreen and Ctrl-Alt-P save the screen; the program sees neither, only the Z.
int TakeTwoScreenshots(int, char**) {
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN);
    PostKey(SDL_KEYUP, SDL_SCANCODE_PRINTSCREEN);
    // Ctrl and Alt are given as modifier bits alone, with no key events of their own.
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_P, KMOD_LCTRL | KMOD_LALT);
    PostKey(SDL_KEYUP, SDL_SCANCODE_P, KMOD_LCTRL | KMOD_LALT);
    PostKey(SDL_KEYDOWN, SDL_SCANCODE_Z);
    PostKey(SDL_KEYUP, SDL_SCANCODE_Z);
    return rt::getch();
}

// The loop has no exit, so the run can end only from outside: here by the quit event.
int CloseTheWindow(int, char**) {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    for (;;) rt::getch();
}

// Leaves it to the frame limit to end the run.
int ReadKeysForever(int, char**) {
    for (;;) rt::getch();
}

// Runs a whole program in a window on its own server. The server is a member, so it is up before
// SetUp and outlives TearDown.
class WindowRun : public testing::Test {
  protected:
    void SetUp() override {
        // A skip here keeps the test body from running. TearDown still runs, and finds nothing
        // saved.
        if (server_.display().empty()) GTEST_SKIP() << "no Xvfb to open windows on";
        Set("DISPLAY", server_.display().c_str());
#if defined(__SANITIZE_ADDRESS__)
        Set("SDL_RENDER_DRIVER", "software");
#endif
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // Copies the old value before setenv can invalidate the pointer from getenv. A variable that
    // was not set is saved as nullopt, so TearDown can tell it from an empty one.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value, 1);
    }
    // Returns the exit status and leaves what was printed in out_. The pointers are taken after
    // the insert, since growing the vector moves its strings, and the closing null is not counted
    // in argc.
    int Run(int (*entry)(int, char**), std::vector<std::string> words) {
        words.insert(words.begin(), {"test", "--display=sdl"});
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        int status = host::Run(int(words.size()), argv.data(), {"TEST.EXE", entry});
        out_ = testing::internal::GetCapturedStdout();
        return status;
    }

    XvfbServer server_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string out_;
};

// Sets the VESA mode `mode` and waits a moment; then the window's size as w * 10000 + h.
int WindowSizeInMode(uint16_t mode) {
    rt::REGPACK r{};
    r.r_ax = 0x4F02;
    r.r_bx = mode;
    rt::intr(0x10, &r);
    rt::delay(300);
    SDL_Window* window = SDL_GetWindowFromID(1);
    if (window == nullptr) return 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return w * 10000 + h;
}

// The 800 x 600 mode, then the text mode again: 1 when the window showed the first 1:1 and
// then had its first size back.
int SvgaModeAndBack(int, char**) {
    const int in_svga = WindowSizeInMode(0x103);
    const int in_text = WindowSizeInMode(0x03);
    return in_svga == 800 * 10000 + 600 && in_text == 640 * 10000 + 480 ? 1 : 2;
}

TEST_F(WindowRun, SvgaModesShowTheirPixelsOneToOneWhereTheScreenHasRoom) {
    EXPECT_EQ(Run(SvgaModeAndBack, {"--frames=700"}), 1);
}

TEST_F(WindowRun, HostKeysReachTheProgramButAltEnterDoesNot) {
    EXPECT_EQ(Run(ReadAfterAltEnter, {"--frames=700"}), 'z');
}

TEST_F(WindowRun, AltEnterTwiceBringsTheWindowBackAtItsSize) {
    EXPECT_EQ(Run(FullScreenAndBack, {"--frames=700"}), 1);
}

TEST_F(WindowRun, ScreenshotKeySavesTheScreenAndReachesNoProgram) {
    ScratchDir dir;
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path();
    // The pictures are looked for by fixed names in the scratch directory, so the program has to
    // run there. The old directory is restored before the checks and before dir goes away, by the
    // overload that reports errors without throwing.
    std::filesystem::current_path(dir.root());
    int status = Run(TakeTwoScreenshots, {"--frames=700"});
    std::filesystem::current_path(here, ec);
    EXPECT_EQ(status, 'z');
    EXPECT_TRUE(std::filesystem::exists(dir / "test-001.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "test-001.txt"));  // only the picture
    EXPECT_TRUE(std::filesystem::exists(dir / "test-002.png"));
}

TEST_F(WindowRun, CloseButtonIsCtrlBreak) {
    // The program cannot return by itself, so getting a status at all shows that the quit event
    // stopped it. The ^C is looked for in the captured output.
    EXPECT_EQ(Run(CloseTheWindow, {"--frames=700"}), 0);
    EXPECT_NE(out_.find("^C"), std::string::npos) << out_;
}

TEST_F(WindowRun, FrameLimitAndSnapshotWorkInTheWindowToo) {
    ScratchDir dir;
    // Five frames are enough to end a program that waits for keys without end. The / binds tighter
    // than the +, so the path is whole before it joins the option.
    EXPECT_EQ(Run(ReadKeysForever, {"--frames=5", "--scale=1", "--snapshot=" + dir / "w.png"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "w.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "w.txt"));
}

}  // namespace
}  // namespace host
