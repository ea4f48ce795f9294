#!/usr/bin/env bash
# The user's documents: the README's key lists name every key of the browser and the
# viewer, and the manual page covers the four programs and reads without errors.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
source_dir=$(cd "$scenarios/../.." && pwd)
readme=$source_dir/README.md
manual=$source_dir/docs/kolbrin.1

for key in "Up, Down, PgUp, PgDn, Home, End" "| Enter |" "| Space | tag" "keypad + / −" \
    "| Ins |" "| Del |" "F1, Alt-H, Alt-I" "Alt-S" "Alt-D" "Alt-B" "Alt-F1 … Alt-F10" \
    "Esc, Alt-X" "Shift+Down, Shift+Up, PgDn, PgUp" "both Shift keys" "auto-scroll" \
    "Shift+Right, Shift+Left" "| Right, Left | pan" "keypad Del, keypad Ins" "next or the previous file" \
    "G (or keypad /), B (or NumLock)" "Alt-Enter" "PrintScreen" "--display=sdl|tty|headless" \
    "--version" "kolbrin-render"; do
    grep -qF -- "$key" "$readme" || fail "README: no '$key'"
done

for name in kolbrin blaze vortex kolbrin-render; do
    grep -q "^\.B $name" "$manual" || fail "manual: no synopsis for $name"
done
for section in "BROWSER KEYS" "VIEWER KEYS" "HOST OPTIONS" "KOLBRIN-RENDER" "EXIT STATUS"; do
    grep -q "^\.SH $section" "$manual" || fail "manual: no section $section"
done
if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww "$manual" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual: $warnings"
fi

scenario_end docs
