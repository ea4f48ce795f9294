#!/usr/bin/env bash
# The terminal back-end in a real sixel terminal: Debian's xterm as a VT340 under Xvfb.
# Blaze, with graphics left to the terminal's answers, shows its fire as sixels: a
# screenshot of the screen holds the fire's own yellows, which a picture of block symbols in
# xterm's 16 colours cannot have; the same run with --tty-graphics=symbols has none.
# Screenshots are taken until the picture is there, so a busy machine only takes longer.
source "$(dirname "$0")/common.bash"
scenario_start blaze "$1" "$2"
for tool in Xvfb xterm xwd python3; do
    command -v $tool >/dev/null || { fail "no $tool (scripts/install-deps installs it)"; scenario_end tty_xterm; }
done
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { fail "Xvfb did not start: $(cat "$work/xvfb.log")"; scenario_end tty_xterm; }
display=:$(cat "$work/display")

# count NAME: that colour class's pixels in the last screenshot.
count() { awk -v n="$1" '$1 == n { c = $2 } END { print c + 0 }' "$work/counts" 2>/dev/null; }

# The fire as sixels: its own yellows, and the blue at its foot; as block symbols: xterm's
# yellow.
sixels_shown() { [ "$(count fire)" -gt 1000 ] && [ "$(count blue)" -gt 50 ]; }
symbols_shown() { [ "$(count bright)" -gt 1000 ]; }

# shot MODE SHOWN: Blaze in an 80x25 VT340 xterm (256 colour registers) for 10 seconds at
# most; the screen is taken until SHOWN holds for it or Blaze has ended, then Blaze's end is
# awaited. The counts of the last screenshot are left in $work/counts.
shot() {
    local mode=$1 shown=$2
    rm -f "$work/status" "$work/counts"
    env -u TMUX -u COLORTERM -u TERM_PROGRAM -u KITTY_WINDOW_ID DISPLAY="$display" \
        xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -geometry 80x25+0+0 \
        -e sh -c "TERM=xterm '$build/blaze' --display=tty --tty-graphics=$mode --frames=700 2>'$work/err'; echo \$? > '$work/status'" \
        2>/dev/null &
    pids+=($!)
    for _ in $(seq 60); do
        sleep 0.5
        DISPLAY="$display" xwd -root -silent > "$work/$mode.xwd" || { fail "$mode: no screenshot"; break; }
        python3 "$scenarios/xwd_colours.py" "$work/$mode.xwd" --png "$work/$mode.png" \
            fire=90-190,90-190,0-80 blue=0-80,0-80,100-255 bright=200-255,200-255,0-20 > "$work/counts"
        $shown && break
        [ -s "$work/status" ] && break
    done
    for _ in $(seq 600); do [ -s "$work/status" ] && break; sleep 0.1; done
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
        fail "$mode: blaze ended with '$(cat "$work/status" 2>/dev/null)': $(cat "$work/err")"
}

shot auto sixels_shown
sixels_shown ||
    fail "sixels: the fire's colours are not on the screen: $(tr '\n' ' ' < "$work/counts")"
shot symbols symbols_shown
symbols_shown || fail "symbols: no picture on the screen: $(tr '\n' ' ' < "$work/counts")"
[ "$(count fire)" -lt 100 ] || fail "symbols: the check cannot tell them from sixels: $(tr '\n' ' ' < "$work/counts")"
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/

scenario_end tty_xterm
