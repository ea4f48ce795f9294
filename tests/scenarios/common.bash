# Shared by the scenario scripts (sourced, not run: only *.sh files are tests).
#
# scenario_start PROGRAM BUILD_DIR SCENARIOS_DIR: sets build, scenarios and a scratch work
# directory removed at exit, checks that build/PROGRAM is built, and counts failures
# through fail. scenario_end NAME ends the script with its verdict.
set -u

scenario_start() {
    program=$1
    build=$(cd "$2" && pwd) || exit 1
    scenarios=$(cd "$3" && pwd) || exit 1
    [ -x "$build/$program" ] || { echo "FAIL: no $build/$program"; exit 1; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    failures=0
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

scenario_end() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "$1 scenarios passed"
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

# run DIR OPTIONS...: runs $program in DIR, leaving stdout.txt, stderr.txt and status there.
run() {
    local dir=$1
    shift
    mkdir -p "$dir"
    (cd "$dir" && "$build/$program" --display=headless --report "$@" >stdout.txt 2>stderr.txt)
    echo $? >"$dir/status"
}

expect_end() {  # DIR STATUS FRAMES
    local dir=$1 status=$2 frames=$3
    [ "$(cat "$dir/status")" = "$status" ] || fail "$dir: status $(cat "$dir/status"), not $status"
    grep -q "^$program: report: frames=$frames status=$status\$" "$dir/stderr.txt" ||
        fail "$dir: expected the end at frame $frames: $(cat "$dir/stderr.txt")"
}

