#!/usr/bin/env bash
# The layer check (scripts/check-layers): the tree passes it, and a small tree with an
# include that points up a layer, or program code that includes host/, fails it, naming the
# file and line.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
check="$scenarios/../../scripts/check-layers"

"$check" "$scenarios/../.." > "$work/tree.txt" 2>&1 || fail "the tree breaks its layers: $(cat "$work/tree.txt")"

# plant DIR FILE INCLUDE: a tree in $work/DIR whose FILE includes INCLUDE.
plant() {
    local tree=$work/$1
    mkdir -p "$tree/machine" "$tree/runtime" "$tree/host" "$tree/browser" "$tree/startup"
    printf '#pragma once\n' > "$tree/machine/vga.h"
    printf '#pragma once\n' > "$tree/runtime/dos.h"
    printf '#pragma once\n' > "$tree/host/program.h"
    mkdir -p "$(dirname "$tree/$2")"
    printf '#include <cstdint>\n\n#include "machine/vga.h"\n#include "%s"\n' "$3" > "$tree/$2"
    "$check" "$tree" > "$work/$1.txt" 2>&1
    status=$?
}

# Downward includes and a program's main reaching the host pass.
plant down browser/config.cpp runtime/dos.h
[ "$status" -eq 0 ] || fail "downward include refused: $(cat "$work/down.txt")"
plant main startup/main.cpp host/program.h
[ "$status" -eq 0 ] || fail "main.cpp may include host/: $(cat "$work/main.txt")"

# Upward includes fail, with the file and line named.
plant up machine/dos.cpp runtime/dos.h
[ "$status" -eq 1 ] || fail "machine including runtime/ passed (status $status)"
grep -q "machine/dos.cpp:4: machine code includes runtime/dos.h" "$work/up.txt" ||
    fail "the upward include is not named: $(cat "$work/up.txt")"
plant host_from_machine machine/keys.h host/program.h
[ "$status" -eq 1 ] || fail "machine including host/ passed"
plant program_host browser/screen.cpp host/program.h
[ "$status" -eq 1 ] || fail "program code including host/ passed"
grep -q "browser/screen.cpp:4: program code includes host/program.h" "$work/program_host.txt" ||
    fail "the host include is not named: $(cat "$work/program_host.txt")"
plant runtime_up runtime/io.cpp browser/config.h
[ "$status" -eq 1 ] || fail "runtime including a program's header passed"

scenario_end layers
