#!/usr/bin/env bash
# Kolbrin's RIP viewer, headless through the real program: a RIP entry opened from the
# browser is drawn on the 640 x 350 EGA screen and stays until a key, which brings the
# browser back; Esc stops a long script while it is still drawing, other keys do not.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
samples=$(cd "$scenarios/../../samples" && pwd)

describe() {  # DIR NAME...: a description file typing each NAME as RIP
    local dir=$1
    shift
    {
        printf '# Kolbrin Description File \r\n# Created by KOLBRIN.EXE on 6/1/2024\r\n'
        printf '###############################################\r\n'
        for name in "$@"; do printf '%s,RIP,RIP script,Kolbrin team\r\n' "$name"; done
    } > "$dir/$(basename "$dir" | tr a-z A-Z).DSC"
}
view() {
    local dir=$1 script=$2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && "$build/kolbrin" --display=headless --frames=20000 --report \
        --script="$work/run.script" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }

# The curves sample from the list: a full EGA picture of many colours, then the browser.
mkdir -p "$work/rips"
cp "$samples/CURVES.RIP" "$work/rips/"
describe "$work/rips" CURVES.RIP
view "$work/rips" "wait 10\ntap Enter\nwait 60\n$(shot rip)\ntap Space\nwait 20\n$(shot back)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "curves: status $status"
eval "$(png_stats "$work/rip.png")"
[ "$width" = 640 ] && [ "$height" = 350 ] || fail "curves: frame ${width}x$height, not 640x350"
[ "$colours" -ge 6 ] || fail "curves: only $colours colours"
[ "$share" -lt 60 ] || fail "curves: one colour covers $share% of the screen"
grep -q "Description" "$work/back.txt" || fail "curves: no browser after the key"

# A RIP file of the user's, with no description file, opens in the RIP viewer with the
# example configuration beside the program.
mkdir -p "$work/lone" "$work/withcnf"
cp "$build/kolbrin" "$work/withcnf/kolbrin"
cp "$scenarios/../../docs/KOLBRIN.CNF" "$work/withcnf/KOLBRIN.CNF"
cp "$samples/CURVES.RIP" "$work/lone/MINE.RIP"
printf 'wait 10\ntap Enter\nwait 60\n%s\ntap Space\nwait 20\ntap Esc\nwait 10\n' "$(shot lone)" \
    > "$work/run.script"
(cd "$work/lone" && "$work/withcnf/kolbrin" --display=headless --frames=20000 \
    --script="$work/run.script" > "$work/out.txt" 2> "$work/err.txt")
status=$?
[ "$status" -eq 0 ] || fail "lone RIP: status $status ($(cat "$work/err.txt"))"
eval "$(png_stats "$work/lone.png")"
[ "$width" = 640 ] && [ "$height" = 350 ] || fail "lone RIP: opened as ${width}x$height, not the RIP screen"

# Two megabytes of long lines take longer than 20 frames to draw. Five frames after
# opening, Space (a key, but not one that stops playback) leaves the drawing going on,
# while Esc brings the browser back at once.
mkdir -p "$work/tall"
python3 - "$work/tall/LONG.RIP" <<'PY'
import sys
digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
m = lambda v: digits[v // 36] + digits[v % 36]
parts, size, seed = ["!"], 0, 7
while size < 2_000_000:
    seed = (seed * 1103515245 + 12345) % 2 ** 31
    part = "|c%s|L%s%s%s%s" % (m(seed % 15 + 1), m(seed % 640), m(seed % 350),
                               m(639 - seed % 640), m(349 - seed % 350))
    parts.append(part)
    size += len(part)
open(sys.argv[1], "w").write("".join(parts))
PY
describe "$work/tall" LONG.RIP
view "$work/tall" "wait 10\ntap Enter\nwait 5\ntap Space\nwait 5\n$(shot drawing)\nwait 200\n"
[ "$status" -eq 0 ] || fail "space: status $status"
[ ! -f "$work/drawing.txt" ] || fail "space: the view ended early"
eval "$(png_stats "$work/drawing.png")"
[ "$width" = 640 ] && [ "$height" = 350 ] || fail "space: frame ${width}x$height, not 640x350"
view "$work/tall" "wait 10\ntap Enter\nwait 5\ntap Esc\nwait 5\n$(shot stopped)\nwait 200\n"
[ "$status" -eq 0 ] || fail "esc: status $status"
[ -f "$work/stopped.txt" ] && grep -q "Description" "$work/stopped.txt" ||
    fail "esc: playback went on after Esc"

scenario_end rip
