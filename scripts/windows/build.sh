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
    dpkg-dev xz-utils fonts-liberation2

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Adding a source entry to apt needs root: run this as root or install sudo." >&2
        exit 1
    fi
}

# The unpacked source folder of a Debian source package, empty when it is not there yet.
source_dir() {
    local dir
    for dir in "$sources/$1"-[0-9]*/; do
        [ -d "$dir" ] && echo "${dir%/}" && return
    done
}

# apt-get source needs deb-src entries. They are derived from the machine's own deb entries,
# written to a file of their own and removed again when the script ends.
src_entry=""
remove_src_entry() {
    if [ -n "$src_entry" ]; then
        as_root rm -f "$src_entry"
    fi
}
trap remove_src_entry EXIT
trap 'exit 130' INT TERM HUP

add_src_entry() {
    local parts=/etc/apt/sources.list.d
    local text
    if grep -Eqs '^(Types:.*[[:space:]]deb-src|deb-src[[:space:]])' /etc/apt/sources.list "$parts"/*.list "$parts"/*.sources; then
        return
    fi
    if [ -f "$parts/debian.sources" ]; then
        text=$(sed -E 's/^Types:.*/Types: deb-src/' "$parts/debian.sources")
        src_entry=$parts/count-windows-src.sources
    elif grep -Eqs '^deb[[:space:]]' /etc/apt/sources.list; then
        text=$(grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^deb([[:space:]])/deb-src\1/')
        src_entry=$parts/count-windows-src.list
    else
        echo "No Debian package source found in /etc/apt to derive a deb-src entry from." >&2
        exit 1
    fi
    echo "Adding deb-src entries in $src_entry for the time of this build"
    printf '%s\n' "$text" | as_root tee "$src_entry" >/dev/null
    as_root apt-get update -qq
}

fetch_sources() {
    local wanted=() pkg
    for pkg in "${source_packages[@]}"; do
        [ -n "$(source_dir "$pkg")" ] || wanted+=("$pkg")
    done
    [ ${#wanted[@]} -eq 0 ] && return
    add_src_entry
    mkdir -p "$sources"
    (cd "$sources" && apt-get source -qq "${wanted[@]}")
    remove_src_entry
    src_entry=""
}

# Configures, builds and installs one CMake project into the prefix, once.
build_library() {
    local name=$1 dir=$2
    shift 2
    local stamp=$prefix/.built-$name
    [ -f "$stamp" ] && return
    echo "== $name"
    cmake -S "$dir" -B "$out/lib-build/$name" -G "Unix Makefiles" -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCOUNT_DEPS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$out/lib-build-$name.log"
    cmake --build "$out/lib-build/$name" -j "$jobs" >>"$out/lib-build-$name.log"
    cmake --install "$out/lib-build/$name" >>"$out/lib-build-$name.log"
    touch "$stamp"
}

build_libraries() {
    mkdir -p "$prefix"
    build_library sdl2 "$(source_dir libsdl2)" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
    build_library jpeg "$(source_dir libjpeg-turbo)" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
        -DREQUIRE_SIMD=ON
    build_library freetype "$(source_dir freetype)" \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
    build_library sdl2-ttf "$(source_dir libsdl2-ttf)" \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    write_sdl2_ttf_pc "$(source_dir libsdl2-ttf)"
    build_sdl2_mixer
}

# SDL2_mixer with only the decoders the game plays: its own WAV reader and the stb_vorbis it
# carries for Ogg Vorbis, so that it needs no other library.
build_sdl2_mixer() {
    local dir version
    dir=$(source_dir libsdl2-mixer)
    build_library sdl2-mixer "$dir" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
    [ -f "$prefix/lib/pkgconfig/SDL2_mixer.pc" ] && return
    # As for SDL2_ttf, the static library gets the pkg-config file of a shared one.
    version=$(basename "$dir" | sed -E 's/^libsdl2-mixer-([0-9.]+).*/\1/')
    sed -e "s|@prefix@|$prefix|" -e 's|@exec_prefix@|${prefix}|' \
        -e 's|@libdir@|${exec_prefix}/lib|' -e 's|@includedir@|${prefix}/include|' \
        -e "s|@VERSION@|$version|" -e 's|@SDL_VERSION@|2.0.9|' \
        -e 's|@PC_REQUIRES@||' -e 's|@PC_LIBS@||' \
        "$dir/SDL2_mixer.pc.in" >"$prefix/lib/pkgconfig/SDL2_mixer.pc"
}

# SDL2_ttf's CMake build writes its pkg-config file only for a shared library; the static
# one gets the same file, with FreeType as its private requirement.
write_sdl2_ttf_pc() {
    local dir=$1 version
    version=$(basename "$dir" | sed -E 's/^libsdl2-ttf-([0-9.]+).*/\1/')
    sed -e "s|@prefix@|$prefix|" -e 's|@exec_prefix@|${prefix}|' \
        -e 's|@libdir@|${exec_prefix}/lib|' -e 's|@includedir@|${prefix}/include|' \
        -e "s|@VERSION@|$version|" -e 's|@SDL_VERSION@|2.0.10|' \
        -e 's|@PC_REQUIRES@|freetype2|' -e 's|@PC_LIBS@||' \
        "$dir/SDL2_ttf.pc.in" >"$prefix/lib/pkgconfig/SDL2_ttf.pc"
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
    (cd "$out/stage" && zip -qr -X "$out/count-win64.zip" count)
    echo "Built $out/count-win64.zip"
}

fetch_sources
started=$SECONDS
build_libraries
echo "Libraries ready in $((SECONDS - started)) s"
build_game
pack
bash "$root/scripts/windows/msi.sh" "$out/stage/count" "$out/game" "$out"
