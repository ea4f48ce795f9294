#!/usr/bin/env bash
# Kolbrin's VGA modes and bitmaps, headless through the real program: keypad + from the
# browser into the VGA view and Esc back to the browser, three tagged ANSIs refused in both
# modes, and Alt-B writing bitmaps beside their sources (and saying so when it cannot).
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"

mkdir -p "$work/bin" "$work/art" "$work/wide" "$work/taken"
cp "$build/kolbrin" "$work/bin/kolbrin"
# 30 lines of coloured blocks and shades, CR LF after each.
picture() {
    for i in $(seq 0 29); do
        printf '\033[1;3%dm\333\333\333\333\033[0;44;37m\260\261\262 %s line %02d\r\n' $((i % 8)) "$2" "$i"
    done > "$1"
}
for n in apple arrow beta; do picture "$work/art/$n.ans" "$n"; done
for n in one two three; do picture "$work/wide/$n.ans" "$n"; done

run() {
    local dir=$1 script=$2
    shift 2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && "$work/bin/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }

# Keypad + twice from 25LN: VGAW, then VGA; Enter shows the picture in 320 x 200, Esc brings
# the browser back in text mode with the highlight where it was.
run "$work/art" "wait 10\ntap KpPlus\ntap KpPlus\ntap KpPlus\nwait 3\n$(shot b0)\ntap Enter\nwait 30\n$(shot g1)\ntap Esc\nwait 20\n$(shot b1)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "view: status $status"
grep -q "\[VGA *\]" "$work/b0.txt" || fail "keypad +: the tag is not [VGA]: $(head -1 "$work/b0.txt")"
eval "$(png_stats "$work/g1.png")"
[ "$width" = 320 ] && [ "$height" = 200 ] || fail "view: frame ${width}x$height, not 320x200"
# 80 columns centred: cells 119 .. 198; 31 lines of two scan lines.
[ "$minx" = 119 ] && [ "$maxx" -le 200 ] || fail "view: picture at x $minx-$maxx"
[ "$miny" = 0 ] && [ "$maxy" -le 61 ] || fail "view: picture at y $miny-$maxy"
eval "$(png_stats "$work/b1.png")"
[ "$height" = 400 ] && [ "$width" -ge 640 ] || fail "esc: frame ${width}x$height, not text mode"
grep -q "Description" "$work/b1.txt" || fail "esc: the browser is not redrawn"
grep -q "apple.ans" "$work/b1.txt" || fail "esc: the list is not redrawn"

# The 160-column sample BIN opened on its own: centred from pixel 79 in VGA; in VGAW its
# first column falls off the left edge and its spare cells fill the last two pixels.
cp "$scenarios/../../samples/DUNES.BIN" "$work/DUNES.BIN"
for mode in VGA VGAW; do
    run "$work" "wait 30\n$(shot d$mode)\ntap Esc\nwait 20\n" -M:$mode DUNES.BIN
    [ "$status" -eq 0 ] || fail "dunes $mode: status $status"
    eval "$(png_stats "$work/d$mode.png")"
    case $mode in
        VGA) [ "$minx" = 79 ] && [ "$maxx" = 238 ] || fail "dunes VGA: x $minx-$maxx, not 79-238" ;;
        VGAW) [ "$minx" = 0 ] && [ "$maxx" -le 317 ] && [ "$maxx" -ge 300 ] ||
            fail "dunes VGAW: x $minx-$maxx, not 0-317" ;;
    esac
done

# Keypad + inside the view: from VGA to S480, shown by the SVGA renderer at 640 x 480.
run "$work/art" "wait 10\ntap KpPlus\ntap KpPlus\ntap KpPlus\ntap Enter\nwait 30\ntap KpPlus\nwait 30\n$(shot s1)\ntap Esc\nwait 20\n$(shot s2)\ntap Esc\nwait 10\n"
eval "$(png_stats "$work/s1.png")"
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "S480: frame ${width}x$height, not 640x480"
grep -q "\[S480\]" "$work/s2.txt" || fail "S480: the browser's tag is not [S480]"

# Three tagged files are too wide for the VGA modes, in both: a message and a key.
for mode in VGAW VGA; do
    run "$work/wide" "wait 10\ntap Space\ntap Down\ntap Space\ntap Down\ntap Space\nwait 3\ntap Enter\nwait 20\n$(shot w1)\ntap Space\nwait 20\n$(shot w2)\ntap Esc\nwait 10\n" -M:$mode
    grep -q "We're sorry, but currently Kolbrin is limited to 2-wide tagging of ANSIs in" "$work/w1.txt" &&
        grep -q "VGA modes. :(" "$work/w1.txt" && grep -q "Please press a key..." "$work/w1.txt" ||
        fail "$mode: no 2-wide message: $(cat "$work/w1.txt")"
    grep -q "Description" "$work/w2.txt" || fail "$mode: no browser after the key"
done

# Two tagged files fit: side by side in VGA.
run "$work/wide" "wait 10\ntap Space\ntap Down\ntap Space\nwait 3\ntap Enter\nwait 30\n$(shot t1)\ntap Esc\nwait 10\ntap Esc\nwait 10\n" -M:VGA
eval "$(png_stats "$work/t1.png")"
[ "$width" = 320 ] && [ "$minx" = 79 ] || fail "two tags: ${width} wide from $minx, not 320 from 79"

# Alt-B writes APPLE.BMP beside apple.ans: 80 x 58 (29 lines), rows of 80 bytes.
run "$work/art" "wait 10\ncombo Alt+B\nwait 20\n$(shot a1)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "alt-b: status $status"
[ -f "$work/art/APPLE.BMP" ] || fail "alt-b: no APPLE.BMP: $(ls "$work/art")"
size=$(stat -c %s "$work/art/APPLE.BMP" 2>/dev/null)
[ "$size" = $((1076 + 80 * 58)) ] || fail "alt-b: APPLE.BMP is $size bytes"
[ "$(head -c 2 "$work/art/APPLE.BMP")" = BM ] || fail "alt-b: not a bitmap"
grep -q "Description" "$work/a1.txt" || fail "alt-b: the browser is not redrawn"

# A directory in the bitmap's place: "ARGH" and the system's text on standard error.
mkdir -p "$work/taken/PIC.BMP"
picture "$work/taken/pic.ans" pic
run "$work/taken" "wait 10\ncombo Alt+B\nwait 20\n$(shot t1)\ntap Esc\nwait 10\n"
grep -q "^ARGH: Permission denied" "$work/err.txt" || fail "alt-b refused: $(cat "$work/err.txt")"
# Nothing written: the entry keeps its name.
grep -q "pic\.ans" "$work/t1.txt" || fail "alt-b refused: the entry was renamed"

# Written: the entry takes the bitmap's name, but the description file still describes the
# picture under its own name (no line that would type the bitmap as the picture).
mkdir -p "$work/renamed"
picture "$work/renamed/pic.ans" pic
run "$work/renamed" "wait 10\ncombo Alt+B\nwait 20\n$(shot r1)\ncombo Alt+D\nwait 10\ntap Esc\nwait 10\n"
[ -f "$work/renamed/PIC.BMP" ] || fail "alt-b rename: no PIC.BMP"
grep -q "pic\.BMP" "$work/r1.txt" || fail "alt-b rename: the entry is not renamed to its bitmap"
dsc="$work/renamed/RENAMED.DSC"
[ -f "$dsc" ] || fail "alt-b rename: no description file: $(ls "$work/renamed")"
grep -qi "^pic\.ans,ANSI," "$dsc" || fail "alt-b rename: no line for pic.ans: $(cat "$dsc")"
grep -qi "^pic\.bmp," "$dsc" && fail "alt-b rename: a line types the bitmap: $(cat "$dsc")"

# The same for a BIN: renamed only once its bitmap is there, described under its own name.
samples=$(cd "$scenarios/../../samples" && pwd)
mkdir -p "$work/bintaken/DUNES.BMP" "$work/binok"
cp "$samples/DUNES.BIN" "$work/bintaken/"
cp "$samples/DUNES.BIN" "$work/binok/"
run "$work/bintaken" "wait 10\ncombo Alt+B\nwait 30\n$(shot bt1)\ntap Esc\nwait 10\n"
grep -q "^ARGH: Permission denied" "$work/err.txt" || fail "alt-b bin refused: $(cat "$work/err.txt")"
grep -q "dunes\.bin" "$work/bt1.txt" || fail "alt-b bin refused: the entry was renamed"
run "$work/binok" "wait 10\ncombo Alt+B\nwait 30\n$(shot bo1)\ncombo Alt+D\nwait 10\ntap Esc\nwait 10\n"
[ -f "$work/binok/DUNES.BMP" ] || fail "alt-b bin: no DUNES.BMP"
grep -q "dunes\.BMP" "$work/bo1.txt" || fail "alt-b bin: the entry is not renamed to its bitmap"
grep -qi "^dunes\.bin,BIN," "$work/binok/BINOK.DSC" || fail "alt-b bin: no line for dunes.bin"
grep -qi "^dunes\.bmp," "$work/binok/BINOK.DSC" && fail "alt-b bin: a line types the bitmap as BIN"

# A picture named like its own bitmap is refused with the reason.
mkdir -p "$work/self"
picture "$work/self/LOGO.BMP" logo
printf 'LOGO.BMP,ANSI,Logo,Kolbrin team\r\n' > "$work/self/SELF.DSC"
run "$work/self" "wait 10\ncombo Alt+B\nwait 20\ntap Esc\nwait 10\n"
grep -q "^ARGH: .*is the picture itself" "$work/err.txt" || fail "alt-b self: $(cat "$work/err.txt")"

scenario_end vga
