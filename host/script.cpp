/*
 * Compiles a script's text into a list of events, each stamped with the frame at which it is due.
 * LoadScript reads the file and ParseScript cuts it into lines for one Parser, whose Line picks
 * the handler by the first word. The handlers share a clock that starts at 0: `wait`, holds and
 * typing move it forward, and an event takes the clock's value at the moment it is added. The
 * first error stops the parse with a "name:line: message" text, so events added by a half-finished
 * command never reach the caller.
 */
#include "host/script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

// Scripts are short text files; anything this large is a mistake.
constexpr size_t kMaxScriptBytes = 16u * 1024 * 1024;

// Newline is left out because ParseScript has already split on it. '\r' counts as blank, so lines
// ending in CR LF lose the CR when trimmed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word of s.
std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    size_t end = 0;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    std::string_view word = s.substr(0, end);
    s = Trim(s.substr(end));
    return word;
}

// Folds only A to Z, without the C library's locale, so command words and button names match in
// either case on any host.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A character as a message shows it: printable ASCII as itself, anything else in hex.
std::string Shown(char c) {
    // Without the cast a negative char would be widened with its sign, and byte E9 would come out
    // as \xFFFFFFE9, cut to the buffer, instead of \xE9.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string(1, c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", u);
    return hex;
}

class Parser {
  public:
    Parser(std::string_view name, std::string* error) : name_(name), error_(error) {}

    bool Line(int number, std::string_view text);
    Script Finish() {
        // Without a `quit` the script ends where its clock stands, so a closing `wait` still
        // counts: a script of just "wait 100" has no events and ends at frame 100. The script is
        // moved out, so this is called once, after the last line.
        script_.end_frame = quit_ ? quit_frame_ : clock_;
        return std::move(script_);
    }

  private:
    bool Fail(const std::string& message) {
        *error_ = std::string(name_) + ":" + std::to_string(line_) + ": " + message;
        return false;
    }
    bool Count(std::string_view word, const char* what, uint64_t min, uint64_t* out);
    bool KeyName(std::string_view word, pc::Key* out);
    bool NoMore(std::string_view rest) {
        return rest.empty() || Fail("unexpected '" + std::string(rest) + "'");
    }
    bool Advance(uint64_t frames) {
        // Checked before the clock moves, so the clock stays within the limit. It also runs on
        // after `quit`, which means later waits are still held to the limit though they no longer
        // affect the end frame.
        if (clock_ + frames > kMaxScriptFrames) {
            return Fail("the script runs past " + std::to_string(kMaxScriptFrames) + " frames");
        }
        clock_ += frames;
        return true;
    }
    void Add(ScriptEvent::Kind kind, pc::Key key = pc::Key::None, std::string path = {}) {
        if (quit_) return;  // lines after `quit` are checked but never run
        ScriptEvent event;
        event.frame = clock_;
        event.kind = kind;
        event.key = key;
        event.path = std::move(path);
        // Kept for messages while the script plays, such as a snapshot that can't be written.
        event.line = line_;
        script_.events.push_back(std::move(event));
    }

    bool Wait(std::string_view rest);
    bool PressOrRelease(std::string_view rest, ScriptEvent::Kind kind, const char* command);
    bool Tap(std::string_view rest);
    bool Type(std::string_view text);
    bool Combo(std::string_view rest);
    bool Snapshot(std::string_view path);
    bool Quit(std::string_view rest);
    bool Mouse(std::string_view rest);
    bool Click(std::string_view rest);
    bool Hold(std::string_view rest);
    bool ButtonName(std::string_view word, uint8_t* button);
    bool Cell(std::string_view word, const char* what, int limit, int* out);
    void AddMouse(ScriptEvent::Kind kind, int column, int row, uint8_t button) {
        if (quit_) return;
        ScriptEvent event;
        event.frame = clock_;
        event.kind = kind;
        event.column = column;
        event.row = row;
        event.button = button;
        event.line = line_;
        script_.events.push_back(std::move(event));
    }
    uint8_t held_buttons_ = 0;  // buttons a `hold` pressed: `release` lets them go

    std::string_view name_;
    std::string* error_;
    Script script_;
    int line_ = 0;
    uint64_t clock_ = 0;
    bool quit_ = false;
    uint64_t quit_frame_ = 0;
};

// Reads digits only, so signs and fractions are refused. The limit is tested before each further
// digit, which stops a long string of digits one place past the limit instead of letting the value
// grow on and wrap. A value below min gets a message of its own, and *out is written only on
// success.
bool Parser::Count(std::string_view word, const char* what, uint64_t min, uint64_t* out) {
    uint64_t value = 0;
    bool ok = !word.empty();
    for (char c : word) {
        if (c < '0' || c > '9' || value > kMaxScriptFrames) {
            ok = false;
            break;
        }
        value = value * 10 + uint64_t(c - '0');
    }
    if (!ok || value > kMaxScriptFrames) {
        return Fail(std::string(what) + " must be a number of frames from " + std::to_string(min) +
                    " to " + std::to_string(kMaxScriptFrames) + ", not '" + std::string(word) +
                    "'");
    }
    if (value < min) {
        return Fail(std::string(what) + " must be at least " + std::to_string(min) + " frame" +
                    (min == 1 ? "" : "s"));
    }
    *out = value;
    return true;
}

bool Parser::KeyName(std::string_view word, pc::Key* out) {
    std::optional<pc::Key> key = pc::KeyFromName(word);
    // Key::None marks events that carry no key, so it can't be accepted as a key's name.
    if (!key || *key == pc::Key::None) return Fail("unknown key '" + std::string(word) + "'");
    *out = *key;
    return true;
}

bool Parser::Wait(std::string_view rest) {
    uint64_t frames = 0;
    std::string_view word = NextWord(rest);
    if (word.empty()) return Fail("wait needs a number of frames");
    // The order matters: the clock moves only once the number is good and nothing follows it.
    return Count(word, "wait", 0, &frames) && NoMore(rest) && Advance(frames);
}

bool Parser::PressOrRelease(std::string_view rest, ScriptEvent::Kind kind, const char* command) {
    std::string_view word = NextWord(rest);
    if (word.empty()) return Fail(std::string(command) + " needs a key name");
    pc::Key key;
    if (!KeyName(word, &key) || !NoMore(rest)) return false;
    Add(kind, key);
    return true;
}

bool Parser::Tap(std::string_view rest) {
    std::string_view word = NextWord(rest);
    if (word.empty()) return Fail("tap needs a key name");
    pc::Key key;
    if (!KeyName(word, &key)) return false;
    // Stays in force when no count follows the key name; a given count must be at least 1, so that
    // press and release fall on different frames.
    uint64_t hold = kDefaultHoldFrames;
    std::string_view count = NextWord(rest);
    if (!count.empty() && !Count(count, "the hold", 1, &hold)) return false;
    if (!NoMore(rest)) return false;
    Add(ScriptEvent::Kind::Press, key);
    if (!Advance(hold)) return false;
    Add(ScriptEvent::Kind::Release, key);
    return true;
}

// Takes the rest of the line as one text: blanks inside it are typed, those at its ends were
// trimmed by Line. A '#' here is an ordinary character, since comments are recognised only at the
// start of a line.
bool Parser::Type(std::string_view text) {
    if (text.empty()) return Fail("type needs text");
    // Every character is checked before any is typed, so the first bad one is reported.
    std::vector<std::pair<pc::Key, bool>> keys;
    for (char c : text) {
        auto key = pc::KeyForChar(c);
        if (!key) return Fail("cannot type '" + Shown(c) + "'");
        keys.push_back(*key);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        auto [key, shifted] = keys[i];
        // The gap goes between characters, not before the first or after the last. With a hold of
        // h frames and a gap of g, character i (from 0) goes down i * (h + g) frames after the
        // command starts.
        if (i > 0 && !Advance(kTypeGapFrames)) return false;
        // Shift goes down before the key and up after it within the same frames, so the key is
        // never down without it.
        if (shifted) Add(ScriptEvent::Kind::Press, pc::Key::LShift);
        Add(ScriptEvent::Kind::Press, key);
        if (!Advance(kTypeHoldFrames)) return false;
        Add(ScriptEvent::Kind::Release, key);
        if (shifted) Add(ScriptEvent::Kind::Release, pc::Key::LShift);
    }
    return true;
}

bool Parser::Combo(std::string_view rest) {
    std::string_view keys_text = NextWord(rest);
    if (keys_text.empty()) return Fail("combo needs keys joined by '+', as in Ctrl+Alt+Del");
    std::vector<pc::Key> keys;
    for (;;) {
        size_t plus = keys_text.find('+');
        pc::Key key;
        // When no '+' is left, plus is npos and substr yields the last name whole. "Ctrl+Alt+Del"
        // gives three rounds: "Ctrl", "Alt", "Del".
        if (!KeyName(keys_text.substr(0, plus), &key)) return false;
        keys.push_back(key);
        if (plus == std::string_view::npos) break;
        keys_text.remove_prefix(plus + 1);
    }
    uint64_t hold = kDefaultHoldFrames;
    std::string_view count = NextWord(rest);
    if (!count.empty() && !Count(count, "the hold", 1, &hold)) return false;
    if (!NoMore(rest)) return false;
    for (pc::Key key : keys) Add(ScriptEvent::Kind::Press, key);
    if (!Advance(hold)) return false;
    // Releases in reverse order, so the keys named first, normally the modifiers, are held around
    // the others.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) Add(ScriptEvent::Kind::Release, *it);
    return true;
}

bool Parser::Snapshot(std::string_view path) {
    if (path.empty()) return Fail("snapshot needs a file name, as in snapshot shot.png");
    Add(ScriptEvent::Kind::Snapshot, pc::Key::None, std::string(path));
    return true;
}

bool Parser::Quit(std::string_view rest) {
    if (!NoMore(rest)) return false;
    // The first `quit` fixes the end; a later one is checked for stray words and then ignored.
    if (quit_) return true;
    Add(ScriptEvent::Kind::Quit);
    // Set after the event is added, since Add drops everything once this is true.
    quit_ = true;
    quit_frame_ = clock_;
    return true;
}

bool Parser::ButtonName(std::string_view word, uint8_t* button) {
    if (SameWord(word, "left"))
        *button = 1;
    else if (SameWord(word, "right"))
        *button = 2;
    else if (SameWord(word, "middle"))
        *button = 4;
    else
        return Fail("unknown mouse button '" + std::string(word) + "' (left, right or middle)");
    return true;
}

bool Parser::Cell(std::string_view word, const char* what, int limit, int* out) {
    int value = 0;
    // At most four characters, so the value can't exceed 9999 and the int can't overflow. The
    // limit itself is excluded: with 80 columns, 79 passes and 80 is refused.
    bool ok = !word.empty() && word.size() <= 4;
    for (char c : word) ok = ok && c >= '0' && c <= '9';
    if (ok) {
        for (char c : word) value = value * 10 + (c - '0');
    }
    if (!ok || value >= limit) {
        return Fail(std::string(what) + " must be a number from 0 to " + std::to_string(limit - 1) +
                    ", not '" + std::string(word) + "'");
    }
    *out = value;
    return true;
}

bool Parser::Mouse(std::string_view rest) {
    int column = 0, row = 0;
    // The two calls run from left to right and each takes its word off rest, so the column comes
    // first.
    std::string_view c = NextWord(rest), r = NextWord(rest);
    if (c.empty() || r.empty()) return Fail("mouse needs a column and a row, as in mouse 40 12");
    if (!Cell(c, "the column", 80, &column) || !Cell(r, "the row", 50, &row) || !NoMore(rest))
        return false;
    AddMouse(ScriptEvent::Kind::MouseMove, column, row, 0);
    return true;
}

bool Parser::Click(std::string_view rest) {
    std::string_view word = NextWord(rest);
    if (word.empty()) return Fail("click needs a button: left, right or middle");
    uint8_t button = 0;
    if (!ButtonName(word, &button)) return false;
    std::string_view c = NextWord(rest);
    if (!c.empty()) {
        std::string_view r = NextWord(rest);
        int column = 0, row = 0;
        if (r.empty()) return Fail("click takes a column and a row, or neither");
        if (!Cell(c, "the column", 80, &column) || !Cell(r, "the row", 50, &row)) return false;
        // Added at the same frame as the button press but ahead of it, so the pointer is in place
        // when the button goes down. Without a cell the click happens wherever the pointer is.
        AddMouse(ScriptEvent::Kind::MouseMove, column, row, 0);
    }
    if (!NoMore(rest)) return false;
    AddMouse(ScriptEvent::Kind::MouseDown, 0, 0, button);
    if (!Advance(kDefaultHoldFrames)) return false;
    AddMouse(ScriptEvent::Kind::MouseUp, 0, 0, button);
    return true;
}

bool Parser::Hold(std::string_view rest) {
    std::string_view word = NextWord(rest);
    if (word.empty()) return Fail("hold needs a button: left, right or middle");
    uint8_t button = 0;
    if (!ButtonName(word, &button) || !NoMore(rest)) return false;
    // Recorded even after `quit`, when the event itself is dropped, so that a later `release` is
    // still checked as a button's.
    held_buttons_ |= button;
    AddMouse(ScriptEvent::Kind::MouseDown, 0, 0, button);
    return true;
}

bool Parser::Line(int number, std::string_view text) {
    line_ = number;
    std::string_view rest = Trim(text);
    if (rest.empty() || rest.front() == '#') return true;
    std::string_view command = NextWord(rest);
    if (SameWord(command, "wait")) return Wait(rest);
    if (SameWord(command, "press")) return PressOrRelease(rest, ScriptEvent::Kind::Press, "press");
    if (SameWord(command, "release")) {
        // A button that `hold` pressed is let go; otherwise the word names a key.
        std::string_view peek = rest;
        // Reads from a copy, so that rest still holds the word if it turns out to name a key.
        std::string_view word = NextWord(peek);
        uint8_t button = SameWord(word, "left")     ? 1
                         : SameWord(word, "right")  ? 2
                         : SameWord(word, "middle") ? 4
                                                    : 0;
        // The bits are those of ButtonName. After "hold right" the mask is 2, so "release right"
        // finds 2 & 2, sends the button up and clears the mask to 0; a second "release right" is
        // then read as a key name.
        if (button != 0 && (held_buttons_ & button)) {
            if (!NoMore(peek)) return false;
            held_buttons_ &= uint8_t(~button);
            AddMouse(ScriptEvent::Kind::MouseUp, 0, 0, button);
            return true;
        }
        // Gives a clearer message than the unknown key that this word would otherwise be reported
        // as.
        if (SameWord(word, "middle")) return Fail("release middle: the button is not held");
        return PressOrRelease(rest, ScriptEvent::Kind::Release, "release");
    }
    if (SameWord(command, "mouse")) return Mouse(rest);
    if (SameWord(command, "click")) return Click(rest);
    if (SameWord(command, "hold")) return Hold(rest);
    if (SameWord(command, "tap")) return Tap(rest);
    if (SameWord(command, "type")) return Type(rest);
    if (SameWord(command, "combo")) return Combo(rest);
    if (SameWord(command, "snapshot")) return Snapshot(rest);
    if (SameWord(command, "quit")) return Quit(rest);
    return Fail("unknown command '" + std::string(command) + "'");
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, std::string_view name,
                                  std::string* error) {
    Parser parser(name, error);
    int number = 0;
    for (;;) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        ++number;
        if (line.find('\0') != std::string_view::npos) {
            *error = std::string(name) + ":" + std::to_string(number) +
                     ": a NUL byte: this is not a text file";
            return std::nullopt;
        }
        if (!parser.Line(number, line)) return std::nullopt;
        // The last line needs no newline. If the text does end in one, a final empty line is
        // parsed, which Line accepts.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parser.Finish();
}

std::optional<Script> LoadScript(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read the script '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::string contents;
    char block[4096];
    size_t got;
    // Stops reading once the limit is passed, so a huge file costs at most one block beyond it in
    // memory. A file of exactly the limit is accepted.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 &&
           contents.size() <= kMaxScriptBytes) {
        contents.append(block, got);
    }
    // Saved before fclose, which may change errno.
    int read_error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (read_error != 0) {
        *error = "cannot read the script '" + path + "': " + std::strerror(read_error);
        return std::nullopt;
    }
    if (contents.size() > kMaxScriptBytes) {
        *error = "the script '" + path + "' is too large (over " +
                 std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB)";
        return std::nullopt;
    }
    return ParseScript(contents, path, error);
}

}  // namespace host
