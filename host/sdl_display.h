// The window back-end: the machine on the host's clock, its screen in a resizable window at
// 4:3 (letterboxed, sharp scaling), the host keyboard as the PC's, Alt-Enter for full
// screen, the close button as Ctrl-Break. Waits sleep, so an idle program costs no CPU.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/run_control.h"
#include "host/sharp_scaler.h"
#include "host/window_fit.h"
#include "machine/frame.h"
#include "machine/host_link.h"

namespace host {

struct WindowOptions {
    std::string title;
    // The screenshot key (PrintScreen, or Ctrl-Alt-P) saves NAME-001.png, NAME-002.png, ...
    // in the current directory.
    std::string screenshot_name = "screen";
    int scale = 2;  // the window starts at scale x (320x240)
    bool fullscreen = false;
};

// Where the picture goes in a window of this size: the largest 4:3 rectangle, centred.
SDL_Rect Letterbox(int out_w, int out_h);

class SdlLink : public pc::HostLink {
  public:
    // Opens the window; nothing, with *error set, when there is no display to open it on.
    static std::unique_ptr<SdlLink> Open(const WindowOptions& options, RunControl& control,
                                         std::string* error);
    ~SdlLink() override;
    SdlLink(const SdlLink&) = delete;
    SdlLink& operator=(const SdlLink&) = delete;

    bool RealTime() const override { return true; }
    void OnFrame(pc::Machine& machine) override;
    void Pump(pc::Machine& machine) override;
    void SleepUntil(pc::Machine& machine, int64_t deadline_ns) override;
    void Console(int stream, std::string_view utf8) override;

    // Draws the last frame taken.
    void Present();

  private:
    explicit SdlLink(RunControl& control) : control_(control) {}
    bool ChooseDrawing(std::string* error);
    void HandleEvent(pc::Machine& machine, const SDL_Event& event);
    void ToggleFullscreen();
    void SaveScreenshot(pc::Machine& machine);
    void PresentOnGpu();
    void DrawOnGpu(const SDL_Rect& dest);
    void PresentOnSurface();
    bool EnsureTexture(SDL_Texture** texture, int* tw, int* th, int w, int h, int access,
                       SDL_ScaleMode mode);
    void FitWindow();

    RunControl& control_;
    SDL_Window* window_ = nullptr;
    // With a GPU, a renderer scales the picture there. Without one, SharpScaler writes it
    // straight into the window's own pixels, the cheapest way on the CPU.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* source_ = nullptr;    // the frame at its own size
    SDL_Texture* upscaled_ = nullptr;  // enlarged by whole numbers, then smoothed down
    int source_w_ = 0, source_h_ = 0;
    int upscaled_w_ = 0, upscaled_h_ = 0;
    SharpScaler scaler_;
    SDL_Surface* surface_ = nullptr;  // the window's pixels as last drawn into
    int surface_w_ = 0, surface_h_ = 0;
    int shown_w_ = 0, shown_h_ = 0;    // the part of the surface the window shows
    std::vector<uint32_t> converted_;  // for a window whose pixels are not 0x00RRGGBB
    bool fullscreen_ = false;
    int windowed_w_ = 0, windowed_h_ = 0;  // the window's size before full screen
    // The size the user gave the window, and the one it was given for the picture (0 when
    // it has the user's); a size change to anything else is the user's.
    WindowSize preferred_, fitted_;
    int fitted_picture_w_ = 0, fitted_picture_h_ = 0;  // the picture the size is for
    bool swallow_enter_release_ = false;
    SDL_Scancode swallow_release_ = SDL_SCANCODE_UNKNOWN;  // the screenshot key's release
    std::string screenshot_name_;
    bool event_waiting_ = false;
    bool present_pending_ = false;  // frame_ has not been drawn yet
    int64_t last_pump_ns_ = 0;
    pc::Frame frame_;               // what the window shows
    pc::Frame next_;                // the frame being scanned out
    pc::PictureStamp shown_stamp_;  // what frame_ was made from
};

}  // namespace host
