#!/usr/bin/env bash
# kolbrin-render says what a user must know: a picture cut at the line store's end is still
# written, with a note naming the line it was cut after and the lines the file has; on a
# terminal a long batch shows a progress bar (files done of all, files a second, the slowest
# file so far), and off a terminal none.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
samples=$(cd "$scenarios/../../samples" && pwd)
cd "$work" || exit 1

png_height() { python3 -c "import struct,sys; print(struct.unpack('>I', open(sys.argv[1],'rb').read()[20:24])[0])" "$1"; }

python3 - <<'PY'
with open('LONG.ANS', 'w') as f:
    f.write(''.join('\x1b[%dmline %d\r\n' % (31 + i % 7, i) for i in range(20000)))
with open('LONG.BIN', 'wb') as f:
    f.write(bytes([0xDB, 0x1E]) * 160 * 20000)
PY
"$render" LONG.ANS LONG.BIN 2> err.txt
status=$?
[ "$status" = 0 ] || fail "cut pictures: status $status, not 0: $(cat err.txt)"
expected="kolbrin-render: LONG.ANS: cut after line 12416 of its 20000 lines: the line store holds no more
kolbrin-render: LONG.BIN: cut after line 6400 of its 20000 lines: the line store holds no more
kolbrin-render: 2 of 2 pictures written"
[ "$(cat err.txt)" = "$expected" ] || fail "cut pictures: $(cat err.txt)"
[ "$(png_height LONG.ANS.png)" = $((12416 * 16)) ] || fail "LONG.ANS.png: $(png_height LONG.ANS.png) pixels tall"
[ "$(png_height LONG.BIN.png)" = $((6400 * 16)) ] || fail "LONG.BIN.png: $(png_height LONG.BIN.png) pixels tall"
# A picture that ends exactly at the store's end is not cut.
python3 -c "open('FULL.ANS','w').write(''.join('line %d\r\n' % i for i in range(12416)))"
"$render" FULL.ANS 2> err.txt || fail "FULL.ANS: status $?"
[ -s err.txt ] && fail "FULL.ANS: $(cat err.txt)"

# The scene's formats say it too: an XBin's header gives its length, a PCBoard stream's is
# not counted.
python3 - <<'PY'
import struct
with open('LONG.XB', 'wb') as f:
    f.write(b'XBIN\x1a' + struct.pack('<HHB', 80, 13000, 16) + bytes([0]))
    f.write(bytes([0x41, 0x1E]) * 80 * 13000)
with open('LONG.PCB', 'w') as f:
    f.write('@X1Fline\r\n' * 13000)
PY
"$render" LONG.XB LONG.PCB 2> err.txt || fail "scene formats cut: status $?"
expected="kolbrin-render: LONG.XB: cut after line 12800 of its 13000 lines: the line store holds no more
kolbrin-render: LONG.PCB: cut after line 12800: the line store holds no more
kolbrin-render: 2 of 2 pictures written"
[ "$(cat err.txt)" = "$expected" ] || fail "scene formats cut: $(cat err.txt)"

# On a terminal: the bar, then the summary on a line of its own.
mkdir -p batch
for i in 1 2 3 4 5 6; do cp "$samples/KOLBRIN.ANS" "batch/K$i.ANS"; done
cp LONG.ANS batch/
python3 - "$render" > tty.txt <<'PY'
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.environ['PATH'] = '/usr/bin:/bin'
    os.execv(sys.argv[1], [sys.argv[1], '-j', '2', '-r', '-o', 'out', 'batch'])
out = b''
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.write(out.decode('latin-1').replace('\r\n', '\n'))
sys.stdout.write('status %d\n' % os.waitstatus_to_exitcode(status))
PY
grep -q "^status 0$" tty.txt || fail "on a terminal: $(tail -1 tty.txt)"
grep -aq $'\r\e\[Kkolbrin-render: \[#*\.*\] [0-9]/7 files, [0-9.]*/s, slowest [0-9.]* s: batch/' tty.txt ||
    fail "on a terminal: no progress bar: $(cat -v tty.txt)"
grep -aq $'\r\e\[Kkolbrin-render: \[#*\] 7/7 files' tty.txt || fail "on a terminal: the bar never reached 7/7"
grep -aq $'\r\e\[Kkolbrin-render: batch/LONG.ANS: cut after line 12416' tty.txt ||
    fail "on a terminal: the cut note does not clear the bar: $(cat -v tty.txt)"
grep -aq $'\r\e\[Kkolbrin-render: 7 of 7 pictures written$' tty.txt || fail "on a terminal: no summary"
# Off a terminal: plain lines only.
"$render" -j 2 -r -o out2 batch 2> err.txt
grep -q $'\r' err.txt && fail "off a terminal: a progress line: $(cat -v err.txt)"

scenario_end render_said_aloud
