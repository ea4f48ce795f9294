#!/usr/bin/env bash
# A short soak of the browser: random keys, clicks and waits from a fixed seed, played twice
# on copies of the samples; both runs end cleanly and identically, and no file changes but
# by the keys that change files (`make soak` runs a million events).
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
SOAK_EVENTS=3000 SOAK_SEED=1996 bash "$scenarios/../../scripts/soak" "$build" >"$work/soak.txt" 2>&1 ||
    fail "soak: $(cat "$work/soak.txt")"
scenario_end soak
