#!/usr/bin/env bash
# The window's cost when nothing happens: Kolbrin's browser and viewer shown under Xvfb,
# left alone, and the share of one core they use over a stretch of seconds.
#   bench/idle_window.sh [BUILD_DIR] [SECONDS] [DISPLAY_NUMBER]
set -u
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
display=${3:-16}
samples=$(cd "$(dirname "$0")/../samples" && pwd)
ticks=$(getconf CLK_TCK)

xvfb_pid=
if ! xdpyinfo -display ":$display" > /dev/null 2>&1; then
    Xvfb ":$display" -screen 0 1280x1024x24 > /dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
fi

# CPU ticks (user + system) the process has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure NAME DIR ARGS...: starts Kolbrin in DIR, lets it settle, then measures.
measure() {
    local name=$1 dir=$2
    shift 2
    (cd "$dir" && exec env DISPLAY=":$display" "$build/kolbrin" "$@" > /dev/null 2>&1) &
    local pid=$!
    sleep 3
    local before after
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    awk -v n="$name" -v d=$((after - before)) -v t="$ticks" -v s="$seconds" \
        'BEGIN { printf "%-8s %5.2f %% of a core over %d s\n", n, 100 * d / (t * s), s }'
}

measure browser "$samples"
measure viewer "$samples" KOLBRIN.ANS
[ -n "$xvfb_pid" ] && kill "$xvfb_pid"
exit 0
