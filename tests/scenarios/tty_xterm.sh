#!/usr/bin/env bash
# The terminal back-end in a real sixel terminal: Debian's xterm as a VT340 under Xvfb.
# Blaze, with graphics left to the terminal's answers, shows its fire as sixels: a
# screenshot of the screen holds the fire's own yellows, which a picture of block symbols in
# xterm's 16 colours cannot have; the same run with --tty-graphics=symbols has none.
source "$(dirname "$0")/common.bash"
scenario_start blaze "$1" "$2"
for tool in Xvfb xterm xwd python3; do
    command -v $tool >/dev/null || { fail "no $tool (scripts/install-deps installs it)"; scenario_end tty_xterm; }
done
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(cat "$work/display")

# shot MODE: Blaze in an 80x25 VT340 xterm (256 colour registers), the screen taken after
# 3 seconds; prints the counts of the fire's yellows and of every pixel.
shot() {
    rm -f "$work/status"
    env -u TMUX -u COLORTERM -u TERM_PROGRAM -u KITTY_WINDOW_ID DISPLAY="$display" \
        xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -geometry 80x25+0+0 \
        -e sh -c "TERM=xterm exec '$build/blaze' --display=tty --tty-graphics=$1 --frames=280 2>'$work/err'; echo \$? > '$work/status'" \
        2>/dev/null &
    pids+=($!)
    sleep 3
    DISPLAY="$display" xwd -root -silent > "$work/$1.xwd" || fail "$1: no screenshot"
    python3 "$scenarios/xwd_colours.py" "$work/$1.xwd" --png "$work/$1.png" \
        yellow=90-190,90-190,0-80 blue=0-80,0-80,100-255
    for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "$1: blaze ended with '$(cat "$work/status" 2>/dev/null)': $(cat "$work/err")"
}

sixels=$(shot auto)
yellow=$(awk '$1 == "yellow" { print $2 }' <<<"$sixels")
blue=$(awk '$1 == "blue" { print $2 }' <<<"$sixels")
[ "${yellow:-0}" -gt 1000 ] && [ "${blue:-0}" -gt 200 ] ||
    fail "sixels: the fire's colours are not on the screen: $sixels"
symbols=$(shot symbols)
yellow=$(awk '$1 == "yellow" { print $2 }' <<<"$symbols")
[ "${yellow:-0}" -lt 100 ] || fail "symbols: the check cannot tell them from sixels: $symbols"
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/

scenario_end tty_xterm
