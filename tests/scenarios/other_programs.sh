#!/usr/bin/env bash
# Kolbrin handing work to other programs, headless: the shell (Alt-C) with a command typed
# into it and its output on the screen, exit back to the browser; an External command on a
# picture; a function key; a stamped program that passes its check and runs; a changed one
# warned about and aborted with Esc.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"

mkdir -p "$work/bin" "$work/tools" "$work/art" "$work/good" "$work/bad" "$work/home" "$work/texts"
printf 'hello from a text\n' > "$work/texts/note.txt"
cp "$build/kolbrin" "$work/bin/kolbrin"
printf '\033[1;36mHello\033[0m\r\n' > "$work/art/title.ans"
printf 'x' > "$work/art/photo.png"

# Programs on PATH: one shows what it was given and waits for a line, as a viewer would.
cat > "$work/tools/showit" <<'SH'
#!/bin/sh
echo "showit got: $*"
echo "showit ran" > "$HOME/showit.ran"
read answer
SH
chmod 755 "$work/tools/showit"
cat > "$work/bin/KOLBRIN.CNF" <<'CNF'
External=*.PNG:SHOWIT $F -Q=
FunctionAF2=SHOWIT from-alt-f2
External=*.TXT:cat $F=
CNF

# A program stamped with the CRC-16/ARC of its body, and a copy changed after stamping.
printf '#!/bin/sh\necho "stamped program ran"\necho ran > "$HOME/good.ran"\nexit 0\n' > "$work/good/good"
"$build/crcstamp" "$work/good/good" > /dev/null
printf '#!/bin/sh\necho ran > "$HOME/bad.ran"\nexit 0\nXX' > "$work/bad/bad"
chmod 755 "$work/good/good" "$work/bad/bad"

run() {
    local dir=$1 script=$2
    printf '%b' "$script" > "$work/run.script"
    (cd "$dir" && HOME="$work/home" PATH="${host_path:-$work/tools:/usr/bin:/bin}" COMSPEC=/bin/bash \
        PS1='kb$ ' "$work/bin/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }
expect_ok() { [ "$status" -eq 0 ] || fail "$1: status $status ($(cat "$work/err.txt"))"; }
# The screen's 25 rows joined, so that text the screen wrapped is found whole.
shows() {
    head -25 "$work/$1.txt" | tr -d '\n' | grep -qF -- "$2" ||
        fail "$3: '$2' not on the screen ($1)"
}

# Alt-C: a real shell on the screen; what the script types runs, its output shows, and
# exit brings back the browser.
run "$work/art" "wait 10\ncombo Alt+C\nwait 40\ntype echo hello-from-\$((6*7))\ntap Enter\nwait 20\n$(shot shell)\ntype exit\ntap Enter\nwait 30\n$(shot back)\ntap Esc\nwait 10\n"
expect_ok "shell"
shows shell "Kolbrin Swapping out..." "shell"
shows shell "hello-from-42" "shell"
shows shell 'echo hello-from-$((6*7))' "shell"
shows back "Description" "back from the shell"
grep -q "hello-from" "$work/back.txt" && fail "back from the shell: the shell is still on the screen"

# The Shell label does the same with the mouse.
run "$work/art" "wait 10\nclick left 70 13\nwait 40\n$(shot label)\ntype exit\ntap Enter\nwait 30\n$(shot label_back)\ntap Esc\nwait 10\n"
expect_ok "shell label"
shows label "Kolbrin Swapping out..." "shell label"
shows label_back "Description" "back from the shell label"

# An External command (with its pause) on a picture of its type: the resolved program, the
# name for $F, its output on the screen, then the key prompt.
run "$work/art" "wait 10\ntap Enter\nwait 20\n$(shot external)\ntap Enter\nwait 10\n$(shot pause)\ntap Space\nwait 20\n$(shot after)\ntap Esc\nwait 10\n"
expect_ok "external"
shows external "Executing external command: C:" "external"
shows external "showit got: " "external"
shows external "photo.png -Q" "external"
shows pause "Massage a key..." "external pause"
shows after "Description" "after the external command"

# Alt-F2 runs its program while the browser waits; the browser comes back after it.
rm -f "$work/home/showit.ran"
run "$work/art" "wait 10\ncombo Alt+F2\nwait 20\n$(shot fkey)\ntap Enter\nwait 20\n$(shot fkey_back)\ntap Esc\nwait 10\n"
expect_ok "function key"
shows fkey "Executing Alt-F2, \"C:" "function key"
# The announcement has no line end: the program's output follows it on the same line.
shows fkey "from-alt-f2\". . .showit got" "function key"
shows fkey_back "Description" "after the function key"
[ -f "$work/home/showit.ran" ] || fail "function key: the program did not run"

# A stamped program passes and runs.
run "$work/good" "wait 10\ntap Enter\nwait 30\n$(shot good)\ntap Space\nwait 20\n$(shot good_back)\ntap Esc\nwait 10\n"
expect_ok "stamped program"
shows good "Ok." "stamped program"
shows good "Swapping Kolbrin out." "stamped program"
shows good "stamped program ran" "stamped program"
shows good "Gently massage your space bar..." "stamped program"
shows good_back "Description" "after the stamped program"
[ -f "$work/home/good.ran" ] || fail "stamped program: did not run"

# A changed program: the warning, Esc, nothing run.
run "$work/bad" "wait 10\ntap Enter\nwait 30\n$(shot warning)\ntap Esc\nwait 20\n$(shot aborted)\ntap Space\nwait 20\ntap Esc\nwait 10\n"
expect_ok "changed program"
shows warning "CRC_Mod: " "changed program"
shows warning "CRC check failed." "changed program"
shows warning "Press <ESC> to abort or any other key to continue." "changed program"
shows aborted "Program Aborted." "changed program"
shows aborted "Gently massage your space bar..." "changed program"
[ -f "$work/home/bad.ran" ] && fail "changed program: it ran after Esc"

# A long host PATH (tool chains first, as on a developer's machine): the system directories
# stay on the DOS PATH, so an External command still finds cat, and the user is told once
# that PATH was shortened. Missing and repeated directories take no room at all.
long=""
for i in $(seq 1 6); do
    mkdir -p "$work/toolchains/a-rather-long-tool-chain-directory-$i/bin"
    long+="$work/toolchains/a-rather-long-tool-chain-directory-$i/bin:"
done
# Short directories last, so that no room is left for C:\USR\BIN once they are in.
host_path="$long/etc:/opt:/var:/srv:/mnt:/run:/dev:/usr:/:/usr/bin:/bin"
run "$work/texts" "wait 10\ntap Enter\nwait 30\n$(shot longpath)\ntap Esc\nwait 10\n"
expect_ok "long PATH"
shows longpath "hello from a text" "long PATH"
grep -q "PATH shortened" "$work/err.txt" || fail "long PATH: the user is not told PATH was shortened"
[ "$(grep -c "PATH shortened" "$work/err.txt")" -eq 1 ] || fail "long PATH: told more than once"
missing=""
for i in $(seq 1 30); do missing+="/no/such/directory-for-kolbrin-$i:/usr/bin:"; done
host_path="$missing/bin"
run "$work/texts" "wait 10\ntap Enter\nwait 30\n$(shot missing)\ntap Esc\nwait 10\n"
expect_ok "missing PATH directories"
shows missing "hello from a text" "missing PATH directories"
grep -q "PATH shortened" "$work/err.txt" && fail "missing PATH directories: PATH called shortened"
unset host_path

scenario_end other_programs
