#!/usr/bin/env bash
# Vortex, headless: the tunnels fly, a key starts the fade to white, which runs 64 frames
# of two refreshes each, text mode comes back with the closing text, and two runs are
# identical.
set -u
build=$(cd "$1" && pwd) || exit 1
scenarios=$(cd "$2" && pwd) || exit 1
[ -x "$build/vortex" ] || { echo "FAIL: no $build/vortex"; exit 1; }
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

# run DIR OPTIONS...: runs vortex in DIR, leaving stdout.txt, stderr.txt and status there.
run() {
    local dir=$1
    shift
    mkdir -p "$dir"
    (cd "$dir" && "$build/vortex" --display=headless --report "$@" >stdout.txt 2>stderr.txt)
    echo $? >"$dir/status"
}

expect_end() {  # DIR STATUS FRAMES
    local dir=$1 status=$2 frames=$3
    [ "$(cat "$dir/status")" = "$status" ] || fail "$dir: status $(cat "$dir/status"), not $status"
    grep -q "^vortex: report: frames=$frames status=$status\$" "$dir/stderr.txt" ||
        fail "$dir: expected the end at frame $frames: $(cat "$dir/stderr.txt")"
}

# A run with a key at frame 100: 64 more loop frames of two refreshes each.
run "$work/a" --script="$scenarios/vortex.script" --snapshot=end.png
expect_end "$work/a" 0 228
out="$work/a/stdout.txt"
grep -q "^Vortex, a flight through two tunnels of dots, by the Kolbrin team" "$out" ||
    fail "no title line: $(cat "$out")"
grep -q "^Thanks for watching" "$out" || fail "no thanks line"
grep -q "bar across part of the screen.*processor type and speed" "$out" || fail "no bar line"
grep -q "^Write to the Kolbrin team" "$out" || fail "no contact line"
[ "$(wc -l <"$out")" -eq 4 ] || fail "the closing text is not four lines"
[ -f "$work/a/end.txt" ] || fail "no text dump at the end: not in text mode"
grep -q "Vortex, a flight" "$work/a/end.txt" 2>/dev/null || fail "closing text not on the screen"

if [ -f "$work/a/tunnel.png" ]; then
    eval "$(png_stats "$work/a/tunnel.png")"
    [ "$width" = 320 ] && [ "$height" = 200 ] || fail "tunnel.png is ${width}x$height"
    flying_background=$dominant
    [ "$dominant" != 000000 ] || fail "the background is black, not colour 1"
    [ "$share" -ge 90 ] && [ "$share" -le 99 ] || fail "background covers $share% of the frame"
    [ "$colours" -ge 4 ] || fail "only $colours colours: no rings of several depths"
else
    fail "no tunnel.png"
fi
if [ -f "$work/a/fading.png" ]; then
    eval "$(png_stats "$work/a/fading.png")"
    [ "$dominant" != "$flying_background" ] || fail "the background has not brightened"
    [ "$share" -ge 90 ] || fail "fading background covers $share% of the frame"
    [ "$((16#${dominant:2:2}))" -gt "$((16#${flying_background:2:2}))" ] ||
        fail "green of the background did not grow: $flying_background -> $dominant"
else
    fail "no fading.png"
fi

run "$work/b" --script="$scenarios/vortex.script" --snapshot=end.png
expect_end "$work/b" 0 228
for shot in tunnel.png fading.png end.png; do
    cmp -s "$work/a/$shot" "$work/b/$shot" || fail "$shot differs between two identical runs"
done

run "$work/c" --script="$scenarios/vortex_late_key.script"
expect_end "$work/c" 0 378

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "vortex scenarios passed"
