#!/usr/bin/env bash
# Blaze, headless: the fire burns, a key starts the ending, which runs 129 frames, text
# mode comes back with the closing banner, two runs are identical, and too little memory
# is reported with status 1.
source "$(dirname "$0")/common.bash"
scenario_start blaze "$1" "$2"

# A run with a key at frame 100.
run "$work/a" --script="$scenarios/blaze.script" --snapshot=end.png
expect_end "$work/a" 0 229
grep -q "^Blaze, a small fire by the Kolbrin team" "$work/a/stdout.txt" ||
    fail "no title line: $(cat "$work/a/stdout.txt")"
grep -q "^Thanks to the writers of the demo coding tutorial series" "$work/a/stdout.txt" ||
    fail "no thanks line"
[ "$(wc -l <"$work/a/stdout.txt")" -eq 2 ] || fail "the banner is not two lines"
# A text dump is only written in text modes: mode 3 is back, showing the banner.
[ -f "$work/a/end.txt" ] || fail "no text dump at the end: not in text mode"
grep -q "Blaze, a small fire" "$work/a/end.txt" 2>/dev/null || fail "banner not on the screen"

if [ -f "$work/a/fire.png" ]; then
    eval "$(png_stats "$work/a/fire.png")"
    [ "$width" = 320 ] && [ "$height" = 200 ] || fail "fire.png is ${width}x$height"
    [ "$lit" -gt 1000 ] || fail "the fire is too dark: $lit lit pixels"
    [ "$colours" -gt 10 ] || fail "the fire has only $colours colours"
    # Flames only in their strip; its left column and top row stay black.
    [ "$minx" -ge 132 ] && [ "$maxx" -le 189 ] && [ "$miny" -ge 2 ] && [ "$maxy" -le 191 ] ||
        fail "lit pixels outside the fire: x $minx-$maxx, y $miny-$maxy"
    [ "$grey" = 0 ] || fail "the fire is grey before the key"
else
    fail "no fire.png"
fi
if [ -f "$work/a/grey.png" ]; then
    eval "$(png_stats "$work/a/grey.png")"
    [ "$grey" = 1 ] || fail "60 frames after the key the picture is not grey"
    [ "$lit" -gt 1000 ] || fail "the grey fire is too dark: $lit lit pixels"
else
    fail "no grey.png"
fi

# The same run again gives the same pictures.
run "$work/b" --script="$scenarios/blaze.script" --snapshot=end.png
expect_end "$work/b" 0 229
for shot in fire.png grey.png end.png; do
    cmp -s "$work/a/$shot" "$work/b/$shot" || fail "$shot differs between two identical runs"
done

# A later key: the end still comes 129 frames after it.
run "$work/c" --script="$scenarios/blaze_late_key.script"
expect_end "$work/c" 0 379

# Not enough memory for the fire: the message, a key, status 1, and no graphics.
run "$work/d" --memory=130 --script="$scenarios/blaze_nomem.script" --snapshot=end.png
[ "$(cat "$work/d/status")" = 1 ] || fail "low memory: status $(cat "$work/d/status")"
grep -q "^0: You don't have enough memory to run this!" "$work/d/stdout.txt" ||
    fail "low memory: no message: $(cat "$work/d/stdout.txt")"
grep -q "^Tap a key\.\.\." "$work/d/stdout.txt" || fail "low memory: no 'Tap a key...'"
[ -f "$work/d/end.txt" ] || fail "low memory: the screen left text mode"

scenario_end blaze
