#!/usr/bin/env bash
# The scrolling pages' font is made from its drawings: the committed data is exactly what
# tools/scrollfont makes of tools/scrollfont/glyphs.txt, and a bad sheet is refused.
source "$(dirname "$0")/common.bash"
scenario_start scrollfont "$1" "$2"
source_dir=$(cd "$scenarios/../.." && pwd)

"$build/scrollfont" "$source_dir/tools/scrollfont/glyphs.txt" "$work/font.cpp" "$work/preview.png" ||
    fail "the tool refused the committed sheet"
cmp -s "$work/font.cpp" "$source_dir/data/scroll_font.cpp" ||
    fail "data/scroll_font.cpp is not what the sheet makes (run build/scrollfont again)"
eval "$(png_stats "$work/preview.png")"
[ "$width" = 960 ] && [ "$lit" -gt 10000 ] || fail "the preview is empty (${width}x$height, $lit lit)"

# A glyph too wide for its cell, and a sheet with a glyph missing, are refused.
sed '0,/^##\.\.\.\.\.##$/s//##......##/' "$source_dir/tools/scrollfont/glyphs.txt" > "$work/wide.txt"
! "$build/scrollfont" "$work/wide.txt" "$work/wide.cpp" 2> "$work/err.txt" || fail "a wide row was accepted"
grep -q "no wider than 9" "$work/err.txt" || fail "no message for the wide row: $(cat "$work/err.txt")"
sed "/^'Q' 10$/,/^'R' 10$/{/^'R' 10$/!d}" "$source_dir/tools/scrollfont/glyphs.txt" > "$work/short.txt"
! "$build/scrollfont" "$work/short.txt" "$work/short.cpp" 2> /dev/null || fail "a sheet without Q was accepted"

scenario_end scrollfont
