#!/usr/bin/env bash
# kolbrin-render --gallery, opened in Debian's chromium headless (tests/web/gallery.mjs): the
# samples, a pack and a picture with a SAUCE title in code page 437 and an awkward name make
# one page; sixty pictures in three folders make an index and a page a folder. Needs the
# browser tests' npm packages (tests/web/setup.sh, a fixture of the test run).
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
samples=$(cd "$scenarios/../../samples" && pwd)
web=$(cd "$scenarios/../web" && pwd)
cd "$work" || exit 1

mkdir -p art/sub many
cp "$samples/KOLBRIN.ANS" "$samples/DESCENT.ANS" "$samples/DUNES.BIN" "$samples/SKY.XB" \
    "$samples/MOON.GIF" "$samples/TITLE.RIP" art/
cp "$samples/NIGHT.ZMR" "$samples/HILLS.TND" art/sub/
python3 - "$samples/PALETTE.ANS" <<'PY'
import sys, zipfile
def sauce(title, author, group, date):
    pad = lambda b, n: b.ljust(n, b' ')
    return (b'\x1aSAUCE00' + pad(title, 35) + pad(author, 20) + pad(group, 20) + date +
            bytes(4) + bytes([1, 1]) + (80).to_bytes(2, 'little') + bytes(6) + bytes(2) + bytes(22))
with open('art/sub/two words#1.ANS', 'wb') as f:
    f.write(b'\x1b[1;33mCaf\x82\r\n' + sauce(b'Caf\x82 & <friends>', b'Someone', b'Crew', b'19990101'))
with zipfile.ZipFile('art/PACK.ZIP', 'w') as z:
    z.write(sys.argv[1], 'PALETTE.ANS')
for folder in range(3):
    for i in range(20):
        name = 'many/f%d/P%02d.ANS' % (folder, i)
        import os
        os.makedirs(os.path.dirname(name), exist_ok=True)
        with open(name, 'w') as f:
            f.write('\x1b[%d;%dm%s\r\n' % (41 + folder, 30 + i % 8, 'picture %d ' % i * 6))
PY

"$render" -q -r --gallery -o few art 2> err.txt
[ $? = 0 ] || fail "few: status not 0: $(cat err.txt)"
[ -f few/index.html ] || fail "few: no index.html"
[ -f few/art/PACK/PALETTE.ANS.thumb.png ] || fail "few: no thumbnail of the pack's member"
[ -z "$(find few -name index.html ! -path few/index.html)" ] || fail "few: more than one page"
"$render" -q -r --gallery -t 160 -o most many 2> err.txt
[ $? = 0 ] || fail "many: status not 0: $(cat err.txt)"
for page in most/index.html most/many/f0/index.html most/many/f1/index.html most/many/f2/index.html; do
    [ -f "$page" ] || fail "many: no $page"
done
# Rendered again over the same folder, the gallery's own pages are replaced.
"$render" -q -r --gallery -o few art 2> err.txt || fail "few again: $(cat err.txt)"
# A gallery needs its folder.
"$render" -q --gallery art/KOLBRIN.ANS 2> err.txt
[ $? = 2 ] && grep -q -- "--gallery needs -o DIRECTORY" err.txt || fail "--gallery without -o: $(cat err.txt)"

node "$web/gallery.mjs" "$work/few" "$work/most" > node.txt 2>&1 || fail "in chromium: $(cat node.txt)"

scenario_end render_gallery
