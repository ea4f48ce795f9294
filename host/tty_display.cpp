#include "host/tty_display.h"

#include <chafa.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>

#include "host/headless.h"
#include "host/tty_dots.h"
#include "host/tty_labels.h"
#include "host/tty_pictures.h"
#include "machine/bios.h"
#include "machine/cp437.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/vga.h"

namespace host {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kPumpIntervalNs = kNsPerMs;
// A press is let go this long after the terminal last sent it: long enough to bridge the
// terminal's own repeats, so a held key stays down for the viewers.
constexpr int64_t kHoldNs = 90 * kNsPerMs;
constexpr int64_t kNsPerSecond = 1'000'000'000;
// Typed keys wait in the host while the program has not taken the last: the next goes once
// the BIOS buffer is empty, or after this long while it holds fewer than kBiosRoom keys.
constexpr int64_t kFeedGapNs = 20 * kNsPerMs;
constexpr int kBiosRoom = 8;
constexpr size_t kMaxTypedKeys = 4096;
constexpr int kBlinkFrames = 16;

// Alternate screen, cursor hidden, keypad keys as their own, SGR mouse reports.
constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?25l\x1b=\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[2J";
constexpr char kGiveBack[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b>\x1b[0m\x1b[?25h\x1b[?1049l";
// Asks whether the terminal speaks the kitty keyboard protocol; one that does answers
// "CSI ? flags u", and is then asked for key releases (flags 1 and 2) ...
constexpr char kAskKitty[] = "\x1b[?u";
constexpr char kKittyOn[] = "\x1b[>3u";
// ... which are taken back first when the terminal is given back.
constexpr char kKittyOff[] = "\x1b[<u";
// An Esc not followed by more within this time is the Esc key.
constexpr int64_t kLoneEscNs = 25 * kNsPerMs;

int64_t HostNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The terminal as it was, for every way out, signal handlers included (so: plain data).
struct SavedTerminal {
    bool active = false;
    volatile sig_atomic_t kitty = 0;
    termios modes{};
};
SavedTerminal g_saved;
volatile sig_atomic_t g_resized = 0;

void RestoreTerminal() {
    if (!g_saved.active) return;
    g_saved.active = false;
    ssize_t ignored = 0;
    if (g_saved.kitty) ignored = ::write(1, kKittyOff, sizeof kKittyOff - 1);
    ignored = ::write(1, kGiveBack, sizeof kGiveBack - 1);
    (void)ignored;
    ::tcsetattr(0, TCSAFLUSH, &g_saved.modes);
}

void OnFatalSignal(int signal) {
    RestoreTerminal();  // write and tcsetattr are async-signal-safe
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void OnResize(int) {
    g_resized = 1;
}

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGABRT, SIGBUS, SIGFPE, SIGILL,  SIGPIPE};

void InstallHandlers() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        std::atexit(RestoreTerminal);
    }
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kFatalSignals) sigaction(s, &action, nullptr);
    struct sigaction resize {};
    resize.sa_handler = OnResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
}

void RemoveHandlers() {
    for (int s : kFatalSignals) ::signal(s, SIG_DFL);
    ::signal(SIGWINCH, SIG_DFL);
}

bool Contains(const char* text, const char* what) {
    return text != nullptr && std::strstr(text, what) != nullptr;
}

// Pictures for terminals that say by their variables that they take them; symbols inside
// tmux and screen, which do not pass them on. Nothing when the variables do not tell.
std::optional<ChafaPixelMode> PixelModeFromEnvironment() {
    const char* term = std::getenv("TERM");
    if (std::getenv("TMUX") != nullptr || Contains(term, "screen") || Contains(term, "tmux")) {
        return CHAFA_PIXEL_MODE_SYMBOLS;
    }
    if (std::getenv("KITTY_WINDOW_ID") != nullptr || Contains(term, "kitty")) {
        return CHAFA_PIXEL_MODE_KITTY;
    }
    const char* program = std::getenv("TERM_PROGRAM");
    if (Contains(program, "iTerm")) return CHAFA_PIXEL_MODE_ITERM2;
    if (Contains(program, "WezTerm") || Contains(term, "foot") || Contains(term, "mlterm")) {
        return CHAFA_PIXEL_MODE_SIXELS;
    }
    return std::nullopt;
}

// Asks the terminal what it shows: the kitty graphics protocol's query (a 1x1 picture
// that is only checked, "a=q"), the cell size in pixels (CSI 16 t), and last the primary
// device attributes, which every terminal answers, after the others.
constexpr char kAskGraphics[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c";

// The 16 attribute colours as the card shows them now.
std::array<uint32_t, 16> TextColours(const pc::Vga& vga) {
    std::array<uint32_t, 16> colours{};
    const uint8_t mode_control = vga.attr[0x10];
    for (int i = 0; i < 16; ++i) {
        uint8_t p = vga.attr[size_t(i & vga.attr[0x12] & 0x0F)];
        uint8_t index = (mode_control & 0x80) ? uint8_t((p & 0x0F) | ((vga.attr[0x14] & 0x03) << 4))
                                              : uint8_t(p & 0x3F);
        index |= uint8_t((vga.attr[0x14] & 0x0C) << 4);
        const auto& e = vga.dac[size_t(index & vga.dac_mask)];
        auto eight = [](uint8_t v) {
            v &= 0x3F;
            return uint32_t((v << 2) | (v >> 4));
        };
        colours[size_t(i)] = eight(e[0]) << 16 | eight(e[1]) << 8 | eight(e[2]);
    }
    return colours;
}

// How much of its cell each glyph of the font shown inks, in sixteenths.
std::array<uint8_t, 256> GlyphInk(const pc::Vga& vga) {
    const uint8_t select = vga.seq[pc::SeqReg::kCharMapSelect];
    const uint32_t block = pc::Vga::FontBlockOffset((select & 3) | ((select >> 2) & 4));
    const int height = std::clamp((vga.crtc[pc::CrtcReg::kMaxScanLine] & 0x1F) + 1, 1, 32);
    std::array<uint8_t, 256> ink{};
    for (uint32_t g = 0; g < 256; ++g) {
        int bits = 0;
        for (int r = 0; r < height; ++r) {
            bits += std::popcount(vga.planes[2][(block + g * 32 + uint32_t(r)) & 0xFFFF]);
        }
        ink[g] = uint8_t((bits * 16 + 4 * height) / (8 * height));
    }
    return ink;
}

// The text cursor's row and column on the screen shown.
std::pair<int, int> CursorCell(const pc::Vga& vga) {
    const uint32_t start = uint32_t(vga.crtc[0x0C]) << 8 | vga.crtc[0x0D];
    const uint32_t cursor = uint32_t(vga.crtc[0x0E]) << 8 | vga.crtc[0x0F];
    const uint32_t pitch = std::max<uint32_t>(1, uint32_t(vga.crtc[0x13]) * 2);
    if (cursor < start) return {0, 0};
    return {int((cursor - start) / pitch), int((cursor - start) % pitch)};
}

}  // namespace

struct TtyLink::Graphics {
    ChafaPixelMode pixel_mode = CHAFA_PIXEL_MODE_SYMBOLS;
    ChafaTermInfo* term_info = nullptr;
    ChafaCanvas* canvas = nullptr;
    int canvas_columns = 0, canvas_rows = 0;
    std::vector<uint8_t> rgb;
    std::vector<uint32_t> spread;  // the frame with its dots spread (block symbols)
    // What the terminal shows now: the cells of the last picture of block symbols, or the
    // last kitty or sixel picture whole. Emptied whenever the screen is cleared.
    std::vector<SymbolCell> sent_cells;
    std::string sent_picture;

    void Forget() {
        sent_cells.clear();
        sent_picture.clear();
    }

    ~Graphics() {
        if (canvas != nullptr) chafa_canvas_unref(canvas);
        if (term_info != nullptr) chafa_term_info_unref(term_info);
    }
};

bool HaveTerminal() {
    return ::isatty(0) && ::isatty(1);
}

TtyLink::TtyLink(RunControl& control) : control_(control) {}

std::unique_ptr<TtyLink> TtyLink::Open(RunControl& control, std::string* error) {
    if (!HaveTerminal()) {
        *error = "--display=tty needs a terminal on standard input and output";
        return nullptr;
    }
    std::unique_ptr<TtyLink> link(new TtyLink(control));
    if (::tcgetattr(0, &g_saved.modes) != 0) {
        *error = std::string("cannot use the terminal: ") + std::strerror(errno);
        return nullptr;
    }
    termios raw = g_saved.modes;
    raw.c_iflag &= tcflag_t(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON));
    raw.c_lflag &= tcflag_t(~(ECHO | ICANON | IEXTEN | ISIG));  // Ctrl-C arrives as a key
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_saved.active = true;
    InstallHandlers();
    ::tcsetattr(0, TCSAFLUSH, &raw);
    // libtermkey reads what this link hands it (see ReadInput), with $TERM's key names.
    const char* term = std::getenv("TERM");
    link->termkey_ = termkey_new_abstract(term != nullptr && *term != '\0' ? term : "xterm",
                                          TERMKEY_FLAG_SPACESYMBOL | TERMKEY_FLAG_UTF8);
    if (link->termkey_ == nullptr) {
        RestoreTerminal();
        RemoveHandlers();
        *error = "cannot read keys from the terminal";
        return nullptr;
    }
    link->open_ = true;
    link->depth_ = DetectColourDepth(std::getenv("COLORTERM"), std::getenv("TERM"));
    link->graphics_ = std::make_unique<Graphics>();
    // A picture is small work; chafa's pool of a thread per core costs more in waking and
    // ending its threads (kernel time) than it saves, and adds to the host's CPU use.
    chafa_set_n_threads(1);
    gchar** env = g_get_environ();
    link->graphics_->term_info = chafa_term_db_detect(chafa_term_db_get_default(), env);
    g_strfreev(env);
    // A terminal chosen by hand or by its answers may be one chafa's table does not know:
    // the sequences it lacks are the standard ones.
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    chafa_term_info_supplement(link->graphics_->term_info, fallback);
    chafa_term_info_unref(fallback);
    link->ReadTerminalSize();
    g_saved.kitty = 0;
    link->Write(kTakeOver);
    link->Write(kAskKitty);
    return link;
}

TtyLink::~TtyLink() {
    Close();
}

void TtyLink::Close(pc::Machine* machine) {
    if (!open_) return;
    open_ = false;
    if (termkey_ != nullptr) {
        termkey_destroy(termkey_);
        termkey_ = nullptr;
    }
    RestoreTerminal();
    RemoveHandlers();
    if (machine != nullptr && machine->vga().InTextMode()) {
        // The normal screen gets what the PC's screen holds at the end (the closing banner
        // on the screen the program cleared), not every line the run wrote on the way.
        pc::Vga& vga = machine->vga();
        Write(ScreenLines(vga.DumpText(), CursorCell(vga).first));
        // Text for standard error that is not this terminal still goes there.
        if (!::isatty(2)) {
            for (const auto& [stream, text] : console_) {
                if (stream == 2) WriteConsole(stream, text);
            }
        }
    } else {
        for (const auto& [stream, text] : console_) WriteConsole(stream, text);
    }
    console_.clear();
}

void TtyLink::Write(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone; nothing more to show
        done += size_t(n);
    }
}

void TtyLink::ReadTerminalSize() {
    winsize size{};
    if (::ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns_ = size.ws_col;
        rows_ = size.ws_row;
        cell_width_px_ = size.ws_xpixel > 0 ? size.ws_xpixel / size.ws_col : 0;
        cell_height_px_ = size.ws_ypixel > 0 ? size.ws_ypixel / size.ws_row : 0;
    }
}

void TtyLink::Console(int stream, std::string_view utf8) {
    if (!open_) {
        WriteConsole(stream, utf8);
        return;
    }
    if (!console_.empty() && console_.back().first == stream) {
        console_.back().second.append(utf8);
    } else {
        console_.emplace_back(stream, std::string(utf8));
    }
}

// As the window does: the screen is taken at the retrace and drawn when the program next
// waits, so a program watching the retrace never misses it for the terminal's sake.
void TtyLink::OnFrame(pc::Machine& machine) {
    pc::Vga& vga = machine.vga();
    if (vga.InTextMode()) {
        dump_ = vga.DumpText();
        look_.colours = TextColours(vga);
        look_.blink_mode = vga.attr[0x10] & 0x08;
        look_.glyphs = LabelCells(vga.GlyphLabelsShown(), look_.blink_mode, dump_);
        look_.ink = GlyphInk(vga);
        look_.blink_visible = (machine.FrameCount() / kBlinkFrames) % 2 == 0;
        const uint32_t start = uint32_t(vga.crtc[0x0C]) << 8 | vga.crtc[0x0D];
        const uint32_t cursor = uint32_t(vga.crtc[0x0E]) << 8 | vga.crtc[0x0F];
        look_.cursor_visible = !(vga.crtc[0x0A] & 0x20) && cursor >= start;
        std::tie(look_.cursor_row, look_.cursor_column) = CursorCell(vga);
        text_mode_ = true;
        present_pending_ = true;  // the painter sends only what changed
    } else {
        if (drawn_text_.size() != vga.drawn_text().size() || !vga.drawn_text().empty()) {
            drawn_text_ = vga.drawn_text();
            drawn_colours_.clear();
            for (const pc::DrawnText& t : drawn_text_) {
                const auto& e = vga.dac[t.colour];
                auto eight = [](uint8_t v) {
                    return uint32_t(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
                };
                drawn_colours_.push_back(eight(e[0]) << 16 | eight(e[1]) << 8 | eight(e[2]));
            }
            start_address_ = uint32_t(vga.crtc[0x0C]) << 8 | vga.crtc[0x0D];
        }
        vga.ScanOut(next_);
        if (text_mode_ || next_.width != frame_.width || next_.height != frame_.height ||
            next_.pixels != frame_.pixels) {
            std::swap(frame_, next_);
            present_pending_ = true;
        }
        text_mode_ = false;
    }
    control_.OnFrame(machine);
}

void TtyLink::Present() {
    if (g_resized) {
        g_resized = 0;
        ReadTerminalSize();
        painter_.Invalidate();
        Write("\x1b[0m\x1b[2J");
        frame_.width = 0;  // the picture is sent again at its new size
        graphics_->Forget();
    }
    if (text_mode_ != shown_text_mode_) {
        Write("\x1b[0m\x1b[2J");
        painter_.Invalidate();
        graphics_->Forget();
        shown_text_mode_ = text_mode_;
    }
    if (text_mode_) {
        PresentText();
    } else {
        PresentGraphics();
    }
}

void TtyLink::PresentText() {
    present_pending_ = false;
    std::string out = painter_.Paint(dump_, look_, columns_, rows_, depth_);
    if (!out.empty()) Write(out);
}

void TtyLink::SetGraphics(TtyGraphics graphics) {
    asking_graphics_ = false;
    switch (graphics) {
        case TtyGraphics::Sixel:
            return UsePixelMode(CHAFA_PIXEL_MODE_SIXELS);
        case TtyGraphics::Kitty:
            return UsePixelMode(CHAFA_PIXEL_MODE_KITTY);
        case TtyGraphics::Iterm:
            return UsePixelMode(CHAFA_PIXEL_MODE_ITERM2);
        case TtyGraphics::Symbols:
            return UsePixelMode(CHAFA_PIXEL_MODE_SYMBOLS);
        case TtyGraphics::Auto:
        default:
            break;
    }
    if (std::optional<ChafaPixelMode> mode = PixelModeFromEnvironment()) {
        UsePixelMode(*mode);
        return;
    }
    UsePixelMode(CHAFA_PIXEL_MODE_SYMBOLS);  // until the terminal answers otherwise
    asking_graphics_ = true;
    Write(kAskGraphics);
}

void TtyLink::UsePixelMode(int chafa_pixel_mode) {
    Graphics& g = *graphics_;
    if (g.pixel_mode == ChafaPixelMode(chafa_pixel_mode)) return;
    g.pixel_mode = ChafaPixelMode(chafa_pixel_mode);
    g.canvas_columns = 0;  // a new canvas for the new kind of picture
    if (!shown_text_mode_) {
        Write("\x1b[0m\x1b[2J");
        g.Forget();
        present_pending_ = true;
    }
}

// A control string from the terminal: the kitty graphics protocol's answer to the query.
void TtyLink::HandleReply(const std::string& reply) {
    if (asking_graphics_ && reply.rfind("_Gi=31;", 0) == 0 &&
        reply.find("OK") != std::string::npos) {
        UsePixelMode(CHAFA_PIXEL_MODE_KITTY);
        asking_graphics_ = false;  // kitty pictures it is, whatever DA1 says
    }
}

// CSI answers: the primary device attributes (attribute 4: sixels) and the cell size.
void TtyLink::HandleCsiReply(unsigned long command, const long* args, size_t count) {
    if (command == ((unsigned long)'?' << 8 | 'c')) {
        if (asking_graphics_ && std::find(args + 1, args + count, 4L) != args + count) {
            UsePixelMode(CHAFA_PIXEL_MODE_SIXELS);
        }
        asking_graphics_ = false;  // every answer has come
        return;
    }
    if (command == 't' && count >= 3 && args[0] == 6 && args[1] > 0 && args[2] > 0 &&
        (cell_width_px_ == 0 || cell_height_px_ == 0)) {
        cell_height_px_ = int(std::min<long>(args[1], 1000));
        cell_width_px_ = int(std::min<long>(args[2], 1000));
        graphics_->canvas_columns = 0;
    }
}

void TtyLink::SetPictureRate(int pictures_per_second) {
    picture_interval_ns_ = kNsPerSecond / std::clamp(pictures_per_second, 1, kMaxTtyFps);
}

// A changed picture waits until picture_interval_ns_ has passed since the last one (it stays
// pending, and SleepUntil wakes for it), so the latest frame is always sent in the end.
void TtyLink::PresentGraphics() {
    int64_t now = HostNowNs();
    if (now - last_graphics_ns_ < picture_interval_ns_) return;
    present_pending_ = false;
    last_graphics_ns_ = now;
    if (frame_.width <= 0 || frame_.height <= 0) return;
    Graphics& g = *graphics_;
    // The screen is 4:3, in cells of the terminal's size in pixels (about twice as tall as
    // wide when it does not say). A picture of pixels leaves the last row free, so the
    // terminal never scrolls when the cursor ends below it.
    const bool pixels = g.pixel_mode != CHAFA_PIXEL_MODE_SYMBOLS;
    const int cell_w = cell_width_px_ > 0 ? cell_width_px_ : 8;
    const int cell_h = cell_height_px_ > 0 ? cell_height_px_ : 16;
    const int usable_rows = std::max(1, pixels ? rows_ - 1 : rows_);
    const int64_t width_px =
        std::min<int64_t>(int64_t(columns_) * cell_w, int64_t(usable_rows) * cell_h * 4 / 3);
    int columns = int(std::clamp<int64_t>((width_px + cell_w / 2) / cell_w, 1, columns_));
    int rows = int(std::clamp<int64_t>((width_px * 3 / 4 + cell_h / 2) / cell_h, 1, usable_rows));
    picture_column_ = (columns_ - columns) / 2;
    picture_row_ = (rows_ - rows) / 2;
    picture_columns_ = columns;
    picture_rows_ = rows;
    const std::string place = "\x1b[" + std::to_string(picture_row_ + 1) + ";" +
                              std::to_string(picture_column_ + 1) + "H";
    if (g.pixel_mode == CHAFA_PIXEL_MODE_KITTY || g.pixel_mode == CHAFA_PIXEL_MODE_ITERM2) {
        // The frame itself, as a PNG the terminal scales to the cells: the true picture,
        // at a fraction of the bytes of chafa's raw pixels at the cells' size.
        const std::string png = PngBytes(frame_);
        const std::string picture =
            png + "@" + std::to_string(columns) + "x" + std::to_string(rows);
        if (picture == g.sent_picture) return;  // the terminal already shows this picture
        g.sent_picture = picture;
        std::string out = "\x1b[?25l" + place;
        if (g.pixel_mode == CHAFA_PIXEL_MODE_KITTY) {
            // Each frame is a new kitty picture: the last ones go, data and all, so the
            // terminal's store does not fill up.
            out += "\x1b_Ga=d,d=A,q=2\x1b\\" + KittyPicture(png, columns, rows);
        } else {
            out += ItermPicture(png, columns, rows);
        }
        Write(out);
        last_graphics_ns_ = HostNowNs();
        return;
    }
    if (g.canvas == nullptr || g.canvas_columns != columns || g.canvas_rows != rows) {
        if (g.canvas != nullptr) chafa_canvas_unref(g.canvas);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, columns, rows);
        chafa_canvas_config_set_pixel_mode(config, g.pixel_mode);
        // Sixels bring their own palette: the text colours' depth is for symbols only.
        chafa_canvas_config_set_canvas_mode(
            config, pixels || depth_ == ColourDepth::Rgb24 ? CHAFA_CANVAS_MODE_TRUECOLOR
                    : depth_ == ColourDepth::Indexed256    ? CHAFA_CANVAS_MODE_INDEXED_240
                                                           : CHAFA_CANVAS_MODE_INDEXED_16);
        chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            symbols, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_canvas_config_set_work_factor(config, 0.2f);
        g.canvas = chafa_canvas_new(config);
        chafa_symbol_map_unref(symbols);
        chafa_canvas_config_unref(config);
        g.canvas_columns = columns;
        g.canvas_rows = rows;
        g.Forget();
    }
    // Block symbols average a cell's pixels: lone dots are spread over about a quarter of
    // a cell first, so the dot tunnel's and the saver's dots stay in the picture.
    const std::vector<uint32_t>* pixels_in = &frame_.pixels;
    if (!pixels) {
        g.spread = frame_.pixels;
        SpreadDots(g.spread, frame_.width, frame_.height, frame_.width / columns / 2,
                   frame_.height / rows / 2);
        pixels_in = &g.spread;
    }
    g.rgb.resize(pixels_in->size() * 3);
    for (size_t i = 0; i < pixels_in->size(); ++i) {
        g.rgb[3 * i] = uint8_t((*pixels_in)[i] >> 16);
        g.rgb[3 * i + 1] = uint8_t((*pixels_in)[i] >> 8);
        g.rgb[3 * i + 2] = uint8_t((*pixels_in)[i]);
    }
    chafa_canvas_draw_all_pixels(g.canvas, CHAFA_PIXEL_RGB8, g.rgb.data(), frame_.width,
                                 frame_.height, frame_.width * 3);
    std::string out;
    if (g.pixel_mode == CHAFA_PIXEL_MODE_SYMBOLS) {
        OverlayDrawnText(rows, columns);
        out = PaintChangedCells(g, rows, columns);
    } else {
        GString* printed = chafa_canvas_print(g.canvas, g.term_info);
        std::string_view text(printed->str, printed->len);
        if (text != g.sent_picture) {
            g.sent_picture.assign(text);
            out = place;
            out.append(text);
        }
        g_string_free(printed, TRUE);
    }
    if (out.empty()) return;  // the terminal already shows this picture
    Write("\x1b[?25l" + out + "\x1b[0m");
    // A terminal slow to take a picture (sixels in xterm) sets the pace: the next one waits
    // its interval from the end of this one.
    last_graphics_ns_ = HostNowNs();
}

// Block symbols, as the text screens are drawn: only the cells whose symbol or colours
// differ from what the terminal shows, each colour pair sent once for a run of cells.
std::string TtyLink::PaintChangedCells(Graphics& g, int rows, int columns) {
    std::string out;
    g.sent_cells.resize(size_t(rows) * size_t(columns), SymbolCell{0, -1, -1});
    int at_row = -1, at_column = -1;  // where the terminal's cursor is, when known
    int fg = -2, bg = -2;             // the colours last selected
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            SymbolCell cell{chafa_canvas_get_char_at(g.canvas, column, row), 0, 0};
            chafa_canvas_get_colors_at(g.canvas, column, row, &cell.fg, &cell.bg);
            cell.fg = std::max(cell.fg, 0) & 0xFFFFFF;  // no transparency: RGB pixels
            cell.bg = std::max(cell.bg, 0) & 0xFFFFFF;
            const size_t at = size_t(row) * size_t(columns) + size_t(column);
            if (at < overlay_.size() && overlay_[at].glyph != 0) cell = overlay_[at];
            SymbolCell& sent = g.sent_cells[size_t(row) * size_t(columns) + size_t(column)];
            if (sent == cell) continue;
            sent = cell;
            if (at_row != row || at_column != column) {
                out += "\x1b[" + std::to_string(picture_row_ + row + 1) + ";" +
                       std::to_string(picture_column_ + column + 1) + "H";
            }
            if (cell.fg != fg || cell.bg != bg) {
                out += "\x1b[" + ColourParameters(uint32_t(cell.fg), false, depth_) + ";" +
                       ColourParameters(uint32_t(cell.bg), true, depth_) + "m";
                fg = cell.fg;
                bg = cell.bg;
            }
            pc::Utf8Append(out, cell.glyph != 0 ? char32_t(cell.glyph) : U' ');
            at_row = row;
            at_column = column + 1;
        }
    }
    return out;
}

// Words drawn in pixels become text in the cells they cover: a picture of block symbols
// cannot make out letters a few pixels high.
void TtyLink::OverlayDrawnText(int rows, int columns) {
    overlay_.assign(size_t(rows) * size_t(columns), SymbolCell{0, 0, 0});
    if (frame_.width <= 0 || frame_.height <= 0) return;
    for (size_t i = 0; i < drawn_text_.size(); ++i) {
        const pc::DrawnText& t = drawn_text_[i];
        if (t.bytes_per_line <= 0) continue;
        const int y = t.line - int(start_address_ / uint32_t(t.bytes_per_line));
        const int row = (y + 8) * rows / frame_.height;  // the words' middle, 16 lines high
        if (y + 8 < 0 || row < 0 || row >= rows) continue;
        const int length = int(t.text.size());
        const int begin = t.x_begin * columns / frame_.width;
        const int end = t.x_end * columns / frame_.width;
        int column = t.anchor == pc::DrawnText::Anchor::Right    ? end - length
                     : t.anchor == pc::DrawnText::Anchor::Centre ? (begin + end) / 2 - length / 2
                                                                 : begin;
        column = std::clamp(column, 0, std::max(0, columns - length));
        // The cells the drawn words cover go blank, so no shreds of their pixels remain.
        const int first_row = std::max(0, y * rows / frame_.height);
        const int last_row = std::min(rows - 1, (y + 15) * rows / frame_.height);
        for (int r = first_row; r <= last_row; ++r) {
            for (int c = std::max(0, begin); c < std::min(columns, end + 1); ++c) {
                SymbolCell& cell = overlay_[size_t(r) * size_t(columns) + size_t(c)];
                if (cell.glyph == 0) cell = SymbolCell{' ', 0, 0};
            }
        }
        for (int k = 0; k < length && column + k < columns; ++k) {
            const char c = t.text[size_t(k)];
            overlay_[size_t(row) * size_t(columns) + size_t(column + k)] =
                SymbolCell{uint32_t(uint8_t(c)), int(drawn_colours_[i]), 0};
        }
    }
}

void TtyLink::PressKey(pc::Machine& machine, const TtyKey& key, int64_t now_ns) {
    pc::Keyboard& keyboard = machine.keyboard();
    std::vector<pc::Key> modifiers;
    if (key.shift) modifiers.push_back(pc::Key::LShift);
    if (key.ctrl) modifiers.push_back(pc::Key::Ctrl);
    if (key.alt) modifiers.push_back(pc::Key::Alt);
    // Keys come out exactly as typed: a key the terminal will not let go of itself is let go
    // before the next one, and with it the modifiers it was typed with; the same key with
    // other modifiers is a new key too.
    for (size_t i = 0; i < held_.size();) {
        const bool same = held_[i].key == key.key && held_[i].modifiers == modifiers;
        if (!same && (!terminal_releases_ || held_[i].key == key.key)) {
            ReleaseHeld(machine, i);
        } else {
            ++i;
        }
    }
    // The modifiers down are exactly this key's, even while other keys stay down.
    for (pc::Key m : {pc::Key::LShift, pc::Key::Ctrl, pc::Key::Alt}) {
        const bool wanted = std::find(modifiers.begin(), modifiers.end(), m) != modifiers.end();
        if (wanted && !keyboard.IsHeld(m)) keyboard.Press(m);
        if (!wanted && keyboard.IsHeld(m)) keyboard.Release(m);
    }
    // A repeat from the terminal: the key is let go and pressed again, a new key for the
    // BIOS, while the key-state map sees it held throughout.
    const int64_t release_ns = terminal_releases_ ? INT64_MAX : now_ns + kHoldNs;
    auto it =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key.key; });
    if (it != held_.end()) {
        keyboard.Release(key.key);
        keyboard.Press(key.key);
        it->release_ns = release_ns;
        return;
    }
    keyboard.Press(key.key);
    // A terminal that sends releases lets go of its keys itself.
    held_.push_back({key.key, modifiers, release_ns});
}

void TtyLink::QueueKey(const TtyKey& key, bool release, int64_t now_ns) {
    if (typed_.size() >= kMaxTypedKeys) return;  // as a full keyboard buffer drops keys
    // A repeat of the key held, with nothing else waiting: it stays down meanwhile.
    if (!release && !terminal_releases_ &&
        std::all_of(typed_.begin(), typed_.end(),
                    [&](const Typed& t) { return !t.release && SameKey(t.key, key); })) {
        for (Held& h : held_) {
            if (h.key == key.key) h.release_ns = std::max(h.release_ns, now_ns + kHoldNs);
        }
    }
    typed_.push_back({key, release});
}

bool TtyLink::SameKey(const TtyKey& a, const TtyKey& b) {
    return a.key == b.key && a.shift == b.shift && a.ctrl == b.ctrl && a.alt == b.alt;
}

// Keys go to the machine no faster than the program takes them: the next press once the
// keyboard has handed on the last one's scan codes and the BIOS buffer is empty, or, for a
// program that does not empty it now, a moment later while the buffer has room. A paste
// of any length so arrives whole, each key let go before the next.
void TtyLink::FeedKeys(pc::Machine& machine, int64_t now_ns) {
    while (!typed_.empty()) {
        const Typed next = typed_.front();
        if (next.release) {
            for (size_t i = 0; i < held_.size(); ++i) {
                if (held_[i].key == next.key.key) {
                    ReleaseHeld(machine, i);
                    break;
                }
            }
            typed_.pop_front();
            continue;
        }
        if (machine.keyboard().HasPendingInput()) return;
        const int waiting = BiosKeysWaiting(machine);
        if (waiting > 0 && (now_ns - last_fed_ns_ < kFeedGapNs || waiting >= kBiosRoom)) return;
        PressKey(machine, next.key, now_ns);
        last_fed_ns_ = now_ns;
        typed_.pop_front();
    }
}

int TtyLink::BiosKeysWaiting(pc::Machine& machine) {
    const int head = machine.Read16(pc::bda::kKbdHead), tail = machine.Read16(pc::bda::kKbdTail);
    const int start = machine.Read16(pc::bda::kKbdBufferStart);
    const int end = machine.Read16(pc::bda::kKbdBufferEnd);
    const int size = end - start;
    if (size <= 0) return 0;
    return ((tail - head) % size + size) % size / 2;
}

void TtyLink::ReleaseHeld(pc::Machine& machine, size_t index) {
    Held held = held_[index];
    held_.erase(held_.begin() + long(index));
    pc::Keyboard& keyboard = machine.keyboard();
    keyboard.Release(held.key);
    for (pc::Key m : held.modifiers) {
        bool still_used = std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
            return std::find(h.modifiers.begin(), h.modifiers.end(), m) != h.modifiers.end();
        });
        if (!still_used) keyboard.Release(m);
    }
}

void TtyLink::ReleaseDue(pc::Machine& machine, int64_t now_ns) {
    for (size_t i = 0; i < held_.size();) {
        if (held_[i].release_ns <= now_ns) {
            ReleaseHeld(machine, i);
        } else {
            ++i;
        }
    }
}

void TtyLink::HandleMouse(pc::Machine& machine, const TermKeyKey& key) {
    TermKeyMouseEvent event = TERMKEY_MOUSE_UNKNOWN;
    int button = 0, line = 0, col = 0;
    if (termkey_interpret_mouse(termkey_, &key, &event, &button, &line, &col) != TERMKEY_RES_KEY) {
        return;
    }
    // Positions count from 1.
    const int column = col - 1, row = line - 1;
    pc::Mouse& mouse = machine.mouse();
    if (text_mode_) {
        mouse.MoveToCell(std::clamp(column, 0, std::max(0, dump_.columns - 1)),
                         std::clamp(painter_.ScreenRowAt(row), 0, std::max(0, dump_.rows - 1)));
    } else if (picture_columns_ > 0 && picture_rows_ > 0) {
        mouse.MoveToFraction((column - picture_column_ + 0.5) / picture_columns_,
                             (row - picture_row_ + 0.5) / picture_rows_);
    }
    if (event == TERMKEY_MOUSE_PRESS || event == TERMKEY_MOUSE_RELEASE) {
        uint8_t pc_button = button == 1   ? pc::mouse_button::kLeft
                            : button == 3 ? pc::mouse_button::kRight
                            : button == 2 ? pc::mouse_button::kMiddle
                                          : 0;
        if (pc_button != 0) mouse.SetButton(pc_button, event == TERMKEY_MOUSE_PRESS);
    }
}

void TtyLink::HandleKittyKey(pc::Machine& machine, const KittyKey& key) {
    if (!key.release) {
        HandleKey(machine, key.key);
        return;
    }
    terminal_releases_ = true;
    TtyKey pc_key = PcKeyFromTerm(key.key);
    if (pc_key.key != pc::Key::None) QueueKey(pc_key, true, HostNowNs());
    FeedKeys(machine, HostNowNs());
}

void TtyLink::HandleKey(pc::Machine& machine, const TermKeyKey& key) {
    if (key.type == TERMKEY_TYPE_MOUSE) {
        HandleMouse(machine, key);
        return;
    }
    if (key.type == TERMKEY_TYPE_UNKNOWN_CSI) {
        long args[16];
        size_t count = 16;
        unsigned long command = 0;
        if (termkey_interpret_csi(termkey_, &key, args, &count, &command) != TERMKEY_RES_KEY) {
            return;
        }
        if (command == ((unsigned long)'?' << 8 | 'u') && !kitty_) {
            kitty_ = true;  // the answer to kAskKitty: from now on releases come
            terminal_releases_ = true;
            Write(kKittyOn);
            g_saved.kitty = 1;
            return;
        }
        HandleCsiReply(command, args, count);
        return;
    }
    if (key.type == TERMKEY_TYPE_DCS || key.type == TERMKEY_TYPE_OSC) return;
    if (IsCtrlC(key)) {
        control_.Break(machine);  // as the window's close button
        return;
    }
    TtyKey pc_key = PcKeyFromTerm(key);
    if (pc_key.key != pc::Key::None) QueueKey(pc_key, false, HostNowNs());
    FeedKeys(machine, HostNowNs());
}

void TtyLink::DrainKeys(pc::Machine& machine, int64_t now, bool force) {
    for (;;) {
        // Cleared for every key: libtermkey leaves fields unset for some sequences.
        TermKeyKey key{};
        TermKeyResult result = termkey_getkey(termkey_, &key);
        if (result == TERMKEY_RES_KEY) {
            key_again_since_ns_ = 0;
            HandleKey(machine, key);
            continue;
        }
        if (result == TERMKEY_RES_AGAIN) {
            // Half a sequence, or a lone Esc: taken as it stands once the wait is over.
            if (key_again_since_ns_ == 0) key_again_since_ns_ = now;
            if ((force ||
                 now - key_again_since_ns_ >= int64_t(termkey_get_waittime(termkey_)) * kNsPerMs) &&
                termkey_getkey_force(termkey_, &key) == TERMKEY_RES_KEY) {
                key_again_since_ns_ = 0;
                HandleKey(machine, key);
                continue;
            }
        }
        return;
    }
}

// Bytes from the terminal, in order: kitty key reports handled here, the rest through
// libtermkey.
void TtyLink::ReadInput(pc::Machine& machine, int64_t now) {
    std::vector<InputPiece> pieces;
    pollfd input{0, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0) {
        char buffer[4096];
        ssize_t n = (input.revents & POLLIN) ? ::read(0, buffer, sizeof buffer) : 0;
        if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) {
            control_.Break(machine);  // the terminal has gone
            return;
        }
        if (n > 0) {
            last_input_ns_ = now;
            splitter_.Feed(std::string(buffer, size_t(n)), &pieces);
        }
    }
    // What the splitter held and gives up on is taken by libtermkey as it stands at once:
    // bytes read later must not finish it.
    bool flushed = false;
    if (splitter_.holding() && now - last_input_ns_ >= kLoneEscNs) {
        pieces.push_back({splitter_.Flush(), false, {}});
        flushed = true;
    }
    for (const InputPiece& piece : pieces) {
        if (piece.is_key) {
            HandleKittyKey(machine, piece.key);
            continue;
        }
        if (piece.is_reply) {
            HandleReply(piece.bytes);
            continue;
        }
        termkey_push_bytes(termkey_, piece.bytes.data(), piece.bytes.size());
        DrainKeys(machine, now);
    }
    DrainKeys(machine, now, flushed);
}

void TtyLink::Pump(pc::Machine& machine) {
    int64_t now = HostNowNs();
    if (!event_waiting_ && now - last_pump_ns_ < kPumpIntervalNs) return;
    event_waiting_ = false;
    last_pump_ns_ = now;
    ReleaseDue(machine, now);
    ReadInput(machine, now);
    FeedKeys(machine, now);
}

void TtyLink::SleepUntil(pc::Machine& machine, int64_t deadline_ns) {
    // A resize redraws a still picture too, which has nothing pending of its own.
    if (present_pending_ || g_resized) Present();
    int64_t remaining = deadline_ns - machine.Now();
    if (remaining <= 0) return;
    int64_t now = HostNowNs();
    // A picture held back by the rate is sent when its time comes, even to an idle program.
    if (present_pending_ && !text_mode_) {
        remaining = std::min(remaining, last_graphics_ns_ + picture_interval_ns_ - now);
    }
    for (const Held& h : held_) remaining = std::min(remaining, h.release_ns - now);
    if (key_again_since_ns_ != 0 || splitter_.holding()) {
        remaining = std::min<int64_t>(remaining, 10 * kNsPerMs);
    }
    if (!typed_.empty()) remaining = std::min<int64_t>(remaining, kNsPerMs);
    if (remaining <= 0) {
        event_waiting_ = true;
        return;
    }
    if (remaining >= kNsPerMs) {
        pollfd input{0, POLLIN, 0};
        int timeout = int(std::min<int64_t>(remaining / kNsPerMs, 1000));
        if (::poll(&input, 1, timeout) > 0 || g_resized) event_waiting_ = true;
        return;
    }
    timespec pause{0, long(remaining)};
    nanosleep(&pause, nullptr);
}

}  // namespace host
