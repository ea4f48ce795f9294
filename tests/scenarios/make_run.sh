#!/usr/bin/env bash
# make run builds only the three programs and puts the example KOLBRIN.CNF beside kolbrin
# when none is there; the example configuration is read as documented.
source "$(dirname "$0")/common.bash"
scenario_start kolbrin "$1" "$2"
source_dir=$(cd "$scenarios/../.." && pwd)
example=$source_dir/docs/KOLBRIN.CNF

# What make run would build: the programs, not the tests.
plan=$(make -s -n -C "$source_dir" run BUILD="$work/plan")
grep -qx "cmake --build $work/plan --target kolbrin blaze vortex" <<<"$plan" ||
    fail "make run: not a build of the three programs: $plan"
grep -qx "cmake --build $work/plan" <<<"$plan" && fail "make run: builds everything"

# The run itself (the programs taken as built): no display, no terminal, so headless.
mkdir -p "$work/b"
cp "$build/kolbrin" "$work/b/"
env -u DISPLAY -u WAYLAND_DISPLAY make -s -C "$source_dir" -o programs run BUILD="$work/b" \
    </dev/null >"$work/out.txt" 2>&1 || fail "make run: status $?: $(tail -3 "$work/out.txt")"
cmp -s "$example" "$work/b/KOLBRIN.CNF" || fail "make run: the example was not put beside kolbrin"
[ -s "$work/b/kolbrin.png" ] || fail "make run: no picture of the browser"
# The browser ran on a copy of the samples in the build folder, made fresh for each run, so
# what a user deletes or writes there never touches the project's own files.
cmp -s "$source_dir/samples/KOLBRIN.ANS" "$work/b/samples/KOLBRIN.ANS" ||
    fail "make run: the samples were not copied beside the build"
touch "$work/b/samples/LEFTOVER.ANS"
# One that is there already stays.
echo "AutoScroll=NO" > "$work/b/KOLBRIN.CNF"
env -u DISPLAY -u WAYLAND_DISPLAY make -s -C "$source_dir" -o programs run BUILD="$work/b" \
    </dev/null >/dev/null 2>&1
[ "$(cat "$work/b/KOLBRIN.CNF")" = "AutoScroll=NO" ] || fail "make run: replaced a configuration"
[ -e "$work/b/samples/LEFTOVER.ANS" ] && fail "make run: the copy of the samples was not made afresh"

# The example: no line longer than the 79 characters read at a time, every setting line a
# key of the table, and with it a picture's SAUCE title and author show in the list.
awk 'length > 79 { print FNR; exit 1 }' "$example" || fail "example: a line over 79 characters"
keys='AutoScroll|VGABugFix|DebugMode|StatusBar|OruColor|EMS_Request|CRCCheck|EMS_Swap|SmoothScroll|SAUCEDetect|Alphabetize|TextStart|TextSlow|TextFast|AnsiReading|ComSpec|Extension|External|Include|Exclude|Function'
grep -v '^#' "$example" | grep -v '^$' | grep -Evq "^($keys)=" &&
    fail "example: a line that is no key: $(grep -v '^#' "$example" | grep -v '^$' | grep -Ev "^($keys)=")"
mkdir -p "$work/bin" "$work/art"
cp "$build/kolbrin" "$example" "$work/bin/"
cp "$source_dir/samples/KOLBRIN.ANS" "$source_dir/samples/ORBIT.ANM" "$work/art/"
printf 'wait 20\nsnapshot %s/list.png\nquit\n' "$work" > "$work/list.script"
(cd "$work/art" && "$work/bin/kolbrin" --display=headless --script="$work/list.script" >/dev/null 2>&1)
grep -q "kolbrin.ans │ Kolbrin team   │Kolbrin title" "$work/list.txt" ||
    fail "example: no SAUCE title: $(head -3 "$work/list.txt")"

scenario_end "make run"
