#!/usr/bin/env bash
# kolbrin-render against ansilove (Debian's, run as a black box) on an art set made by
# bench/artset.py: 60 files (short and long ANSIs, ANSIs with SAUCE widths, BINs with and
# without SAUCE, a 1 MB ANSI animation known by its SAUCE), side by side in one run:
#   - the 60 files, kolbrin-render's default workers vs one ansilove after another;
#   - the 60 files on one core: -j 1 vs one ansilove after another;
#   - 600 files (the 60 ten times): all cores vs ansilove under xargs -P (all cores);
#   - the 1 MB animation alone, and every file alone: the one where ours leads least;
# then ANIM playback in the renderer (bench's anim_bench, in `benchmarks`) and headless
# Blaze's frames a second, each beside its goal. Each time is the best of ROUNDS runs
# (default 3).
#   bench/render_vs_ansilove.sh [BUILD_DIR] [ROUNDS]
set -u
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
command -v ansilove > /dev/null || { echo "ansilove is not installed (scripts/install-deps)"; exit 1; }
[ -x "$build/kolbrin-render" ] || { echo "no $build/kolbrin-render"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

python3 "$here/artset.py" "$work/art" --count 60
mkdir -p "$work/many"
for k in 0 1 2 3 4 5 6 7 8 9; do
    for f in "$work"/art/*; do cp "$f" "$work/many/$k-$(basename "$f")"; done
done

# Best wall time of `rounds` runs of the command, in seconds; outputs go to a fresh
# directory each time.
best() {
    local fastest=""
    for ((r = 0; r < rounds; ++r)); do
        rm -rf "$work/out" && mkdir "$work/out"
        local start end
        start=$(date +%s%N)
        "$@" > /dev/null 2>&1
        end=$(date +%s%N)
        local t=$(((end - start) / 1000))
        if [ -z "$fastest" ] || [ "$t" -lt "$fastest" ]; then fastest=$t; fi
    done
    awk -v us="$fastest" 'BEGIN { printf "%.3f", us / 1e6 }'
}

ansilove_each() {  # FILE...: one ansilove after another
    for f in "$@"; do ansilove -q -o "$work/out/$(basename "$f").png" "$f" || return 1; done
}
ansilove_parallel() {  # DIR: every file, `cores` ansiloves at a time
    (cd "$1" && ls | xargs -P "$cores" -I{} ansilove -q -o "$work/out/{}.png" {})
}
export -f ansilove_each

row() {  # LABEL OURS THEIRS GOAL
    awk -v l="$1" -v a="$2" -v b="$3" -v g="$4" \
        'BEGIN { printf "| %-52s | %8.3f s | %8.3f s | %6.1fx | %s |\n", l, a, b, b / a, g }'
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "kolbrin-render against ansilove: $(du -sh "$work/art" | cut -f1) of art in 60 files; $cores cores; load $load"
echo "| measured (best of $rounds) | kolbrin-render | ansilove | ours faster by | goal |"
echo "|---|---|---|---|---|"
art=("$work"/art/*)
ours=$(best "$build/kolbrin-render" -q -o "$work/out/" "${art[@]}")
theirs=$(best ansilove_each "${art[@]}")
row "60 files, default workers vs one ansilove at a time" "$ours" "$theirs" ">= 10x"
ours1=$(best "$build/kolbrin-render" -q -j 1 -o "$work/out/" "${art[@]}")
row "60 files, one core: -j 1 vs one ansilove at a time" "$ours1" "$theirs" ">= 4x"
ours=$(best "$build/kolbrin-render" -q -o "$work/out/" "$work"/many/*)
theirs=$(best ansilove_parallel "$work/many")
row "600 files, all $cores cores vs xargs -P $cores ansilove" "$ours" "$theirs" ">= 5x"
ours=$(best "$build/kolbrin-render" -q -o "$work/out/" "$work/art/anim.ans")
theirs=$(best ansilove -q -o "$work/out/anim.png" "$work/art/anim.ans")
row "the 1 MB ANSI animation (SAUCE) alone" "$ours" "$theirs" ">= 1x"
# Every file alone, each program run once for it: the file where ours leads least.
least="" least_ours=0 least_theirs=0
for f in "${art[@]}"; do
    ours=$(best "$build/kolbrin-render" -q -o "$work/out/" "$f")
    theirs=$(best ansilove -q -o "$work/out/one.png" "$f")
    if [ -z "$least" ] || awk -v a="$ours" -v b="$theirs" -v c="$least_ours" -v d="$least_theirs" \
        'BEGIN { exit !(b / a < d / c) }'; then
        least=$(basename "$f") least_ours=$ours least_theirs=$theirs
    fi
done
row "each file alone, the closest: $least" "$least_ours" "$least_theirs" ">= 1x"

if [ -x "$build/benchmarks" ]; then
    "$build/benchmarks" --benchmark_filter=BM_AnimPlaybackInTheRenderer --benchmark_repetitions=$rounds \
        --benchmark_format=json 2> /dev/null |
        python3 -c 'import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"]
best = max(r["bytes_per_second"] for r in runs) / 1e6
print("ANIM playback in the renderer: %.0f MB/s (goal >= 50)" % best)'
fi
if [ -x "$build/blaze" ]; then
    blaze=$(best "$build/blaze" --display=headless --frames=10000)
    awk -v t="$blaze" 'BEGIN { printf "headless Blaze: 10,000 frames in %.3f s, %.0f frames a second (goal >= 10,000)\n", t, 10000 / t }'
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
