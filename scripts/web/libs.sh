#!/usr/bin/env bash
# The C libraries the web build links, compiled with emcc from Debian's own source packages
# (emscripten's "ports" would download them from elsewhere):
#   scripts/web/libs.sh PREFIX
# leaves PREFIX/include and PREFIX/lib/lib*.a: giflib, libpng, libjpeg-turbo (its turbojpeg
# library) and libimagequant (pictures), zlib and libarchive
# (packs: ZIP, LHA, RAR, 7z, tar and gzip; the filters that need bzip2, xz, lzma or zstd
# are left out), libvterm (the screen of child programs, which the page cannot start, but
# the machine is built with it), and libtermkey's header only (the host options know the
# terminal back-end's limits). The versions are the ones Debian ships. A private apt configuration
# (its own sources list with one deb-src entry and its own package lists, under PREFIX)
# fetches them, so the machine's apt set-up is never touched. Does nothing when PREFIX
# already holds them.
set -euo pipefail
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
libs=(gif vterm z archive png turbojpeg imagequant)
done_already=1
for lib in "${libs[@]}"; do [ -f "$prefix/lib/lib$lib.a" ] || done_already=0; done
[ -f "$prefix/include/termkey.h" ] || done_already=0
[ "$done_already" = 1 ] && exit 0

work="$prefix/src"
apt_dir="$prefix/apt"
mkdir -p "$work" "$apt_dir/lists/partial" "$prefix/include" "$prefix/lib"
# The suite the machine's own packages come from.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mirror=${KOLBRIN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
    >"$apt_dir/sources.list"
apt_private=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
if [ ! -f "$apt_dir/updated" ]; then
    mkdir -p "$apt_dir/cache/archives/partial"
    apt-get "${apt_private[@]}" -q update
    touch "$apt_dir/updated"
fi

fetch() {  # fetch SOURCE-PACKAGE: unpacks it under $work, prints its directory
    local package=$1
    local found
    found=$(find "$work" -maxdepth 1 -type d -name "$package-*" | head -1)
    if [ -z "$found" ]; then
        (cd "$work" && apt-get "${apt_private[@]}" -q source --download-only "$package" >&2 &&
            dpkg-source --no-check -x "$package"_*.dsc >&2)
        found=$(find "$work" -maxdepth 1 -type d -name "$package-*" | head -1)
    fi
    echo "$found"
}

compile() {  # compile LIB OUTDIR CFLAGS... -- SOURCES...: an archive of the objects
    local lib=$1 out=$2
    shift 2
    local flags=()
    while [ "$1" != "--" ]; do flags+=("$1"); shift; done
    shift
    mkdir -p "$out"
    # Eight compilers at a time, each given "-o OBJECT SOURCE".
    for source in "$@"; do
        echo "$out/$(basename "${source%.c}").o $source"
    done | xargs -P "${KOLBRIN_WEB_JOBS:-8}" -L 1 emcc -O2 "${flags[@]}" -c -o
    rm -f "$prefix/lib/lib$lib.a"
    emar rcs "$prefix/lib/lib$lib.a" "$out"/*.o
}

gif=$(fetch giflib)
compile gif "$work/gif-objects" -I"$gif" -- \
    "$gif"/dgif_lib.c "$gif"/egif_lib.c "$gif"/gifalloc.c "$gif"/gif_err.c "$gif"/gif_hash.c \
    "$gif"/openbsd-reallocarray.c "$gif"/quantize.c
cp "$gif/gif_lib.h" "$prefix/include/"

vterm=$(fetch libvterm)
# The release carries its encoding tables already made (src/encoding/*.inc).
compile vterm "$work/vterm-objects" -std=c99 -I"$vterm/include" -I"$vterm/src" -- \
    "$vterm"/src/*.c
cp "$vterm"/include/*.h "$prefix/include/"
zlib=$(fetch zlib)
compile z "$work/z-objects" -DHAVE_UNISTD_H -- \
    "$zlib"/adler32.c "$zlib"/compress.c "$zlib"/crc32.c "$zlib"/deflate.c "$zlib"/infback.c \
    "$zlib"/inffast.c "$zlib"/inflate.c "$zlib"/inftrees.c "$zlib"/trees.c "$zlib"/uncompr.c \
    "$zlib"/zutil.c "$zlib"/gzclose.c "$zlib"/gzlib.c "$zlib"/gzread.c "$zlib"/gzwrite.c
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

archive=$(fetch libarchive)
mkdir -p "$work/archive-config"
cp "$(dirname "$0")/archive_config.h" "$work/archive-config/config.h"
compile archive "$work/archive-objects" -DHAVE_CONFIG_H -I"$work/archive-config" \
    -I"$prefix/include" -- $(ls "$archive"/libarchive/*.c | grep -v -E 'windows|_test')
cp "$archive/libarchive/archive.h" "$archive/libarchive/archive_entry.h" "$prefix/include/"

png=$(fetch libpng1.6)
cp "$png/scripts/pnglibconf.h.prebuilt" "$prefix/include/pnglibconf.h"
compile png "$work/png-objects" -I"$prefix/include" -- \
    "$png"/png.c "$png"/pngerror.c "$png"/pngget.c "$png"/pngmem.c "$png"/pngpread.c \
    "$png"/pngread.c "$png"/pngrio.c "$png"/pngrtran.c "$png"/pngrutil.c "$png"/pngset.c \
    "$png"/pngtrans.c "$png"/pngwio.c "$png"/pngwrite.c "$png"/pngwtran.c "$png"/pngwutil.c
cp "$png/png.h" "$png/pngconf.h" "$prefix/include/"

quant=$(fetch libimagequant)
compile imagequant "$work/imagequant-objects" -std=c99 -DNDEBUG -- \
    "$quant"/libimagequant.c "$quant"/blur.c "$quant"/kmeans.c "$quant"/mediancut.c \
    "$quant"/mempool.c "$quant"/nearest.c "$quant"/pam.c
cp "$quant/libimagequant.h" "$prefix/include/"

# libjpeg-turbo through its own CMake build (a few checks; no SIMD in WebAssembly). Its
# size_t check answers nonsense under emcc, so the answer is given.
jpeg=$(fetch libjpeg-turbo)
if [ ! -f "$prefix/lib/libturbojpeg.a" ]; then
    emcmake cmake -S "$jpeg" -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DWITH_SIMD=0 -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DWITH_TURBOJPEG=1 -DWITH_JAVA=0 \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 >/dev/null
    cmake --build "$work/jpeg-build" --target turbojpeg-static -j"${KOLBRIN_WEB_JOBS:-8}"
    cp "$work/jpeg-build/libturbojpeg.a" "$prefix/lib/"
    cp "$jpeg/turbojpeg.h" "$prefix/include/"
fi

termkey=$(fetch libtermkey)
cp "$termkey/termkey.h" "$prefix/include/"
echo "web-libs: the C libraries are built for the web in $prefix"
