#!/usr/bin/env bash
# kolbrin-render: whole pictures as palette PNGs whose every cell matches what Kolbrin's
# viewer shows at the same lines (headless snapshots), long pictures, the options, and a
# failing file among good ones.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
samples=$(cd "$scenarios/../../samples" && pwd)

# The viewer, installed with a configuration that keeps pictures still.
mkdir -p "$work/bin" "$work/art" "$work/out"
cp "$build/kolbrin" "$work/bin/kolbrin"
printf 'AutoScroll=NO\nSAUCEDetect=YES\nExtension=.ZMR,ZMR\nExtension=.RIP,RIP\n' > "$work/bin/KOLBRIN.CNF"
cp "$samples"/DESCENT.ANS "$samples"/DUNES.BIN "$samples"/NIGHT.ZMR "$samples"/KOLBRIN.ANS \
    "$samples"/TITLE.RIP "$samples"/MOON.GIF "$samples"/HARBOUR.GIF "$work/art/"
# A long picture: 1,500 numbered lines in changing colours.
for i in $(seq 0 1499); do printf '\033[%d;%dm%05d \333\262\261\260 line %d\r\n' $((30 + i % 8)) $((40 + i / 8 % 8)) "$i" "$i"; done > "$work/art/LONG.ANS"

# png_info FILE: "WIDTH HEIGHT COLOURTYPE"
png_info() {
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); w,h,b,c=struct.unpack(">IIBB",d[16:26]); print(w,h,c)' "$1"
}

# compare RENDER SNAPSHOT FIRST_LINE ROWS FONT_HEIGHT WIDTH: the snapshot's first ROWS text
# rows (WIDTH pixels) against the render's lines from FIRST_LINE; prints "same" or where
# they differ. In 9-dot modes the viewer's panning register, at 0, shows the screen one dot
# to the left (as a VGA does): the snapshot's dot x is the render's x + 1.
compare() {
    python3 - "$@" <<'PY'
import struct, sys, zlib
def read(path):
    data = open(path, 'rb').read()
    pos, idat, plte = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8]); body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR': w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        elif kind == b'PLTE': plte = body
        elif kind == b'IDAT': idat += body
        pos += 12 + n
    bpp = 1 if ctype == 3 else 3
    stride = (w + 1) // 2 if ctype == 3 and depth == 4 else w * bpp  # two pixels a byte at 4 bits
    raw, prev, rows = zlib.decompress(idat), bytearray(stride), []
    for y in range(h):
        f = raw[y * (stride + 1)]; line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels = [v >> (4 - 4 * (x % 2)) & 15 for x, v in ((x, line[x // 2]) for x in range(w))] \
            if depth == 4 else line
        rows.append(bytes(line) if ctype != 3 else b''.join(plte[3 * v:3 * v + 3] for v in pixels))
        prev = line
    return w, h, rows
render, shot = read(sys.argv[1]), read(sys.argv[2])
first, count, fh, width = map(int, sys.argv[3:7])
sx, sy = (int(sys.argv[7]), int(sys.argv[8])) if len(sys.argv) > 8 else (0, 0)
shift = 1 if width == 720 else 0
for r in range(count * fh):
    a = render[2][first * fh + r][shift * 3:width * 3]
    b = shot[2][sy + r][sx * 3:(sx + width - shift) * 3]
    if a != b:
        x = next(i for i in range(len(a)) if a[i] != b[i]) // 3
        print(f'differ at text row {r // fh} scan {r % fh} pixel {x}'); sys.exit()
print('same')
PY
}

# The viewer's snapshot of a picture at its top and, after End, at its last screen.
view() {  # NAME MODE-SWITCH...
    local name=$1
    shift
    printf 'wait 40\nsnapshot %s/top.png\ntap End\nwait 10\nsnapshot %s/end.png\nquit\n' "$work" "$work" > "$work/view.script"
    (cd "$work/art" && "$work/bin/kolbrin" --display=headless --script="$work/view.script" "$@" "$name" >/dev/null 2>&1)
}
# The top line of the last screen, from the status bar's "[LAST /LENGTH]" (25-line mode
# shows 22 picture rows).
last_top() { sed -n "$2p" "$work/end.txt" | grep -o '\[[0-9]*' | tr -d '[' | sed 's/^0*//' | awk -v v="$1" '{print $1 - v}'; }

for name in DESCENT.ANS LONG.ANS KOLBRIN.ANS DUNES.BIN; do
    "$render" -q -o "$work/out/$name.png" "$work/art/$name" || fail "$name: status $?"
    read -r w h c <<<"$(png_info "$work/out/$name.png")"
    [ "$c" = 3 ] || fail "$name: not a palette PNG (colour type $c)"
    view "$name"
    [ "$(compare "$work/out/$name.png" "$work/top.png" 0 22 16 720)" = same ] ||
        fail "$name top: $(compare "$work/out/$name.png" "$work/top.png" 0 22 16 720)"
    top=$(last_top 21 24)
    if [ -n "$top" ] && [ "$top" -gt 0 ]; then
        [ "$(compare "$work/out/$name.png" "$work/end.png" "$top" 22 16 720)" = same ] ||
            fail "$name end (line $top): $(compare "$work/out/$name.png" "$work/end.png" "$top" 22 16 720)"
    fi
done
# The long picture is every line tall: 1,500 lines of 16 scan lines.
read -r w h c <<<"$(png_info "$work/out/LONG.ANS.png")"
[ "$w $h" = "720 24000" ] || fail "LONG.ANS: ${w}x$h, not 720x24000"

# 50 lines: the 8x8 font, 47 picture rows above the status bar.
"$render" -q -l 50 -o "$work/out/L50.png" "$work/art/LONG.ANS" || fail "-l 50: status $?"
read -r w h c <<<"$(png_info "$work/out/L50.png")"
[ "$w $h" = "720 12000" ] || fail "-l 50: ${w}x$h, not 720x12000"
view LONG.ANS -M:50LN
[ "$(compare "$work/out/L50.png" "$work/top.png" 0 47 8 720)" = same ] ||
    fail "-l 50 top: $(compare "$work/out/L50.png" "$work/top.png" 0 47 8 720)"

# ZMR: its own font and colours, 8-dot cells, the whole screen given to the picture.
"$render" -q -o "$work/out/NIGHT.png" "$work/art/NIGHT.ZMR" || fail "ZMR: status $?"
read -r w h c <<<"$(png_info "$work/out/NIGHT.png")"
[ "$w $h" = "640 3200" ] || fail "ZMR: ${w}x$h, not 640x3200"
view NIGHT.ZMR
[ "$(compare "$work/out/NIGHT.png" "$work/top.png" 0 25 16 640)" = same ] ||
    fail "ZMR top: $(compare "$work/out/NIGHT.png" "$work/top.png" 0 25 16 640)"

# RIP and GIF: the pixels their views draw (a GIF without the screen around it), as an
# 8-bit palette PNG.
"$render" -q -o "$work/out" "$work/art/TITLE.RIP" "$work/art/MOON.GIF" "$work/art/HARBOUR.GIF" ||
    fail "RIP, GIF: status $?"
for case in "TITLE.RIP 640 350 0 0" "MOON.GIF 288 180 16 10" "HARBOUR.GIF 640 350 0 25"; do
    set -- $case
    read -r w h c <<<"$(png_info "$work/out/$1.png")"
    [ "$w $h $c" = "$2 $3 3" ] || fail "$1: ${w}x$h colour type $c, not ${2}x$3 palette"
    printf 'wait 120\nsnapshot %s/top.png\nquit\n' "$work" > "$work/view.script"
    (cd "$work/art" && "$work/bin/kolbrin" --display=headless --script="$work/view.script" "$1" >/dev/null 2>&1)
    [ "$(compare "$work/out/$1.png" "$work/top.png" 0 "$3" 1 "$2" "$4" "$5")" = same ] ||
        fail "$1: $(compare "$work/out/$1.png" "$work/top.png" 0 "$3" 1 "$2" "$4" "$5")"
done

# Bright backgrounds as the viewer shows them with -I.
"$render" -q -i -o "$work/out/ICE.png" "$work/art/KOLBRIN.ANS" || fail "-i: status $?"
view KOLBRIN.ANS -I
[ "$(compare "$work/out/ICE.png" "$work/top.png" 0 22 16 720)" = same ] ||
    fail "-i top: $(compare "$work/out/ICE.png" "$work/top.png" 0 22 16 720)"

# 8-dot cells and a thumbnail.
"$render" -q -b 8 -t 160 -o "$work/out/E.png" "$work/art/KOLBRIN.ANS" || fail "-b 8 -t: status $?"
read -r w h c <<<"$(png_info "$work/out/E.png")"
[ "$w" = 640 ] || fail "-b 8: width $w"
read -r tw th tc <<<"$(png_info "$work/out/E.thumb.png")"
[ "$tw $th" = "160 $((h * 160 / 640))" ] || fail "-t 160: ${tw}x$th"

# A failing file among good ones: a message for it, status 1, the others written.
rm -f "$work/out/"*
mkdir "$work/art/ADIR.ANS"
"$render" -o "$work/out" "$work/art/DESCENT.ANS" "$work/art/MISSING.ANS" "$work/art/ADIR.ANS" \
    "$work/art/KOLBRIN.ANS" > "$work/stdout.txt" 2> "$work/stderr.txt"
status=$?
[ "$status" = 1 ] || fail "failing files: status $status, not 1"
grep -qx "kolbrin-render: $work/art/MISSING.ANS: no such file or directory" "$work/stderr.txt" ||
    fail "missing file: $(cat "$work/stderr.txt")"
grep -qx "kolbrin-render: $work/art/ADIR.ANS: not a file" "$work/stderr.txt" ||
    fail "directory: $(cat "$work/stderr.txt")"
grep -qx "kolbrin-render: 2 of 4 pictures written" "$work/stderr.txt" || fail "no summary"
[ -s "$work/out/DESCENT.ANS.png" ] && [ -s "$work/out/KOLBRIN.ANS.png" ] ||
    fail "the good files were not all written"

# Bad command lines: status 2 and a message.
for words in "-b 7 x.ans" "-x x.ans" "-l" "" "-o $work/nodir a.ans b.ans"; do
    "$render" $words >/dev/null 2>&1
    [ $? = 2 ] || fail "'$words': status not 2"
done

scenario_end render
