#!/usr/bin/env bash
# A short soak of the browser: random keys, clicks and waits from a fixed seed, played twice
# on copies of the samples; both runs end cleanly and identically, and no file changes but
# by the keys that change files (`make soak` runs a million events).
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
SOAK_EVENTS=3000 SOAK_SEED=1996 bash "$scenarios/../../scripts/soak" "$build" >"$work/soak.txt" 2>&1 ||
    fail "soak: $(cat "$work/soak.txt")"
# Seed 110's run ends on the very frame its script ends on: that still lasts to the end.
SOAK_EVENTS=3000 SOAK_SEED=110 bash "$scenarios/../../scripts/soak" "$build" >"$work/soak110.txt" 2>&1 ||
    fail "soak, seed 110: $(cat "$work/soak110.txt")"
scenario_end soak
