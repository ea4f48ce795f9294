// The terminal back-end: the machine on the host's clock, its screen in the terminal it was
// started from. Text modes are character cells in the screen's colours (only changed cells
// sent); graphics modes are pictures drawn by chafa (sixel or kitty pictures where the
// terminal has them, block symbols elsewhere), scaled to the terminal. Keys come through
// libtermkey; a terminal sends no key releases, so each press is let go shortly after
// unless the terminal repeats it. SGR mouse reports drive the mouse. The terminal is put
// back as it was on every way out: the end of the run, a signal, a crash.
#pragma once
#include <termkey.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/options.h"
#include "host/run_control.h"
#include "host/tty_input.h"
#include "host/tty_keys.h"
#include "host/tty_screen.h"
#include "machine/frame.h"
#include "machine/host_link.h"
#include "machine/vga.h"

namespace host {

// Pictures of graphics modes sent a second at most, unless --tty-fps says otherwise. Each
// picture is a whole screen of chafa output (tens of kilobytes at 120x40), so a demo or the
// screen saver at the card's 70 frames a second would cost a core and megabits a second;
// the latest frame is always sent once the screen stops changing.
constexpr int kDefaultTtyFps = 10;
constexpr int kMaxTtyFps = 70;

// True when standard input and output are both a terminal.
bool HaveTerminal();

class TtyLink : public pc::HostLink {
  public:
    // Takes over the terminal; nothing, with *error set, when there is none.
    static std::unique_ptr<TtyLink> Open(RunControl& control, std::string* error);
    ~TtyLink() override;
    TtyLink(const TtyLink&) = delete;
    TtyLink& operator=(const TtyLink&) = delete;

    bool RealTime() const override { return true; }
    void OnFrame(pc::Machine& machine) override;
    void Pump(pc::Machine& machine) override;
    void SleepUntil(pc::Machine& machine, int64_t deadline_ns) override;
    // Console text is kept while the screen is the machine's and written out after.
    void Console(int stream, std::string_view utf8) override;

    // Pictures of graphics modes a second at most (--tty-fps); 1 to kMaxTtyFps.
    void SetPictureRate(int pictures_per_second);
    // How graphics modes are shown (--tty-graphics). Auto: as the terminal's variables say
    // (symbols inside tmux and screen), else as it answers: kitty pictures when it answers
    // the kitty graphics query, sixels when its primary device attributes (DA1) name them,
    // block symbols otherwise.
    void SetGraphics(TtyGraphics graphics);

    // Gives the terminal back; done once. With the machine at its end in a text mode, the
    // normal screen then gets what the machine's screen holds (the closing banner), else
    // the console text kept.
    void Close(pc::Machine* machine = nullptr);

  private:
    struct Graphics;
    struct SymbolCell {
        uint32_t glyph;
        int fg, bg;  // 0xRRGGBB
        bool operator==(const SymbolCell&) const = default;
    };
    struct Held {
        pc::Key key;
        std::vector<pc::Key> modifiers;
        int64_t release_ns;
    };
    explicit TtyLink(RunControl& control);
    void Present();
    void PresentText();
    void PresentGraphics();
    std::string PaintChangedCells(Graphics& g, int rows, int columns);
    void OverlayDrawnText(int rows, int columns);
    void ReadTerminalSize();
    void HandleKey(pc::Machine& machine, const TermKeyKey& key);
    void HandleReply(const std::string& reply);
    void HandleCsiReply(unsigned long command, const long* args, size_t count);
    void UsePixelMode(int chafa_pixel_mode);
    void HandleKittyKey(pc::Machine& machine, const KittyKey& key);
    void ReadInput(pc::Machine& machine, int64_t now);
    // Every key libtermkey has; with force, also what it holds of an unfinished sequence.
    void DrainKeys(pc::Machine& machine, int64_t now, bool force = false);
    void HandleMouse(pc::Machine& machine, const TermKeyKey& key);
    struct Typed {
        TtyKey key;
        bool release;  // a release the terminal sent (kitty protocol)
    };
    void QueueKey(const TtyKey& key, bool release, int64_t now_ns);
    void FeedKeys(pc::Machine& machine, int64_t now_ns);
    static bool SameKey(const TtyKey& a, const TtyKey& b);
    static int BiosKeysWaiting(pc::Machine& machine);
    void PressKey(pc::Machine& machine, const TtyKey& key, int64_t now_ns);
    void ReleaseHeld(pc::Machine& machine, size_t index);
    void ReleaseDue(pc::Machine& machine, int64_t now_ns);
    void Write(const std::string& text);

    RunControl& control_;
    TermKey* termkey_ = nullptr;
    bool open_ = false;
    ColourDepth depth_ = ColourDepth::Indexed16;
    int columns_ = 80, rows_ = 24;
    int cell_width_px_ = 0, cell_height_px_ = 0;
    TextScreenPainter painter_;
    std::unique_ptr<Graphics> graphics_;
    bool text_mode_ = true, shown_text_mode_ = true;
    pc::TextDump dump_;
    TextLook look_;
    pc::Frame frame_, next_;
    // Words the program drew in pixels (pc::DrawnText) and where the card's picture starts,
    // as of the frame taken; written as text over a picture of block symbols.
    std::vector<pc::DrawnText> drawn_text_;
    uint32_t start_address_ = 0;
    std::vector<uint32_t> drawn_colours_;
    std::vector<SymbolCell> overlay_;  // per cell of the picture; glyph 0: none
    bool present_pending_ = false;
    bool event_waiting_ = false;
    int64_t last_pump_ns_ = 0;
    int64_t last_graphics_ns_ = 0;
    int64_t picture_interval_ns_ = 1'000'000'000 / kDefaultTtyFps;
    int64_t key_again_since_ns_ = 0;  // libtermkey holds an incomplete sequence since
    std::vector<Held> held_;
    std::deque<Typed> typed_;  // keys not yet given to the machine, in order
    int64_t last_fed_ns_ = 0;
    TtyInputSplitter splitter_;
    int64_t last_input_ns_ = 0;
    bool kitty_ = false;              // the kitty keyboard protocol is on
    bool asking_graphics_ = false;    // the terminal's answers decide the graphics
    bool terminal_releases_ = false;  // the terminal has sent a release: presses stay down
    // Where the last picture of a graphics mode went, in terminal cells.
    int picture_column_ = 0, picture_row_ = 0, picture_columns_ = 0, picture_rows_ = 0;
    std::vector<std::pair<int, std::string>> console_;
};

}  // namespace host
