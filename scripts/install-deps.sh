#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need.
# Usage: install-deps.sh [build|test|hardening]   (default: test)
set -euo pipefail

build_pkgs=(cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev libjpeg62-turbo-dev
    libfontconfig-dev fonts-liberation2)
test_pkgs=(libgtest-dev xvfb xdotool imagemagick x11-utils libbenchmark-dev)

case "${1:-test}" in
build) wanted=("${build_pkgs[@]}") ;;
test) wanted=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
# Fuzzing with clang's libFuzzer, and the leak check under valgrind.
hardening) wanted=("${build_pkgs[@]}" "${test_pkgs[@]}" clang-14 libclang-rt-14-dev valgrind) ;;
*)
    echo "usage: $0 [build|test]" >&2
    exit 2
    ;;
esac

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
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
