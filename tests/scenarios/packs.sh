#!/usr/bin/env bash
# Packs through the real program: a ZIP and an LHA pack browsed (a subfolder, a member
# opened, ".." back out onto the pack's entry), "kolbrin PACK.ZIP" starting inside, a 7z
# inside a ZIP, a member's long name shown, the pack read-only (Del, Alt-D, Alt-B say so,
# nothing is written), a hostile pack confined, an encrypted member and a bomb refused with
# a message, a damaged pack told; inside a 7z pack descriptions, SAUCE titles, letter
# jumps, tags and the VGA view work.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
command -v bsdtar >/dev/null || fail "bsdtar (libarchive-tools) is not installed"
command -v lha >/dev/null || fail "lha (jlha-utils) is not installed"
packmake=$build/packmake

mkdir -p "$work/art" "$work/src/sub" "$work/bad"
printf '\033[1;36mHello from the pack\033[0m\r\n' > "$work/src/hello.ans"
printf '\033[1;33mDeep in sub\033[0m\r\n' > "$work/src/sub/deep.ans"
printf 'Cool Group Pack 2024\r\nsecond line\r\n' > "$work/src/FILE_ID.DIZ"
(cd "$work/src" && bsdtar -cf "$work/art/PACK.ZIP" --format zip FILE_ID.DIZ hello.ans sub &&
    lha a "$work/art/OLD.LZH" hello.ans sub/deep.ans > /dev/null) || fail "cannot make the packs"
printf 'plain\r\n' > "$work/art/plain.ans"

run() {
    local dir=$1 script=$2
    shift 2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && "$build/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
row() { sed -n "$(($2 + 1))p" "$work/$1"; }
attr() { sed -n "$(($3 + 27))p" "$work/$1" | cut -c$(($2 * 2 + 1))-$(($2 * 2 + 2)); }
name_at() { row "$1" "$2" | LC_ALL=C.UTF-8 sed -E 's/^.{4}(.{12}).*/\1/; s/ *$//'; }
description_at() { row "$1" "$2" | LC_ALL=C.UTF-8 sed -E 's/^.{34}(.{30}).*/\1/; s/ *$//'; }
expect_name() {
    [ "$(name_at "$1" "$2")" = "$3" ] || fail "$4: row $2 shows '$(name_at "$1" "$2")', not '$3'"
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }
listing() { ls -A "$1" | sort | tr '\n' ' '; }

# The list: both packs with their descriptions. Enter on PACK.ZIP lists its members, SUB
# its own; deep.ans opens; ".." twice comes back out, on pack.zip.
before=$(listing "$work/art")
run "$work/art" "wait 10\n$(shot l0)\ntap Down\ntap Enter\nwait 10\n$(shot l1)\ntap End\ntap Home\ntap Down\ntap Down\ntap Down\ntap Enter\nwait 10\n$(shot l2)\ntap Home\ntap Enter\nwait 20\n$(shot l3)\ntap Esc\nwait 10\ntap Down\ntap Enter\nwait 10\n$(shot l4)\ntap Down\ntap Down\ntap Enter\nwait 10\n$(shot l5)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "zip: status $status"
expect_name l0.txt 1 old.lzh "list"
[ "$(description_at l0.txt 1)" = "<-- Pack" ] || fail "list: old.lzh is described '$(description_at l0.txt 1)'"
expect_name l0.txt 2 pack.zip "list"
[ "$(description_at l0.txt 2)" = "Cool Group Pack 2024" ] ||
    fail "list: pack.zip is described '$(description_at l0.txt 2)', not its FILE_ID.DIZ"
expect_name l1.txt 1 file_id.diz "zip"
expect_name l1.txt 2 hello.ans "zip"
expect_name l1.txt 3 .. "zip"
expect_name l1.txt 4 SUB "zip"
expect_name l2.txt 1 deep.ans "zip subfolder"
grep -q "Deep in sub" "$work/l3.txt" || fail "zip: the member does not open"
expect_name l4.txt 1 file_id.diz "zip: up from the subfolder"
expect_name l5.txt 2 pack.zip "zip: out of the pack"
[ "$(attr l5.txt 4 2)" = 1F ] || fail "zip: out of the pack, not on its entry"
[ "$(listing "$work/art")" = "$before" ] || fail "zip: files changed: $(listing "$work/art")"

# The LHA pack the same way.
run "$work/art" "wait 10\ntap Enter\nwait 10\n$(shot h1)\ntap Down\ntap Down\ntap Enter\nwait 10\n$(shot h2)\ntap Home\ntap Enter\nwait 20\n$(shot h3)\ntap Esc\nwait 10\ntap Down\ntap Enter\nwait 10\ntap Down\ntap Enter\nwait 10\n$(shot h4)\ntap Esc\nwait 10\n"
expect_name h1.txt 1 hello.ans "lha"
expect_name h1.txt 3 SUB "lha"
expect_name h2.txt 1 deep.ans "lha subfolder"
grep -q "Deep in sub" "$work/h3.txt" || fail "lha: the member does not open"
expect_name h4.txt 1 old.lzh "lha: out of the pack"
[ "$(attr h4.txt 4 1)" = 1F ] || fail "lha: out of the pack, not on its entry"

# "kolbrin PACK.ZIP" starts inside it.
run "$work/art" "wait 10\n$(shot s1)\ntap Esc\nwait 10\n" PACK.ZIP
[ "$status" -eq 0 ] || fail "start inside: status $status"
expect_name s1.txt 1 file_id.diz "start inside"
expect_name s1.txt 2 hello.ans "start inside"

# A pack inside a pack opens as one too; ".." climbs out of each onto its entry.
mkdir -p "$work/nest/in" "$work/nested"
printf '\033[1;31mInside the inner pack\033[0m\r\n' > "$work/nest/in/inner.ans"
printf 'outer art\r\n' > "$work/nest/art.ans"
(cd "$work/nest/in" && bsdtar -cf "$work/nest/PICS.7Z" --format 7zip inner.ans &&
    cd "$work/nest" && bsdtar -cf "$work/nested/OUTER.ZIP" --format zip art.ans PICS.7Z) ||
    fail "cannot make the nested packs"
printf 'plain\r\n' > "$work/nested/a.ans"
run "$work/nested" "wait 10\ntap Down\ntap Enter\nwait 10\n$(shot i1)\ntap Down\ntap Enter\nwait 10\n$(shot i2)\ntap Enter\nwait 20\n$(shot i3)\ntap Esc\nwait 10\ntap Down\ntap Enter\nwait 10\n$(shot i4)\ntap Down\ntap Enter\nwait 10\n$(shot i5)\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "nested: status $status"
expect_name i1.txt 2 pics.7z "nested"
[ "$(description_at i1.txt 2)" = "<-- Pack" ] || fail "nested: pics.7z is described '$(description_at i1.txt 2)'"
expect_name i2.txt 1 inner.ans "nested: inside the inner pack"
grep -q "Inside the inner pack" "$work/i3.txt" || fail "nested: the inner member does not open"
expect_name i4.txt 2 pics.7z "nested: out of the inner pack"
[ "$(attr i4.txt 4 2)" = 1F ] || fail "nested: out of the inner pack, not on its entry"
expect_name i5.txt 2 outer.zip "nested: out of the outer pack"
[ "$(attr i5.txt 4 2)" = 1F ] || fail "nested: out of the outer pack, not on its entry"

# A member whose name is no DOS name gets an alias, and its long name shows, marked, in the
# description column and on the viewer's bar, as a host file's does.
mkdir -p "$work/longsrc" "$work/longpack"
printf '\033[1;32mlong one in a pack\033[0m\r\n' > "$work/longsrc/my own art piece 2024.ans"
(cd "$work/longsrc" && bsdtar -cf "$work/longpack/LONG.ZIP" --format zip "my own art piece 2024.ans") ||
    fail "cannot make the long-named pack"
run "$work/longpack" "wait 10\ntap Enter\nwait 10\n$(shot g1)\ntap Enter\nwait 20\n$(shot g2)\ntap Esc\nwait 10\ntap Esc\nwait 10\n"
row g1.txt 1 | grep -q "myo~2qhp.ans│                │~my own art piece 2024.ans" ||
    fail "long name in a pack: not in the description column: $(row g1.txt 1)"
row g2.txt 22 | grep -q " my own art piece 2024.ans " || fail "long name in a pack: not on the viewer's bar"
grep -q "long one in a pack" "$work/g2.txt" || fail "long name in a pack: the member does not open"

# Read-only: Del, Alt-D and Alt-B say so; nothing appears beside the pack or anywhere.
run "$work/art" "wait 10\ntap Down\ntap Enter\nwait 10\ntap Down\ntap Del\nwait 5\n$(shot r1)\ntap Y\nwait 5\ncombo Alt+D\nwait 5\n$(shot r2)\ntap Space\nwait 5\ncombo Alt+B\nwait 5\n$(shot r3)\ntap Space\nwait 5\n$(shot r4)\ntap Esc\nwait 10\n"
grep -q "The pack is read-only: nothing is deleted" "$work/r1.txt" || fail "del: no read-only note"
grep -q "The pack is read-only: no description file is written" "$work/r2.txt" || fail "alt-d: no read-only note"
grep -q "The pack is read-only: no bitmap is written" "$work/r3.txt" || fail "alt-b: no read-only note"
expect_name r4.txt 2 hello.ans "read-only: hello.ans still listed"
[ "$(listing "$work/art")" = "$before" ] || fail "read-only: files changed: $(listing "$work/art")"

# A hostile pack: names that climb out, absolute, with a drive letter or backslashes stay
# inside; the link is left out; of two dup.ans the first is read; the encrypted member
# is listed and refused with a message; so is a bomb of 2 GB of zeros.
mkdir -p "$work/hostile"
printf 'secret art\r\n' > "$work/secret.ans"
"$packmake" "$work/hostile/EVIL.TAR" tar '../../escape.ans=up and out' '/abs.ans=absolute' \
    'C:\DOS\drive.ans=with a drive' 'link.ans->/etc/passwd' 'hard.ans=>abs.ans' \
    'dup.ans=first of two' 'dup.ans=second of two' || fail "cannot make the hostile pack"
"$packmake" "$work/hostile/LOCKED.ZIP" zip 'hidden.ans=?secret art' || fail "cannot make the locked pack"
"$packmake" "$work/hostile/BOMB.ZIP" zip 'zeros.ans=0x2147483648' 'note.ans=not a bomb' ||
    fail "cannot make the bomb"
run "$work/hostile" "wait 10\ntap Down\ntap Enter\nwait 10\n$(shot e1)\ntap Down\ntap Enter\nwait 20\n$(shot e2)\ntap Esc\nwait 10\ntap Home\ntap Down\ntap Down\ntap Down\ntap Enter\nwait 10\ntap Down\ntap Enter\nwait 10\ntap Enter\nwait 10\n$(shot e3)\ntap Space\nwait 5\ntap Home\ntap Down\ntap Enter\nwait 10\ntap Home\ntap Enter\nwait 10\n$(shot e4)\ntap Down\ntap Enter\nwait 10\n$(shot e5)\ntap Space\nwait 5\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "hostile: status $status"
for n in abs.ans dup.ans escape.ans DOS; do grep -q " $n " "$work/e1.txt" || fail "hostile: $n not listed"; done
! grep -q "link.ans\|hard.ans" "$work/e1.txt" || fail "hostile: a link is listed"
grep -q "first of two" "$work/e2.txt" || fail "hostile: dup.ans is not the first of the two"
[ ! -e "$work/escape.ans" ] && [ ! -e /abs.ans ] || fail "hostile: a member got out"
grep -q "hidden.ans is encrypted: not read" "$work/e3.txt" || fail "encrypted: no message"
grep -q "zeros.ans" "$work/e4.txt" || fail "bomb: zeros.ans not listed"
grep -q "zeros.ans is too large to open from a pack" "$work/e5.txt" || fail "bomb: no message"

# A damaged pack says so, and the browser goes on.
head -c 300 "$work/art/PACK.ZIP" > "$work/bad/CUT.ZIP"
printf 'not a pack at all\r\n' > "$work/bad/JUNK.ZIP"
printf 'fine\r\n' > "$work/bad/fine.ans"
run "$work/bad" "wait 10\ntap Enter\nwait 10\n$(shot d1)\ntap Space\nwait 10\ntap Home\ntap Down\ntap Down\ntap Enter\nwait 10\n$(shot d2)\ntap Down\ntap Down\ntap Enter\nwait 10\n$(shot d3)\ntap Space\nwait 10\ntap Home\ntap Down\ntap Enter\nwait 10\n$(shot d4)\ntap Esc\nwait 10\ntap Esc\nwait 10\n"
[ "$status" -eq 0 ] || fail "damaged: status $status"
grep -q "CUT.ZIP: damaged pack" "$work/d1.txt" || fail "damaged: no message for CUT.ZIP"
expect_name d1.txt 1 file_id.diz "damaged: what could be read is listed"
expect_name d2.txt 1 cut.zip "damaged: out of it again"
grep -q "JUNK.ZIP: damaged pack" "$work/d3.txt" || fail "damaged: no message for JUNK.ZIP"
grep -q "fine" "$work/d4.txt" || fail "damaged: the browser does not go on"

# Inside a pack as in a directory: a description file and a SAUCE title describe members,
# a letter jumps, two tagged members show side by side, a member opens in the VGA view.
mkdir -p "$work/more/src"
sauce_file() {
    printf '\033[1;35m%s\033[0m\r\n\032' "$2" > "$1"
    python3 - "$1" "$3" <<'PY'
import sys
title = sys.argv[2].encode().ljust(35, b' ')
record = b'SAUCE00' + title + b'Kolbrin team'.ljust(20, b' ') + b' ' * 20 + b'20240101'
record += (0).to_bytes(4, 'little') + bytes([1, 1]) + (80).to_bytes(2, 'little') + bytes(2 + 4 + 2 + 1)
record += b'\0' * (128 - len(record))
open(sys.argv[1], 'ab').write(record[:128])
PY
}
sauce_file "$work/more/src/titled.ans" "titled picture" "A SAUCE title"
printf '\033[1;32mleft one\033[0m\r\n' > "$work/more/src/left.ans"
printf '\033[1;34mright one\033[0m\r\n' > "$work/more/src/right.ans"
printf 'LEFT.ANS,ANSI,Described by the pack DSC,Kolbrin team\r\n' > "$work/more/src/PACK.DSC"
(cd "$work/more/src" && bsdtar -cf "$work/more/ART.7Z" --format 7zip left.ans right.ans titled.ans PACK.DSC) ||
    fail "cannot make the 7z pack"
# SAUCE titles are read when the configuration beside the program asks for them.
mkdir -p "$work/bin"
cp "$build/kolbrin" "$work/bin/kolbrin"
printf 'SAUCEDetect=YES\r\n' > "$work/bin/KOLBRIN.CNF"
build_saved=$build
build=$work/bin
run "$work/more" "wait 10\ntap Enter\nwait 10\n$(shot m1)\ntap T\nwait 3\n$(shot m2)\ntap Home\ntap Space\ntap Down\ntap Down\ntap Space\nwait 3\ntap Enter\nwait 30\n$(shot m3)\npress Right\nwait 200\nrelease Right\nwait 10\n$(shot m3b)\ntap Esc\nwait 10\n$(for i in 1 2 3; do printf 'tap KpPlus\\n'; done)tap Home\ntap Enter\nwait 30\n$(shot m4)\ntap Esc\nwait 20\ntap Esc\nwait 10\n"
build=$build_saved
[ "$status" -eq 0 ] || fail "7z: status $status"
grep -q "left.ans .*Described by the pack DSC" "$work/m1.txt" || fail "7z: the DSC does not describe left.ans"
grep -q "titled.ans .*A SAUCE title" "$work/m1.txt" || fail "7z: no SAUCE title"
[ "$(attr m2.txt 4 4)" = 1F ] || fail "7z: the letter T does not jump to titled.ans"
grep -q "left one" "$work/m3.txt" && grep -q "right one" "$work/m3b.txt" ||
    fail "7z: two tagged members are not side by side"
eval "$(png_stats "$work/m4.png")"
[ "$width" = 320 ] && [ "$height" = 200 ] || fail "7z: the VGA view is not 320x200 (${width}x$height)"

scenario_end packs
