// libFuzzer target: bytes from a terminal, as the terminal back-end takes them: through the
// input splitter (kitty key reports taken out, bytes that are no UTF-8 dropped), libtermkey's
// stream and the key mapping to PC keys, mouse reports onto the text screen as it is laid
// out for the terminal's size, with resizes between. Checks that every key maps to a PC key
// in range (or none), that a mouse report lands inside the screen, and that nothing crashes
// (the sanitizers watch the rest).
//
// The input: a byte 0xFF followed by two bytes is a resize to that many columns and rows
// (0 to 255 each, a terminal that reports nothing included), a byte 0xFE ends a read (the
// next bytes come in a later read, as a slow terminal sends them), and 0xFD gives up waiting
// for the rest of a sequence (a lone Esc is taken as it stands). Every other byte is input.
//
// Built and run by `make fuzz` (docs/fuzzing.md).
#include <termkey.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/tty_input.h"
#include "host/tty_keys.h"
#include "host/tty_screen.h"
#include "machine/frame.h"
#include "machine/keys.h"

namespace {

struct Terminal {
    TermKey* termkey = nullptr;
    host::TextScreenPainter painter;
    pc::TextDump dump;
    host::TextLook look;
    int columns = 80, rows = 24;

    Terminal() {
        termkey = termkey_new_abstract("xterm", TERMKEY_FLAG_SPACESYMBOL | TERMKEY_FLAG_UTF8);
        if (termkey == nullptr) std::abort();
        dump.columns = 80;
        dump.rows = 25;
        dump.chars.assign(80 * 25, 'x');
        dump.attrs.assign(80 * 25, 0x07);
    }
    ~Terminal() { termkey_destroy(termkey); }

    void Resize(int new_columns, int new_rows) {
        columns = new_columns;
        rows = new_rows;
        // As the back-end does on a resize: everything is laid out and sent again.
        painter.Invalidate();
        if (columns > 0 && rows > 0) {
            painter.Paint(dump, look, columns, rows, host::ColourDepth::Indexed256);
        }
    }

    void Key(const TermKeyKey& key) {
        if (key.type == TERMKEY_TYPE_MOUSE) {
            TermKeyMouseEvent event = TERMKEY_MOUSE_UNKNOWN;
            int button = 0, line = 0, col = 0;
            if (termkey_interpret_mouse(termkey, &key, &event, &button, &line, &col) !=
                TERMKEY_RES_KEY) {
                return;
            }
            const int row = painter.ScreenRowAt(line - 1);
            if (row < 0 || row >= dump.rows) std::abort();
            return;
        }
        const host::TtyKey pc_key = host::PcKeyFromTerm(key);
        if (pc_key.key >= pc::Key::Count) std::abort();
        (void)host::IsCtrlC(key);
    }

    void Drain(bool force) {
        for (;;) {
            TermKeyKey key{};
            const TermKeyResult result = termkey_getkey(termkey, &key);
            if (result == TERMKEY_RES_KEY) {
                Key(key);
                continue;
            }
            if (result == TERMKEY_RES_AGAIN && force &&
                termkey_getkey_force(termkey, &key) == TERMKEY_RES_KEY) {
                Key(key);
                continue;
            }
            return;
        }
    }

    void Read(host::TtyInputSplitter& splitter, const std::string& bytes, bool give_up) {
        std::vector<host::InputPiece> pieces;
        if (!bytes.empty()) splitter.Feed(bytes, &pieces);
        if (give_up && splitter.holding()) pieces.push_back({splitter.Flush(), false, {}});
        for (const host::InputPiece& piece : pieces) {
            if (piece.is_key) {
                Key(piece.key.key);
                continue;
            }
            if (piece.is_reply) continue;  // the terminal's answers go to the link, not libtermkey
            termkey_push_bytes(termkey, piece.bytes.data(), piece.bytes.size());
            Drain(false);
        }
        Drain(give_up);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Terminal terminal;
    host::TtyInputSplitter splitter;
    std::string read;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        if (byte == 0xFF && i + 2 < size) {
            terminal.Read(splitter, read, false);
            read.clear();
            terminal.Resize(data[i + 1], data[i + 2]);
            i += 2;
        } else if (byte == 0xFE || byte == 0xFD) {
            terminal.Read(splitter, read, byte == 0xFD);
            read.clear();
        } else {
            read += char(byte);
        }
    }
    terminal.Read(splitter, read, true);
    return 0;
}
