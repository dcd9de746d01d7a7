#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows with mingw-w64: SDL2, libjpeg-turbo, FreeType and
# SDL2_ttf from Debian's source packages as static libraries, then a static count.exe, packed
# with its pictures, fonts, licences and a README for parents into count-win64.zip, and the
# same folder as the installer count-<version>-win64.msi beside it.
# Usage: build.sh [build folder]   (default: build-windows beside this repository's root)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$root/build-windows}" && cd "${1:-$root/build-windows}" && pwd)
prefix=$out/prefix
sources=$out/sources
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc 2>/dev/null || echo 2)
source_packages=(libsdl2 libjpeg-turbo freetype libsdl2-ttf)
source_packages+=(libsdl2-mixer)
liberation=/usr/share/fonts/truetype/liberation2
liberation_faces=(LiberationSerif-Regular LiberationSerif-Bold LiberationSans-Regular
    LiberationSans-Bold)

bash "$root/scripts/install-deps.sh" gcc-mingw-w64-x86-64-posix \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nasm cmake make pkg-config zip \
    dpkg-dev xz-utils fonts-liberation2 python3 python3-fonttools

# shellcheck source=../lib/debian-sources.sh
source "$root/scripts/lib/debian-sources.sh"
# shellcheck source=../lib/sound-size.sh
source "$root/scripts/lib/sound-size.sh"

# Configures, builds and installs one CMake project into the prefix, once.
build_library() {
    build_static_library "$out" "$@"
}

build_libraries() {
    mkdir -p "$prefix"
    build_library sdl2 "$(source_dir "$sources" libsdl2)" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
    build_library jpeg "$(source_dir "$sources" libjpeg-turbo)" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
        -DREQUIRE_SIMD=ON
    build_library freetype "$(source_dir "$sources" freetype)" \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
    build_library sdl2-ttf "$(source_dir "$sources" libsdl2-ttf)" \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    write_static_pc "$(source_dir "$sources" libsdl2-ttf)" SDL2_ttf freetype2 "$prefix"
    build_sdl2_mixer
}

# SDL2_mixer with only the decoders the game plays: its own WAV reader and the stb_vorbis it
# carries for Ogg Vorbis, so that it needs no other library.
build_sdl2_mixer() {
    local dir
    dir=$(source_dir "$sources" libsdl2-mixer)
    build_library sdl2-mixer "$dir" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
    [ -f "$prefix/lib/pkgconfig/SDL2_mixer.pc" ] && return
    write_static_pc "$dir" SDL2_mixer "" "$prefix" 2.0.9
}

build_game() {
    echo "== count.exe"
    cmake -S "$root" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCOUNT_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCOUNT_TESTS=OFF \
        -DCOUNT_WERROR="${WERROR:-OFF}" -DPKG_CONFIG_ARGN=--static \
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
    say_sound_size "the zip" "$stage/Dis/zvuk" "$out/count-win64.zip"
}

fetch_debian_sources "$sources" "${source_packages[@]}"
started=$SECONDS
build_libraries
echo "Libraries ready in $((SECONDS - started)) s"
build_game
pack
bash "$root/scripts/windows/msi.sh" "$out/stage/count" "$out/game" "$out"
