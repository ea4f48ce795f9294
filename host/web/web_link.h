// The web back-end: the machine in a web page. The clock is the machine's own virtual one,
// as headless, so a page run with a script gives the headless frames; the page only sets the
// pace. At each frame the link checks whether the machine is ahead of the page's clock at
// the machine's frame rate (70 Hz in 400-line modes); while it is, the picture goes to the
// canvas and the program yields to the page until the next animation frame
// (requestAnimationFrame, through Asyncify), where the page's keys and mouse are taken.
#pragma once
#include <cstdint>
#include <string_view>

#include "host/run_control.h"
#include "machine/frame.h"
#include "machine/host_link.h"

namespace host {

class WebLink : public pc::HostLink {
  public:
    // Unpaced, the machine runs as fast as it can, yielding only to let the page draw: for
    // tests and scripted runs whose timing is the virtual clock's anyway.
    WebLink(RunControl& control, bool paced) : control_(control), paced_(paced) {}

    bool RealTime() const override { return false; }
    void OnFrame(pc::Machine& machine) override;
    void Pump(pc::Machine&) override {}
    void SleepUntil(pc::Machine&, int64_t) override {}
    void Console(int stream, std::string_view utf8) override;

    // Draws what the screen shows now: called as the program ends, while its machine is
    // still there, so the canvas keeps the last screen (often a text mode set on the way out,
    // with no frame since).
    void PresentLast(pc::Machine& machine);

  private:
    void Present();
    void TakeInput(pc::Machine& machine);
    // After a yield: the page's input, and the machine's progress for the page.
    void Resume(pc::Machine& machine);
    // How far the machine's clock is ahead of the page's, in nanoseconds.
    int64_t Ahead(const pc::Machine& machine, double page_ms) const;

    RunControl& control_;
    bool paced_;
    pc::Frame frame_;
    pc::PictureStamp shown_stamp_;
    bool dirty_ = false;
    bool started_ = false;
    int64_t base_machine_ns_ = 0;
    double base_page_ms_ = 0;
    double last_yield_ms_ = 0;
    uint64_t late_frames_ = 0;
};

}  // namespace host
