#!/usr/bin/env bash
# Whole-process start-up: Kolbrin run headless on one picture for a single frame, many
# times over; prints the mean and the fastest wall time of a run in milliseconds.
#   bench/process_startup.sh [BUILD_DIR] [RUNS]
set -u
build=$(cd "${1:-build}" && pwd)
runs=${2:-30}
samples=$(cd "$(dirname "$0")/../samples" && pwd)
cd "$samples"
times=()
for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$build/kolbrin" --display=headless --frames=1 KOLBRIN.ANS > /dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v r="$runs" \
    '{ sum += $1; if (NR == 1) min = $1 } END { printf "start-up: mean %.1f ms, fastest %.1f ms over %d runs\n", sum / r / 1000, min / 1000, r }'
