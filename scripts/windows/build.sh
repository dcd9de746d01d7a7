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
# Each source package, with a binary package of it whose version apt names the source's.
source_packages=(libsdl2:libsdl2-dev libjpeg-turbo:libjpeg62-turbo-dev freetype:libfreetype-dev
    libsdl2-ttf:libsdl2-ttf-dev libsdl2-mixer:libsdl2-mixer-dev)
# The cross compilers and tools the libraries are built with.
toolchain_packages=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nasm cmake make pkg-config)
liberation=/usr/share/fonts/truetype/liberation2
liberation_faces=(LiberationSerif-Regular LiberationSerif-Bold LiberationSans-Regular
    LiberationSans-Bold)

bash "$root/scripts/install-deps.sh" "${toolchain_packages[@]}" zip dpkg-dev xz-utils \
    fonts-liberation2

# shellcheck source=../lib/debian-sources.sh
source "$root/scripts/lib/debian-sources.sh"
# shellcheck source=../lib/build-cache.sh
source "$root/scripts/lib/build-cache.sh"

# Fetches the source packages into $1/sources, builds every library into $1/prefix with its
# build folders in $1/work, and removes the sources and build folders again.
build_libraries() {
    local work=$1/work sources=$1/work/sources entry pkg version
    prefix=$1/prefix
    mkdir -p "$prefix"
    local names=()
    for entry in "${source_packages[@]}"; do names+=("${entry%%:*}"); done
    fetch_debian_sources "$sources" "${names[@]}"
    # The sources must be the versions the cache entry is named by.
    for entry in "${source_packages[@]}"; do
        pkg=${entry%%:*}
        version=$(debian_source_version "${entry#*:}")
        if [ ! -f "$sources/${pkg}_${version#*:}.dsc" ]; then
            echo "apt-get source fetched $(cd "$sources" && ls "$pkg"_*.dsc), not" \
                "${pkg}_${version#*:}.dsc: the lists of apt are out of date (apt-get update)" >&2
            return 1
        fi
    done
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
    # Only the installed libraries stay; the logs of their builds are kept beside them.
    mkdir -p "$1/logs"
    mv "$work"/lib-build-*.log "$1/logs/"
    rm -rf "$work"
}

# What the libraries are built from: the source packages' versions, the steps and configure
# arguments above (as bash prints the functions, without their comments), the toolchain file
# and the versions of the compilers and tools.
libraries_key() {
    local entry
    echo "count's static Windows libraries"
    for entry in "${source_packages[@]}"; do
        echo "source ${entry%%:*} $(debian_source_version "${entry#*:}")"
    done
    declare -f build_libraries build_static_library write_static_pc
    echo "toolchain file $(sha256sum <"$toolchain" | cut -d' ' -f1)"
    dpkg-query -W -f='${Package} ${Version}\n' "${toolchain_packages[@]}"
    x86_64-w64-mingw32-gcc-posix --version | head -n1
}

build_game() {
    echo "== count.exe"
    cmake -S "$root" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCOUNT_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCOUNT_TESTS=OFF \
        -DCOUNT_WERROR="${WERROR:-OFF}" -DCOUNT_HOMEPAGE_URL="${COUNT_HOMEPAGE_URL:-}" \
        -DPKG_CONFIG_ARGN=--static \
        -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc -static-libstdc++"
    cmake --build "$out/game" -j "$jobs"
    x86_64-w64-mingw32-strip "$out/game/count.exe"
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
}

started=$SECONDS
key=$(libraries_key)
build_cache_entry windows-libraries "$key" build_libraries
# The game's build, and the upgrade check's older build, find the libraries at $out/prefix. A
# build folder from before the cache held them itself: they go.
if [ -d "$out/prefix" ] && [ ! -L "$out/prefix" ]; then
    rm -rf "$out/prefix" "$out/lib-build" "$out/sources" "$out"/lib-build-*.log
fi
ln -sfn "$BUILD_CACHE_ENTRY/prefix" "$out/prefix"
prefix=$out/prefix
echo "Libraries ready in $((SECONDS - started)) s: $BUILD_CACHE_ENTRY"
build_game
pack
bash "$root/scripts/windows/msi.sh" "$out/stage/count" "$out/game" "$out"
