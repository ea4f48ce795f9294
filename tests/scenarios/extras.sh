#!/usr/bin/env bash
# Kolbrin's extras from the browser, headless: the screen saver after five idle minutes and
# on Alt-S, each ending on a key and giving back the browser exactly as it was.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"

mkdir -p "$work/bin" "$work/art"
cp "$build/kolbrin" "$work/bin/kolbrin"
printf '\033[1;36mHello\033[0m\r\n' > "$work/art/hello.ans"

# Runs kolbrin headless in the art directory with script text $1 (and the words after).
browse() {
    printf '%b' "$1" > "$work/run.script"
    shift
    (cd "$work/art" && "$work/bin/kolbrin" --display=headless --frames=40000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }
stats() { eval "$(png_stats "$work/$1.png")"; }

# Five idle minutes (21,000 frames at 70 a second) start the saver; a key ends it and the
# browser comes back with its own font and palette: the same picture as before, taken at
# the same phase of the frame count.
browse "wait 50\n$(shot before)\nwait 21100\n$(shot idle_saver)\ntap Space\nwait 50\n$(shot after)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "idle: status $status"
stats idle_saver
[ "$width" = 320 ] && [ "$height" = 200 ] || fail "idle: the saver is not on screen (${width}x$height)"
[ "$lit" -gt 2000 ] || fail "idle: only $lit pixels of lines"
stats before
[ "$width" = 640 ] || fail "idle: the browser was not in text mode before (${width}x$height)"
cmp -s "$work/before.png" "$work/after.png" || fail "idle: the browser looks different after the saver"
cmp -s "$work/before.txt" "$work/after.txt" || fail "idle: the browser's text differs after the saver"

# Four and a half idle minutes do not start it.
browse "wait 18900\n$(shot not_yet)\ntap Esc\nwait 10\n"
stats not_yet
[ "$width" = 640 ] || fail "idle: the saver started before five minutes"

# Alt-S starts it at once; the key that ends it is not taken as a command (Esc would quit).
browse "wait 50\n$(shot before)\ncombo Alt+S\nwait 30\n$(shot alt_saver)\ntap Esc\nwait 48\n$(shot after)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "alt-s: status $status"
stats alt_saver
[ "$width" = 320 ] || fail "alt-s: no saver (${width}x$height)"
cmp -s "$work/before.png" "$work/after.png" || fail "alt-s: the browser looks different after the saver"

# Alt-I and the Info label show the information screen; its key is not acted on (Esc does
# not quit) and the browser comes back as it was.
for how in "combo Alt+I" "click left 70 10"; do
    browse "wait 50\n$(shot before)\n$how\nwait 30\n$(shot info)\ntap Esc\nwait 62\n$(shot after)\ntap Esc\nwait 10\n"
    [ "$status" -eq 0 ] || fail "$how: status $status"
    grep -q "^Information screen for Kolbrin v0.65k" "$work/info.txt" || fail "$how: no information screen"
    grep -q "^Press a key" "$work/info.txt" || fail "$how: the report is not complete"
    # (The characters only: a click leaves the mouse pointer where it clicked.)
    [ "$(head -25 "$work/before.txt")" = "$(head -25 "$work/after.txt")" ] ||
        fail "$how: the browser's text differs afterwards"
done

# F1, the Help label and Alt-H open the scrolling pages; Esc comes back to the same browser.
for how in "tap F1" "click left 70 1" "combo Alt+H"; do
    browse "wait 50\n$(shot before)\n$how\nwait 30\n$(shot page)\ntap Esc\nwait 60\n$(shot after)\ntap Esc\nwait 10\n"
    [ "$status" -eq 0 ] || fail "$how: status $status"
    stats page
    [ "$width" = 320 ] && [ "$height" = 400 ] || fail "$how: no page (${width}x$height)"
    [ "$miny" -lt 3 ] && [ "$maxy" -gt 380 ] || fail "$how: the page is not filled ($miny..$maxy)"
    [ "$minx" = 0 ] || fail "$how: nothing at the left edge (from $minx)"
    [ "$(head -25 "$work/before.txt")" = "$(head -25 "$work/after.txt")" ] ||
        fail "$how: the browser's text differs afterwards"
done
cmp -s "$work/before.png" "$work/after.png" || fail "alt-h: the browser looks different afterwards"

scenario_end extras
