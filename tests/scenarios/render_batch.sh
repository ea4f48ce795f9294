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

# Every file of a batch comes out byte for byte as it does alone, whatever came before it:
# the samples, a short BIN and an empty one, in two orders (a BIN after longer pictures
# once kept their lines). VISTA.GIF, too big for Kolbrin's largest mode, comes out reduced to
# fit 1024 x 768 as the viewer shows it; a torn GIF is said and written nowhere.
mkdir -p "$work/mix"
cp "$samples"/*.ANS "$samples"/*.BIN "$samples"/*.ZMR "$samples"/*.ANM "$samples"/*.RIP \
    "$samples"/*.GIF "$work/mix/"
head -c 640 "$samples/DUNES.BIN" > "$work/mix/SHORT.BIN"
head -c 20 "$samples/MOON.GIF" > "$work/mix/TORN.GIF"
: > "$work/mix/EMPTY.BIN"
: > "$work/mix/EMPTY.ANS"
files=$(cd "$work/mix" && ls)
mkdir -p "$work/alone" "$work/forward" "$work/backward"
for f in $files; do "$render" -q -o "$work/alone/" "$work/mix/$f" 2>> "$work/alone.txt"; done
(cd "$work/mix" && "$render" -q -o "$work/forward/" $files 2>> "$work/forward.txt")
(cd "$work/mix" && "$render" -q -o "$work/backward/" $(ls -r) 2>> "$work/backward.txt")
for f in $files; do
    if [ ! -e "$work/alone/$f.png" ]; then
        [ "$f" = TORN.GIF ] || fail "$f: no PNG alone ($(cat "$work/alone.txt"))"
        [ ! -e "$work/forward/$f.png" ] && [ ! -e "$work/backward/$f.png" ] ||
            fail "$f: a PNG in a batch but none alone"
        continue
    fi
    for order in forward backward; do
        cmp -s "$work/alone/$f.png" "$work/$order/$f.png" ||
            fail "$f: rendered $order in a batch, not the PNG it is alone"
    done
done
size=$(python3 "$scenarios/pngread.py" "$work/alone/VISTA.GIF.png" size)
[ "$size" = "1024 768" ] || fail "VISTA.GIF: $size, not reduced to 1024x768"
grep -c "is not a GIF picture that Kolbrin can show" "$work/forward.txt" > /dev/null ||
    fail "batch messages: $(cat "$work/forward.txt")"
[ "$(cat "$work/alone.txt")" = "kolbrin-render: $work/mix/TORN.GIF: is not a GIF picture that Kolbrin can show" ] ||
    fail "alone messages: $(cat "$work/alone.txt")"

# Odd command lines: a missing -o directory is named as such (status 2); a message for a
# file that fails alone is a plain line when stderr is not a terminal.
"$render" -o "$work/nodir/" "$work/art/KOLBRIN.ANS" 2> "$work/stderr.txt"
[ $? = 2 ] || fail "missing -o directory: status not 2"
[ "$(cat "$work/stderr.txt")" = "kolbrin-render: -o $work/nodir/: no such directory" ] ||
    fail "missing -o directory: $(cat "$work/stderr.txt")"
mkdir "$work/out/KOLBRIN.ANS.png"  # a PNG that cannot be written
"$render" -o "$work/out/" "$work/art/KOLBRIN.ANS" 2> "$work/stderr.txt"
[ $? = 1 ] || fail "unwritable PNG: status not 1"
grep -q $'\e' "$work/stderr.txt" && fail "terminal codes in a message to a file"
[ "$(cat "$work/stderr.txt")" = "kolbrin-render: $work/art/KOLBRIN.ANS: cannot write '$work/out/KOLBRIN.ANS.png': Is a directory" ] ||
    fail "unwritable: $(cat -A "$work/stderr.txt")"
rmdir "$work/out/KOLBRIN.ANS.png"
"$render" -o "$work/out/" "$work/art/KOLBRIN.ANS" "$work/nodir.ans" 2> "$work/stderr.txt"
grep -q $'\e\|\r' "$work/stderr.txt" && fail "terminal codes in messages to a file"
[ "$(head -1 "$work/stderr.txt")" = "kolbrin-render: $work/nodir.ans: no such file or directory" ] ||
    fail "messages to a file: $(cat -A "$work/stderr.txt")"

scenario_end render_batch
