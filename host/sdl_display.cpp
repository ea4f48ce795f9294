#include "host/sdl_display.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "host/headless.h"
#include "host/sdl_keys.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/vga.h"

namespace host {

namespace {

constexpr int kBaseWidth = 320, kBaseHeight = 240;  // 4:3
constexpr int64_t kNsPerMs = 1'000'000;
// Host input is looked at no more often than this, however often the program polls.
constexpr int64_t kPumpIntervalNs = kNsPerMs;

int64_t HostNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsEnter(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

SDL_Rect Letterbox(int out_w, int out_h) {
    SDL_Rect rect{0, 0, out_w, out_h};
    if (int64_t(out_w) * 3 > int64_t(out_h) * 4) {
        rect.w = int(int64_t(out_h) * 4 / 3);
        rect.x = (out_w - rect.w) / 2;
    } else {
        rect.h = int(int64_t(out_w) * 3 / 4);
        rect.y = (out_h - rect.h) / 2;
    }
    return rect;
}

std::unique_ptr<SdlLink> SdlLink::Open(const WindowOptions& options, RunControl& control,
                                       std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("cannot open a window: ") + SDL_GetError() +
                 " (--display=headless runs without one)";
        return nullptr;
    }
    std::unique_ptr<SdlLink> link(new SdlLink(control));
    int scale = std::clamp(options.scale, 1, 16);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    link->fullscreen_ = options.fullscreen;
    link->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kBaseWidth * scale, kBaseHeight * scale, flags);
    if (link->window_ == nullptr) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(link->window_, kBaseWidth, kBaseHeight);
    // No vsync: the machine keeps its own retrace, and presenting must never block it.
    link->renderer_ = SDL_CreateRenderer(link->window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (link->renderer_ == nullptr) link->renderer_ = SDL_CreateRenderer(link->window_, -1, 0);
    if (link->renderer_ == nullptr) {
        *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_StopTextInput();  // keys arrive as keys; no input method in the way
    link->Present();
    return link;
}

SdlLink::~SdlLink() {
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    if (source_ != nullptr) SDL_DestroyTexture(source_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlLink::Upload(const pc::Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return;
    if (source_ == nullptr || frame.width != source_w_ || frame.height != source_h_) {
        if (source_ != nullptr) SDL_DestroyTexture(source_);
        source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    frame.width, frame.height);
        if (source_ == nullptr) return;
        SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
        source_w_ = frame.width;
        source_h_ = frame.height;
    }
    SDL_UpdateTexture(source_, nullptr, frame.pixels.data(), frame.width * 4);
    have_frame_ = true;
}

// The intermediate picture for sharp scaling: the frame enlarged by the smallest whole
// factors that reach the output size, so the smoothing pass only ever shrinks.
bool SdlLink::EnsureTextures(int out_w, int out_h) {
    int w = source_w_ * std::max(1, (out_w + source_w_ - 1) / source_w_);
    int h = source_h_ * std::max(1, (out_h + source_h_ - 1) / source_h_);
    if (upscaled_ != nullptr && w == upscaled_w_ && h == upscaled_h_) return true;
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    upscaled_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (upscaled_ == nullptr) return false;
    SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    upscaled_w_ = w;
    upscaled_h_ = h;
    return true;
}

void SdlLink::Present() {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (have_frame_ && source_ != nullptr && out_w > 0 && out_h > 0) {
        SDL_Rect dest = Letterbox(out_w, out_h);
        bool whole = dest.w % source_w_ == 0 && dest.h % source_h_ == 0;
        if (!whole && EnsureTextures(dest.w, dest.h) &&
            SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
            SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, upscaled_, nullptr, &dest);
        } else {
            SDL_RenderCopy(renderer_, source_, nullptr, &dest);
        }
    }
    SDL_RenderPresent(renderer_);
}

void SdlLink::OnFrame(pc::Machine& machine) {
    machine.vga().ScanOut(frame_);
    Upload(frame_);
    Present();
    control_.OnFrame(machine);
}

void SdlLink::HandleEvent(pc::Machine& machine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            control_.Break(machine);
            break;
        case SDL_KEYDOWN: {
            if (event.key.repeat) break;  // the PC's keyboard makes its own repeats
            SDL_Scancode scancode = event.key.keysym.scancode;
            if (IsEnter(scancode) && (event.key.keysym.mod & KMOD_ALT)) {
                fullscreen_ = !fullscreen_;
                SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                swallow_enter_release_ = true;
                break;
            }
            pc::Key key = PcKeyFromSdl(scancode);
            if (key != pc::Key::None) machine.keyboard().Press(key);
            break;
        }
        case SDL_KEYUP: {
            SDL_Scancode scancode = event.key.keysym.scancode;
            if (IsEnter(scancode) && swallow_enter_release_) {
                swallow_enter_release_ = false;
                break;
            }
            pc::Key key = PcKeyFromSdl(scancode);
            if (key != pc::Key::None) machine.keyboard().Release(key);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                machine.keyboard().ReleaseAll();  // keys let go elsewhere must not stick
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                Present();
            }
            break;
        default:
            break;
    }
}

void SdlLink::Pump(pc::Machine& machine) {
    int64_t now = HostNowNs();
    if (!event_waiting_ && now - last_pump_ns_ < kPumpIntervalNs) return;
    event_waiting_ = false;
    last_pump_ns_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(machine, event);
}

void SdlLink::SleepUntil(pc::Machine& machine, int64_t deadline_ns) {
    for (;;) {
        int64_t remaining = deadline_ns - machine.Now();
        if (remaining <= 0) return;
        if (remaining >= kNsPerMs) {
            if (SDL_WaitEventTimeout(nullptr, int(std::min<int64_t>(remaining / kNsPerMs, 1000)))) {
                event_waiting_ = true;  // wake early: the machine pumps it at once
                return;
            }
        } else {
            timespec pause{0, long(remaining)};
            nanosleep(&pause, nullptr);
            return;
        }
    }
}

void SdlLink::Console(int stream, std::string_view utf8) {
    WriteConsole(stream, utf8);
}

}  // namespace host
