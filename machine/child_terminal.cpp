#include "machine/child_terminal.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "machine/bios.h"
#include "machine/cp437.h"
#include "machine/host_files.h"
#include "machine/machine.h"
#include "machine/registers.h"

namespace pc {

int ChildTerminalProperty(int prop, void* value, void* self) {
    auto* terminal = static_cast<ChildTerminal*>(self);
    if (prop == VTERM_PROP_CURSORVISIBLE)
        terminal->cursor_visible_ = static_cast<VTermValue*>(value)->boolean != 0;
    return 1;
}

namespace {

constexpr uint32_t kTextMemory = 0xB8000;
constexpr uint32_t kBdaCursor = 0x450;  // column, row of page 0
constexpr uint8_t kDefaultAttribute = 0x07;

// The sixteen text colours as the default palette shows them, in VGA order.
constexpr std::array<std::array<int, 3>, 16> kVgaRgb = {{{0, 0, 0},
                                                         {0, 0, 170},
                                                         {0, 170, 0},
                                                         {0, 170, 170},
                                                         {170, 0, 0},
                                                         {170, 0, 170},
                                                         {170, 85, 0},
                                                         {170, 170, 170},
                                                         {85, 85, 85},
                                                         {85, 85, 255},
                                                         {85, 255, 85},
                                                         {85, 255, 255},
                                                         {255, 85, 85},
                                                         {255, 85, 255},
                                                         {255, 255, 85},
                                                         {255, 255, 255}}};
// Terminal colour numbers (red is 1) to VGA's (blue is 1).
constexpr uint8_t kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint8_t NearestVga(int r, int g, int b) {
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int dr = r - kVgaRgb[i][0], dg = g - kVgaRgb[i][1], db = b - kVgaRgb[i][2];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) best = i, best_distance = distance;
    }
    return uint8_t(best);
}

uint8_t VgaColour(VTermScreen* screen, VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return foreground ? 7 : 0;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        const uint8_t i = colour.indexed.idx;
        return uint8_t(kAnsiToVga[i & 7] | (i & 8));
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return NearestVga(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

uint8_t Cp437Of(uint32_t c) {
    static const std::unordered_map<uint32_t, uint8_t> table = [] {
        std::unordered_map<uint32_t, uint8_t> t;
        for (int code = 255; code >= 1; --code) t[Cp437ToUnicode(uint8_t(code))] = uint8_t(code);
        for (int code = 0x20; code < 0x7F; ++code) t[uint32_t(code)] = uint8_t(code);
        return t;
    }();
    if (c == 0) return ' ';
    auto it = table.find(c);
    return it != table.end() ? it->second : uint8_t('?');
}

// Extended keys (character 00h or E0h) by scan code.
struct ExtendedKey {
    uint8_t scan;
    VTermKey key;
    VTermModifier mod;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {0x48, VTERM_KEY_UP, VTERM_MOD_NONE},
    {0x50, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {0x4B, VTERM_KEY_LEFT, VTERM_MOD_NONE},
    {0x4D, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {0x47, VTERM_KEY_HOME, VTERM_MOD_NONE},
    {0x4F, VTERM_KEY_END, VTERM_MOD_NONE},
    {0x49, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    {0x51, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {0x52, VTERM_KEY_INS, VTERM_MOD_NONE},
    {0x53, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {0x73, VTERM_KEY_LEFT, VTERM_MOD_CTRL},
    {0x74, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {0x8D, VTERM_KEY_UP, VTERM_MOD_CTRL},
    {0x91, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
    {0x77, VTERM_KEY_HOME, VTERM_MOD_CTRL},
    {0x75, VTERM_KEY_END, VTERM_MOD_CTRL},
    {0x0F, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
    {0x85, VTermKey(VTERM_KEY_FUNCTION_0 + 11), VTERM_MOD_NONE},
    {0x86, VTermKey(VTERM_KEY_FUNCTION_0 + 12), VTERM_MOD_NONE},
};
// Alt with a letter: the scan codes of the three letter rows.
constexpr char kAltLetters[][2] = {
    {0x10, 'q'}, {0x11, 'w'}, {0x12, 'e'}, {0x13, 'r'}, {0x14, 't'}, {0x15, 'y'}, {0x16, 'u'},
    {0x17, 'i'}, {0x18, 'o'}, {0x19, 'p'}, {0x1E, 'a'}, {0x1F, 's'}, {0x20, 'd'}, {0x21, 'f'},
    {0x22, 'g'}, {0x23, 'h'}, {0x24, 'j'}, {0x25, 'k'}, {0x26, 'l'}, {0x2C, 'z'}, {0x2D, 'x'},
    {0x2E, 'c'}, {0x2F, 'v'}, {0x30, 'b'}, {0x31, 'n'}, {0x32, 'm'}};

// The child's environment: the program's own, with TERM naming the emulated terminal.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> vars;
    for (const std::string& e : host_os::Environment()) {
        if (e.compare(0, 5, "TERM=") != 0 && e.compare(0, 8, "COLUMNS=") != 0 &&
            e.compare(0, 6, "LINES=") != 0)
            vars.push_back(e);
    }
    vars.push_back("TERM=xterm-256color");
    return vars;
}

}  // namespace

ChildTerminal::ChildTerminal(Machine& machine) : machine_(machine) {
    vt_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &ChildTerminal::Output, this);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = {
        nullptr,
        nullptr,
        nullptr,
        [](VTermProp prop, VTermValue* value, void* self) {
            return ChildTerminalProperty(int(prop), value, self);
        },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
}

ChildTerminal::~ChildTerminal() {
    Stop();
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
}

void ChildTerminal::Output(const char* bytes, size_t length, void* self) {
    static_cast<ChildTerminal*>(self)->pending_.append(bytes, length);
}

int ChildTerminal::Start(const std::string& path, const std::vector<std::string>& argv,
                         const std::string& directory) {
    // A host without pseudo-terminals still runs the child, on /dev/null, unseen.
    std::string slave_name;
    master_ = host_os::OpenTerminal(kRows, kColumns, &slave_name);
    if (master_ < 0) slave_name = "/dev/null";

    // A session of its own, with the terminal as its controlling terminal and its three
    // standard handles; no shell in between.
    const std::vector<std::string> environment = ChildEnvironment();
    const int error = host_os::Start(path, argv, directory, &pid_, slave_name, &environment);
    if (error != 0) {
        pid_ = -1;
        return error;
    }
    if (master_ >= 0) Seed();
    return 0;
}

// The screen as the program left it (its "swapping out" line) stays, and the child's
// output continues at the cursor, as it would on the PC's one screen.
void ChildTerminal::Seed() {
    std::string text = "\x1b[H";
    for (int row = 0; row < kRows; ++row) {
        std::string line;
        for (int column = 0; column < kColumns; ++column)
            Utf8Append(line, Cp437ToUnicode(machine_.Read8(kTextMemory +
                                                           uint32_t(row * kColumns + column) * 2)));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) text += "\x1b[" + std::to_string(row + 1) + ";1H" + line;
    }
    const int column = machine_.mem[kBdaCursor], row = machine_.mem[kBdaCursor + 1];
    text += "\x1b[" + std::to_string(std::min(row, kRows - 1) + 1) + ";" +
            std::to_string(std::min(column, kColumns - 1) + 1) + "H";
    vterm_input_write(vt_, text.data(), text.size());
    // Bright backgrounds rather than blinking, as a terminal shows them.
    Registers regs;
    regs.ax = 0x1003;
    regs.bx = 0x0000;
    machine_.Interrupt(0x10, regs);
    Paint();
}

std::string ChildTerminal::KeyBytes(uint16_t code) {
    pending_.clear();
    const uint8_t character = uint8_t(code), scan = uint8_t(code >> 8);
    if (character == 0 || (character == 0xE0 && scan != 0)) {
        if (scan >= 0x3B && scan <= 0x44) {
            vterm_keyboard_key(vt_, VTermKey(VTERM_KEY_FUNCTION_0 + scan - 0x3A), VTERM_MOD_NONE);
        }
        for (const ExtendedKey& k : kExtendedKeys) {
            if (k.scan == scan) vterm_keyboard_key(vt_, k.key, k.mod);
        }
        for (const auto& letter : kAltLetters) {
            if (uint8_t(letter[0]) == scan)
                vterm_keyboard_unichar(vt_, uint32_t(letter[1]), VTERM_MOD_ALT);
        }
    } else if (character == 0x0D) {
        vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    } else if (character == 0x08 && scan == 0x0E) {
        vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
    } else if (character == 0x09) {
        vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE);
    } else if (character == 0x1B) {
        vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
    } else if (character < 0x20 || character == 0x7F) {
        pending_ += char(character);  // Ctrl with a letter: the control character itself
    } else {
        vterm_keyboard_unichar(vt_, Cp437ToUnicode(character), VTERM_MOD_NONE);
    }
    std::string bytes;
    bytes.swap(pending_);
    return bytes;
}

bool ChildTerminal::SendKeys() {
    bool sent = false;
    if (master_ < 0) return false;
    while (machine_.bios().KeyAvailable()) {
        const uint16_t code = machine_.bios().PopKey();
        if (code == 0) continue;  // the break's place holder
        std::string bytes = KeyBytes(code);
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        sent = true;
    }
    // Answers the emulator gives the child (cursor reports and the like).
    if (!pending_.empty()) {
        if (::write(master_, pending_.data(), pending_.size()) < 0) {
        }
        pending_.clear();
    }
    return sent;
}

// Reads what the child wrote, until it has been quiet for quiet_ms (0: what is there now).
// Never longer than a fifth of a second, so a child that never stops writing cannot hold
// the machine.
bool ChildTerminal::Drain(int quiet_ms) {
    bool got = false;
    if (master_ < 0) {
        if (quiet_ms > 0) ::usleep(useconds_t(quiet_ms) * 1000);
        return false;
    }
    const int64_t give_up = MonotonicMs() + 200;
    char buffer[4096];
    for (;;) {
        struct pollfd p {
            master_, POLLIN, 0
        };
        if (::poll(&p, 1, quiet_ms) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO: every handle on the terminal has gone
        vterm_input_write(vt_, buffer, size_t(n));
        got = true;
        if (MonotonicMs() > give_up) break;
    }
    return got;
}

void ChildTerminal::Feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    Paint();
}

void ChildTerminal::Paint() {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            VTermScreenCell cell;
            VTermPos pos{row, column};
            uint8_t character = ' ', attribute = kDefaultAttribute;
            if (vterm_screen_get_cell(screen_, pos, &cell)) {
                character = Cp437Of(cell.chars[0]);
                uint8_t fg = VgaColour(screen_, cell.fg, true);
                uint8_t bg = VgaColour(screen_, cell.bg, false);
                if (cell.attrs.reverse) std::swap(fg, bg);
                attribute = uint8_t((bg << 4) | fg);
            }
            const uint32_t at = kTextMemory + uint32_t(row * kColumns + column) * 2;
            machine_.Write8(at, character);
            machine_.Write8(at + 1, attribute);
        }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    Registers regs;
    regs.ax = 0x0200;
    regs.bx = 0;
    regs.dx = uint16_t((std::min(cursor.row, kRows - 1) << 8) | std::min(cursor.col, kColumns - 1));
    machine_.Interrupt(0x10, regs);
    regs = Registers{};
    regs.ax = 0x0100;
    regs.cx = cursor_visible_ ? 0x0607 : 0x2000;
    machine_.Interrupt(0x10, regs);
}

// True while the child, or the job in the terminal's foreground, is running rather than
// waiting (for a key, or for a program it started).
bool ChildTerminal::Busy() const {
    return host_os::Running(pid_) || host_os::Running(host_os::ForegroundOf(master_));
}

int ChildTerminal::Wait() {
    int status = 0;
    bool ended = false;
    auto reap = [&] {
        if (host_os::Finished(pid_, false, &status)) ended = true;
        return ended;
    };
    for (;;) {
        const bool sent = SendKeys();
        bool got = false;
        if (machine_.RealTime()) {
            got = Drain(0);
        } else {
            // Headless, the virtual clock stands still while the child works: a frame
            // passes only once it waits again (or after half a second), so what a script
            // typed has had its answer by the next frame, on any machine.
            const int64_t give_up = MonotonicMs() + 500;
            got = Drain(sent ? 25 : 1);
            while (!reap() && Busy() && MonotonicMs() < give_up) got = Drain(5) || got;
        }
        if (got) Paint();
        if (ended || reap()) {
            pid_ = -1;
            if (Drain(machine_.RealTime() ? 5 : 25)) Paint();
            return status;
        }
        machine_.IdleFrame();
    }
}

void ChildTerminal::Stop() {
    if (pid_ <= 0) return;
    host_os::Stop(pid_);
    pid_ = -1;
}

}  // namespace pc
