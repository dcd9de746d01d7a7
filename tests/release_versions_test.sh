#!/usr/bin/env bash
# The game's version is written in one place, the project() line of CMakeLists.txt, and every
# place a user or a package manager reads it must say the same: the latest release of
# CHANGELOG.md, the AppStream metadata's latest release, the Debian package's changelog and
# version, count.exe's version information and the Windows installer's ProductVersion. The
# dates of the release agree too. Reads the files the build wrote from their templates.
# Usage: release_versions_test.sh <source folder> <build folder>
set -euo pipefail
source_dir=$1
build_dir=$2
failures=0

check() {
    local what=$1 got=$2 wanted=$3
    if [ "$got" = "$wanted" ]; then
        echo "PASS: $what: $got"
    else
        echo "FAIL: $what is \"$got\", not \"$wanted\""
        failures=$((failures + 1))
    fi
}

# The first match of the extended regular expression $2 in the file $1, as its first group.
first() {
    sed -nE "s/$2/\1/p" "$1" | head -n1
}

version=$(first "$source_dir/CMakeLists.txt" '^project\(count VERSION ([0-9]+\.[0-9]+\.[0-9]+).*')
[ -n "$version" ] || { echo "FAIL: no version in the project() line of CMakeLists.txt"; exit 1; }
echo "project(): $version"

heading=$(grep -m1 -E '^## \[[0-9]' "$source_dir/CHANGELOG.md" || true)
check "CHANGELOG.md's latest release" "$(sed -nE 's/^## \[([^]]*)\].*/\1/p' <<<"$heading")" "$version"
date=$(sed -nE 's/^## \[[^]]*\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})$/\1/p' <<<"$heading")
[ -n "$date" ] || { echo "FAIL: CHANGELOG.md's latest release has no date: $heading"; exit 1; }

metainfo=$(ls "$build_dir"/packaging/*.metainfo.xml)
check "AppStream's latest release" \
    "$(first "$metainfo" '.*<release version="([^"]*)".*')" "$version"
check "AppStream's latest release date" "$(first "$metainfo" '.*<release [^>]*date="([^"]*)".*')" "$date"

changelog=$build_dir/packaging/changelog.Debian
check "the Debian changelog's version" "$(first "$changelog" '^count \(([^)-]*)-[^)]*\).*')" "$version"
check "the Debian changelog's date" \
    "$(date -u -d "$(first "$changelog" '^ -- .*>  (.*)$')" +%F)" "$date"
check "the Debian package's version" \
    "$(first "$build_dir/CPackConfig.cmake" '^set\(CPACK_DEBIAN_PACKAGE_VERSION "([^"-]*)-.*')" "$version"
check "the manual page's version" "$(first "$build_dir/packaging/count.6" '^\.TH .* "count ([^"]*)".*')" \
    "$version"

rc=$build_dir/count.rc
windows_version="$(tr . , <<<"$version"),0"
check "count.exe's FILEVERSION" "$(first "$rc" '^FILEVERSION (.*)$')" "$windows_version"
check "count.exe's PRODUCTVERSION" "$(first "$rc" '^PRODUCTVERSION (.*)$')" "$windows_version"
check "count.exe's FileVersion text" "$(first "$rc" '.*VALUE "FileVersion", "([^"]*)".*')" "$version"
check "count.exe's ProductVersion text" "$(first "$rc" '.*VALUE "ProductVersion", "([^"]*)".*')" \
    "$version"

# The installer's ProductVersion is the Version of its Product element, a literal or a
# variable defined in count-product.wxi.
product_version=$(tr '\n' ' ' <"$source_dir/packaging/windows/count.wxs" |
    sed -nE 's/.*<Product [^>]*Version="([^"]*)".*/\1/p')
if [[ $product_version =~ ^\$\(var\.([A-Za-z]+)\)$ ]]; then
    product_version=$(first "$build_dir/count-product.wxi" ".*<\?define ${BASH_REMATCH[1]} = \"([^\"]*)\"\?>.*")
fi
check "the Windows installer's ProductVersion" "$product_version" "$version"

if [ "$failures" -gt 0 ]; then
    echo "$failures place(s) disagree with the version $version of project() in CMakeLists.txt"
    exit 1
fi
echo "every place says $version"
