#!/usr/bin/env bash
# `make web`: Kolbrin, Blaze and Vortex for a web page, built with Debian's emscripten into a
# static site (docs/web.md):
#   scripts/web/build.sh NATIVE_BUILD SITE
# NATIVE_BUILD is the native build folder (its font tables are reused; the web objects go in
# NATIVE_BUILD/web); SITE gets index.html, the programs' .js and .wasm and the sample art.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
site=$(mkdir -p "$2" && cd "$2" && pwd)
objects="$native/web"
# emcc's optimiser runs on node and needs acorn, which Debian installs beside its other
# node modules, not where a node from elsewhere would look.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
command -v emcc >/dev/null || { echo "build-web: emcc is missing: run scripts/install-deps" >&2; exit 1; }

bash "$root/scripts/web/libs.sh" "$native/web-libs"
[ -f "$objects/build.ninja" ] ||
    emcmake cmake -S "$root" -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKOLBRIN_WEB_LIBS="$native/web-libs" -DKOLBRIN_NATIVE_BUILD="$native" >/dev/null
cmake --build "$objects" -j"${KOLBRIN_WEB_JOBS:-8}"

for program in kolbrin blaze vortex; do
    cp "$objects/$program.js" "$objects/$program.wasm" "$site/"
done
cp "$root"/host/web/page/* "$site/"
rm -rf "$site/art"
cp -r "$root/samples" "$site/art"
# The page fills drive C: from this list of the sample art.
(cd "$site/art" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$site/art.txt"
echo "build-web: the site is in $site"
