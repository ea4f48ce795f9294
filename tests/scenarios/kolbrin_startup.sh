#!/usr/bin/env bash
# Kolbrin's start-up, headless: the start-up lines, the usage text and its status, -F, the
# processor refusal, a changed program file, too little memory, the detections, and the
# ordinary end with the shut-down sequence.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"

# The program and its configuration live in their own directory, as installed.
mkdir -p "$work/bin" "$work/art"
cp "$build/kolbrin" "$work/bin/kolbrin"
cd "$work/art"

# Runs kolbrin headless with the given words; leaves out.txt, err.txt and the status in
# $status. The self check's progress figures rewrite themselves with backspaces; a file
# gets each line as it ends.
run() {
    "$work/bin/kolbrin" --display=headless --frames=2000 "$@" > out.txt 2> err.txt
    status=$?
}
expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: status $status, expected $1 ($(tail -2 out.txt))"
}
expect_line() {
    grep -qxF -- "$1" out.txt || fail "$2: no line '$1' in: $(cat out.txt)"
}
expect_no_line() {
    ! grep -qF -- "$1" out.txt || fail "$2: unexpected '$1'"
}

# Usage: every start-up line, then the usage text exactly, status 255.
run -?
expect_status 255 "-?"
head -7 out.txt > head.txt
printf '\nKolbrin v0.65k - text-mode art viewer by the Kolbrin team\n\nI_DetectCPU: 80486 Detected.\nI_CheckCRC: CRC Ok, file clean.\nI_DetectMouse: MS compatible mouse detected.\nEMS memory found, allocated. Clearing...Ok.\n' > want.txt
cmp -s head.txt want.txt || fail "-?: start-up lines differ: $(diff want.txt head.txt)"
grep -q $'\b' out.txt && fail "-?: backspaces in a file: $(od -c out.txt | head)"
tail -n +8 out.txt > usage.txt
cmp -s usage.txt "$scenarios/kolbrin_startup.usage.txt" ||
    fail "-?: usage text differs: $(diff "$scenarios/kolbrin_startup.usage.txt" usage.txt)"
run -h
expect_status 255 "-h"
# The DOS way of writing switches: "/" and the letter, as long as no such host path is there.
run /H
expect_status 255 "/H"
cmp -s <(tail -n +8 out.txt) "$scenarios/kolbrin_startup.usage.txt" || fail "/H: no usage text"
run /F
expect_status 0 "/F"
[ "$(tail -1 out.txt)" = "Kolbrin Font loading requested. Exiting..." ] || fail "/F: last line"
run /A /M:S768 --frames=20
expect_status 0 "/A /M:S768"
grep -q "no such file" err.txt && fail "/A /M:S768: taken for paths: $(cat err.txt)"
# A file named without wildcards that is not there: kept as the mask, and said so.
run nosuch.ans --frames=20
expect_status 0 "nosuch.ans"
grep -qx "kolbrin: nosuch.ans: no such file; kept as the file mask" err.txt ||
    fail "nosuch.ans: not said: $(cat err.txt)"

run -F
expect_status 0 "-F"
[ "$(tail -1 out.txt)" = "Kolbrin Font loading requested. Exiting..." ] || fail "-F: last line"
expect_no_line "Check out KOLBRIN.NEW" "-F runs no shut-down"

# A processor below the 386.
run --cpu=286
expect_status 0 "286"
expect_line "I_DetectCPU: 80286 Detected." "286"
expect_line "Sorry, 80386 minimum required." "286"
expect_no_line "I_CheckCRC" "286"

# A changed program file fails its own check.
cp "$work/bin/kolbrin" "$work/bin/changed"
printf 'X' >> "$work/bin/changed"
"$work/bin/changed" --display=headless -F > raw.txt 2> err.txt
status=$?
sed -e 's/\(\x08\x08\x08\x08\(...%\)\?\)*//g' raw.txt > out.txt
expect_status 0 "changed file"
expect_line "Error! Kolbrin's internal CRC check revealed an error." "changed file"
expect_line "This file may be infected. Reboot at once and use a virus scanner." "changed file"
expect_no_line "Font loading" "changed file"

# Too little conventional memory: the memory text with the free figure, status 1.
run --memory=190 -F
expect_status 1 "memory"
expect_line "Kolbrin could not continue because enough memory for basic system functions" "memory"
expect_line "was not available to the program. A minimum of 500k should be made available" "memory"
grep -qx 'Far core available: [0-9]*k\.' out.txt || fail "memory: no free figure"

# The detections print only what runs.
run --mouse=0 --windows --4dos --desqview=2.4 -F
expect_status 0 "detections"
expect_no_line "I_DetectMouse" "no mouse"
expect_line "I_DetectWin: MS Windows Detected." "windows"
expect_line "I_DetectXDOS: 4DOS/NDOS Detected." "4dos"
expect_line "Desqview v2.04 detected, Hope you're using the PIF." "desqview"
run --dos=20.0 -F
expect_line "I_DetectOS2: OS/2 Detected." "os/2"

# An ordinary run ends through the shut-down sequence with the closing banner.
run
expect_status 0 "ordinary end"
[ "$(tail -2 out.txt | head -1)" = "Kolbrin v0.65k - text-mode art viewer by the Kolbrin team" ] ||
    fail "closing banner: $(tail -3 out.txt)"
[ "$(tail -1 out.txt)" = "Check out KOLBRIN.NEW for new features." ] || fail "closing line"

# The configuration beside the program file: debug mode shows the memory set-up's log.
printf 'DebugMode=Yes\n' > "$work/bin/KOLBRIN.CNF"
run -F --snapshot="$work/debug.png"
expect_status 0 "debug mode"
grep -q "I_InitMem: " "$work/debug.txt" || fail "debug mode: no I_InitMem log on screen"
rm "$work/bin/KOLBRIN.CNF"

# Expanded memory that gives the line store nothing: the three messages and status 255.
printf 'EMS_Request=0\n' > "$work/bin/KOLBRIN.CNF"
run -F
expect_status 255 "EMS refused"
expect_line "Error allocating EMS memory." "EMS refused"
grep -qx 'You need at least 128k EMS available. Only [0-9]*k was found\.' out.txt ||
    fail "EMS refused: $(tail -2 out.txt)"
rm "$work/bin/KOLBRIN.CNF"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "kolbrin start-up: all checks passed"
