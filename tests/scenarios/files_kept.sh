#!/usr/bin/env bash
# Kolbrin never loses a file of the user's and says on the screen what it could not do:
# Alt-B asks before replacing a bitmap, refuses a hard link to the picture and keeps the old
# bitmap on a failure; Del and Alt-C say why they failed; files named like DOS devices are
# listed as files; leftovers of a stopped run are removed.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"

mkdir -p "$work/bin"
cp "$build/kolbrin" "$work/bin/kolbrin"
picture() { printf '\033[1;36mHello %s\033[0m\r\n\033[44m  blue  \033[0m\r\n' "$2" > "$1"; }
run() {
    local dir=$1 script=$2
    shift 2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && timeout 60 "$work/bin/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }

# An unrelated PIC.BMP: Alt-B asks; N keeps it, Y replaces it with the bitmap.
mkdir -p "$work/ask"
picture "$work/ask/pic.ans" pic
printf 'my own bitmap' > "$work/ask/PIC.BMP"
run "$work/ask" "wait 10\ncombo Alt+B\nwait 10\n$(shot q1)\ntype n\nwait 10\n$(shot q2)\ntap Esc\nwait 10\n"
grep -q "PIC.BMP is there already. Replace it" "$work/q1.txt" || fail "ask: no question: $(cat "$work/q1.txt")"
[ "$(cat "$work/ask/PIC.BMP")" = "my own bitmap" ] || fail "ask: N did not keep PIC.BMP"
grep -q "pic\.ans" "$work/q2.txt" || fail "ask: N renamed the entry"
grep -q "Replace it" "$work/q2.txt" && fail "ask: the question stays after N"
run "$work/ask" "wait 10\ncombo Alt+B\nwait 10\ntype y\nwait 20\n$(shot q3)\ntap Esc\nwait 10\n"
[ "$(head -c 2 "$work/ask/PIC.BMP")" = BM ] || fail "ask: Y did not write the bitmap"
grep -q "pic\.BMP" "$work/q3.txt" || fail "ask: Y did not rename the entry"
ls "$work/ask" | grep -q 'KOLBRIN' && fail "ask: a scratch file is left: $(ls "$work/ask")"

# NAME.BMP a hard link to the picture: refused, said on the screen, the picture whole.
mkdir -p "$work/link"
picture "$work/link/pic.ans" pic
ln "$work/link/pic.ans" "$work/link/PIC.BMP"
before=$(cat "$work/link/pic.ans")
run "$work/link" "wait 10\ncombo Alt+B\nwait 20\n$(shot l1)\ntap Esc\nwait 10\ntap Esc\nwait 10\n"
[ "$(cat "$work/link/pic.ans")" = "$before" ] || fail "link: the picture was overwritten"
grep -q "^ARGH: .*is the picture itself" "$work/err.txt" || fail "link: $(cat "$work/err.txt")"
grep -q "ARGH: .*is the picture itself" "$work/l1.txt" || fail "link: not on the screen"

# A bitmap that cannot take its name (a directory there): the reason on the screen too,
# until a key.
mkdir -p "$work/taken/PIC.BMP"
picture "$work/taken/pic.ans" pic
run "$work/taken" "wait 10\ncombo Alt+B\nwait 20\n$(shot t1)\ntap Esc\nwait 10\n$(shot t2)\ntap Esc\nwait 10\n"
grep -q "ARGH: Permission denied" "$work/t1.txt" || fail "taken: not on the screen: $(cat "$work/t1.txt")"
grep -q "ARGH" "$work/t2.txt" && fail "taken: the message stays after a key"
ls "$work/taken" | grep -q 'KOLBRIN' && fail "taken: a scratch file is left"

# Del on a file that cannot be deleted (a directory of the same name in its way cannot be
# made, so a read-only file stands in): said, and the entry and file stay.
mkdir -p "$work/del"
picture "$work/del/keep.ans" keep
chmod a-w "$work/del/keep.ans"
run "$work/del" "wait 10\ntap Delete\nwait 5\ntype y\nwait 5\n$(shot d1)\ntap Esc\nwait 5\n$(shot d2)\ntap Esc\nwait 10\n"
[ -f "$work/del/keep.ans" ] || fail "del: the file went"
grep -q "keep.ans was not deleted: Permission denied" "$work/d1.txt" || fail "del: not said: $(cat "$work/d1.txt")"
grep -q "keep\.ans" "$work/d2.txt" || fail "del: the entry went"
chmod u+w "$work/del/keep.ans"

# Alt-C with nowhere to swap to (no XMS, no EMS, the swap file's name taken): said.
mkdir -p "$work/shell/kolbrin.swp"
picture "$work/shell/pic.ans" pic
run "$work/shell" "wait 10\ncombo Alt+C\nwait 20\n$(shot c1)\ntap Esc\nwait 10\ntap Esc\nwait 10\n" --xms=0 --ems=0
grep -q "was not started: no XMS or EMS" "$work/c1.txt" || fail "shell: not said: $(cat "$work/c1.txt")"

# Files named like DOS devices are listed and read as files: the listing does not stop.
mkdir -p "$work/devices/con"
for n in con.ans aux com1 'clock$' nul.ans; do picture "$work/devices/$n" "$n"; done
run "$work/devices" "wait 10\n$(shot v1)\ncombo Alt+D\nwait 10\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "devices: status $status"
for n in con.ans aux com1 'clock\$' nul.ans; do
    grep -q "$n" "$work/v1.txt" || fail "devices: $n is not listed: $(cat "$work/v1.txt")"
done
grep -q "^con.ans,ANSI," "$work/devices/DEVICES.DSC" || fail "devices: no description file"
# Alt-D in a directory named CON writes CON.DSC, not the console.
picture "$work/devices/con/pic.ans" pic
run "$work/devices/con" "wait 10\ncombo Alt+D\nwait 10\ntap Esc\nwait 10\n"
grep -q "^pic.ans,ANSI," "$work/devices/con/CON.DSC" || fail "devices: no CON.DSC: $(ls "$work/devices/con")"
grep -q "pic.ans,ANSI" "$work/out.txt" && fail "devices: the descriptions went to the console"

# A stopped run's swap and scratch files are removed at the next start and never listed.
mkdir -p "$work/stale"
picture "$work/stale/pic.ans" pic
printf 'memory' > "$work/stale/KOLBRIN.SWP"
printf '# Kolbrin Description File \r\n' > "$work/stale/KOLBRIN.\$03"
run "$work/stale" "wait 10\n$(shot s1)\ntap Esc\nwait 10\n"
grep -qiE "kolbrin\.(swp|\$03)" "$work/s1.txt" && fail "stale: listed: $(cat "$work/s1.txt")"
[ -e "$work/stale/KOLBRIN.SWP" ] && fail "stale: KOLBRIN.SWP is still there"
[ -e "$work/stale/KOLBRIN.\$03" ] && fail "stale: the scratch file is still there"

scenario_end files_kept
