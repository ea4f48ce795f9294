#!/usr/bin/env bash
# What scrolling a long picture in a terminal costs: Kolbrin's viewer in a tmux pane (200x60,
# 24-bit colour, as over SSH), Down held from the top of a picture of about 390 KB to its
# end (or SECONDS), and the bytes the terminal was sent (tmux's pipe-pane) against the
# file's bytes.
#   bench/tty_scroll.sh [BUILD_DIR] [SECONDS]
set -u
build=$(cd "${1:-build}" && pwd)
seconds=${2:-90}
samples=$(cd "$(dirname "$0")/../samples" && pwd)
command -v tmux > /dev/null || { echo "tty_scroll: needs tmux" >&2; exit 1; }
work=$(mktemp -d)
tm() { tmux -L "kolbrin-bench-$$" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT

# The picture: the sample's art fifteen times over, its SAUCE record left off.
mkdir -p "$work/art"
body=$(grep -abo $'\x1a' "$samples/DESCENT.ANS" | head -1 | cut -d: -f1)
for _ in $(seq 15); do head -c "${body:-999999}" "$samples/DESCENT.ANS"; done > "$work/art/LONG.ANS"
printf 'AutoScroll=NO\nSmoothScroll=NO\n' > "$work/art/KOLBRIN.CNF"
cp "$build/kolbrin" "$work/art/kolbrin"
file_bytes=$(stat -c %s "$work/art/LONG.ANS")

tm new-session -d -x 200 -y 60 -e COLORTERM=truecolor -c "$work/art" "./kolbrin --display=tty LONG.ANS; sleep 60"
for _ in $(seq 100); do tm capture-pane -p | grep -q 'Progress:' && break; sleep 0.1; done
sleep 0.5
tm pipe-pane -o "cat > $work/sent"
# Held Down, as a terminal repeats it: a press every 33 ms.
# Until the last line shows (its number stays), or the time is up.
position() { tm capture-pane -p | grep -o '\[[0-9]*/[0-9]*' | tail -1; }
end=$((SECONDS + seconds))
last= still=0
while [ $SECONDS -lt $end ] && [ $still -lt 30 ]; do
    tm send-keys Down
    sleep 0.033
    now=$(position)
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; last=$now; fi
done
sleep 1
tm pipe-pane
[ -n "${KEEP_SENT:-}" ] && cp "$work/sent" "$KEEP_SENT"
sent=$(stat -c %s "$work/sent" 2>/dev/null || echo 0)
line=$(tm capture-pane -p | grep -o 'Progress:[^[]*\[[0-9/]*' | tail -1)
echo "tty scroll: $sent bytes sent for a $file_bytes-byte picture ($line): $(awk -v s="$sent" -v f="$file_bytes" 'BEGIN { printf "%.2f", s / f }')x the file"
tm send-keys Escape
