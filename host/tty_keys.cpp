/*
 * Turns one key, as libtermkey decoded it, into a PC key plus the Shift, Ctrl and Alt to hold with
 * it. PcKeyFromTerm copies the modifiers, then picks a path by key type: symbols go through
 * FromSym, function keys through FromFunction, and characters through pc::KeyForChar, which may
 * add Shift. A key that finds no match ends as Key::None with no modifiers. IsCtrlC looks at the
 * libtermkey key itself, so it does not depend on this mapping. No state is kept between calls.
 */
#include "host/tty_keys.h"

#include <cstring>

namespace host {

namespace {

// Keypad digits become the keypad's navigation keys (KP7 is KpHome), not digit characters. DEL is
// Backspace while DELETE is Del, and FIND and SELECT count as Home and End.
pc::Key FromSym(TermKeySym sym) {
    switch (sym) {
        case TERMKEY_SYM_BACKSPACE:
            return pc::Key::Backspace;
        case TERMKEY_SYM_TAB:
            return pc::Key::Tab;
        case TERMKEY_SYM_ENTER:
            return pc::Key::Enter;
        case TERMKEY_SYM_ESCAPE:
            return pc::Key::Esc;
        case TERMKEY_SYM_SPACE:
            return pc::Key::Space;
        case TERMKEY_SYM_DEL:
            return pc::Key::Backspace;
        case TERMKEY_SYM_UP:
            return pc::Key::Up;
        case TERMKEY_SYM_DOWN:
            return pc::Key::Down;
        case TERMKEY_SYM_LEFT:
            return pc::Key::Left;
        case TERMKEY_SYM_RIGHT:
            return pc::Key::Right;
        case TERMKEY_SYM_BEGIN:
            return pc::Key::Kp5;
        case TERMKEY_SYM_INSERT:
            return pc::Key::Ins;
        case TERMKEY_SYM_DELETE:
            return pc::Key::Del;
        case TERMKEY_SYM_PAGEUP:
            return pc::Key::PgUp;
        case TERMKEY_SYM_PAGEDOWN:
            return pc::Key::PgDn;
        case TERMKEY_SYM_HOME:
        case TERMKEY_SYM_FIND:
            return pc::Key::Home;
        case TERMKEY_SYM_END:
        case TERMKEY_SYM_SELECT:
            return pc::Key::End;
        case TERMKEY_SYM_KP0:
            return pc::Key::KpIns;
        case TERMKEY_SYM_KP1:
            return pc::Key::KpEnd;
        case TERMKEY_SYM_KP2:
            return pc::Key::KpDown;
        case TERMKEY_SYM_KP3:
            return pc::Key::KpPgDn;
        case TERMKEY_SYM_KP4:
            return pc::Key::KpLeft;
        case TERMKEY_SYM_KP5:
            return pc::Key::Kp5;
        case TERMKEY_SYM_KP6:
            return pc::Key::KpRight;
        case TERMKEY_SYM_KP7:
            return pc::Key::KpHome;
        case TERMKEY_SYM_KP8:
            return pc::Key::KpUp;
        case TERMKEY_SYM_KP9:
            return pc::Key::KpPgUp;
        case TERMKEY_SYM_KPPERIOD:
        case TERMKEY_SYM_KPCOMMA:
            return pc::Key::KpDel;
        case TERMKEY_SYM_KPENTER:
            return pc::Key::KpEnter;
        case TERMKEY_SYM_KPPLUS:
            return pc::Key::KpPlus;
        case TERMKEY_SYM_KPMINUS:
            return pc::Key::KpMinus;
        case TERMKEY_SYM_KPMULT:
            return pc::Key::KpStar;
        case TERMKEY_SYM_KPDIV:
            return pc::Key::KpSlash;
        default:
            return pc::Key::None;
    }
}

pc::Key FromFunction(int number) {
    static constexpr pc::Key kKeys[12] = {pc::Key::F1, pc::Key::F2,  pc::Key::F3,  pc::Key::F4,
                                          pc::Key::F5, pc::Key::F6,  pc::Key::F7,  pc::Key::F8,
                                          pc::Key::F9, pc::Key::F10, pc::Key::F11, pc::Key::F12};
    // Numbers start at 1, so F1 is kKeys[0]; 0 and anything above 12 have no key here.
    return number >= 1 && number <= 12 ? kKeys[number - 1] : pc::Key::None;
}

}  // namespace

TtyKey PcKeyFromTerm(const TermKeyKey& key) {
    TtyKey out;
    out.shift = key.modifiers & TERMKEY_KEYMOD_SHIFT;
    out.ctrl = key.modifiers & TERMKEY_KEYMOD_CTRL;
    out.alt = key.modifiers & TERMKEY_KEYMOD_ALT;
    switch (key.type) {
        case TERMKEY_TYPE_KEYSYM: {
            // libtermkey leaves the symbol unset for some sequences it still calls keys
            // ("CSI ; u"): only a symbol it knows is looked up.
            int sym = 0;
            // Copied as a plain int so that the range test sees the raw number, even one that is
            // no value of the enum.
            std::memcpy(&sym, &key.code.sym, sizeof sym);
            if (sym > TERMKEY_SYM_NONE && sym < TERMKEY_N_SYMS) {
                out.key = FromSym(static_cast<TermKeySym>(sym));
            }
            break;
        }
        case TERMKEY_TYPE_FUNCTION:
            out.key = FromFunction(key.code.number);
            break;
        case TERMKEY_TYPE_UNICODE: {
            long c = key.code.codepoint;
            // Caught before the general lookup, so + gets no Shift from KeyForChar and keeps just
            // what the terminal reported.
            if (c == '+') {
                out.key = pc::Key::KpPlus;
            } else if (c == '-') {
                out.key = pc::Key::KpMinus;
            } else if (c > 0x20 && c < 0x7F) {
                char ch = char(c);
                // Ctrl and Alt forms arrive as the plain letter with the modifier.
                if ((out.ctrl || out.alt) && ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
                // A character can need Shift by itself, so found->second is added to the reported
                // modifier. With Ctrl or Alt a capital was lowered above, so no Shift is inferred
                // from it.
                if (auto found = pc::KeyForChar(ch)) {
                    out.key = found->first;
                    out.shift = out.shift || found->second;
                }
            }
            break;
        }
        default:
            break;
    }
    // Without a key there is nothing to hold modifiers around, so the caller gets an empty result.
    if (out.key == pc::Key::None) out.shift = out.ctrl = out.alt = false;
    return out;
}

// Either case of the letter counts, and other modifiers held as well do not prevent a match.
bool IsCtrlC(const TermKeyKey& key) {
    return key.type == TERMKEY_TYPE_UNICODE && (key.modifiers & TERMKEY_KEYMOD_CTRL) &&
           (key.code.codepoint == 'c' || key.code.codepoint == 'C');
}

}  // namespace host
