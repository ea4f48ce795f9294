#!/usr/bin/env bash
# Kolbrin's SVGA side, headless through the real program: GIF entries opened from the
# browser in the smallest mode that holds them (Delete goes on to the next entry), a picture
# too big for 1024 x 768 shown reduced to fit, and three tagged ANSIs shown side by side in S768.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
samples=$(cd "$scenarios/../../samples" && pwd)

mkdir -p "$work/gifs" "$work/big" "$work/wide"
cp "$samples/HARBOUR.GIF" "$samples/MOON.GIF" "$work/gifs/"
cp "$samples/VISTA.GIF" "$work/big/"
# 400 lines of coloured blocks, CR LF after each.
picture() {
    for i in $(seq 0 399); do
        printf '\033[1;3%dm\333\333\333\333\033[0;44;37m\260\261\262 %s line %03d\r\n' $((i % 7 + 1)) "$2" "$i"
    done > "$1"
}
for n in one two three; do picture "$work/wide/$n.ans" "$n"; done

view() {
    local dir=$1 script=$2
    shift 2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && "$build/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }

# HARBOUR.GIF (640 x 350) in 640 x 400, 25 rows down; Delete opens MOON.GIF (288 x 180) in
# 320 x 200 at (16, 10); Esc leaves with the highlight on it.
view "$work/gifs" "wait 10\ntap Enter\nwait 10\n$(shot h)\ntap KpDel\nwait 10\n$(shot m)\ntap Esc\nwait 10\n$(shot b)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "gifs: status $status"
eval "$(png_stats "$work/h.png")"
[ "$width" = 640 ] && [ "$height" = 400 ] || fail "harbour: frame ${width}x$height, not 640x400"
[ "$miny" = 25 ] && [ "$maxy" = 374 ] || fail "harbour: rows $miny-$maxy, not 25-374"
eval "$(png_stats "$work/m.png")"
[ "$width" = 320 ] && [ "$height" = 200 ] || fail "moon: frame ${width}x$height, not 320x200"
[ "$minx" = 16 ] && [ "$maxx" = 303 ] && [ "$miny" = 10 ] && [ "$maxy" = 189 ] ||
    fail "moon: at $minx-$maxx x $miny-$maxy, not 16-303 x 10-189"
grep -q "Description" "$work/b.txt" || fail "gifs: no browser after Esc"

# VISTA.GIF (1280 x 960) is shown reduced to fit: 1024 x 768, the whole screen.
view "$work/big" "wait 10\ntap Enter\nwait 10\n$(shot v)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "big: status $status"
eval "$(png_stats "$work/v.png")"
[ "$width" = 1024 ] && [ "$height" = 768 ] || fail "big: frame ${width}x$height, not 1024x768"
[ "$minx" -le 2 ] && [ "$maxx" -ge 1021 ] && [ "$miny" -le 2 ] && [ "$maxy" -ge 765 ] ||
    fail "big: picture at $minx-$maxx x $miny-$maxy, not the whole screen"

# Three tagged files, keypad + six times to S768: 240 columns centred at 512 - 120 = 392.
view "$work/wide" "wait 10\ntap Space\ntap Down\ntap Space\ntap Down\ntap Space\nwait 3\n$(for i in 1 2 3 4 5 6; do printf 'tap KpPlus\\n'; done)wait 3\n$(shot t)\ntap Enter\nwait 20\n$(shot w)\ntap Esc\nwait 20\n$(shot e)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "wide: status $status"
grep -q "\[S768\]" "$work/t.txt" || fail "wide: the tag is not [S768]: $(head -1 "$work/t.txt")"
eval "$(png_stats "$work/w.png")"
[ "$width" = 1024 ] && [ "$height" = 768 ] || fail "wide: frame ${width}x$height, not 1024x768"
[ "$minx" = 392 ] && [ "$maxx" -le 633 ] || fail "wide: picture at x $minx-$maxx"
grep -q "Description" "$work/e.txt" || fail "wide: no browser after Esc"

scenario_end svga
