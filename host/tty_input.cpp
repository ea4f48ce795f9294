#include "host/tty_input.h"

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// Empty fields are kept and there is at least one part even for empty text, so callers may read
// element 0 unchecked: "97;" gives "97" and "".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// An empty field means the default, so in ";1:3" the key code reads as 1.
long Number(const std::string& text, long otherwise) {
    if (text.empty()) return otherwise;
    return std::strtol(text.c_str(), nullptr, 10);
}

bool SymForCode(long code, TermKeySym* sym) {
    struct Entry {
        long code;
        TermKeySym sym;
    };
    static constexpr Entry kCodes[] = {
        {13, TERMKEY_SYM_ENTER},       {9, TERMKEY_SYM_TAB},          {127, TERMKEY_SYM_BACKSPACE},
        {8, TERMKEY_SYM_BACKSPACE},    {27, TERMKEY_SYM_ESCAPE},      {32, TERMKEY_SYM_SPACE},
        {57399, TERMKEY_SYM_KP0},      {57400, TERMKEY_SYM_KP1},      {57401, TERMKEY_SYM_KP2},
        {57402, TERMKEY_SYM_KP3},      {57403, TERMKEY_SYM_KP4},      {57404, TERMKEY_SYM_KP5},
        {57405, TERMKEY_SYM_KP6},      {57406, TERMKEY_SYM_KP7},      {57407, TERMKEY_SYM_KP8},
        {57408, TERMKEY_SYM_KP9},      {57409, TERMKEY_SYM_KPPERIOD}, {57410, TERMKEY_SYM_KPDIV},
        {57411, TERMKEY_SYM_KPMULT},   {57412, TERMKEY_SYM_KPMINUS},  {57413, TERMKEY_SYM_KPPLUS},
        {57414, TERMKEY_SYM_KPENTER},  {57417, TERMKEY_SYM_LEFT},     {57418, TERMKEY_SYM_RIGHT},
        {57419, TERMKEY_SYM_UP},       {57420, TERMKEY_SYM_DOWN},     {57421, TERMKEY_SYM_PAGEUP},
        {57422, TERMKEY_SYM_PAGEDOWN}, {57423, TERMKEY_SYM_HOME},     {57424, TERMKEY_SYM_END},
        {57425, TERMKEY_SYM_INSERT},   {57426, TERMKEY_SYM_DELETE},
    };
    for (const Entry& e : kCodes) {
        if (e.code == code) {
            *sym = e.sym;
            return true;
        }
    }
    return false;
}

// The length of the UTF-8 sequence that begins with this byte, 0 for a byte no character
// begins with (a C1 byte 80h-9Fh typed alone, a stray continuation byte, C0h, C1h, F5h-FFh).
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Longer than any answer a terminal gives to what the host asks.
constexpr size_t kMaxReply = 4096;

// What follows Esc at the start of an APC, a DCS or an OSC.
bool StartsControlString(char c) {
    return c == '_' || c == 'P' || c == ']';
}

// Does a parameter in [from, to) exceed the largest character code? No key or report has
// one, and libtermkey takes CSI 27;m;N~ as the character N unchecked.
bool HasHugeNumber(const std::string& text, size_t from, size_t to) {
    long value = 0;
    for (size_t p = from; p < to; ++p) {
        if (text[p] < '0' || text[p] > '9') {
            value = 0;
            continue;
        }
        value = value * 10 + (text[p] - '0');
        if (value > 0x10FFFF) return true;
    }
    return false;
}

bool IsLeader(char c) {
    return c >= 0x3C && c <= 0x3F;
}

bool IsReadPrivateSequence(char leader, char final_byte) {
    if (leader == '<') return final_byte == 'M' || final_byte == 'm';
    if (leader == '?') return final_byte == 'u' || final_byte == 'c';
    return false;
}

// The byte that ends a control sequence for libtermkey.
bool IsSequenceEnd(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x40 && byte <= 0x7F;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool ParseKittyKey(const std::string& parameters, char final_byte, KittyKey* out) {
    std::vector<std::string> fields = Split(parameters, ';');
    const long code = Number(Split(fields[0], ':')[0], 1);
    // A report with no second field counts as "1", which is no modifier held.
    std::vector<std::string> modifier_field =
        fields.size() > 1 ? Split(fields[1], ':') : std::vector<std::string>{"1"};
    // The field holds the modifier bits plus one: 6 gives 5, which is Shift (1) and Ctrl (4). Bits
    // above Ctrl are ignored.
    const long modifiers = Number(modifier_field[0], 1) - 1;
    const long event = modifier_field.size() > 1 ? Number(modifier_field[1], 1) : 1;
    TermKeyKey& key = out->key;
    key = TermKeyKey{};
    key.modifiers = 0;
    if (modifiers & 1) key.modifiers |= TERMKEY_KEYMOD_SHIFT;
    if (modifiers & 2) key.modifiers |= TERMKEY_KEYMOD_ALT;
    if (modifiers & 4) key.modifiers |= TERMKEY_KEYMOD_CTRL;
    // A repeat (2) passes as another press; "97;1:3" is the release of "a" with no modifiers.
    out->release = event == 3;
    auto sym = [&](TermKeySym s) {
        key.type = TERMKEY_TYPE_KEYSYM;
        key.code.sym = s;
        return true;
    };
    auto function = [&](int n) {
        key.type = TERMKEY_TYPE_FUNCTION;
        key.code.number = n;
        return true;
    };
    switch (final_byte) {
        case 'u': {
            TermKeySym s;
            // The table goes first because Enter, Tab and Esc lie below 0x20 and the keypad codes
            // lie in the private use range, both of which the next test turns away.
            if (SymForCode(code, &s)) return sym(s);
            if (code < 0x20 || code > 0x10FFFF || (code >= 57344 && code <= 63743)) return false;
            key.type = TERMKEY_TYPE_UNICODE;
            key.code.codepoint = code;
            return true;
        }
        case 'A':
            return sym(TERMKEY_SYM_UP);
        case 'B':
            return sym(TERMKEY_SYM_DOWN);
        case 'C':
            return sym(TERMKEY_SYM_RIGHT);
        case 'D':
            return sym(TERMKEY_SYM_LEFT);
        case 'E':
            return sym(TERMKEY_SYM_BEGIN);
        case 'F':
            return sym(TERMKEY_SYM_END);
        case 'H':
            return sym(TERMKEY_SYM_HOME);
        case 'P':
            return function(1);
        case 'Q':
            return function(2);
        case 'R':
            return function(3);
        case 'S':
            return function(4);
        // The numbering skips 16 and 22, so the offset grows at each gap: 15 is F5, 17 is F6, 21
        // is F10 and 23 is F11.
        case '~':
            switch (code) {
                case 2:
                    return sym(TERMKEY_SYM_INSERT);
                case 3:
                    return sym(TERMKEY_SYM_DELETE);
                case 5:
                    return sym(TERMKEY_SYM_PAGEUP);
                case 6:
                    return sym(TERMKEY_SYM_PAGEDOWN);
                case 7:
                    return sym(TERMKEY_SYM_HOME);
                case 8:
                    return sym(TERMKEY_SYM_END);
                case 11:
                case 12:
                case 13:
                case 14:
                case 15:
                    return function(int(code - 10));
                case 17:
                case 18:
                case 19:
                case 20:
                case 21:
                    return function(int(code - 11));
                case 23:
                case 24:
                    return function(int(code - 12));
                default:
                    return false;
            }
        default:
            return false;
    }
}

void TtyInputSplitter::Feed(const std::string& bytes, std::vector<InputPiece>* pieces) {
    pending_ += bytes;
    std::string plain;
    auto flush_plain = [&] {
        if (plain.empty()) return;
        pieces->push_back({plain, false, {}});
        plain.clear();
    };
    // Before what is taken out or dropped: an Esc just before it (its Alt prefix) goes with
    // it, or libtermkey would join that Esc to the bytes after the gap ("ESC" + a dropped
    // sequence + "[#S" would reach it as "ESC [ # S").
    auto cut = [&] {
        while (!plain.empty() && plain.back() == '\x1b') plain.pop_back();
    };
    size_t i = 0;
    while (i < pending_.size()) {
        const unsigned char byte = static_cast<unsigned char>(pending_[i]);
        if (byte >= 0x80) {
            // Only whole UTF-8 characters pass: libtermkey reads a C1 byte as Esc and a
            // letter (98h as Alt-X, 9Bh as a CSI), so stray high bytes would be keys nobody
            // typed.
            const size_t length = Utf8Length(byte);
            if (length == 0) {
                cut();
                ++i;
                continue;
            }
            size_t have = 1;
            while (have < length && i + have < pending_.size() &&
                   IsContinuation(pending_[i + have])) {
                ++have;
            }
            if (have == length) {
                plain.append(pending_, i, length);
                i += length;
            } else if (i + have >= pending_.size()) {
                break;  // the rest of the character may come with the next read
            } else {
                cut();
                i += have;  // a broken character: dropped
            }
            continue;
        }
        if (byte != 0x1b) {
            plain += pending_[i++];
            continue;
        }
        if (i + 1 >= pending_.size()) break;  // a lone Esc so far: wait for what follows
        if (static_cast<unsigned char>(pending_[i + 1]) >= 0x80) {
            cut();
            ++i;  // an Alt prefix on a high byte, which may be dropped: the Esc goes
            continue;
        }
        if (pending_[i + 1] == '\x1b') {
            // Esc before Esc passes only once what the last one begins is known.
            if (pending_.find_first_not_of('\x1b', i) == std::string::npos) break;
            plain += pending_[i++];
            continue;
        }
        if (StartsControlString(pending_[i + 1])) {
            // A control string: up to ST (ESC \) or BEL, taken whole.
            size_t end = i + 2;
            size_t after = std::string::npos;
            for (; end < pending_.size(); ++end) {
                if (pending_[end] == '\a') {
                    after = end + 1;
                    break;
                }
                if (pending_[end] == '\x1b' && end + 1 < pending_.size() &&
                    pending_[end + 1] == '\\') {
                    after = end + 2;
                    break;
                }
            }
            if (after == std::string::npos) {
                if (pending_.size() - i > kMaxReply) {
                    cut();
                    i = pending_.size();  // no answer is this long: dropped
                    continue;
                }
                break;  // unfinished
            }
            cut();
            flush_plain();
            InputPiece reply;
            reply.is_reply = true;
            reply.bytes = pending_.substr(i + 1, end - i - 1);
            pieces->push_back(reply);
            i = after;
            continue;
        }
        if (pending_[i + 1] != '[') {
            plain += pending_[i++];
            continue;
        }
        size_t j = i + 2;
        while (j < pending_.size() && ((pending_[j] >= '0' && pending_[j] <= '9') ||
                                       pending_[j] == ';' || pending_[j] == ':')) {
            ++j;
        }
        if (j >= pending_.size()) break;  // unfinished
        const std::string parameters = pending_.substr(i + 2, j - i - 2);
        const char final_byte = pending_[j];
        KittyKey key;
        if (parameters.find(':') != std::string::npos &&
            std::strchr("u~ABCDEFHPQRS", final_byte) != nullptr) {
            cut();
            if (ParseKittyKey(parameters, final_byte, &key)) {
                flush_plain();
                pieces->push_back({std::string(), true, key});
            }
            i = j + 1;
            continue;
        }
        // libtermkey takes everything from "ESC [" to the first byte 40h-7Fh as one control
        // sequence. One with anything but parameter bytes (30h-3Fh) before that byte, such as
        // intermediate bytes ("CSI . R", "CSI $ A"), control characters or high bytes, is no
        // key and no report the link reads, and libtermkey crashes on some: the whole
        // sequence is dropped here.
        size_t k = i + 2;
        while (k < pending_.size() && pending_[k] >= 0x30 && pending_[k] <= 0x3F) ++k;
        if (k >= pending_.size()) break;  // unfinished
        if (!IsSequenceEnd(pending_[k])) {
            while (k < pending_.size() && !IsSequenceEnd(pending_[k])) ++k;
            if (k < pending_.size()) {
                cut();
                i = k + 1;
                continue;
            }
            if (pending_.size() - i > kMaxReply) {
                cut();
                i = pending_.size();  // never ended: dropped
                continue;
            }
            break;  // unfinished
        }
        // A private sequence (a leader byte 3Ch-3Fh first) with a key's final byte makes
        // libtermkey read far outside its key table ("CSI < A"): only the replies the link
        // reads pass, SGR mouse reports ("CSI < ... M") and the answers to its questions
        // ("CSI ? ... u", "CSI ? ... c"). So does a number past every character code.
        if ((IsLeader(pending_[i + 2]) && !IsReadPrivateSequence(pending_[i + 2], pending_[k])) ||
            HasHugeNumber(pending_, i + 2, k)) {
            cut();
            i = k + 1;
            continue;
        }
        plain.append(pending_, i, j - i);  // the final byte follows as a plain byte
        i = j;
    }
    // An Esc just before what is still held waits with it: what that turns out to be may
    // be dropped, and libtermkey would keep the Esc for the bytes after it.
    while (i < pending_.size() && !plain.empty() && plain.back() == '\x1b') {
        plain.pop_back();
        --i;
    }
    pending_.erase(0, i);
    flush_plain();
}

std::string TtyInputSplitter::Flush() {
    // What is held is unfinished. Escs alone are the Esc key, and "ESC [" with parameter
    // bytes goes as it stands (libtermkey takes it as Alt-[ and characters). Anything else
    // is dropped: a control string never ended, a character never finished, a sequence
    // holding what no key holds, or another Esc that libtermkey would start a sequence at.
    std::string kept;
    const size_t escs = pending_.find_first_not_of('\x1b');
    if (escs == std::string::npos ||
        (escs > 0 && pending_[escs] == '[' &&
         pending_.find_first_not_of("0123456789:;<=>?", escs + 1) == std::string::npos)) {
        kept = pending_;
    }
    pending_.clear();
    return kept;
}

}  // namespace host
