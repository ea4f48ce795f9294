// The headless back-end: no window, the virtual clock, input from a script. Runs are
// deterministic: the same program, options and script give the same frames.
#pragma once
#include "host/run_control.h"
#include "machine/host_link.h"

namespace host {

class HeadlessLink : public pc::HostLink {
  public:
    explicit HeadlessLink(RunControl& control) : control_(control) {}

    bool RealTime() const override { return false; }
    void OnFrame(pc::Machine& machine) override { control_.OnFrame(machine); }
    void Pump(pc::Machine&) override {}
    void SleepUntil(pc::Machine&, int64_t) override {}
    void Console(int stream, std::string_view utf8) override;

  private:
    RunControl& control_;
};

// Console text to the host's standard output (1) or error (2), so the two streams keep their
// order. A terminal gets it at once, backspaces and all; a file or a pipe gets each line as
// it ends, backspaces applied (the start-up figures "  5%", " 10%", ... end as "100%" or as
// what overwrote them), and an unfinished line at the next FlushConsole.
void WriteConsole(int stream, std::string_view utf8);
void FlushConsole(int stream);

}  // namespace host
