#!/usr/bin/env bash
# The scene's formats, made by formatmake: kolbrin-render draws each one pixel for pixel as
# ansilove (run as a black box) does, with thumbnails and a gallery, and Kolbrin opens each
# one from the browser in the text viewer (with the file's font and colours), the VGA and
# SVGA views and the terminal back-end, and writes it with Alt-B.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
[ -x "$build/formatmake" ] || { echo "FAIL: no $build/formatmake"; exit 1; }
[ -x "$build/kolbrin-render" ] || { echo "FAIL: no $build/kolbrin-render"; exit 1; }
command -v ansilove >/dev/null || { echo "FAIL: no ansilove (scripts/install-deps)"; exit 1; }

mkdir -p "$work/art" "$work/png" "$work/ansilove"
make_file() { "$build/formatmake" "$1" "$work/art/$2" || fail "formatmake $1"; }
make_file xb SKY.XB
make_file xbz WIDE.XB
make_file xb512 TALL.XB
make_file adf SKY.ADF
make_file idf SKY.IDF
make_file pcb SKY.PCB
make_file avt SKY.AVT
make_file tnd SKY.TND
make_file utf8 MODERN.ANS

# Same pixels as ansilove at 8 dots a cell. XBin without its non-blink flag and PCBoard show
# attribute bit 7 as blink, as Kolbrin's ANSI and BIN do: ansilove always shows bright
# backgrounds there, so those two are compared with -i (docs/formats.md).
compare() {
    local name=$1
    shift
    "$build/kolbrin-render" -q -b 8 "$@" -o "$work/png/$name.png" "$work/art/$name" ||
        { fail "render $name: status $?"; return; }
    ansilove -q -o "$work/ansilove/$name.png" "$work/art/$name" >/dev/null 2>&1 ||
        { fail "ansilove $name: status $?"; return; }
    result=$(python3 "$scenarios/png_pixels.py" "$work/png/$name.png" "$work/ansilove/$name.png")
    [ $? -eq 0 ] || fail "$name differs from ansilove: $result"
}
compare SKY.XB -i
compare WIDE.XB
compare TALL.XB
compare SKY.ADF
compare SKY.IDF
compare SKY.PCB -i
compare SKY.TND

# Every format also gives a thumbnail (-t) beside its PNG, and UTF-8 ANSI is read in the
# modern reading too.
for name in SKY.XB WIDE.XB SKY.ADF SKY.IDF SKY.PCB SKY.AVT SKY.TND MODERN.ANS; do
    "$build/kolbrin-render" -q -t 80 -o "$work/png/thumb-$name.png" "$work/art/$name" ||
        fail "render -t $name: status $?"
    width=$(od -An -tu1 -j16 -N4 "$work/png/thumb-$name.thumb.png" 2>/dev/null |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    [ "${width:-0}" -eq 80 ] || fail "$name: the thumbnail is $width pixels wide, not 80"
done
"$build/kolbrin-render" -q --ansi=modern -o "$work/png/MODERN-modern.png" "$work/art/MODERN.ANS" ||
    fail "render --ansi=modern MODERN.ANS: status $?"
cmp -s "$work/png/MODERN-modern.png" "$work/png/thumb-MODERN.ANS.png" ||
    fail "MODERN.ANS: the modern reading draws it otherwise"

# The gallery of the whole folder: every format's thumbnail, linked to its PNG, with its
# size in columns and lines.
"$build/kolbrin-render" -q -r -t 120 --gallery -o "$work/gallery" "$work/art" ||
    fail "render --gallery: status $?"
for entry in "SKY.XB 80" "WIDE.XB 100" "TALL.XB 80" "SKY.ADF 80" "SKY.IDF 80" "SKY.PCB 80" \
    "SKY.AVT 80" "SKY.TND 80" "MODERN.ANS 80"; do
    read -r name columns <<<"$entry"
    link="href=\"art/$name.png\"><img src=\"art/$name.thumb.png\""
    tr -d '\n' < "$work/gallery/index.html" | grep -qF "$link" ||
        fail "gallery: no thumbnail of $name linked to its PNG"
    [ -f "$work/gallery/art/$name.thumb.png" ] || fail "gallery: no $name.thumb.png"
    size="class=\"title\">$name</span><span class=\"size\">$columns x 25</span>"
    grep -qF "$size" "$work/gallery/index.html" || fail "gallery: $name is not $columns x 25"
done

# UTF-8 ANSI (which ansilove does not read): its 24-bit sky comes out in more than 16
# colours, and its box line in CP437's lines.
"$build/kolbrin-render" -q -o "$work/png/MODERN.png" "$work/art/MODERN.ANS" ||
    fail "render MODERN.ANS: status $?"
colours=$(python3 "$scenarios/png_pixels.py" --colours "$work/png/MODERN.png")
[ "$colours" -gt 16 ] || fail "MODERN.ANS: $colours colours in the PNG"

# Kolbrin itself: the file opened alone is shown in the text viewer with its own colours
# (the sky's background is the file's entry 1, not the card's blue) and then ends.
run() {
    local script=$1
    shift
    printf '%b' "$script" > "$work/run.script"
    (cd "$work/art" && "$build/kolbrin" --display=headless --frames=20000 \
        --script="$work/run.script" "$@" > "$work/out.txt" 2> "$work/err.txt")
    status=$?
}
shot() { printf 'snapshot %s/%s.png\n' "$work" "$1"; }
for name in SKY.XB SKY.ADF SKY.IDF SKY.PCB SKY.AVT SKY.TND WIDE.XB TALL.XB MODERN.ANS; do
    run "wait 40\n$(shot view)\ntap Esc\nwait 30\n" "$name"
    cp "$work/view.png" "$work/view-$name.png"
    [ "$status" -eq 0 ] || fail "$name: status $status"
    grep -q "KOLBRIN" "$work/view.txt" || fail "$name: no title in the text viewer"
    [ "$name" = MODERN.ANS ] && ! grep -q "┌─┐ ╔═╗ ┌─┐" "$work/view.txt" &&
        fail "MODERN.ANS: the boxes are not CP437 lines"
    eval "$(png_stats "$work/view.png")"
    case $name in
        # The XBin, ADF and iCE Draw files bring formatmake's dusk palette: entry 1 is
        # (6, 8, 30) in DAC values.
        SKY.XB | SKY.ADF | SKY.IDF | WIDE.XB | TALL.XB) want=182079 ;;
        SKY.TND | MODERN.ANS) want=0000aa ;;  # the nearest text colour of the sky's blues
        *) want=0000aa ;;
    esac
    [ "$dominant" = "$want" ] || fail "$name: the text viewer's main colour is $dominant, not $want"
done

# Each format opened alone in the VGA (320 x 200), VGAW and S480 views: the sky in the file's
# own colours (XBin, ADF, iCE Draw), the card's blue (PCBoard, Avatar), or many more than 16
# colours (TundraDraw and UTF-8 ANSI's 24-bit sky).
for mode in VGA VGAW S480; do
    for name in SKY.XB SKY.ADF SKY.IDF SKY.PCB SKY.AVT SKY.TND MODERN.ANS WIDE.XB; do
        run "wait 60\n$(shot mode)\ntap Esc\nwait 30\n" "-M:$mode" "$name"
        [ "$status" -eq 0 ] || fail "$mode $name: status $status"
        case $name in
            SKY.TND | MODERN.ANS)
                colours=$(python3 "$scenarios/png_pixels.py" --colours "$work/mode.png")
                [ "$colours" -gt 16 ] || fail "$mode $name: $colours colours"
                ;;
            *)
                case $name in SKY.PCB | SKY.AVT) want=0000aa ;; *) want=182079 ;; esac
                sky=$(python3 "$scenarios/png_pixels.py" --count "$want" "$work/mode.png")
                [ "$sky" -gt 1000 ] || fail "$mode $name: $sky pixels of its sky colour $want"
                ;;
        esac
    done
done

# The wide XBin (100 columns) pans like a wide BIN: Right shows columns past the 80th.
run "wait 40\n$(shot left)\ntap Right\ntap Right\ntap Right\nwait 20\n$(shot right)\ntap Esc\nwait 30\n" WIDE.XB
cmp -s "$work/left.txt" "$work/right.txt" && fail "WIDE.XB: Right did not pan"

# The browser: Alt-B writes the XBin as SKY.BMP with the file's colours in its palette.
rm -f "$work/art/"*.BMP
pos=$(cd "$work/art" && ls | sort | grep -n '^SKY.XB$' | cut -d: -f1)
run "wait 10\n$(for i in $(seq 2 "$pos"); do printf 'tap Down\\n'; done)combo Alt+B\nwait 30\ntap Esc\nwait 10\n"
if [ -f "$work/art/SKY.BMP" ]; then
    entry1=$(od -An -tu1 -j58 -N3 "$work/art/SKY.BMP" | tr -s ' ' | sed 's/^ //')
    [ "$entry1" = "123 35 27" ] || fail "alt-b: palette entry 1 is '$entry1', not the file's"
else
    fail "alt-b: no SKY.BMP ($(ls "$work/art" | tr '\n' ' '))"
fi

# Alt-B on every other format: the bitmap has the file's palette (XBin, ADF, iCE Draw), the
# card's (PCBoard, Avatar: 171 3 3, the DAC value times 4 and 3 as every bitmap has) or the
# picture's 24-bit colours (TundraDraw).
bmp_look() {  # BMP: its palette entry 1 (blue green red) and how many colours its pixels use
    python3 - "$1" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
offset, = struct.unpack('<I', d[10:14])
palette = [tuple(d[54 + 4 * i:57 + 4 * i]) for i in range(256)]
print(' '.join(map(str, palette[1])), len({palette[p] for p in set(d[offset:])}))
EOF
}
for name in SKY.ADF SKY.IDF SKY.PCB SKY.AVT SKY.TND WIDE.XB; do
    rm -f "$work/art/"*.BMP
    pos=$(cd "$work/art" && ls | sort | grep -n "^$name\$" | cut -d: -f1)
    run "wait 10\n$(for i in $(seq 2 "$pos"); do printf 'tap Down\\n'; done)combo Alt+B\nwait 30\ntap Esc\nwait 10\n"
    bmp="$work/art/${name%%.*}.BMP"
    [ -f "$bmp" ] || { fail "alt-b $name: no ${bmp##*/}"; continue; }
    read -r blue green red used <<<"$(bmp_look "$bmp")"
    case $name in
        SKY.PCB | SKY.AVT) want="171 3 3" ;;
        SKY.TND)
            want="171 3 3"
            [ "$used" -gt 16 ] || fail "alt-b $name: $used colours"
            ;;
        *) want="123 35 27" ;;
    esac
    [ "$blue $green $red" = "$want" ] || fail "alt-b $name: palette entry 1 is $blue $green $red"
done

# The VGA view (the "+" on the bar twice: VGAW) draws the TundraDraw sky in its own
# colours: many more than 16 of them.
run "wait 10\nclick left 65 9\nwait 5\nclick left 65 9\nwait 5\n$(for i in $(seq 2 "$(cd "$work/art" && ls | sort | grep -n '^SKY.TND$' | cut -d: -f1)"); do printf 'tap Down\\n'; done)tap Enter\nwait 80\n$(shot vga)\ntap Esc\nwait 30\ntap Esc\nwait 10\n"
eval "$(png_stats "$work/vga.png")"
[ "$colours" -gt 16 ] || fail "vga: the TundraDraw picture shows $colours colours"

# The SVGA view (S480: "+" four times) draws the XBin's cells in the file's colours: its
# sky is the file's entry 1, one pixel a cell, two rows a line.
pos=$(cd "$work/art" && ls | sort | grep -n '^SKY.XB$' | cut -d: -f1)
run "wait 10\n$(for i in 1 2 3 4; do printf 'click left 65 9\\nwait 5\\n'; done)$(for i in $(seq 2 "$pos"); do printf 'tap Down\\n'; done)tap Enter\nwait 80\n$(shot svga)\ntap Esc\nwait 30\ntap Esc\nwait 10\n"
sky=$(python3 "$scenarios/png_pixels.py" --count 182079 "$work/svga.png")
[ "$sky" -gt 2000 ] || fail "svga: $sky pixels of the XBin's own sky colour"

# The terminal back-end (through tmux, as tests/scenarios/tty.sh drives it): each file opened
# alone is drawn as characters in 24-bit colour, the sky in the file's own colour (XBin, ADF,
# iCE Draw) or the nearest text colour (the others), the title readable as text in its blink
# phase that shows it.
if command -v tmux >/dev/null; then
    # Each file gets a server of its own: a new session on a server still shutting down
    # after kill-server dies with it.
    server=0
    tm() { tmux -L "kolbrin-formats-$$-$server" -f /dev/null "$@"; }
    for name in SKY.XB SKY.ADF SKY.IDF SKY.PCB SKY.AVT SKY.TND MODERN.ANS WIDE.XB; do
        tm kill-server 2>/dev/null
        server=$((server + 1))
        tm new-session -d -x 80 -y 25 -e COLORTERM=truecolor -c "$work/art" \
            "$build/kolbrin --display=tty $name; sleep 30"
        case $name in
            SKY.XB | SKY.ADF | SKY.IDF | WIDE.XB) sky='48;2;24;32;121m' ;;
            *) sky='48;2;0;0;170m' ;;
        esac
        seen=0
        for _ in $(seq 100); do
            if tm capture-pane -p | grep -q KOLBRIN && tm capture-pane -p -e | grep -qF "$sky"; then
                seen=1
                break
            fi
            sleep 0.1
        done
        [ "$seen" = 1 ] || fail "tty $name: no title or sky $sky: $(tm capture-pane -p | head -3)"
    done
    tm kill-server 2>/dev/null
else
    echo "terminal runs skipped: no tmux"
fi

scenario_end formats
