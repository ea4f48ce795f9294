#include "host/sdl_display.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/headless.h"
#include "host/sdl_keys.h"
#include "host/shown_size.h"
#include "host/snapshot.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"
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

// Whether an OpenGL renderer runs on a GPU, not on a rasteriser emulated on the CPU.
bool OnRealGpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return false;
    std::string name = info.name != nullptr ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return true;  // Direct3D, Metal, ...: real ones
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* renderer_name = get_string(kGlRenderer);
    if (renderer_name == nullptr) return false;
    std::string gl = reinterpret_cast<const char*>(renderer_name);
    for (const char* emulated : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (gl.find(emulated) != std::string::npos) return false;
    }
    return true;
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
    // SDL falls back to drivers that draw nowhere; unless asked for, that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver != nullptr ? driver : "";
    if ((name == "offscreen" || name == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *error = "cannot open a window: there is no display (--display=headless runs without one)";
        return nullptr;
    }
    std::unique_ptr<SdlLink> link(new SdlLink(control));
    int scale = std::clamp(options.scale, 1, 16);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    link->fullscreen_ = options.fullscreen;
    link->screenshot_name_ = options.screenshot_name;
    link->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kBaseWidth * scale, kBaseHeight * scale, flags);
    if (link->window_ == nullptr) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(link->window_, kBaseWidth, kBaseHeight);
    link->preferred_ = {kBaseWidth * scale, kBaseHeight * scale};
    if (!link->ChooseDrawing(error)) return nullptr;
    SDL_StopTextInput();  // keys arrive as keys; no input method in the way
    link->Present();
    return link;
}

// A GPU renderer when there is a real GPU; else the window's own pixels, which costs far
// less than OpenGL emulated on the CPU (as under Xvfb). $SDL_RENDER_DRIVER=software asks
// for the window's pixels at once; any other $SDL_RENDER_DRIVER chooses that renderer.
bool SdlLink::ChooseDrawing(std::string* error) {
    const char* driver = SDL_getenv("SDL_RENDER_DRIVER");
    bool chosen_by_user = driver != nullptr && *driver != '\0';
    if (!chosen_by_user || SDL_strcasecmp(driver, "software") != 0) {
        // No vsync: the machine keeps its own retrace; presenting must never block it.
        renderer_ =
            SDL_CreateRenderer(window_, -1, chosen_by_user ? 0 : SDL_RENDERER_TARGETTEXTURE);
        if (renderer_ != nullptr && (chosen_by_user || OnRealGpu(renderer_))) return true;
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    // The window's pixels go to the screen directly, not through another emulated GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_) == nullptr) {
        *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    return true;
}

SdlLink::~SdlLink() {
    for (SDL_Texture* texture : {upscaled_, source_}) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlLink::EnsureTexture(SDL_Texture** texture, int* tw, int* th, int w, int h, int access,
                            SDL_ScaleMode mode) {
    if (*texture != nullptr && *tw == w && *th == h) return true;
    if (*texture != nullptr) SDL_DestroyTexture(*texture);
    *texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, w, h);
    *tw = *th = 0;
    if (*texture == nullptr) return false;
    SDL_SetTextureScaleMode(*texture, mode);
    *tw = w;
    *th = h;
    return true;
}

void SdlLink::PresentOnSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // new after a resize
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
    // The picture goes on the part of the surface the window really shows.
    int shown_w = 0, shown_h = 0;
    ShownWindowSize(window_, &shown_w, &shown_h);
    shown_w = std::clamp(shown_w, 1, surface->w);
    shown_h = std::clamp(shown_h, 1, surface->h);
    bool fresh = surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_ ||
                 shown_w != shown_w_ || shown_h != shown_h_;
    surface_ = surface;
    surface_w_ = surface->w;
    surface_h_ = surface->h;
    shown_w_ = shown_w;
    shown_h_ = shown_h;
    SDL_Rect dest = Letterbox(shown_w, shown_h);
    if (dest.w <= 0 || dest.h <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (fresh) SDL_FillRect(surface, nullptr, 0);  // the bars stay black from then on
    scaler_.Configure(frame_.width, frame_.height, dest.w, dest.h);
    Uint32 format = surface->format->format;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        uint32_t* at =
            reinterpret_cast<uint32_t*>(pixels + size_t(dest.y) * surface->pitch) + dest.x;
        scaler_.Scale(frame_.pixels.data(), at, surface->pitch / 4);
    } else {
        converted_.resize(size_t(dest.w) * size_t(dest.h));
        scaler_.Scale(frame_.pixels.data(), converted_.data(), dest.w);
        uint8_t* at = pixels + size_t(dest.y) * surface->pitch +
                      size_t(dest.x) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(dest.w, dest.h, SDL_PIXELFORMAT_RGB888, converted_.data(), dest.w * 4,
                          format, at, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (fresh) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, &dest, 1);
    }
}

void SdlLink::PresentOnGpu() {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dest = Letterbox(out_w, out_h);
    if (dest.w > 0 && dest.h > 0) DrawOnGpu(dest);
    SDL_RenderPresent(renderer_);
}

void SdlLink::DrawOnGpu(const SDL_Rect& dest) {
    if (!EnsureTexture(&source_, &source_w_, &source_h_, frame_.width, frame_.height,
                       SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest)) {
        return;
    }
    SDL_UpdateTexture(source_, nullptr, frame_.pixels.data(), frame_.width * 4);
    if (dest.w % frame_.width == 0 && dest.h % frame_.height == 0) {
        SDL_RenderCopy(renderer_, source_, nullptr, &dest);
        return;
    }
    // Enlarged by the smallest whole factors that reach the shown size, so the smoothing
    // pass only ever shrinks.
    int w = frame_.width * std::max(1, (dest.w + frame_.width - 1) / frame_.width);
    int h = frame_.height * std::max(1, (dest.h + frame_.height - 1) / frame_.height);
    if (EnsureTexture(&upscaled_, &upscaled_w_, &upscaled_h_, w, h, SDL_TEXTUREACCESS_TARGET,
                      SDL_ScaleModeLinear) &&
        SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
        SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, upscaled_, nullptr, &dest);
    } else {
        SDL_RenderCopy(renderer_, source_, nullptr, &dest);
    }
}

// A new picture size may want another window size (whole pixels for the SVGA modes, the
// user's size again after them). Not in full screen, and never larger than the screen.
void SdlLink::FitWindow() {
    if (frame_.width == fitted_picture_w_ && frame_.height == fitted_picture_h_) return;
    fitted_picture_w_ = frame_.width;
    fitted_picture_h_ = frame_.height;
    if (fullscreen_) return;
    WindowSize room{1 << 15, 1 << 15};
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
        room = {usable.w - left - right, usable.h - top - bottom};
    }
    const WindowSize size = FitWindowToPicture(frame_.width, frame_.height, preferred_, room);
    WindowSize now;
    SDL_GetWindowSize(window_, &now.w, &now.h);
    fitted_ = size == preferred_ ? WindowSize{} : size;
    if (size != now) SDL_SetWindowSize(window_, size.w, size.h);
}

void SdlLink::Present() {
    present_pending_ = false;
    if (frame_.width <= 0 || frame_.height <= 0 ||
        frame_.pixels.size() != size_t(frame_.width) * size_t(frame_.height)) {
        frame_.Resize(1, 1);  // nothing scanned out yet: a black screen
    }
    FitWindow();
    if (renderer_ != nullptr) {
        PresentOnGpu();
    } else {
        PresentOnSurface();
    }
}

// The frame is taken at the retrace, as the monitor would show it, but drawn only when the
// program next waits: drawing takes longer than the retrace lasts, and a program watching
// for the retrace must not miss it because the host was busy.
void SdlLink::OnFrame(pc::Machine& machine) {
    if (present_pending_) Present();  // the program has not waited since the last frame
    // Nothing that shows changed (memory, registers, palette, blink and cursor phases, the
    // mouse pointer): the picture is the one already on the screen.
    if (!machine.vga().PictureUnchanged(shown_stamp_)) {
        machine.vga().ScanOut(next_, &shown_stamp_);
        // The same picture again (a write of what was there) is not drawn again either.
        if (next_.width != frame_.width || next_.height != frame_.height ||
            next_.pixels != frame_.pixels) {
            std::swap(frame_, next_);
            present_pending_ = true;
        }
    }
    control_.OnFrame(machine);
}

// Back from full screen, the window gets its own size again (not every window manager gives
// it back) and is drawn whole.
void SdlLink::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen_ && windowed_w_ > 0 && windowed_h_ > 0) {
        SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    }
    if (!fullscreen_) fitted_picture_w_ = fitted_picture_h_ = 0;  // the picture may have changed
    surface_ = nullptr;  // a fresh surface: cleared and sent whole
    present_pending_ = true;
}

void SdlLink::SaveScreenshot(pc::Machine& machine) {
    for (int n = 1; n <= 999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "-%03d", n);
        std::string path = screenshot_name_ + number + ".png";
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) continue;
        // Only the picture: the text dump that --snapshot writes for tests would be one more
        // entry in the directory being browsed.
        std::string error;
        pc::Frame frame;
        machine.vga().ScanOut(frame);
        if (WritePng(frame, path, &error)) {
            std::fprintf(stderr, "%s: screen saved as %s\n", screenshot_name_.c_str(),
                         path.c_str());
        } else {
            std::fprintf(stderr, "%s: screenshot: %s\n", screenshot_name_.c_str(), error.c_str());
        }
        return;
    }
    std::fprintf(stderr, "%s: screenshot: 999 screenshots here already\n",
                 screenshot_name_.c_str());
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
                ToggleFullscreen();
                swallow_enter_release_ = true;
                break;
            }
            // The screenshot key is the host's: no program sees it.
            const bool ctrl_alt =
                (event.key.keysym.mod & KMOD_CTRL) && (event.key.keysym.mod & KMOD_ALT);
            if (scancode == SDL_SCANCODE_PRINTSCREEN || (ctrl_alt && scancode == SDL_SCANCODE_P)) {
                SaveScreenshot(machine);
                swallow_release_ = scancode;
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
            if (scancode == swallow_release_) {
                swallow_release_ = SDL_SCANCODE_UNKNOWN;
                break;
            }
            pc::Key key = PcKeyFromSdl(scancode);
            if (key != pc::Key::None) machine.keyboard().Release(key);
            break;
        }
        case SDL_MOUSEMOTION: {
            // The window's picture is letterboxed to 4:3; the mouse moves over the picture.
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            if (renderer_ == nullptr) {
                // Drawn on the window's pixels: the picture is where the shown size put it.
                int shown_w = 0, shown_h = 0;
                ShownWindowSize(window_, &shown_w, &shown_h);
                w = std::min(w, shown_w);
                h = std::min(h, shown_h);
            }
            SDL_Rect picture = Letterbox(w, h);
            if (picture.w > 0 && picture.h > 0) {
                machine.mouse().MoveToFraction(double(event.motion.x - picture.x) / picture.w,
                                               double(event.motion.y - picture.y) / picture.h);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint8_t button = event.button.button == SDL_BUTTON_LEFT     ? pc::mouse_button::kLeft
                             : event.button.button == SDL_BUTTON_RIGHT  ? pc::mouse_button::kRight
                             : event.button.button == SDL_BUTTON_MIDDLE ? pc::mouse_button::kMiddle
                                                                        : 0;
            if (button != 0) machine.mouse().SetButton(button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                machine.keyboard().ReleaseAll();  // keys let go elsewhere must not stick
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                present_pending_ = true;  // shown again at the next wait
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !fullscreen_) {
                    // Not the size given for the picture: the user's own from now on.
                    const WindowSize size{event.window.data1, event.window.data2};
                    if (size != fitted_ && size != preferred_) {
                        preferred_ = size;
                        fitted_ = {};
                    }
                }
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
    if (present_pending_) Present();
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
