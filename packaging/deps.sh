#!/usr/bin/env bash
# Installs the Debian packages that packing the game (`package`) or checking the package
# (`check`) needs, as install-deps.sh does for building.
set -euo pipefail

case "${1:-package}" in
package) wanted=(dpkg-dev file) ;;
check) wanted=(dpkg-dev file xvfb xdotool imagemagick x11-utils desktop-file-utils appstream) ;;
*)
    echo "usage: $0 [package|check]" >&2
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
    echo "Install these Debian packages as root: apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
