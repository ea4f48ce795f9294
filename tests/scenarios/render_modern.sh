#!/usr/bin/env bash
# kolbrin-render --ansi=modern: each rule of the modern reading once, through the renderer,
# against the DOS reading that stays the default.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin-render "$1" "$2"
render=$build/kolbrin-render
pngread() { python3 "$scenarios/pngread.py" "$@"; }

# art NAME BYTES [WIDTH FLAGS FONT]: an ANSI file, with a SAUCE record when WIDTH is given.
art() {
    python3 - "$work/$1" "$2" "${3:-}" "${4:-0}" "${5:-}" <<'PY'
import struct, sys
path, text, width, flags, font = sys.argv[1:6]
data = text.encode('latin-1').decode('unicode_escape').encode('latin-1')
if width:
    data += b'\x1a' + b'SAUCE00' + b'Title'.ljust(35) + b'Author'.ljust(20) + b'Group'.ljust(20)
    data += b'20260101' + struct.pack('<IBBHHHHBB', len(data), 1, 1, int(width), 1, 0, 0, 0,
                                      int(flags)) + font.encode().ljust(22, b'\0')
open(path, 'wb').write(data)
PY
}

# expect_pixel PNG X Y RRGGBB WHAT
expect_pixel() {
    local got
    got=$(pngread "$1" pixel "$2" "$3")
    [ "$got" = "$4" ] || fail "$5: pixel ($2,$3) of $(basename "$1") is $got, not $4"
}
# expect_size PNG "W H" WHAT
expect_size() {
    local got
    got=$(pngread "$1" size)
    [ "$got" = "$2" ] || fail "$3: $(basename "$1") is $got pixels, not $2"
}

cd "$work" || exit 1
# A space in a cell: its every pixel is the cell's background.
art blink.ans '\x1b[44;31;5m  \x1b[0m'
art reverse.ans '\x1b[31;44;7m  '
art underline.ans '\x1b[1;32;41m\x1b[4m  \x1b[21;24m  '
art ice.ans '\x1b[44;5m  ' 80 1
art wide.ans 'x' 132 0
art eight.ans 'x' 80 2
art nine.ans 'x' 80 4
art vga50.ans 'x' 80 0 'IBM VGA50'
art ega.ans 'x' 80 0 'IBM EGA'
# A full block (DBh): its every pixel is the cell's foreground.
art empty.ans '\x1b[1;;31m\xdb'
art normal.ans '\x1b[1;32;41;22;49m\xdb '
art numbered.ans '\x1b[44;38;5;5m\xdb '
art bright.ans '\x1b[44;95m\xdb '

"$render" -q blink.ans reverse.ans underline.ans ice.ans wide.ans eight.ans nine.ans \
    vga50.ans ega.ans empty.ans normal.ans numbered.ans bright.ans 2>err.txt ||
    fail "the DOS reading: status $?: $(cat err.txt)"
mkdir modern ice
"$render" -q --ansi=modern -o modern blink.ans reverse.ans underline.ans ice.ans wide.ans \
    eight.ans nine.ans vga50.ans ega.ans empty.ans normal.ans numbered.ans bright.ans 2>err.txt ||
    fail "the modern reading: status $?: $(cat err.txt)"
"$render" -q --ansi=modern -i -o ice blink.ans 2>err.txt || fail "modern with -i: $(cat err.txt)"

# SGR 5: the blink bit, shown bright with -i (or the SAUCE iCE flag); DOS: a reset.
expect_pixel blink.ans.png 4 4 000000 "DOS reading: 5 resets the colours"
expect_pixel modern/blink.ans.png 4 4 0000aa "modern: the blink bit shows its visible phase"
expect_pixel ice/blink.ans.png 4 4 5555ff "modern with -i: the blink bit is a bright background"
expect_pixel modern/ice.ans.png 4 4 5555ff "modern: the SAUCE iCE flag gives bright backgrounds"
expect_pixel ice.ans.png 4 4 000000 "DOS reading: neither blink nor iCE"
# SGR 7 reverses; DOS: a reset.
expect_pixel modern/reverse.ans.png 4 4 aa0000 "modern: 7 shows the foreground as background"
expect_pixel reverse.ans.png 4 4 000000 "DOS reading: 7 resets the colours"
# SGR 4, 21 and 24 change no colour; DOS: 4 resets.
expect_pixel modern/underline.ans.png 4 4 aa0000 "modern: 4 keeps the colours"
expect_pixel modern/underline.ans.png 22 4 aa0000 "modern: 21 and 24 keep the colours"
expect_pixel underline.ans.png 4 4 000000 "DOS reading: 4 resets the colours"
# Every number applies, an empty one is 0; DOS: the list ends at ";;".
expect_pixel modern/empty.ans.png 4 4 aa0000 "modern: 1, then 0, then 31: red, not bold"
expect_pixel empty.ans.png 4 4 ffffff "DOS reading: bold white, the list ended at ;;"
# 22 is normal intensity, 49 the default background; DOS: 22 resets.
expect_pixel modern/normal.ans.png 4 4 00aa00 "modern: 22 takes bold away"
expect_pixel modern/normal.ans.png 13 4 000000 "modern: 49 is the default background"
expect_pixel normal.ans.png 4 4 aaaaaa "DOS reading: 22 resets the colours"
# 38;5;N takes its number with it (5 is not blink); 95 is a bright colour.
expect_pixel modern/numbered.ans.png 4 4 aa00aa "modern: 38;5;5 is colour 5, magenta"
expect_pixel modern/numbered.ans.png 13 4 0000aa "modern: the 5 of 38;5;5 does not reset"
expect_pixel numbered.ans.png 13 4 000000 "DOS reading: 38 and 5 reset the colours"
expect_pixel modern/bright.ans.png 4 4 ff55ff "modern: 95 is bright magenta"
expect_pixel bright.ans.png 4 4 aaaaaa "DOS reading: 95 resets the foreground"
# The SAUCE width, letter spacing and font name.
expect_size modern/wide.ans.png "1188 16" "modern: the SAUCE width of 132 columns"
expect_size wide.ans.png "720 16" "DOS reading: 80 columns whatever SAUCE says"
expect_size modern/eight.ans.png "640 16" "modern: letter spacing 01 asks for 8-dot cells"
expect_size modern/nine.ans.png "720 16" "modern: letter spacing 10 asks for 9-dot cells"
expect_size eight.ans.png "720 16" "DOS reading: 9-dot cells whatever SAUCE says"
expect_size modern/vga50.ans.png "720 8" "modern: the font IBM VGA50 is the 8x8 font"
expect_size modern/ega.ans.png "720 16" "modern: a font we do not have keeps 8x16"
expect_size vga50.ans.png "720 16" "DOS reading: the 8x16 font whatever SAUCE says"
"$render" --ansi=utf9 blink.ans 2>err.txt
[ $? = 2 ] && grep -q "^kolbrin-render: --ansi must be dos or modern, not 'utf9'$" err.txt ||
    fail "a reading it does not know: $(cat err.txt)"

scenario_end render_modern
