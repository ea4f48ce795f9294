#!/usr/bin/env bash
# Limits said aloud and long names shown, through the real program: a directory of more
# files than the list holds says how many and that Ins narrows the mask; a picture cut at
# the line store's end says so on its status bar and in the debug log; a long host name
# shows, marked, in the description column and on the viewer's status bar, and Alt-D
# writes DOS names only; a file that cannot be read (a pack member whose data is damaged, a
# host file the user may not read) says so on the screen and in the debug log.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"

mkdir -p "$work/many" "$work/long"
for i in $(seq 1 450); do printf 'x%d\r\n' "$i" > "$work/many/f$i.ans"; done
printf '\033[1;32mlong one\033[0m\r\n' > "$work/long/my own art piece 2024.ans"
printf 'short\r\n' > "$work/long/short.ans"
seq -f 'line %g' 0 19999 | sed 's/$/\r/' > "$work/long/big.ans"

run() {
    local dir=$1 script=$2
    shift 2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && "$build/kolbrin" --display=headless --frames=30000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
row() { sed -n "$(($2 + 1))p" "$work/$1"; }
attr() { sed -n "$(($3 + 27))p" "$work/$1" | cut -c$(($2 * 2 + 1))-$(($2 * 2 + 2)); }
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }

# The full list names the count; a narrower mask lists everything it admits, with no note.
run "$work/many" "wait 10\n$(shot f1)\ntap Ins\ntype F1*.ANS\ntap Enter\nwait 10\n$(shot f2)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "full list: status $status"
grep -q "450 files here, 399 listed: Ins narrows the mask" "$work/f1.txt" || fail "full list: no note"
! grep -q "files here" "$work/f2.txt" || fail "narrowed: the note stays"
grep -q "f199.ans" "$work/f2.txt" || grep -q "f1.ans" "$work/f2.txt" || fail "narrowed: nothing listed"
# The debug log says it as the list is made.
run "$work/many" "wait 1\n$(shot f3)\ntap Esc\nwait 10\ntap Esc\nwait 10\n" -D
grep -q "DIR_InitFileList: 450 files here, 399 listed" "$work/f3.txt" || fail "full list: not in the debug log"

# The long name, after "~" and dimmer, where the entry has no description; on the viewer's
# bar too. Alt-D's description file knows only the DOS name.
run "$work/long" "wait 10\n$(shot n1)\ntap Down\ntap Enter\nwait 20\n$(shot n2)\ntap Esc\nwait 10\ncombo Alt+D\nwait 10\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "long names: status $status"
row n1.txt 2 | grep -q "myo~2qhp.ans│                │~my own art piece 2024.ans" ||
    fail "long names: not in the description column: $(row n1.txt 2)"
[ "$(attr n1.txt 35 2)" = 03 ] || fail "long names: not marked by its colour ($(attr n1.txt 35 2))"
row n2.txt 22 | grep -q " my own art piece 2024.ans " || fail "long names: not on the viewer's bar"
grep -q "long one" "$work/n2.txt" || fail "long names: the file does not open"
if [ -f "$work/long/LONG.DSC" ]; then
    ! grep -q "my own art" "$work/long/LONG.DSC" || fail "alt-d: the long name went into LONG.DSC"
fi

# A picture longer than the store: its status bar says where it was cut; the debug log too.
run "$work/long" "wait 10\ntap Enter\nwait 20\ntap End\nwait 200\n$(shot c1)\ntap Esc\nwait 10\ntap Esc\nwait 10\n"
row c1.txt 24 | grep -q "Cut after 12416 lines: the line store holds no more of this picture" ||
    fail "cut: not on the status bar: $(row c1.txt 24)"
row c1.txt 23 | grep -q "12415/12415" || fail "cut: not at the end: $(row c1.txt 23)"
run "$work/long" "wait 10\ntap Enter\nwait 40\n$(shot c2)\ntap Space\nwait 20\ntap Esc\nwait 10\ntap Esc\nwait 10\n" -D
grep -q "cut after 12416 lines: the line store holds no more" "$work/c2.txt" ||
    fail "cut: not in the debug log"

# A member whose compressed data is damaged, and a host file without read permission (run
# as an unprivileged user when the tests run as root), are said so, not shown blank.
mkdir -p "$work/unreadable/src" "$work/bin"
seq -f 'line of art %g' 1 2000 | sed 's/$/\r/' > "$work/unreadable/src/big.ans"
(cd "$work/unreadable/src" && bsdtar -cf "$work/unreadable/HURT.ZIP" --format zip big.ans) ||
    fail "cannot make the hurt pack"
rm -r "$work/unreadable/src"
python3 - "$work/unreadable/HURT.ZIP" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(200, 260): data[i] ^= 0x55  # inside big.ans's deflated bytes
open(sys.argv[1], 'wb').write(data)
PY
printf 'locked\r\n' > "$work/unreadable/locked.ans"
chmod 000 "$work/unreadable/locked.ans"
cp "$build/kolbrin" "$work/bin/kolbrin"
chmod 755 "$work" "$work/bin"
chmod 777 "$work/unreadable"
as_user=()
if [ -r "$work/unreadable/locked.ans" ]; then
    command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
mkdir -m 777 "$work/shots"
printf 'wait 10\ntap Enter\nwait 10\ntap Enter\nwait 20\nsnapshot %s/u1.png\ntap Space\nwait 10\ntap Down\ntap Enter\nwait 10\ntap Down\ntap Enter\nwait 20\nsnapshot %s/u2.png\ntap Space\nwait 10\ntap Esc\nwait 10\n' \
    "$work/shots" "$work/shots" > "$work/run.script"
chmod 644 "$work/run.script"
(cd "$work/unreadable" && "${as_user[@]}" "$work/bin/kolbrin" --display=headless --frames=30000 \
    --script="$work/run.script" -D > "$work/out.txt" 2> "$work/err.txt")
status=$?
[ "$status" -eq 0 ] || fail "unreadable: status $status"
grep -q "█ big.ans: damaged pack" "$work/shots/u1.txt" || fail "unreadable member: no message on screen"
grep -q "DIR_Notice: big.ans: damaged pack" "$work/shots/u1.txt" || fail "unreadable member: not in the debug log"
if [ ${#as_user[@]} -gt 0 ] || [ ! -r "$work/unreadable/locked.ans" ]; then
    grep -q "█ locked.ans cannot be read" "$work/shots/u2.txt" || fail "unreadable file: no message on screen"
    grep -q "DIR_Notice: locked.ans cannot be read" "$work/shots/u2.txt" ||
        fail "unreadable file: not in the debug log"
else
    echo "unreadable host file skipped: root without setpriv"
fi

scenario_end limits
