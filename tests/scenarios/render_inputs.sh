#!/usr/bin/env bash
# kolbrin-render's inputs at archive scale: a tree with subfolders and a pack rendered with
# -r into a mirrored tree, names read from standard input, files that are not art skipped
# with a note, and a second run over the same tree that renders none of its own PNGs.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
samples=$(cd "$scenarios/../../samples" && pwd)
cd "$work" || exit 1

mkdir -p art/sub/deeper
cp "$samples/KOLBRIN.ANS" art/
cp "$samples/DUNES.BIN" art/sub/
printf '\033[1;31mHello\r\n' > art/sub/deeper/HI.ANS
printf 'MZ\220\0a program' > art/TOOL.EXE
printf 'MZ\220\0a program named as art' > art/sub/RENAMED.ANS
printf '\377\330\377\340\0\020JFIF' > art/PHOTO.JPG
printf 'GIF89a\1\0\1\0' > art/sub/NOTGIF.ANS
printf 'hidden' > art/.hidden
python3 - "$samples/DESCENT.ANS" <<'PY'
import sys, zipfile
with zipfile.ZipFile('art/sub/PACK.ZIP', 'w') as z:
    z.write(sys.argv[1], 'inpack/DESCENT.ANS')
    z.writestr('README.TXT', 'Read me.\r\n')
    z.writestr('SHOT.PNG', b'\x89PNG\r\n\x1a\n' + bytes(16))
    z.writestr('INNER.ZIP', b'PK\x05\x06' + bytes(18))
PY

"$render" -q -r -o out art 2> err.txt
[ $? = 0 ] || fail "-r: status not 0: $(cat err.txt)"
find out -type f | sort > got.txt
cat > want.txt <<'LIST'
out/art/KOLBRIN.ANS.png
out/art/sub/DUNES.BIN.png
out/art/sub/PACK/README.TXT.png
out/art/sub/PACK/inpack/DESCENT.ANS.png
out/art/sub/deeper/HI.ANS.png
LIST
diff want.txt got.txt > /dev/null || fail "-r: the mirrored tree: $(diff want.txt got.txt)"
for line in "art/TOOL.EXE: skipped: a program, not art" \
    "art/sub/RENAMED.ANS: skipped: a program, not art" \
    "art/PHOTO.JPG: skipped: a JPEG picture, not art" \
    "art/sub/NOTGIF.ANS: skipped: a GIF picture not named .GIF" \
    "art/sub/PACK.ZIP/SHOT.PNG: skipped: a PNG picture, not art" \
    "art/sub/PACK.ZIP/INNER.ZIP: skipped: a pack inside a pack"; do
    grep -qxF "kolbrin-render: $line" err.txt || fail "-r: no note '$line': $(cat err.txt)"
done
grep -q hidden err.txt && fail "-r: a name beginning with . was looked at"
# A pack's member is the picture it is as a file of its own.
"$render" -q -o alone.png "$samples/DESCENT.ANS" || fail "DESCENT.ANS alone"
cmp -s alone.png out/art/sub/PACK/inpack/DESCENT.ANS.png || fail "a pack member differs from the file alone"

# Beside the files, twice: the second run renders none of the first run's PNGs.
"$render" -q -r art 2> first.txt || fail "beside: first run: $(cat first.txt)"
"$render" -q -r art 2> second.txt || fail "beside: second run: $(cat second.txt)"
[ -z "$(find art -name '*.png.png')" ] || fail "a second run wrote $(find art -name '*.png.png')"
grep -qxF "kolbrin-render: art/KOLBRIN.ANS.png: skipped: the PNG kolbrin-render wrote for the file beside it" second.txt ||
    fail "second run: no note for its own PNG: $(cat second.txt)"
[ -f art/sub/PACK/inpack/DESCENT.ANS.png ] || fail "beside: the pack's members go to PACK/ beside it"

# Names from standard input, one a line (a pack among them); -o made as a directory.
printf 'art/KOLBRIN.ANS\r\nart/sub/PACK.ZIP\n\nart/sub/deeper\n' | "$render" -q -o listed - 2> err.txt
[ $? = 1 ] || fail "-: status not 1 for a directory without -r"
grep -qxF "kolbrin-render: art/sub/deeper: is a directory (-r renders what it holds)" err.txt ||
    fail "-: the directory without -r: $(cat err.txt)"
[ -f listed/KOLBRIN.ANS.png ] && [ -f listed/PACK/inpack/DESCENT.ANS.png ] ||
    fail "-: $(find listed -type f | sort | tr '\n' ' ')"

# An -o directory inside the tree it renders is not walked into.
"$render" -q -r -o art/sub/out art 2> err.txt || fail "-o inside the tree: $(cat err.txt)"
[ -e art/sub/out/art/sub/out ] && fail "-o inside the tree was walked into"

scenario_end render_inputs
