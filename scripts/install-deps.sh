#!/usr/bin/env bash
# Installs the Debian packages that are not installed yet: with apt-get as root, through sudo
# otherwise, and names them when neither is possible.
# Usage: install-deps.sh [SET|PACKAGE]...   (default: test)
#   build      building and running the game
#   test       the same, and every test of `make test`
#   hardening  the same, and fuzzing with clang's libFuzzer and the leak check under valgrind
#   package    packing the Debian package
#   package-check  installing, starting and checking the package on a virtual display, and
#              Debian's package checker
#   art        redrawing the artwork with tools/art (`make art`)
#   sounds     making the game's sounds with tools/sound (`make sounds`)
#   web        building the web page (`make web`) and playing it in headless Chromium
# Any other word is taken as the name of one more package.
set -euo pipefail

# python3-fonttools and fonts-liberation2: the fonts built into the program are cut from
# Liberation at build time.
build_pkgs=(cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev libjpeg62-turbo-dev
    libfontconfig-dev libx11-dev libxrandr-dev fonts-liberation2 python3 python3-fonttools)
build_pkgs+=(libsdl2-mixer-dev)
display_pkgs=(xvfb xdotool imagemagick x11-utils x11-xserver-utils x11-xkb-utils openbox wmctrl)
# libxfixes-dev: the real-window suite's probe of the mouse cursor; libfuse3-dev and fuse3: its
# folder that stops answering.
test_pkgs=("${build_pkgs[@]}" libgtest-dev libbenchmark-dev libxtst-dev "${display_pkgs[@]}"
    libxfixes-dev libfuse3-dev fuse3)
# Fonts that hold Chinese characters and emoji, for the error box's text in any script.
test_pkgs+=(fonts-wqy-microhei fonts-symbola)

wanted=()
[ $# -eq 0 ] && set -- test
for word in "$@"; do
    case "$word" in
    build) wanted+=("${build_pkgs[@]}") ;;
    test) wanted+=("${test_pkgs[@]}") ;;
    hardening) wanted+=("${test_pkgs[@]}" clang-14 libclang-rt-14-dev valgrind) ;;
    package) wanted+=(dpkg-dev file) ;;
    package-check) wanted+=(dpkg-dev file "${display_pkgs[@]}" desktop-file-utils appstream lintian) ;;
    # brotli: the page's compressed copies; librsvg2-bin: its icons, from the game's SVG one.
    web) wanted+=(cmake make pkg-config dpkg-dev xz-utils emscripten fonts-liberation2 chromium
        python3 python3-websocket python3-fonttools imagemagick brotli librsvg2-bin) ;;
    art) wanted+=(cmake make g++ pkg-config libcairo2-dev libjpeg62-turbo-dev fonts-liberation2) ;;
    sounds) wanted+=(sox libsox-fmt-base festival festvox-ru festvox-us-slt-hts festvox-italp16k
        festvox-czech-dita festvox-suopuhe-lj festvox-ca-ona-hts espeak-ng) ;;
    *) wanted+=("$word") ;;
    esac
done

missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
# Through env, since sudo does not pass the caller's environment on.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
