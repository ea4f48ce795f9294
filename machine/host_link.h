// The one narrow interface through which the machine reaches the host back-end.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {

class Machine;

class HostLink {
  public:
    virtual ~HostLink() = default;
    // True when the machine's clock follows the host's; false for the virtual clock.
    virtual bool RealTime() const = 0;
    // A vertical retrace has begun: Machine::FrameCount() is the number of the frame just
    // completed. The host may present it, feed input for the next one, or end the run.
    virtual void OnFrame(Machine& machine) = 0;
    // Deliver host input that has arrived (real time only; scripted input comes in OnFrame).
    virtual void Pump(Machine& machine) = 0;
    // Sleep until the host clock reaches deadline_ns (machine time), waking early for input.
    virtual void SleepUntil(Machine& machine, int64_t deadline_ns) = 0;
    // Console text that DOS wrote to standard output (1) or error (2), as UTF-8.
    virtual void Console(int stream, std::string_view utf8) = 0;
};

}  // namespace pc
