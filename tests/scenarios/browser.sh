#!/usr/bin/env bash
# Kolbrin's browser, headless: moving through the list, letter jumps, opening pictures with
# next and previous, tags side by side, deleting, a new mask, the mouse, quitting, and the
# single-file mode.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"

# The program lives in its own directory, as installed; the art in others.
mkdir -p "$work/bin" "$work/art/sub" "$work/nav" "$work/five"
cp "$build/kolbrin" "$work/bin/kolbrin"
picture() { printf '\033[1;36mHello %s\033[0m\r\n\033[44m  blue  \033[0m\r\n' "$2" > "$1"; }
for n in apple arrow beta; do picture "$work/art/$n.ans" "$n"; done
printf 'JFIF' > "$work/art/photo.jpg"
for i in $(seq -w 1 20); do picture "$work/nav/n$i.ans" "n$i"; done
picture "$work/five/only.ans" only

# Runs kolbrin headless in directory $1 with script text $2 and the words after; the last
# frame's text dump is shot.txt.
run() {
    local dir=$1 script=$2
    shift 2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && "$work/bin/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
# Screen row r (0-based) of a dump, and the attribute of the cell at column c, row r.
row() { sed -n "$(($2 + 1))p" "$work/$1"; }
attr() { sed -n "$(($3 + 27))p" "$work/$1" | cut -c$(($2 * 2 + 1))-$(($2 * 2 + 2)); }
# The name field of window row w and whether it is the highlighted one.
# (Cells are counted as characters: the dump is UTF-8.)
cell() { row "$1" "$3" | LC_ALL=C.UTF-8 sed -E "s/^.{$2}(.).*/\\1/"; }
name_at() { row "$1" "$2" | LC_ALL=C.UTF-8 sed -E 's/^.{4}(.{12}).*/\1/; s/ *$//'; }
expect_name() {
    [ "$(name_at "$1" "$2")" = "$3" ] || fail "$4: row $2 shows '$(name_at "$1" "$2")', not '$3'"
}
expect_highlight() {
    [ "$(attr "$1" 4 "$2")" = 1F ] || fail "$3: row $2 is not highlighted"
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }

# Down from row 9 scrolls the window by one and keeps the highlight on the last row.
run "$work/nav" "wait 10\n$(for i in $(seq 10); do printf 'tap Down\\n'; done)wait 5\n$(shot nav)\ntap Esc\nwait 10\n"
expect_status_ok() { [ "$status" -eq 0 ] || fail "$1: status $status"; }
expect_status_ok "down"
expect_name nav.txt 1 n02.ans "down"
expect_name nav.txt 10 n11.ans "down"
expect_highlight nav.txt 10 "down"

# With five entries (the file, "..", then drives A: to C:), PgDn and End both land on the
# last one without scrolling.
for key in PgDn End; do
    run "$work/five" "wait 10\ntap $key\nwait 5\n$(shot five)\ntap Esc\nwait 10\n"
    expect_name five.txt 1 only.ans "$key"
    expect_name five.txt 5 "[C:]" "$key"
    expect_highlight five.txt 5 "$key"
    [ "$(attr five.txt 4 1)" = 0B ] || fail "$key: the first row is still highlighted"
done

# The letter jump from beta.ans: apple, arrow, then back to apple.
run "$work/art" "wait 10\ntap Down\ntap Down\ntap A\nwait 3\n$(shot j1)\ntap A\nwait 3\n$(shot j2)\ntap A\nwait 3\n$(shot j3)\ntap Esc\nwait 10\n" -A
# A second press on a matching entry scrolls the list by one under a highlight that stays.
for step in "j1 apple.ans" "j2 arrow.ans" "j3 apple.ans"; do
    set -- $step
    expect_highlight "$1.txt" 1 "jump $1"
    expect_name "$1.txt" 1 "$2" "jump $1"
done

# Enter opens the viewer; the keypad Ins at the first file stays there, the keypad Del
# steps to the next; Esc comes back to the list with the highlight on that file.
run "$work/art" "wait 10\ntap Enter\nwait 30\n$(shot v1)\ntap KpIns\nwait 30\n$(shot v2)\ntap KpDel\nwait 30\n$(shot v3)\ntap Esc\nwait 30\n$(shot v4)\ntap Esc\nwait 10\n"
grep -q "Hello apple" "$work/v1.txt" || fail "enter: the viewer does not show apple.ans"
! grep -q "Description" "$work/v1.txt" || fail "enter: the browser is still on the screen"
grep -q "Hello apple" "$work/v2.txt" || fail "previous at the first file: not apple.ans again"
grep -q "Hello arrow" "$work/v3.txt" || fail "next: the viewer does not show arrow.ans"
grep -q "Description" "$work/v4.txt" || fail "esc: no browser"
expect_highlight v4.txt 2 "esc"

# Two tagged pictures open side by side.
# The highlight ends on arrow.ans, yet the view starts with apple.ans at its left; held
# Right pans across to arrow.ans beside it.
run "$work/art" "wait 10\ntap Space\ntap Down\ntap Space\nwait 3\n$(shot t0)\ntap Enter\nwait 30\n$(shot t1)\npress Right\nwait 200\nrelease Right\nwait 10\n$(shot t2)\ntap Esc\nwait 10\ntap Esc\nwait 10\n"
[ "$(cell t0.txt 3 1)" = "►" ] && [ "$(cell t0.txt 3 2)" = "►" ] ||
    fail "tags: no tag marks"
grep -q "Hello apple" "$work/t1.txt" || fail "tags: the view does not start with apple.ans"
grep -q "Hello arrow" "$work/t2.txt" || fail "tags: arrow.ans is not beside it"

# Deleting: N keeps the file, Y removes it from the disk and the list.
run "$work/art" "wait 10\ntap Down\ntap Del\nwait 3\n$(shot d0)\ntap N\nwait 3\n$(shot d1)\ntap Esc\nwait 10\n"
grep -q "Delete File - Are You Sure?" "$work/d0.txt" || fail "delete: no box"
[ -f "$work/art/arrow.ans" ] || fail "delete N: the file is gone"
expect_name d1.txt 2 arrow.ans "delete N"
run "$work/art" "wait 10\ntap Down\ntap Del\nwait 3\ntap Y\nwait 3\n$(shot d2)\ntap Esc\nwait 10\n"
[ ! -f "$work/art/arrow.ans" ] || fail "delete Y: the file is still there"
expect_name d2.txt 2 beta.ans "delete Y"
expect_highlight d2.txt 2 "delete Y"
picture "$work/art/arrow.ans" arrow

# A new mask lists only what it admits; Enter at once gives *.*.
run "$work/art" "wait 10\ntap Ins\nwait 3\n$(shot m0)\ntype *.ans\ntap Enter\nwait 5\n$(shot m1)\ntap Ins\ntap Enter\nwait 5\n$(shot m2)\ntap Esc\nwait 10\n"
grep -q "Enter a new file mask: \*\.\*" "$work/m0.txt" || fail "mask: no prompt"
! grep -q "photo.jpg" "$work/m1.txt" || fail "mask *.ans: photo.jpg still listed"
grep -q "apple.ans" "$work/m1.txt" || fail "mask *.ans: apple.ans missing"
grep -q "photo.jpg" "$work/m2.txt" || fail "mask *.*: photo.jpg missing"

# Esc, Alt-X and a right click quit with the closing banner.
for how in "tap Esc" "combo Alt+X" "click right 40 12"; do
    run "$work/art" "wait 10\n$how\nwait 30\n"
    [ "$status" -eq 0 ] || fail "$how: status $status"
    grep -q "Check out KOLBRIN.NEW for new features." "$work/out.txt" || fail "$how: no banner"
done

# The script's quit ends the run at once with status 0 in every screen, the viewer, the
# help and the information screen included; so does a frame limit.
for how in "tap Enter" "tap F1" "combo Alt+I" "combo Alt+S"; do
    run "$work/art" "wait 10\n$how\nwait 30\nquit\n" --report
    [ "$status" -eq 0 ] || fail "quit after $how: status $status"
    grep -q "report: frames=4[2-6] status=0$" "$work/err.txt" ||
        fail "quit after $how: not ended at once: $(cat "$work/err.txt")"
done
(cd "$work/art" && "$work/bin/kolbrin" --display=headless --frames=60 --report \
    >/dev/null 2>"$work/err.txt" <<<"") || fail "frame limit: status $?"
grep -q "report: frames=6[01] status=0$" "$work/err.txt" || fail "frame limit: $(cat "$work/err.txt")"

# Left clicks: on a list row the highlight moves there; on "+" the video mode steps.
run "$work/art" "wait 10\nclick left 10 3\nwait 5\nclick left 65 9\nwait 5\n$(shot c1)\ntap Esc\nwait 10\n"
expect_highlight c1.txt 3 "click row"
row c1.txt 0 | grep -q "\[50Ln\]" || fail "click +: the tag is not [50Ln]"
# A tap that presses and lets go within one frame (a touchpad, a remote desktop) is a click.
run "$work/art" "wait 10\nmouse 10 3\nhold left\nrelease left\nwait 5\nmouse 65 9\nhold left\nrelease left\nwait 5\n$(shot c2)\ntap Esc\nwait 10\n"
expect_highlight c2.txt 3 "tap on a row"
row c2.txt 0 | grep -q "\[50Ln\]" || fail "tap on +: the tag is not [50Ln]"

# Single-file mode: one match is shown at once and the program ends when it is left; two
# matches give the browser with just those.
run "$work/art" "wait 30\n$(shot s1)\ntap Esc\nwait 30\n" apple.ans
[ "$status" -eq 0 ] || fail "single file: status $status"
grep -q "Hello apple" "$work/s1.txt" || fail "single file: no picture"
grep -q "Check out KOLBRIN.NEW" "$work/out.txt" || fail "single file: no banner"
run "$work/art" "wait 10\n$(shot s2)\ntap Esc\nwait 10\n" "A*.ANS"
grep -q "apple.ans" "$work/s2.txt" && grep -q "arrow.ans" "$work/s2.txt" &&
    ! grep -q "beta.ans" "$work/s2.txt" || fail "two matches: not the browser with both"

# Alt-D writes ART.DSC; when it cannot be written the user is told and the old file stays.
run "$work/art" "wait 10\ncombo Alt+D\nwait 5\ntap Esc\nwait 10\n"
grep -q "^apple.ans,ANSI," "$work/art/ART.DSC" || fail "alt-d: no line for apple.ans"
printf 'kept.ans,ANSI,Kept,Me\r\n' > "$work/art/ART.DSC"
chmod a-w "$work/art/ART.DSC"  # a read-only description file is never replaced
run "$work/art" "wait 10\ncombo Alt+D\nwait 5\n$(shot a1)\ntap Esc\nwait 5\n$(shot a2)\ntap Esc\nwait 10\n"
grep -q "Description file not saved" "$work/a1.txt" || fail "alt-d failing: no box"
! grep -q "Description file not saved" "$work/a2.txt" || fail "alt-d failing: the box stays"
[ "$(cat "$work/art/ART.DSC")" = "$(printf 'kept.ans,ANSI,Kept,Me\r')" ] ||
    fail "alt-d failing: the old file changed"
chmod u+w "$work/art/ART.DSC"
ls "$work/art" | grep -q 'KOLBRIN' && fail "alt-d failing: a scratch file is left: $(ls "$work/art")"
rm "$work/art/ART.DSC"

[ "$failures" -eq 0 ] && echo "browser: all passed"
exit $((failures > 0))
