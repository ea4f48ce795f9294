// What both back-ends do at every frame: play the input script, take its snapshots, and
// end the run when the script or the frame limit says so. Ending is gentle first (Ctrl-Break,
// which a program may handle, as on a PC) and forced if the program is still running
// kBreakGraceFrames later: the run then ends with status kForcedEndStatus.
#pragma once
#include <cstdint>
#include <string>

#include "host/script.h"

namespace pc {
class Machine;
}

namespace host {

constexpr uint64_t kBreakGraceFrames = 70;
constexpr int kForcedEndStatus = 255;

class RunControl {
  public:
    // script may be null (no script); frame_limit 0 means none. Messages on stderr begin
    // with the program's name.
    RunControl(const Script* script, uint64_t frame_limit, std::string name);

    // Applies the script's events at time 0, before the program starts.
    void Start(pc::Machine& machine);
    // Called from HostLink::OnFrame. May end the run by throwing pc::RunEnded.
    void OnFrame(pc::Machine& machine);
    // Ctrl-Break on the host's behalf (the window's close button), with the same grace.
    void Break(pc::Machine& machine);

    bool forced_end() const { return forced_end_; }
    bool broke() const { return break_frame_ != kNever; }

  private:
    static constexpr uint64_t kNever = UINT64_MAX;
    void ApplyDue(pc::Machine& machine, uint64_t frame);

    const Script* script_;
    uint64_t frame_limit_;
    std::string name_;
    size_t next_event_ = 0;
    uint64_t break_frame_ = kNever;
    bool forced_end_ = false;
};

}  // namespace host
