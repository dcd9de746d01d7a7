#!/usr/bin/env bash
# Builds the game as a web page with Debian's emscripten: SDL2, libjpeg-turbo, FreeType and
# SDL2_ttf and SDL2_mixer from Debian's source packages as static WebAssembly libraries (once
# per machine, in ~/.cache/count), then the game and its page (cmake/WebPage.cmake), into
# build-web/: index.html, count.js, count.wasm, the packs of pictures, sounds and fonts, the
# app's manifest and icons and its service worker (the page's files lie at the top of the
# folder; .work/ holds the build's own files).
# Usage: build.sh [build folder]   (default: build-web beside this repository's root)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$root/build-web}" && cd "${1:-$root/build-web}" && pwd)
work=$out/.work
toolchain=$root/cmake/emscripten.cmake
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# The libraries' source packages (libsdl2, libjpeg-turbo, freetype, libsdl2-ttf,
# libsdl2-mixer), each named by a binary package built from it, which tells apt's version.
library_packages=(libsdl2-dev libjpeg62-turbo-dev libfreetype-dev libsdl2-ttf-dev
    libsdl2-mixer-dev)

bash "$root/scripts/install-deps.sh" web

# shellcheck source=../lib/debian-sources.sh
source "$root/scripts/lib/debian-sources.sh"
# shellcheck source=../lib/build-cache.sh
source "$root/scripts/lib/build-cache.sh"

# Emscripten's configuration with the cache folder $1 for its system libraries; with $2 = True,
# frozen: only read, never built into.
write_emscripten_config() {
    sed -e '/^FROZEN_CACHE *=/d' /usr/share/emscripten/.emscripten
    echo
    echo "FROZEN_CACHE = $2"
    echo "CACHE = '$1'"
}

# Emscripten's own system libraries, which the libraries' and the game's builds link, each in
# the variants they use (a build that needs another one fails naming it: add it here). Debian's
# emscripten keeps its cache of them frozen in /usr/share, empty; they are built once per
# machine into a cache entry of their own, and read from there, frozen, by every build.
emscripten_libraries=(libc libc-debug libc-optz libcompiler_rt libc++ libc++-noexcept libc++abi
    libc++abi-noexcept libdlmalloc libstubs libstubs-debug libsockets libnoexit libhtml5 libGL
    libal struct_info)
make_emscripten_libraries() {
    local entry=$1
    write_emscripten_config "$entry" False >"$work/emscripten-build.config"
    EM_CONFIG=$work/emscripten-build.config python3 /usr/share/emscripten/embuilder.py build \
        "${emscripten_libraries[@]}" >"$entry/build.log" 2>&1 ||
        { tail -n 30 "$entry/build.log" >&2; return 1; }
    rm -rf "$entry/build" "$entry/cache.lock"
}
mkdir -p "$work"
# What builds before this cache kept in the build folder, and the Closure Compiler they fetched.
rm -rf "$work/emcache" "$work/prefix" "$work/sources" "$work/lib-build" "$work"/lib-build-*.log \
    "$work/closure"
build_cache_use emscripten "$(
    echo "emscripten $(dpkg-query -W -f='${Version}' emscripten)"
    echo "llvm $(dpkg-query -W -f='${Version}' clang-14 lld-14 llvm-14 binaryen 2>/dev/null | tr '\n' ' ')"
    sha256sum </usr/share/emscripten/.emscripten
    declare -f make_emscripten_libraries
    echo "${emscripten_libraries[*]}"
)" make_emscripten_libraries
# shellcheck disable=SC2154 # set by build_cache_use
write_emscripten_config "$build_cache_entry" True >"$work/emscripten.config.new"
mv "$work/emscripten.config.new" "$work/emscripten.config"
export EM_CONFIG=$work/emscripten.config
# Emscripten's JavaScript tools need Debian's acorn, which a node from elsewhere does not find.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# shellcheck source=../lib/sound-size.sh
source "$root/scripts/lib/sound-size.sh"

# Configures, builds and installs one CMake project into the prefix.
build_library() {
    build_static_library "$library_work" "$@"
}

build_libraries() {
    mkdir -p "$prefix"
    # SDL2's configure alone takes minutes (every check runs emscripten): the other libraries
    # build meanwhile.
    # Without the parts the game does not use (OpenGL, game controllers, the renderer, the
    # offscreen video driver and the like) the page has less code and script to load before it
    # shows anything.
    build_library sdl2 "$(source_dir "$sources" libsdl2)" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
        -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_RENDER=OFF -DSDL_OFFSCREEN=OFF &
    local sdl=$!
    build_library jpeg "$(source_dir "$sources" libjpeg-turbo)" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
    # FreeType with the TrueType modules only (scripts/web/freetype-modules.h): its CMake build
    # registers the modules its configuration header lists. Its options header, made from the
    # source's own, leaves out what the game's fonts do not hold: font variations, embedded and
    # colour bitmaps, colour layers, SVG glyphs, glyph names, the BDF table, Mac font files,
    # incremental loading and the naming table's raw strings.
    local freetype modules=$root/scripts/web/freetype-modules.h options
    freetype=$(source_dir "$sources" freetype)
    cmp -s "$modules" "$freetype/include/freetype/config/ftmodule.h" ||
        cp "$modules" "$freetype/include/freetype/config/ftmodule.h"
    options=$freetype/include/freetype/config/ftoption.h
    [ -f "$options.orig" ] || cp "$options" "$options.orig"
    local left_out="GX_VAR_SUPPORT|BDF|EMBEDDED_BITMAPS|COLOR_LAYERS|POSTSCRIPT_NAMES"
    left_out+="|ADOBE_GLYPH_LIST|MAC_FONTS|INCREMENTAL|SVG|SFNT_NAMES"
    sed -E "s@^#define ((TT|FT)_CONFIG_OPTION_($left_out))\$@/* #undef \\1 */@" \
        "$options.orig" >"$options.new"
    if cmp -s "$options.new" "$options"; then rm "$options.new"; else mv "$options.new" "$options"; fi
    library_inputs="$modules $options" build_library freetype "$freetype" \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
    wait "$sdl"
    # Built again with FreeType's configuration, whose headers it includes.
    library_inputs="$modules $options" build_library sdl2-ttf "$(source_dir "$sources" libsdl2-ttf)" \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    write_static_pc "$(source_dir "$sources" libsdl2-ttf)" SDL2_ttf freetype2 "$prefix"
    # WAV and Ogg Vorbis with the decoders SDL2_mixer carries itself; no other format.
    build_library sdl2-mixer "$(source_dir "$sources" libsdl2-mixer)" \
        -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
    write_static_pc "$(source_dir "$sources" libsdl2-mixer)" SDL2_mixer "" "$prefix"
}

build_game() {
    echo "== count.wasm"
    # A game's build configured with other libraries keeps their paths in its cache: it starts
    # again.
    if [ -f "$work/game/CMakeCache.txt" ] &&
        ! grep -qxF "COUNT_DEPS_PREFIX:UNINITIALIZED=$prefix" "$work/game/CMakeCache.txt"; then
        rm -rf "$work/game"
    fi
    cmake -S "$root" -B "$work/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCOUNT_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCOUNT_TESTS=OFF \
        -DCOUNT_BENCH=OFF -DCOUNT_WERROR="${WERROR:-OFF}" -DPKG_CONFIG_ARGN=--static \
        -DCOUNT_WEB_OUTPUT="$out" >"$work/game-configure.log" 2>&1 ||
        { cat "$work/game-configure.log" >&2; return 1; }
    cmake --build "$work/game" -j "$jobs"
}

# The libraries, built once per machine for the source packages apt has now, into the prefix
# folder of a cache entry; their sources and build folders are removed again once they are in.
make_libraries() {
    local entry=$1
    prefix=$entry/prefix sources=$entry/sources library_work=$entry
    fetch_debian_sources "$sources" "${pinned_sources[@]}"
    build_libraries
    rm -rf "$sources" "$entry/lib-build"
}

started=$SECONDS
pinned_sources=()
for package in "${library_packages[@]}"; do
    pinned_sources+=("$(debian_source_version "$package")")
done
build_cache_use web-libraries "$(
    echo "emscripten system libraries $build_cache_entry"
    echo "${pinned_sources[*]}"
    cmake --version | head -n 1
    declare -f make_libraries build_libraries build_library build_static_library write_static_pc
    cat "$root/scripts/web/freetype-modules.h" "$toolchain" | sha256sum
)" make_libraries
prefix=$build_cache_entry/prefix
echo "Libraries ready in $((SECONDS - started)) s"
build_game
echo "Built the page in $out ($((SECONDS - started)) s)"
say_sound_size "the page" "$root/Dis/zvuk" "$out"/voice-*.pack
