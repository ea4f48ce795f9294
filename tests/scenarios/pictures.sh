#!/usr/bin/env bash
# Pictures through the real program: PNG, JPEG, PCX and BMP files open from the browser
# like GIFs, in the smallest 256-colour mode that holds them, centred, in their colours; a
# true-colour picture is reduced to 255 colours; a 1600 x 1200 PNG is shown reduced to fit
# 1024 x 768; a PNG named .ANS is typed by its content; a damaged picture says so.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
picmake=$build/picmake

mkdir -p "$work/pics" "$work/big" "$work/bad"
"$picmake" "$work/pics/a.png" 300 100 halves &&
    "$picmake" "$work/pics/b.jpg" 300 100 halves &&
    "$picmake" "$work/pics/c.pcx" 300 100 halves &&
    "$picmake" "$work/pics/d.bmp" 300 100 halves &&
    "$picmake" "$work/pics/e.bmp8" 200 100 halves &&
    "$picmake" "$work/pics/f.pcx24" 200 100 gradient &&
    "$picmake" "$work/big/huge.png" 1600 1200 gradient &&
    "$picmake" "$work/bad/named.png" 300 100 halves || fail "cannot make the pictures"
mv "$work/bad/named.png" "$work/bad/named.ans"
head -c 200 "$work/big/huge.png" > "$work/bad/torn.png"

run() {
    local dir=$1 script=$2
    shift 2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && "$build/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }
# The colour of pixel x, y of a snapshot, as rrggbb.
pixel() { python3 "$scenarios/pngread.py" "$1" pixel "$2" "$3"; }

# One after another with the keypad Del: each 300 x 100 in 320 x 200 at (10, 50), red at
# the left, blue at the right, black around; then the 200 x 100 ones at (60, 50).
run "$work/pics" "wait 10\ntap Enter\nwait 10\n$(shot p1)\ntap KpDel\nwait 10\n$(shot p2)\ntap KpDel\nwait 10\n$(shot p3)\ntap KpDel\nwait 10\n$(shot p4)\ntap KpDel\nwait 10\n$(shot p5)\ntap KpDel\nwait 10\n$(shot p6)\ntap Esc\nwait 10\n$(shot back)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "pictures: status $status"
n=0
for kind in png jpeg pcx bmp; do
    n=$((n + 1))
    eval "$(png_stats "$work/p$n.png")"
    [ "$width" = 320 ] && [ "$height" = 200 ] || fail "$kind: frame ${width}x$height, not 320x200"
    [ "$minx" = 10 ] && [ "$maxx" = 309 ] && [ "$miny" = 50 ] && [ "$maxy" = 149 ] ||
        fail "$kind: at $minx-$maxx x $miny-$maxy, not 10-309 x 50-149"
    # The DAC keeps 6 bits a component: 255 shows as 255, 0 as 0.
    [ "$(pixel "$work/p$n.png" 20 100)" = ff0000 ] || fail "$kind: left is $(pixel "$work/p$n.png" 20 100), not red"
    [ "$(pixel "$work/p$n.png" 300 100)" = 0000ff ] || fail "$kind: right is $(pixel "$work/p$n.png" 300 100), not blue"
    [ "$(pixel "$work/p$n.png" 5 5)" = 000000 ] || fail "$kind: not black around"
done
eval "$(png_stats "$work/p5.png")"
[ "$minx" = 60 ] && [ "$maxx" = 259 ] && [ "$colours" = 3 ] || fail "8-bit bmp: at $minx-$maxx, $colours colours"
eval "$(png_stats "$work/p6.png")"
[ "$minx" = 60 ] && [ "$maxx" = 259 ] && [ "$miny" = 50 ] && [ "$maxy" = 149 ] ||
    fail "true-colour pcx: at $minx-$maxx x $miny-$maxy"
[ "$colours" -gt 100 ] && [ "$colours" -le 256 ] || fail "true-colour pcx: $colours colours"
grep -q "Description" "$work/back.txt" || fail "pictures: no browser after Esc"
grep -q "GIF · RIP · PCX · JPEG · PNG" "$work/back.txt" || fail "the banner does not name PCX, JPEG and PNG"

# 1600 x 1200 is reduced to 1024 x 768, the whole screen, dithered from its gradient.
run "$work/big" "wait 10\ntap Enter\nwait 10\n$(shot huge)\ntap Esc\nwait 10\ntap Esc\nwait 10\n"
eval "$(png_stats "$work/huge.png")"
[ "$width" = 1024 ] && [ "$height" = 768 ] || fail "huge: frame ${width}x$height, not 1024x768"
[ "$minx" = 0 ] && [ "$maxx" = 1023 ] && [ "$miny" = 0 ] && [ "$maxy" = 767 ] ||
    fail "huge: at $minx-$maxx x $miny-$maxy, not the whole screen"
[ "$colours" -gt 200 ] || fail "huge: only $colours colours"
corner=$(pixel "$work/huge.png" 1020 764)
[ "$((16#${corner:0:2}))" -gt 200 ] && [ "$((16#${corner:2:2}))" -gt 200 ] ||
    fail "huge: the bottom right is $corner, not yellowish"

# Typed by content: a PNG named .ANS is a picture; a torn PNG says so on screen.
run "$work/bad" "wait 10\ntap Enter\nwait 10\n$(shot named)\ntap Esc\nwait 10\ntap Down\ntap Enter\nwait 10\n$(shot torn)\ntap Space\nwait 10\n$(shot after)\ntap Esc\nwait 10\n"
eval "$(png_stats "$work/named.png")"
[ "$width" = 320 ] && [ "$minx" = 10 ] || fail "named.ans: not shown as a picture (${width}x$height)"
grep -q "torn.png is a damaged PNG picture" "$work/torn.txt" || fail "torn: no message"
grep -q "Description" "$work/after.txt" || fail "torn: no browser after the message"

scenario_end pictures
