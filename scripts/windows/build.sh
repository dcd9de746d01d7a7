#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows with mingw-w64: SDL2, libjpeg-turbo, FreeType, SDL2_ttf
# and SDL2_mixer from Debian's source packages as static libraries, then a static count.exe,
# packed with its pictures, fonts, licences and a README for parents into count-win64.zip, and
# the same folder as the installer count-<version>-win64.msi beside it. The libraries are built
# once per machine into the build cache (scripts/lib/build-cache.sh), keyed by what they are
# built from, and build-windows/prefix links to them.
# Usage: build.sh [build folder]   (default: build-windows beside this repository's root)
# COUNT_HOMEPAGE_URL in the environment names the game's home page in the installer and in
# count.exe's version information (none when it is empty or unset).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$root/build-windows}" && cd "${1:-$root/build-windows}" && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc 2>/dev/null || echo 2)
# A binary package of each source package the libraries are built from: apt names the source
# and its version from it.
library_packages=(libsdl2-dev libjpeg62-turbo-dev libfreetype-dev libsdl2-ttf-dev
    libsdl2-mixer-dev)
# The cross compilers and tools the libraries are built with.
toolchain_packages=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nasm cmake make pkg-config)
liberation=/usr/share/fonts/truetype/liberation2
liberation_faces=(LiberationSerif-Regular LiberationSerif-Bold LiberationSans-Regular
    LiberationSans-Bold)

bash "$root/scripts/install-deps.sh" "${toolchain_packages[@]}" zip dpkg-dev xz-utils \
    fonts-liberation2 python3 python3-fonttools

# shellcheck source=../lib/debian-sources.sh
source "$root/scripts/lib/debian-sources.sh"
# shellcheck source=../lib/build-cache.sh
source "$root/scripts/lib/build-cache.sh"
# shellcheck source=../lib/sound-size.sh
source "$root/scripts/lib/sound-size.sh"

# Fetches the source packages, in the versions pinned, into $1/sources, builds every library
# into $1/prefix, and removes the sources and build folders again; the logs of the builds stay
# in $1.
make_libraries() {
    local work=$1 sources=$1/sources
    prefix=$1/prefix
    mkdir -p "$prefix"
    fetch_debian_sources "$sources" "${pinned_sources[@]}"
    build_static_library "$work" sdl2 "$(source_dir "$sources" libsdl2)" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
    build_static_library "$work" jpeg "$(source_dir "$sources" libjpeg-turbo)" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
        -DREQUIRE_SIMD=ON
    build_static_library "$work" freetype "$(source_dir "$sources" freetype)" \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
    build_static_library "$work" sdl2-ttf "$(source_dir "$sources" libsdl2-ttf)" \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    write_static_pc "$(source_dir "$sources" libsdl2-ttf)" SDL2_ttf freetype2 "$prefix"
    # SDL2_mixer with only the decoders the game plays: its own WAV reader and the stb_vorbis
    # it carries for Ogg Vorbis, so that it needs no other library.
    build_static_library "$work" sdl2-mixer "$(source_dir "$sources" libsdl2-mixer)" \
        -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
    [ -f "$prefix/lib/pkgconfig/SDL2_mixer.pc" ] ||
        write_static_pc "$(source_dir "$sources" libsdl2-mixer)" SDL2_mixer "" "$prefix" 2.0.9
    rm -rf "$sources" "$work/lib-build"
}

build_game() {
    echo "== count.exe"
    cmake -S "$root" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCOUNT_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCOUNT_TESTS=OFF \
        -DCOUNT_WERROR="${WERROR:-OFF}" -DCOUNT_HOMEPAGE_URL="${COUNT_HOMEPAGE_URL:-}" \
        -DPKG_CONFIG_ARGN=--static \
        -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc -static-libstdc++"
    cmake --build "$out/game" -j "$jobs"
    x86_64-w64-mingw32-strip "$out/game/count.exe" "$out/game/count-setup.dll"
}

pack() {
    local stage=$out/stage/count
    rm -rf "$out/stage" "$out/count-win64.zip"
    mkdir -p "$stage/fonts"
    cp "$out/game/count.exe" "$stage/"
    cp -r "$root/Dis" "$stage/"
    local face
    for face in "${liberation_faces[@]}"; do
        cp "$liberation/$face.ttf" "$stage/fonts/"
    done
    cp /usr/share/doc/fonts-liberation2/copyright "$stage/fonts/LICENSE.txt"
    # Text files with Windows line ends, so that every Notepad shows their lines.
    sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
    sed 's/$/\r/' "$root/packaging/windows/README.txt" >"$stage/README.txt"
    mkdir -p "$stage/examples"
    sed 's/$/\r/' "$root/packaging/count.conf" >"$stage/examples/count.conf"
    (cd "$out/stage" && zip -qr -X "$out/count-win64.zip" count)
    echo "Built $out/count-win64.zip"
    say_sound_size "the zip" "$stage/Dis/zvuk" "$out/count-win64.zip"
}

started=$SECONDS
pinned_sources=()
for package in "${library_packages[@]}"; do
    pinned_sources+=("$(debian_source_version "$package")")
done
# The entry is named by what the libraries are built from: the source packages' versions, the
# steps and configure arguments above (as bash prints the functions, without their comments),
# the toolchain file and the versions of the cross compilers and tools.
build_cache_use windows-libraries "$(
    echo "${pinned_sources[*]}"
    declare -f make_libraries build_static_library write_static_pc
    sha256sum <"$toolchain"
    dpkg-query -W -f='${Package} ${Version}\n' "${toolchain_packages[@]}"
    x86_64-w64-mingw32-gcc-posix --version | head -n 1
)" make_libraries
# The game's build, and the upgrade check's build of the older version, find the libraries at
# $out/prefix. A build folder from before the cache held them itself: they go.
if [ -d "$out/prefix" ] && [ ! -L "$out/prefix" ]; then
    rm -rf "$out/prefix" "$out/lib-build" "$out/sources" "$out"/lib-build-*.log
fi
# The game's build folders keep the paths of the libraries they were configured with: libraries
# of another entry mean configuring them anew.
# shellcheck disable=SC2154 # set by build_cache_use
if [ "$(readlink "$out/prefix" 2>/dev/null)" != "$build_cache_entry/prefix" ]; then
    rm -rf "$out/game" "$out/game-older"
    ln -sfn "$build_cache_entry/prefix" "$out/prefix"
fi
prefix=$out/prefix
echo "Libraries ready in $((SECONDS - started)) s"
build_game
pack
bash "$root/scripts/windows/msi.sh" "$out/stage/count" "$out/game" "$out"
