#!/usr/bin/env bash
# kolbrin-render on worker processes: a worker that crashes on one file, or never finishes
# it, costs that file only (reported, no half-written PNG left) while the others are
# written as they are alone; messages keep the order of the files; one worker or many give
# the same pictures.
# KOLBRIN_RENDER_TEST_CRASH and KOLBRIN_RENDER_TEST_HANG are the renderer's test hooks: a
# worker given the file of that base name crashes (SIGSEGV) or hangs.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
samples=$(cd "$scenarios/../../samples" && pwd)
mkdir -p "$work/art" "$work/alone" "$work/many" "$work/one" "$work/lost"
cp "$samples"/*.ANS "$samples"/*.BIN "$samples"/*.ZMR "$samples"/*.ANM "$work/art/"
cp "$samples/KOLBRIN.ANS" "$work/art/crash.ans"
cp "$samples/DESCENT.ANS" "$work/art/hang.ans"
cd "$work/art"
files=$(ls)

for f in $files; do "$render" -q -o "$work/alone/" "$f" || fail "$f: not rendered alone"; done
"$render" -q -j 1 -o "$work/one/" $files || fail "-j 1: status $?"
"$render" -q -j 4 -o "$work/many/" $files || fail "-j 4: status $?"
for f in $files; do
    cmp -s "$work/alone/$f.png" "$work/one/$f.png" || fail "$f: -j 1 differs from alone"
    cmp -s "$work/alone/$f.png" "$work/many/$f.png" || fail "$f: -j 4 differs from alone"
done

# A crash, a hang (stopped by -T 2) and a missing file among the others: each is reported
# in the files' order, the rest are written, nothing is left of the lost two.
KOLBRIN_RENDER_TEST_CRASH=crash.ans KOLBRIN_RENDER_TEST_HANG=hang.ans \
    "$render" -j 3 -T 2 -o "$work/lost/" $files missing.ans 2> "$work/stderr.txt"
status=$?
[ "$status" = 1 ] || fail "a batch with lost files: status $status, not 1"
total=$(($(echo $files | wc -w) + 1))
expected="kolbrin-render: crash.ans: not written: the worker rendering it crashed (Segmentation fault)
kolbrin-render: hang.ans: not written: still not done after 2 seconds, its worker was stopped
kolbrin-render: missing.ans: no such file or directory
kolbrin-render: $((total - 3)) of $total pictures written"
[ "$(cat "$work/stderr.txt")" = "$expected" ] || fail "messages: $(cat "$work/stderr.txt")"
[ ! -e "$work/lost/crash.ans.png" ] && [ ! -e "$work/lost/hang.ans.png" ] ||
    fail "a lost file left a PNG"
for f in $files; do
    case $f in crash.ans | hang.ans) continue ;; esac
    cmp -s "$work/alone/$f.png" "$work/lost/$f.png" || fail "$f: not written as alone beside lost files"
done

# Every worker lost: each file is still reported, and the run ends.
KOLBRIN_RENDER_TEST_CRASH=crash.ans "$render" -q -j 2 -o "$work/lost/" crash.ans crash.ans \
    crash.ans 2> "$work/stderr.txt"
[ $? = 1 ] || fail "only crashes: status not 1"
[ "$(grep -c "crash.ans: not written: the worker rendering it crashed" "$work/stderr.txt")" = 3 ] ||
    fail "only crashes: $(cat "$work/stderr.txt")"
cd - > /dev/null

scenario_end render_workers
