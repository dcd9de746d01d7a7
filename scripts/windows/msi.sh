#!/usr/bin/env bash
# Builds the Windows installer count-<version>-win64.msi from a game folder with wixl: the
# source packaging/windows/count.wxs, the product's identity in count-product.wxi (which the
# Windows build writes from the project's settings) and a fragment listing every file of the
# folder, generated from the folder itself, so that whatever lies in it is installed and removed.
# The installer's actions on the settings file, count-setup.dll, and the Start menu's texts,
# count-menu.wxi, come from the build folder beside count-product.wxi.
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
# The installer's own actions on the machine's settings file, built beside count-product.wxi.
settings_dll=$(dirname "$product")/count-setup.dll
if [ ! -f "$settings_dll" ]; then
    echo "No count-setup.dll beside $product" >&2
    exit 1
fi

# The string resources of count.exe that name the game in the Start menu and describe it.
menu=$(dirname "$product")/count-menu.wxi
menu_resource() { sed -nE "s/.*<\?define Menu${1}Resource = \"([0-9]+)\"\?>.*/\1/p" "$menu" 2>/dev/null; }
name_id=$(menu_resource Name)
description_id=$(menu_resource Description)
if [ -z "$name_id" ] || [ -z "$description_id" ]; then
    echo "No count-menu.wxi beside $product with the resource numbers of the Start menu's texts" >&2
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
(cd "$stage" && wixl --arch x64 -D Win64=yes -D StageDir=. -D SettingsDll="$(realpath --relative-to="$stage" "$settings_dll")" \
    -I "$(dirname "$product")" \
    -I "$root/packaging/windows" -o "$msi" "$root/packaging/windows/count.wxs" "$fragment")
# The public properties for schools and INSTALLDIR reach the actions that run with the
# installer's rights also where Windows raised a user's install to them (wixl writes only its
# own upgrade properties there).
secure=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^SecureCustomProperties\t//p')
msibuild "$msi" -q "UPDATE \`Property\` SET \`Value\` = '${secure:+$secure;}INSTALLDIR;KIOSK;FULLSCREEN;MUTE;THEME;LIMIT' WHERE \`Property\` = 'SecureCustomProperties'"
# The folder installed to is kept under the root of the scope installed for, which the
# Registry table writes as -1 and wixl does not.
msibuild "$msi" -q "UPDATE \`Registry\` SET \`Root\` = -1 WHERE \`Registry\` = 'InstallDirValue'"
# The Start menu's name and description in the user's display language (Windows Installer 4.0
# and later, Windows Vista and later): count.exe's own string resources, which the shell loads
# as "@<count.exe>,-<number>" in that language; wixl writes only the English Name and
# Description, which older systems show.
msibuild "$msi" -q "UPDATE \`Shortcut\` SET \`DisplayResourceDLL\` = '[#count.exe]', \`DisplayResourceId\` = $name_id, \`DescriptionResourceDLL\` = '[#count.exe]', \`DescriptionResourceId\` = $description_id WHERE \`Shortcut\` = 'StartMenuShortcut'"
echo "Built $msi"
