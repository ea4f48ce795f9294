#!/usr/bin/env bash
# Blaze, headless: the fire burns, a key starts the ending, which runs 129 frames, text
# mode comes back with the closing banner, two runs are identical, and too little memory
# is reported with status 1.
set -u
build=$(cd "$1" && pwd) || exit 1
scenarios=$(cd "$2" && pwd) || exit 1
[ -x "$build/blaze" ] || { echo "FAIL: no $build/blaze"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Prints shell assignments describing a PNG snapshot: its size, how many pixels are not
# black, their bounding box, whether every pixel is a grey, the most common colour and its
# share in percent. Plain python3: zlib is all a PNG needs.
png_stats() {
    python3 - "$1" <<'EOF'
import struct, sys, zlib
from collections import Counter
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat = 8, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and colour in (2, 6), 'expected 8-bit RGB'
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
bpp = 3 if colour == 2 else 4
raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
for y in range(height):
    kind = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
counts, lit, grey = Counter(), [], 1
for y, line in enumerate(rows):
    for x in range(width):
        r, g, b = line[x * bpp:x * bpp + 3]
        counts[(r, g, b)] += 1
        if (r, g, b) != (0, 0, 0): lit.append((x, y))
        if not (r == g == b): grey = 0
(top, n) = counts.most_common(1)[0]
xs, ys = [p[0] for p in lit] or [-1], [p[1] for p in lit] or [-1]
print(f'width={width} height={height} lit={len(lit)} colours={len(counts)} grey={grey}')
print(f'minx={min(xs)} maxx={max(xs)} miny={min(ys)} maxy={max(ys)}')
print(f'dominant={top[0]:02x}{top[1]:02x}{top[2]:02x} share={100 * n // (width * height)}')
print(f'brightest={max(max(c) for c in counts)}')
EOF
}

# run DIR OPTIONS...: runs blaze in DIR, leaving stdout.txt, stderr.txt and status there.
run() {
    local dir=$1
    shift
    mkdir -p "$dir"
    (cd "$dir" && "$build/blaze" --display=headless --report "$@" >stdout.txt 2>stderr.txt)
    echo $? >"$dir/status"
}

expect_end() {  # DIR STATUS FRAMES
    local dir=$1 status=$2 frames=$3
    [ "$(cat "$dir/status")" = "$status" ] || fail "$dir: status $(cat "$dir/status"), not $status"
    grep -q "^blaze: report: frames=$frames status=$status\$" "$dir/stderr.txt" ||
        fail "$dir: expected the end at frame $frames: $(cat "$dir/stderr.txt")"
}

# A run with a key at frame 100.
run "$work/a" --script="$scenarios/blaze.script" --snapshot=end.png
expect_end "$work/a" 0 229
grep -q "^Blaze, a small fire by the Kolbrin team" "$work/a/stdout.txt" ||
    fail "no title line: $(cat "$work/a/stdout.txt")"
grep -q "^Thanks to the writers of the demo coding tutorial series" "$work/a/stdout.txt" ||
    fail "no thanks line"
[ "$(wc -l <"$work/a/stdout.txt")" -eq 2 ] || fail "the banner is not two lines"
# A text dump is only written in text modes: mode 3 is back, showing the banner.
[ -f "$work/a/end.txt" ] || fail "no text dump at the end: not in text mode"
grep -q "Blaze, a small fire" "$work/a/end.txt" 2>/dev/null || fail "banner not on the screen"

if [ -f "$work/a/fire.png" ]; then
    eval "$(png_stats "$work/a/fire.png")"
    [ "$width" = 320 ] && [ "$height" = 200 ] || fail "fire.png is ${width}x$height"
    [ "$lit" -gt 1000 ] || fail "the fire is too dark: $lit lit pixels"
    [ "$colours" -gt 10 ] || fail "the fire has only $colours colours"
    # Flames only in their strip; its left column and top row stay black.
    [ "$minx" -ge 132 ] && [ "$maxx" -le 189 ] && [ "$miny" -ge 2 ] && [ "$maxy" -le 191 ] ||
        fail "lit pixels outside the fire: x $minx-$maxx, y $miny-$maxy"
    [ "$grey" = 0 ] || fail "the fire is grey before the key"
else
    fail "no fire.png"
fi
if [ -f "$work/a/grey.png" ]; then
    eval "$(png_stats "$work/a/grey.png")"
    [ "$grey" = 1 ] || fail "60 frames after the key the picture is not grey"
    [ "$lit" -gt 1000 ] || fail "the grey fire is too dark: $lit lit pixels"
else
    fail "no grey.png"
fi

# The same run again gives the same pictures.
run "$work/b" --script="$scenarios/blaze.script" --snapshot=end.png
expect_end "$work/b" 0 229
for shot in fire.png grey.png end.png; do
    cmp -s "$work/a/$shot" "$work/b/$shot" || fail "$shot differs between two identical runs"
done

# A later key: the end still comes 129 frames after it.
run "$work/c" --script="$scenarios/blaze_late_key.script"
expect_end "$work/c" 0 379

# Not enough memory for the fire: the message, a key, status 1, and no graphics.
run "$work/d" --memory=130 --script="$scenarios/blaze_nomem.script" --snapshot=end.png
[ "$(cat "$work/d/status")" = 1 ] || fail "low memory: status $(cat "$work/d/status")"
grep -q "^0: You don't have enough memory to run this!" "$work/d/stdout.txt" ||
    fail "low memory: no message: $(cat "$work/d/stdout.txt")"
grep -q "^Tap a key\.\.\." "$work/d/stdout.txt" || fail "low memory: no 'Tap a key...'"
[ -f "$work/d/end.txt" ] || fail "low memory: the screen left text mode"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "blaze scenarios passed"
