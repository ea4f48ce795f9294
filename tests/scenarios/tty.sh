#!/usr/bin/env bash
# The terminal back-end through a real pseudo-terminal (tmux): the browser, the viewer and
# Blaze drawn as cells with their colours, keys fed through the pty, and the terminal put
# back as it was after a normal end, Ctrl-C, SIGTERM and a crash.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
command -v tmux >/dev/null || { echo "tty scenarios skipped: no tmux"; exit 0; }
samples=$(cd "$scenarios/../../samples" && pwd)
mkdir -p "$work/bin" "$work/art"
cp "$build/kolbrin" "$work/bin/kolbrin"
printf 'AutoScroll=NO\nSAUCEDetect=YES\n' > "$work/bin/KOLBRIN.CNF"
cp "$samples"/*.ANS "$samples"/*.BIN "$samples"/SAMPLES.DSC "$work/art/"

# Each start gets a server of its own: a new session on a server still shutting down after
# kill-server dies with it.
server=0
tm() { tmux -L "kolbrin-tty-$$-$server" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT

# start COMMAND [DIR]: runs it in DIR (default: the art) in a fresh 80x25 pane with 24-bit colour, from a shell that notes
# the terminal's modes before and after, its status, and its process id.
start() {
    tm kill-server 2>/dev/null
    server=$((server + 1))
    rm -f "$work/before" "$work/after" "$work/status" "$work/pid"
    tm new-session -d -x 80 -y 25 -e COLORTERM=truecolor -c "${2:-$work/art}" \
        "stty -g > $work/before; sh -c 'echo \$\$ > $work/pid; exec $1'; echo \$? > $work/status; stty -g > $work/after; sleep 60"
    wait_for "[ -s $work/pid ]"
}
wait_for() {  # CONDITION: up to 10 s
    for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done
    return 1
}
screen() { tm capture-pane -p; }
colours() { tm capture-pane -p -e; }
# The program has ended, with this status, and the terminal is as it was.
expect_restored() {
    wait_for "[ -s $work/after ]" || { fail "$1: the program did not end"; return; }
    [ "$(cat "$work/status")" = "$2" ] || fail "$1: status $(cat "$work/status"), not $2"
    cmp -s "$work/before" "$work/after" || fail "$1: terminal modes not restored"
    local flags
    flags=$(tm display -p '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_flag}')
    [ "$flags" = "0 1 0 0" ] || fail "$1: alternate screen, cursor, mouse, keypad: $flags"
}

# The browser: names in rows, the highlight in its colours (attribute 1Fh: white on the
# browser palette's colour 1), and Down moves it.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans" || fail "browser: no list: $(screen)"
colours | grep -q $'\e\\[48;2;12;81;231mdescent.ans' || fail "browser: descent.ans not highlighted"
# The function bar's key caps, drawn by the browser's own font, are their names turned
# round (black on white, the caps' colours the other way about), not the code page's
# letters for those glyphs (αß, δ∞); a name longer than its cap takes blanks further along
# the row, but never the frame.
for cap in "F1 - Help" "Ins - Change" "Del - Delete" "Spc - TagANSI" "Enter - View" \
    "AltX - Exit" "AltI - Info" "AltD - MkDesc║" "A-S - ScrSave║"; do
    screen | grep -qF "$cap" || fail "key caps: no '$cap': $(screen | cut -c60- | head -15)"
done
! screen | grep -qE 'αß|δ∞|Γπ' || fail "key caps: code page letters shown"
colours | grep -q $'\e\\[38;2;0;0;0m\e\\[48;2;255;255;255mF1' || fail "key caps: F1 not shown as a cap"
tm send-keys Down
wait_for "colours | grep -q $'\e\\\\[48;2;12;81;231mdunes.bin'" || fail "browser: Down did not move the highlight"
# An SGR mouse click (column 10, line 4 of the terminal: cell 9, 3) highlights the third
# entry (the mouse pointer, an inverted cell, sits on its "i").
tm send-keys -l $'\e[<0;10;4M'
sleep 0.1
tm send-keys -l $'\e[<0;10;4m'
wait_for "colours | grep -q $'\e\\\\[48;2;12;81;231mkolbr'" || fail "mouse: the click did not move the highlight"
tm send-keys Up
# Enter opens the viewer on kolbrin.ans (two rows further), its cells in the text mode's
# colours (bright white and yellow on black); Esc goes back, Esc again quits.
tm send-keys Down Enter
wait_for "screen | grep -q '▄██████▄'" || fail "viewer: no picture: $(screen)"
colours | grep -q '38;2;255;255;85m' || fail "viewer: no yellow cells"
# Keys reach the viewer once its status bar has slid in.
wait_for "screen | grep -q 'Progress:'" || fail "viewer: no status bar"
sleep 0.3
tm send-keys Escape
wait_for "screen | grep -q descent.ans" || fail "viewer: Esc did not come back"
tm send-keys Escape
expect_restored "normal end" 0
screen | grep -q "Check out KOLBRIN.NEW for new features." || fail "normal end: no closing banner"
# The normal screen and its scrollback hold the closing banner, not the run's start-up
# lines and messages, which the terminal showed on the program's own screen.
history=$(tm capture-pane -p -S -)
for line in I_DetectCPU "One moment" "Swapping out" "EMS memory found"; do
    ! grep -q "$line" <<<"$history" || fail "scrollback: '$line' left after the end"
done
[ "$(grep -c 'Kolbrin v' <<<"$history")" = 1 ] || fail "scrollback: not one banner: $history"

# Garbage typed or pasted never ends the program: every C1 byte (98h would be Alt-X, 9Bh
# a CSI), stray UTF-8 bytes, then a real key still works.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans" || fail "garbage: no browser"
tm send-keys -H $(seq 128 159 | xargs printf '%x ') c0 ff e2 82
sleep 0.5
tm send-keys -H $(seq 159 -1 128 | xargs printf '%x ')
sleep 0.5
[ ! -s "$work/status" ] && screen | grep -q descent.ans || fail "garbage: the program ended: $(screen)"
tm send-keys Down
wait_for "colours | grep -q $'\e\\\\[48;2;12;81;231mdunes.bin'" || fail "garbage: keys no longer work"
tm send-keys Escape
expect_restored "garbage" 0

# A terminal smaller than the screen: one row short (80x24), the screen's rows with fewest
# words share a row as half blocks, so the list and the status bar stay text; with 16 rows
# more rows share; too narrow, a line says the size it needs; the screen comes back whole.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans" || fail "small: no browser"
tm resize-window -x 80 -y 24
wait_for "screen | tail -1 | grep -q 'Kolbrin v.*F1 help'" || fail "small 80x24: no status bar: $(screen)"
screen | grep -q "descent.ans" && screen | grep -q "▀" || fail "small 80x24: not text and half blocks: $(screen)"
[ "$(screen | grep -c '▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀')" = 1 ] ||
    fail "small 80x24: not one row of half blocks: $(screen)"
tm resize-window -x 80 -y 16
wait_for "[ \$(screen | grep -c '▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀') -gt 5 ]" ||
    fail "small 80x16: not rows of half blocks: $(screen)"
screen | tail -1 | grep -q 'Kolbrin v.*F1 help' || fail "small 80x16: no status bar: $(screen)"
screen | grep -q "F1 - Help" || fail "small 80x16: the words went: $(screen)"
tm resize-window -x 70 -y 16
wait_for "screen | tr '\n' ' ' | grep -q 'This 80x25 screen needs a terminal of 80x13 at least'" ||
    fail "small 70x16: no line asking for the size: $(screen)"
tm resize-window -x 80 -y 25
wait_for "screen | grep -q descent.ans && ! screen | grep -q '▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀'" ||
    fail "small: the whole screen did not come back: $(screen)"
tm send-keys Escape
expect_restored "small" 0
# The viewer's 50-line mode in an 80x25 terminal: every two rows share one, but the status
# bar's line stays text beside its frame, the picture's rows as half blocks.
start "$work/bin/kolbrin --display=tty DESCENT.ANS"
wait_for "screen | grep -q 'Progress:'" || fail "50 lines: no viewer"
sleep 0.3
tm send-keys +
wait_for "[ \$(screen | grep -c '▀') -gt 20 ]" || fail "50 lines: not half blocks: $(screen)"
# The status bar slides in again after the switch.
wait_for "screen | tail -1 | grep -q 'Progress: .*\[00'" || fail "50 lines: the status bar went: $(screen | tail -3)"
tm send-keys Escape
expect_restored "50 lines" 0

# Pages drawn in pixels with the program's own font are read as text in block symbols: the
# help page's words are text in the terminal's cells; the dot tunnel's lone dots keep
# symbols of their own instead of averaging away, the dim far ones on its flat backdrop too.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans" || fail "help: no browser"
tm send-keys F1
wait_for "screen | grep -q 'THIS HELP SCREEN  *F1'" || fail "help: the words are not text: $(screen)"
screen | grep -q 'UNIVERSAL COMMANDS' || fail "help: no centred heading: $(screen)"
tm send-keys Escape
wait_for "screen | grep -q descent.ans" || fail "help: Esc did not come back"
tm send-keys Escape
expect_restored "help" 0
start "$build/vortex --display=tty"
# The tunnel fills as it turns: a loaded machine takes longer to get there.
dot_cells() { screen | tr -d ' \n' | wc -m; }
wait_for "[ \$(dot_cells) -gt 200 ]" || fail "vortex: $(dot_cells) cells of dots"
tm send-keys Space
expect_restored "vortex" 0

# Typed keys arrive exactly as typed, however fast: a burst into the Ins mask prompt keeps
# each character's Shift to itself ("*.bIN", not "*>BIN"), and a paste of 66 keys (30 typed
# and rubbed out, then the mask and Enter) reaches the prompt whole, though the BIOS buffer
# holds 15.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans" || fail "typing: no list"
tm send-keys IC
wait_for "screen | grep -q 'Enter a new file mask'" || fail "typing: no mask prompt"
tm send-keys -l $'*.bIN\r'
wait_for "screen | grep -q dunes.bin && ! screen | grep -q descent.ans" ||
    fail "a burst typed into the mask prompt: $(screen | grep -E 'mask|\.ans|\.bin')"
tm send-keys IC
wait_for "screen | grep -q 'Enter a new file mask'" || fail "paste: no mask prompt"
tm send-keys -l "$(for _ in $(seq 30); do printf 'x\177'; done)*.aNs"$'\r'
wait_for "screen | grep -q descent.ans && ! screen | grep -q dunes.bin" ||
    fail "a paste into the mask prompt: $(screen | grep -E 'mask|\.ans|\.bin')"
# The same typed a key every 40 ms, faster than a press is let go by itself.
tm send-keys IC
wait_for "screen | grep -q 'Enter a new file mask'" || fail "keys: no mask prompt"
for key in '*' . B i n; do tm send-keys -l "$key"; sleep 0.04; done
wait_for "screen | grep -q 'mask: \*\.Bin'" || fail "keys 40 ms apart: $(screen | grep mask)"
tm send-keys Enter
wait_for "screen | grep -q dunes.bin && ! screen | grep -q descent.ans" ||
    fail "keys 40 ms apart: the list is not the BIN files"
tm send-keys Escape
expect_restored "typing" 0

# A held key: a terminal that sends no releases gets each press let go after a moment, so a
# tap of Down scrolls a line or two; one that speaks the kitty keyboard protocol (its answer
# to the query typed here, as tmux has none) keeps the key down until the release comes, and
# a second of Down scrolls far.
last_line() { screen | grep -o '\[[0-9]*/' | tr -d '[/' | sed 's/^0*//'; }
for kitty in no yes; do
    start "$work/bin/kolbrin --display=tty DESCENT.ANS"
    wait_for "screen | grep -q 'Progress:'"
    sleep 0.3
    [ $kitty = yes ] && tm send-keys -l $'\e[?1u' && sleep 0.2
    tm send-keys -l $'\e[B'
    sleep 1
    [ $kitty = yes ] && tm send-keys -l $'\e[1;1:3B'
    sleep 0.5
    line=$(last_line)
    if [ $kitty = yes ]; then
        [ "${line:-0}" -gt 60 ] || fail "kitty releases: Down held a second reached line ${line:-?}"
    else
        [ "${line:-0}" -gt 21 ] && [ "${line:-0}" -lt 40 ] || fail "a tap of Down reached line ${line:-?}"
    fi
    tm send-keys Escape
    expect_restored "kitty=$kitty" 0
done

# Ctrl-C is Ctrl-Break: the program ends as its handler says, status 0.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans"
tm send-keys C-c
expect_restored "Ctrl-C" 0

# SIGTERM in the viewer: the terminal is put back and the signal ends the program.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans"
tm send-keys Enter
wait_for "screen | grep -q Progress:"
kill -TERM "$(cat "$work/pid")"
expect_restored "SIGTERM" 143

# A crash (SIGSEGV) in the browser: the terminal is put back all the same.
start "$work/bin/kolbrin --display=tty"
wait_for "screen | grep -q descent.ans"
kill -SEGV "$(cat "$work/pid")"
expect_restored "SIGSEGV" 139

# Blaze in graphics mode: a picture drawn with chafa, the fire's colours in it.
start "$build/blaze --display=tty"
wait_for "colours | grep -q '48;2;2[0-9][0-9];'" || fail "blaze: no bright picture"
tm send-keys Space
expect_restored "blaze" 0

# Blaze's fire changes every frame, but a terminal gets at most 10 pictures a second of it
# (each about 13 KB at 80x25): far less in 3 seconds than one picture a frame (70 a second,
# about 2.7 MB) or 25 a second (1 MB). Bytes, not times: a slow machine only sends fewer.
start "$build/blaze --display=tty"
wait_for "colours | grep -q '48;2;2[0-9][0-9];'" || fail "blaze: no picture to measure"
tm pipe-pane -o "cat > $work/sent"
sleep 3
tm pipe-pane
sent=$(stat -c %s "$work/sent" 2>/dev/null || echo 0)
[ "$sent" -gt 0 ] && [ "$sent" -lt 650000 ] || fail "blaze: $sent bytes sent in 3 seconds"
tm send-keys Space
expect_restored "blaze measured" 0

# Pictures of pixels, asked for by hand (tmux itself shows none, but passes on what the
# program sends): the kitty graphics protocol's and iTerm2's streams carry the frame itself
# as a PNG (320x200; the last one sent lit), over the cells of a 4:3 picture, the old kitty
# pictures deleted before each new one.
for protocol in kitty iterm; do
    start "$build/blaze --display=tty --tty-graphics=$protocol"
    tm pipe-pane -o "cat > $work/$protocol"
    sleep 2.5
    tm pipe-pane
    tm send-keys Space
    expect_restored "$protocol" 0
    verdict=$(python3 - "$protocol" "$work/$protocol" 2>&1 <<'PY'
import base64, re, struct, sys, zlib
protocol, data = sys.argv[1], open(sys.argv[2], 'rb').read()
if protocol == 'kitty':
    first = ([None] + list(re.finditer(rb'\x1b_Ga=d,d=A,q=2\x1b\\\x1b_Ga=T,f=100,q=2,C=1,c=(\d+),r=(\d+),m=([01]);', data)))[-1]
    if not first: sys.exit('no kitty picture')
    columns, rows = int(first.group(1)), int(first.group(2))
    payload, at, more = b'', first.end(), first.group(3) == b'1'
    end = data.index(b'\x1b\\', at)
    payload += data[at:end]
    while more:
        chunk = re.compile(rb'\x1b_Gm=([01]);').match(data, end + 2)
        if not chunk: sys.exit('a kitty picture cut short')
        more, at = chunk.group(1) == b'1', chunk.end()
        end = data.index(b'\x1b\\', at)
        payload += data[at:end]
    png = base64.b64decode(payload)
else:
    first = ([None] + list(re.finditer(rb'\x1b\]1337;File=inline=1;size=(\d+);width=(\d+);height=(\d+);preserveAspectRatio=0:([A-Za-z0-9+/=]+)\x07', data)))[-1]
    if not first: sys.exit('no iTerm2 picture')
    columns, rows = int(first.group(2)), int(first.group(3))
    png = base64.b64decode(first.group(4))
    if len(png) != int(first.group(1)): sys.exit('size= is not the PNG\'s')
if png[:8] != b'\x89PNG\r\n\x1a\n': sys.exit('not a PNG')
width, height = struct.unpack('>II', png[16:24])
if (width, height) != (320, 200): sys.exit('a %dx%d PNG' % (width, height))
# tmux says its cells are twice as tall as wide.
if abs(columns * 3 - rows * 8) > 8: sys.exit('%dx%d cells is not 4:3' % (columns, rows))
pos, idat = 8, b''
while pos < len(png):
    n, kind = struct.unpack('>I4s', png[pos:pos + 8])
    if kind == b'IDAT': idat += png[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
# Rows that hold anything but black (filtered or not, black stays zero bytes).
lit = sum(1 for y in range(height) if any(raw[y * 961 + 1:(y + 1) * 961]))
if lit < 40: sys.exit('the picture is dark: %d rows lit' % lit)
print('ok')
PY
)
    [ "$verdict" = ok ] || fail "$protocol stream: $verdict"
done

# Left to the terminal (TERM=xterm, none of tmux's or kitty's variables), the host asks:
# the kitty graphics query, then DA1. A terminal that answers the query gets kitty
# pictures, one whose DA1 names sixels gets sixels, one that says neither block symbols;
# the answers are no keys (Blaze runs on until the Space typed after them).
for answer in kitty sixel none; do
    python3 "$scenarios/answering_terminal.py" $answer "$work/answered" "$build/blaze" --display=tty
    status=$?
    [ $status = 0 ] || fail "$answer: blaze ended with $status"
    kitty=$(grep -caF $'\e_Ga=T,f=100' "$work/answered")
    sixel=$(grep -caE $'\eP[0-9;]*q' "$work/answered")
    case $answer in
        kitty) [ "$kitty" -gt 0 ] && [ "$sixel" = 0 ] || fail "kitty answer: kitty $kitty, sixel $sixel" ;;
        sixel) [ "$sixel" -gt 0 ] && [ "$kitty" = 0 ] || fail "sixel answer: kitty $kitty, sixel $sixel" ;;
        none) [ "$sixel" = 0 ] && [ "$kitty" = 0 ] || fail "no answer: kitty $kitty, sixel $sixel" ;;
    esac
    grep -qaF '▀' "$work/answered" || [ $answer != none ] || fail "no answer: no block symbols"
done

# A picture that stops changing (a RIP file drawn to its end) is the last frame, even at one
# picture a second, where the drawing ends before the next picture is due: once the screen is
# still, it is what a fresh picture of the frame shows (sent again after a resize).
# With the example configuration a RIP file opens in the RIP viewer.
mkdir -p "$work/rip" "$work/ripbin"
cp "$samples/CURVES.RIP" "$work/rip/MINE.RIP"
cp "$build/kolbrin" "$work/ripbin/kolbrin"
cp "$scenarios/../../docs/KOLBRIN.CNF" "$work/ripbin/KOLBRIN.CNF"
start "$work/ripbin/kolbrin --display=tty --tty-fps=1" "$work/rip"
wait_for "screen | grep -q mine.rip" || fail "rip: no browser"
tm send-keys Enter
still() {  # the pane shows the same for longer than a picture's second
    local a b
    a=$(colours)
    sleep 1.5
    b=$(colours)
    [ "$a" = "$b" ] && [ -n "$(screen | tr -d ' \n')" ]
}
wait_for still || fail "rip: the picture did not settle"
last=$(colours)
tm resize-window -x 60 -y 25
sleep 0.5
tm resize-window -x 80 -y 25
wait_for "still && [ \"\$(colours)\" = \"\$last\" ]" || fail "rip: the last picture sent is not the last frame"
tm send-keys Escape
wait_for "screen | grep -q mine.rip" || fail "rip: Esc did not come back"
tm send-keys Escape
expect_restored "rip" 0

scenario_end tty
