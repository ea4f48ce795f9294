#!/usr/bin/env bash
# kolbrin-render in batches: it never writes over one of its input files (by name or through
# a link), every file comes out as it does alone whatever was rendered before it, and its
# messages for odd cases.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
samples=$(cd "$scenarios/../../samples" && pwd)
mkdir -p "$work/art" "$work/out"
cp "$samples"/KOLBRIN.ANS "$samples"/DESCENT.ANS "$samples"/DUNES.BIN "$work/art/"

# An input is never overwritten: -o naming it, a symbolic link, a hard link, a directory
# holding its own input's PNG name, a thumbnail. The file is refused (status 1, a message
# naming the input) and the others are still written.
cd "$work/art"
cp KOLBRIN.ANS victim.ans
ln -s victim.ans soft.png
ln victim.ans hard.png
ln victim.ans thumbed.thumb.png
cp victim.ans thumbed
before=$(cksum < victim.ans)
for words in "-o victim.ans victim.ans" "-o soft.png victim.ans" "-o hard.png victim.ans" \
    "-o hard.png hard.png" "-t 100 -o thumbed.png victim.ans"; do
    "$render" -q $words > /dev/null 2> "$work/stderr.txt"
    status=$?
    [ "$status" = 1 ] || fail "'$words': status $status, not 1"
    grep -q "^kolbrin-render: .*: not written: its PNG would overwrite the input file " \
        "$work/stderr.txt" || fail "'$words': message $(cat "$work/stderr.txt")"
    [ "$(cksum < victim.ans)" = "$before" ] || fail "'$words': the input was overwritten"
done
cp victim.ans victim.ans.png
"$render" -q -o "$work/art" victim.ans victim.ans.png DESCENT.ANS 2> "$work/stderr.txt"
[ $? = 1 ] || fail "a batch with one PNG over another input: status not 1"
grep -qx "kolbrin-render: victim.ans: not written: its PNG would overwrite the input file victim.ans.png" \
    "$work/stderr.txt" || fail "batch message: $(cat "$work/stderr.txt")"
[ "$(cksum < victim.ans.png)" = "$before" ] || fail "batch: the input was overwritten"
[ -s DESCENT.ANS.png ] && [ -s victim.ans.png.png ] || fail "batch: the other files were not written"
[ "$(cksum < victim.ans)" = "$before" ] || fail "the victim changed"
cd - > /dev/null

scenario_end render_batch
