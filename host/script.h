// Input scripts: what a headless (or scripted window) run types, when, and when it takes
// pictures. Parsing is separate from playing, so a bad script is refused before the run.
//
// The script's clock starts at frame 0. `wait N` moves it on by N frames; every other
// command happens at the current time. Events at time t are applied when frame t has just
// been completed (Machine::FrameCount() == t); events at time 0 before the program starts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/keys.h"

namespace host {

struct ScriptEvent {
    enum class Kind : uint8_t { Press, Release, Snapshot, Quit, MouseMove, MouseDown, MouseUp };
    uint64_t frame = 0;
    Kind kind = Kind::Press;
    pc::Key key = pc::Key::None;  // Press and Release
    std::string path;             // Snapshot
    int column = 0, row = 0;      // MouseMove: a text cell
    uint8_t button = 0;           // MouseDown, MouseUp: 1 left, 2 right, 4 middle
    int line = 0;                 // where the event was written, for messages
};

struct Script {
    std::vector<ScriptEvent> events;  // in the order they happen
    // When the script runs out: an explicit `quit`, or the clock after the last line. A
    // program still running then is stopped as by `quit`.
    uint64_t end_frame = 0;
};

// Frames a `tap` or `combo` holds its keys unless told otherwise, and what `type` holds
// each character for and leaves between characters.
constexpr uint64_t kDefaultHoldFrames = 2;
constexpr uint64_t kTypeHoldFrames = 2;
constexpr uint64_t kTypeGapFrames = 1;
// Longest single wait, hold or script: a day of frames at 70 Hz keeps every sum far from
// overflow and still allows any sensible run.
constexpr uint64_t kMaxScriptFrames = 70ull * 60 * 60 * 24;

// Parses a script. `name` is used in messages ("demo.txt:3: unknown key 'Foo'"). Returns
// nothing, with *error set, when a line is wrong.
std::optional<Script> ParseScript(std::string_view text, std::string_view name, std::string* error);

// Reads and parses a script file; a file that cannot be read is an error too.
std::optional<Script> LoadScript(const std::string& path, std::string* error);

}  // namespace host
