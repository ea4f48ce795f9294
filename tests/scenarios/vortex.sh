#!/usr/bin/env bash
# Vortex, headless: the tunnels fly, a key starts the fade to white, which runs 64 frames
# of two refreshes each, text mode comes back with the closing text, and two runs are
# identical.
source "$(dirname "$0")/common.bash"
scenario_start vortex "$1" "$2"

# A run with a key at frame 100: 64 more loop frames of two refreshes each.
run "$work/a" --script="$scenarios/vortex.script" --snapshot=end.png
expect_end "$work/a" 0 228
out="$work/a/stdout.txt"
grep -q "^Vortex, a flight through two tunnels of dots, by the Kolbrin team" "$out" ||
    fail "no title line: $(cat "$out")"
grep -q "^Thanks for watching" "$out" || fail "no thanks line"
grep -q "bar across part of the screen.*processor type and speed" "$out" || fail "no bar line"
grep -q "^Write to the Kolbrin team" "$out" || fail "no contact line"
[ "$(wc -l <"$out")" -eq 4 ] || fail "the closing text is not four lines"
[ -f "$work/a/end.txt" ] || fail "no text dump at the end: not in text mode"
grep -q "Vortex, a flight" "$work/a/end.txt" 2>/dev/null || fail "closing text not on the screen"

if [ -f "$work/a/tunnel.png" ]; then
    eval "$(png_stats "$work/a/tunnel.png")"
    [ "$width" = 320 ] && [ "$height" = 200 ] || fail "tunnel.png is ${width}x$height"
    flying_background=$dominant
    [ "$dominant" != 000000 ] || fail "the background is black, not colour 1"
    [ "$share" -ge 90 ] && [ "$share" -le 99 ] || fail "background covers $share% of the frame"
    [ "$colours" -ge 4 ] || fail "only $colours colours: no rings of several depths"
else
    fail "no tunnel.png"
fi
if [ -f "$work/a/fading.png" ]; then
    eval "$(png_stats "$work/a/fading.png")"
    [ "$dominant" != "$flying_background" ] || fail "the background has not brightened"
    [ "$share" -ge 90 ] || fail "fading background covers $share% of the frame"
    [ "$((16#${dominant:2:2}))" -gt "$((16#${flying_background:2:2}))" ] ||
        fail "green of the background did not grow: $flying_background -> $dominant"
else
    fail "no fading.png"
fi

run "$work/b" --script="$scenarios/vortex.script" --snapshot=end.png
expect_end "$work/b" 0 228
for shot in tunnel.png fading.png end.png; do
    cmp -s "$work/a/$shot" "$work/b/$shot" || fail "$shot differs between two identical runs"
done

run "$work/c" --script="$scenarios/vortex_late_key.script"
expect_end "$work/c" 0 378

scenario_end vortex
