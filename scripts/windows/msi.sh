#!/usr/bin/env bash
# Builds the Windows installer count-<version>-win64.msi from a game folder with wixl: the
# source packaging/windows/count.wxs, the product's identity in count-product.wxi (which the
# Windows build writes from the project's settings) and a fragment listing every file of the
# folder, generated from the folder itself, so that whatever lies in it is installed and removed.
# Usage: msi.sh <game folder> <folder holding count-product.wxi> <output folder>
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ne 3 ]; then
    echo "Usage: msi.sh <game folder> <folder holding count-product.wxi> <output folder>" >&2
    exit 2
fi
stage=$(cd "$1" && pwd)
product=$(cd "$2" && pwd)/count-product.wxi
out=$(mkdir -p "$3" && cd "$3" && pwd)

bash "$root/scripts/install-deps.sh" wixl msitools

version=$(sed -nE 's/.*<\?define Version = "([^"]+)"\?>.*/\1/p' "$product")
if [ -z "$version" ]; then
    echo "No version in $product" >&2
    exit 1
fi
if [ ! -f "$stage/count.exe" ]; then
    echo "No count.exe in $stage" >&2
    exit 1
fi

fragment=$(mktemp --suffix=.wxs)
trap 'rm -f "$fragment"' EXIT
# count.exe is named in count.wxs itself, as the shortcut points at it.
(cd "$stage" && find . -type f ! -path ./count.exe | LC_ALL=C sort) |
    wixl-heat --prefix ./ --directory-ref INSTALLDIR --var var.StageDir \
        --component-group GameFiles --win64 >"$fragment"

msi=$out/count-$version-win64.msi
# wixl finds a source file by a path relative to the folder it runs in or an include folder.
(cd "$stage" && wixl --arch x64 -D Win64=yes -D StageDir=. -I "$(dirname "$product")" \
    -I "$root/packaging/windows" -o "$msi" "$root/packaging/windows/count.wxs" "$fragment")
echo "Built $msi"
