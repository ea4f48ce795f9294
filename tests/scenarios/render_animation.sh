#!/usr/bin/env bash
# kolbrin-render -a: an ANIM file is also written as an animated GIF, its screens as the
# viewer plays them at the virtual PC's pace, the last of them the PNG's picture; other
# files get none; the gallery links it; a second run over the tree renders none of its GIFs.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
samples=$(cd "$scenarios/../../samples" && pwd)
gifread() { python3 "$scenarios/gifread.py" "$@"; }
cd "$work" || exit 1

mkdir -p art out narrow plain
cp "$samples/ORBIT.ANM" "$samples/KOLBRIN.ANS" art/
# A block crossing the screen, cleared before each step; its SAUCE record says ANSiMation,
# so its .ANS name does not matter.
python3 - <<'PY'
steps = ''.join('\x1b[2J\x1b[%d;%dH\x1b[1;3%dm\xdb\xdb\x1b[25;1H\x1b[0mstep %03d' %
                (12, 1 + s, 1 + s % 7, s) + ' ' * 200 for s in range(60))
sauce = (b'\x1aSAUCE00' + b'Block'.ljust(35) + bytes(20 + 20) + b'20250101' + bytes(4) +
         bytes([1, 2]) + bytes(8) + bytes(2) + bytes(22))
open('art/MOVING.ANS', 'wb').write(steps.encode('latin-1') + sauce)
PY

"$render" -a -o out/ art/ORBIT.ANM art/MOVING.ANS art/KOLBRIN.ANS 2> err.txt
[ $? = 0 ] || fail "-a: status not 0: $(cat err.txt)"
[ -f out/ORBIT.ANM.gif ] && [ -f out/MOVING.ANS.gif ] || fail "-a: no GIF: $(ls out)"
[ -e out/KOLBRIN.ANS.gif ] && fail "-a: a GIF of a picture that is no animation"
for f in ORBIT.ANM MOVING.ANS; do
    read -r width height frames centiseconds loops <<< "$(gifread "out/$f.gif" summary)"
    [ "$width x $height" = "720 x 400" ] || fail "$f.gif: $width x $height"
    [ "$frames" -ge 2 ] && [ "$centiseconds" -gt 0 ] || fail "$f.gif: $frames frames, $centiseconds cs"
    [ "$loops" = once ] || fail "$f.gif: loops $loops, not once as the viewer plays it"
    [ "$(gifread "out/$f.gif" last-is "out/$f.png")" = same ] ||
        fail "$f.gif: its last frame is not the PNG: $(gifread "out/$f.gif" last-is "out/$f.png")"
done
# Every step of the block shows (cleared, then drawn): about two frames a step.
read -r _ _ frames _ _ <<< "$(gifread out/MOVING.ANS.gif summary)"
[ "$frames" -ge 60 ] || fail "MOVING.ANS.gif: $frames frames for 60 steps"
# 8-dot cells: 640 pixels wide, as the PNG.
"$render" -q -a -b 8 -o narrow/ art/ORBIT.ANM || fail "-b 8: status $?"
[ "$(gifread narrow/ORBIT.ANM.gif summary | cut -d' ' -f1)" = 640 ] || fail "-b 8: not 640 wide"
# Without -a, no GIF.
"$render" -q -o plain/ art/ORBIT.ANM && [ ! -e plain/ORBIT.ANM.gif ] || fail "a GIF without -a"

# The gallery links the animation; a second run beside the files renders none of the GIFs.
"$render" -q -a --gallery -o gallery art/ORBIT.ANM || fail "gallery: status $?"
grep -q 'href="ORBIT.ANM.gif">animation</a>' gallery/index.html || fail "gallery: no link to the GIF"
"$render" -q -a -r art 2> first.txt || fail "beside: $(cat first.txt)"
"$render" -a -r art 2> second.txt
grep -qxF "kolbrin-render: art/ORBIT.ANM.gif: skipped: the animation kolbrin-render wrote for the file beside it" second.txt ||
    fail "second run: $(cat second.txt)"
[ -z "$(find art -name '*.gif.png' -o -name '*.gif.gif')" ] || fail "second run rendered its own GIFs"

scenario_end render_animation
