#include "host/web/web_link.h"

#include <vector>

#include "host/web/page_calls.h"
#include "machine/keyboard.h"
#include "machine/keys.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/vga.h"

namespace host {

namespace {

// A machine further behind the page than this has been too busy (a large picture decoded):
// the page's clock is moved on rather than the machine hurried, so frames are skipped, not
// queued, as in a window.
constexpr int64_t kMostBehindNs = 250'000'000;
// Unpaced, the page still gets its turn this often, to draw and to take events.
constexpr double kUnpacedYieldMs = 30;

enum InputKind { kKeyDown = 1, kKeyUp, kMouseMove, kButtonDown, kButtonUp, kBreak };

}  // namespace

int64_t WebLink::Ahead(const pc::Machine& machine, double page_ms) const {
    const int64_t machine_ns = machine.Now() - base_machine_ns_;
    const int64_t page_ns = int64_t((page_ms - base_page_ms_) * 1e6);
    return machine_ns - page_ns;
}

void WebLink::OnFrame(pc::Machine& machine) {
    // Only a picture that changed is scanned out again (docs/vga.md, change tracking).
    if (!machine.vga().PictureUnchanged(shown_stamp_)) {
        machine.vga().ScanOut(frame_, &shown_stamp_);
        dirty_ = true;
    }
    control_.OnFrame(machine);
    double now = page::Now();
    if (!started_) {
        started_ = true;
        base_machine_ns_ = machine.Now();
        base_page_ms_ = now;
        last_yield_ms_ = now;
    }
    if (!paced_) {
        if (now - last_yield_ms_ >= kUnpacedYieldMs) {
            Present();
            page::Yield();
            Resume(machine);
        }
        return;
    }
    int64_t ahead = Ahead(machine, now);
    if (ahead < -machine.vga().FramePeriodNs()) ++late_frames_;
    if (ahead > 0) {
        Present();
        while (ahead > 0) {
            page::WaitForAnimationFrame();
            ahead = Ahead(machine, page::Now());
        }
        Resume(machine);
    } else if (now - last_yield_ms_ >= kUnpacedYieldMs) {
        // Behind: the page still draws and takes its events now and then.
        Present();
        page::WaitForAnimationFrame();
        Resume(machine);
    }
    if (Ahead(machine, page::Now()) < -kMostBehindNs) {
        base_machine_ns_ = machine.Now();
        base_page_ms_ = page::Now();
    }
}

void WebLink::PresentLast(pc::Machine& machine) {
    if (!machine.vga().PictureUnchanged(shown_stamp_)) {
        machine.vga().ScanOut(frame_, &shown_stamp_);
        dirty_ = true;
    }
    Present();
}

void WebLink::Present() {
    if (!dirty_ || frame_.width <= 0 || frame_.height <= 0) return;
    static std::vector<uint8_t> rgba;
    rgba.resize(frame_.pixels.size() * 4);
    page::ToRgba(frame_.pixels.data(), frame_.pixels.size(), rgba.data());
    page::Draw(rgba.data(), frame_.width, frame_.height);
    dirty_ = false;
}

void WebLink::Resume(pc::Machine& machine) {
    last_yield_ms_ = page::Now();
    page::Progress(machine.FrameCount(), late_frames_);
    TakeInput(machine);
}

void WebLink::TakeInput(pc::Machine& machine) {
    int kind = 0, a = 0, b = 0;
    while (page::NextInput(&kind, &a, &b)) {
        switch (kind) {
            case kKeyDown:
            case kKeyUp:
                if (a > 0 && a < int(pc::Key::Count)) {
                    if (kind == kKeyDown) {
                        machine.keyboard().Press(pc::Key(a));
                    } else {
                        machine.keyboard().Release(pc::Key(a));
                    }
                }
                break;
            case kMouseMove:
                machine.mouse().MoveToFraction(a / 65536.0, b / 65536.0);
                break;
            case kButtonDown:
            case kButtonUp:
                if (a == 1 || a == 2 || a == 4)
                    machine.mouse().SetButton(uint8_t(a), kind == kButtonDown);
                break;
            case kBreak:
                control_.Break(machine);
                break;
        }
    }
}

void WebLink::Console(int stream, std::string_view utf8) {
    page::Console(stream, utf8.data(), int(utf8.size()));
}

}  // namespace host
