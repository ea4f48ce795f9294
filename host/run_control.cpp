/*
 * Plays a parsed script against the machine's frame counter and brings the run to an end. Start
 * applies what is due at frame 0. After that OnFrame first checks the deadline set by an earlier
 * Break, then plays the due events, then checks the frame limit. The script's end, its `quit` and
 * the limit all go through Break, whose first call fixes the frame from which the grace period
 * counts.
 */
#include "host/run_control.h"

#include <cstdio>
#include <utility>

#include "host/snapshot.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"

namespace host {

RunControl::RunControl(const Script* script, uint64_t frame_limit, std::string name)
    : script_(script), frame_limit_(frame_limit), name_(std::move(name)) {}

void RunControl::Start(pc::Machine& machine) {
    ApplyDue(machine, 0);
}

void RunControl::Break(pc::Machine& machine) {
    if (break_frame_ != kNever) return;  // one Ctrl-Break, one grace period
    break_frame_ = machine.FrameCount();
    machine.RequestEnd();
}

void RunControl::ApplyDue(pc::Machine& machine, uint64_t frame) {
    if (script_ == nullptr) return;
    const auto& events = script_->events;
    // Events must lie in rising frame order, as the loop stops at the first one still to come; the
    // parser's clock never goes back, which ensures it. Events of the same frame play in script
    // order.
    while (next_event_ < events.size() && events[next_event_].frame <= frame) {
        const ScriptEvent& event = events[next_event_++];
        switch (event.kind) {
            case ScriptEvent::Kind::Press:
                machine.keyboard().Press(event.key);
                break;
            case ScriptEvent::Kind::Release:
                machine.keyboard().Release(event.key);
                break;
            case ScriptEvent::Kind::Snapshot: {
                std::string error;
                if (!WriteSnapshot(machine, event.path, &error)) {
                    std::fprintf(stderr, "%s: snapshot (script line %d): %s\n", name_.c_str(),
                                 event.line, error.c_str());
                }
                break;
            }
            case ScriptEvent::Kind::Quit:
                Break(machine);
                break;
            case ScriptEvent::Kind::MouseMove:
                machine.mouse().MoveToCell(event.column, event.row);
                break;
            case ScriptEvent::Kind::MouseDown:
            case ScriptEvent::Kind::MouseUp:
                machine.mouse().SetButton(event.button, event.kind == ScriptEvent::Kind::MouseDown);
                break;
        }
    }
    // A script that has run out ends the run as its `quit` would.
    if (next_event_ >= events.size() && frame >= script_->end_frame) Break(machine);
}

void RunControl::OnFrame(pc::Machine& machine) {
    uint64_t frame = machine.FrameCount();
    if (break_frame_ != kNever) {
        // With a grace of 70 frames, a Break at frame 100 lets the program run until frame 170.
        if (frame >= break_frame_ + kBreakGraceFrames) {
            forced_end_ = true;
            std::fflush(stdout);
            std::fprintf(stderr,
                         "%s: still running %llu frames after Ctrl-Break; stopped with "
                         "status %d\n",
                         name_.c_str(), static_cast<unsigned long long>(kBreakGraceFrames),
                         kForcedEndStatus);
            // Leaves the program's own code by unwinding; RunOnMachine catches it and takes the
            // status from it.
            throw pc::RunEnded{kForcedEndStatus};
        }
    }
    ApplyDue(machine, frame);
    // Holds again at every later frame, but Break ignores repeats, so the grace period is not
    // renewed.
    if (frame_limit_ != 0 && frame >= frame_limit_) Break(machine);
}

}  // namespace host
