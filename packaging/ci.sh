#!/usr/bin/env bash
# Builds the Debian package twice, as a publisher would with a home page and a maintainer of
# their own and as the project does by default with neither, and checks each: Debian's package
# checker finds nothing to report, the AppStream metadata validates, and the package names the
# addresses it was given and no other. Then it checks the default one the way a user meets it:
# the manual page and the icons are in it, the desktop entry validates, apt installs it, the
# menu command starts the game from another folder and shows the main menu, Exit ends it
# cleanly, and apt removes every file again. CHECK_HOMEPAGE=<address> builds the first with
# that home page and fetches its addresses (the default example's are not fetched).
# Runs as root (or with sudo) on Debian; installs what it needs itself.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
source tests/lib/window.sh

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

fail() {
    echo "packaging check failed: $*" >&2
    exit 1
}

bash scripts/install-deps.sh package-check

# The web and mail addresses the package names, one a line: in its control fields, the
# copyright, the AppStream metadata, the desktop entry, the manual page and the Debian changelog.
addresses_in() {
    local deb=$1 unpacked=$2
    {
        dpkg-deb --field "$deb"
        cat "$unpacked"/usr/share/doc/count/copyright "$unpacked"/usr/share/metainfo/*.xml \
            "$unpacked"/usr/share/applications/*.desktop
        zcat "$unpacked"/usr/share/man/man6/count.6.gz "$unpacked"/usr/share/doc/count/changelog.Debian.gz
    } | grep -oE 'https?://[^][ <>"()]+|[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+' | LC_ALL=C sort -u
}

# Builds the package with the home page $1 (none when empty) and the maintainer $2 (the
# build's default when empty), and checks what needs no installing: Debian's checker finds
# nothing to report, the metadata validates, and the package names exactly the addresses it
# was given and none other. Sets deb to the package's path.
package_and_check() {
    local homepage=$1 maintainer=$2 unpacked expected
    echo "== package with the home page \"$homepage\" and the maintainer \"${maintainer:-the default}\""
    # Settings not given go back to the build's defaults.
    [ ! -f "$build/CMakeCache.txt" ] || cmake -U COUNT_HOMEPAGE_URL -U COUNT_MAINTAINER "$build" >/dev/null
    if [ -n "$maintainer" ]; then
        make package BUILD="$build" WERROR=ON HOMEPAGE="$homepage" MAINTAINER="$maintainer"
    else
        make package BUILD="$build" WERROR=ON HOMEPAGE="$homepage"
    fi
    local debs=("$build"/count_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "expected one package in $build, found: ${debs[*]}"
    fi
    deb="$(realpath "${debs[0]}")"
    echo "== package $deb"
    dpkg-deb --info "$deb"

    echo "== Debian's package checker"
    # Nothing at all to report: the notes kept on purpose are overridden, each with its reason,
    # in packaging/lintian-overrides.
    lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"
    echo "lintian: no error, warning, note or pedantic remark"

    echo "== desktop entry and AppStream metadata"
    desktop-file-validate packaging/count.desktop
    if [ -z "$homepage" ]; then
        # With the network check: the metadata names no address it could fetch.
        appstreamcli validate --pedantic "$build"/packaging/*.metainfo.xml
    elif [ -n "${CHECK_HOMEPAGE:-}" ]; then
        appstreamcli validate --pedantic "$build"/packaging/*.metainfo.xml
    else
        echo "(the home page $homepage is an example: its addresses are not fetched;" \
            "CHECK_HOMEPAGE=<the real one> fetches them)"
        appstreamcli validate --pedantic --no-net "$build"/packaging/*.metainfo.xml
    fi

    unpacked=$(mktemp -d)
    dpkg-deb --extract "$deb" "$unpacked"
    expected="https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    # The fonts' licence is quoted as Debian's fonts-liberation2 states it, addresses and all.
    expected+=$'\n'$(awk '/^License: SIL-OFL-1.1$/ { on = 1; next } on && /^$/ { exit } on' \
        /usr/share/doc/fonts-liberation2/copyright | grep -oE 'https?://[^][ <>"()]+' || true)
    expected+=$'\n'$(dpkg-deb --field "$deb" Maintainer | sed -E 's/.*<(.*)>.*/\1/')
    if [ -n "$homepage" ]; then
        expected+=$'\n'"$homepage"$'\n'"$homepage/screenshots/menu.png"
        expected+=$'\n'"$homepage/screenshots/task.png"$'\n'"$homepage/screenshots/reward.png"
        [ "$(dpkg-deb --field "$deb" Homepage)" = "$homepage" ] ||
            fail "the package's Homepage is \"$(dpkg-deb --field "$deb" Homepage)\", not $homepage"
        grep -qxF "Source: $homepage" "$unpacked/usr/share/doc/count/copyright" ||
            fail "the copyright names no Source: $homepage"
        LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$unpacked/usr/share/man/man6/count.6.gz" 2>/dev/null |
            sed -n '/^SEE ALSO/,/^COPYRIGHT/p' | grep -qF "$homepage" ||
            fail "the manual page's SEE ALSO does not name $homepage"
    fi
    if [ -n "$maintainer" ]; then
        [ "$(dpkg-deb --field "$deb" Maintainer)" = "$maintainer" ] ||
            fail "the package's Maintainer is \"$(dpkg-deb --field "$deb" Maintainer)\", not $maintainer"
    fi
    local found
    found=$(addresses_in "$deb" "$unpacked")
    if [ "$found" != "$(LC_ALL=C sort -u <<<"$expected")" ]; then
        fail "the package names other addresses than it was given:"$'\n'"$(diff <(LC_ALL=C sort -u <<<"$expected") - <<<"$found")"
    fi
    echo "the package names only the addresses it was given: $(tr '\n' ' ' <<<"$found")"
    rm -rf "$unpacked"
}

# As a publisher builds it (an example home page and maintainer), then as the project builds it
# by default, with no home page and a maintainer who names nobody: the second is installed.
package_and_check "${CHECK_HOMEPAGE:-https://count.example.org/game}" "Jane Packager <jane@example.org>"
package_and_check "" ""

# Every library the game links must come from a package it depends on, or apt would install
# it on a machine that lacks one (this machine has the build packages already).
depends="$(dpkg-deb --field "$deb" Depends)"
depends_names="$(sed 's/[,|]/\n/g; s/^ *//; s/\n */\n/g' <<<"$depends" | sed 's/[ (:].*//')"
unpacked="$(mktemp -d)"
dpkg-deb --extract "$deb" "$unpacked"
for library in $(readelf -d "$unpacked/usr/lib/count/count" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    owners="$(dpkg -S "*/$library" 2>/dev/null | sed 's/: \/.*//' | tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u)"
    covered=no
    for owner in $owners; do
        if grep -qxF "$owner" <<<"$depends_names"; then covered=yes; fi
    done
    [ "$covered" = yes ] || fail "$library (from ${owners:-no package}) is not in Depends: $depends"
done

# The command where Debian puts games, the manual page a user reads with `man count`, and the
# icons of every size up to the scalable one.
[ "$(readlink "$unpacked/usr/games/count")" = ../lib/count/count ] ||
    fail "usr/games/count does not link to ../lib/count/count"
for file in usr/share/man/man6/count.6.gz usr/share/icons/hicolor/scalable/apps/count.svg \
    usr/share/icons/hicolor/16x16/apps/count.png usr/share/icons/hicolor/256x256/apps/count.png \
    usr/share/doc/count/changelog.Debian.gz usr/share/doc/count/copyright \
    usr/share/doc/count/examples/count.conf; do
    [ -f "$unpacked/$file" ] || fail "the package has no $file"
done
manual="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
    "$unpacked/usr/share/man/man6/count.6.gz" 2>&1 >/dev/null)"
[ -z "$manual" ] || fail "the manual page does not read cleanly: $manual"
grep -q '<svg' "$unpacked/usr/share/icons/hicolor/scalable/apps/count.svg" ||
    fail "count.svg is not an SVG picture"
rm -rf "$unpacked"

echo "== install"
export DEBIAN_FRONTEND=noninteractive
# The menu command is found on the PATH a user's session has on Debian, /usr/games included.
case ":$PATH:" in
*:/usr/games:*) ;;
*) export PATH="$PATH:/usr/games" ;;
esac
"${as_root[@]}" apt-get install -y -q "$deb"
installed_files="$(mktemp)"
dpkg -L count >"$installed_files"
[ "$(readlink /usr/games/count)" = ../lib/count/count ] || fail "/usr/games/count does not link to ../lib/count/count"
[ "$(readlink /usr/lib/count/Dis)" = ../../share/count/Dis ] || fail "/usr/lib/count/Dis does not link to ../../share/count/Dis"
grep -qx /usr/lib/count/Dis "$installed_files" || fail "the Dis link is not a file of the package"
grep -qx /usr/games/count "$installed_files" || fail "the command link is not a file of the package"

echo "== start the menu command under Xvfb"
desktop_file=/usr/share/applications/count.desktop
# The command without field codes such as %f, which this entry does not take anyway.
command_line="$(sed -n 's/^Exec=//p' "$desktop_file" | head -n1 | sed 's/ *%[a-zA-Z]//g')"
[ -n "$command_line" ] || fail "$desktop_file has no Exec line"
start_display -screen 0 1024x768x24 -fp built-ins
read -r -a command_words <<<"$command_line"
start_game /tmp "${command_words[@]}"
find_window || fail "no window of the game appeared"
expected_x=$(((SCREEN_WIDTH - WINDOW_WIDTH) / 2))
expected_y=$(((SCREEN_HEIGHT - WINDOW_HEIGHT) / 2))
[ "$WINDOW_X,$WINDOW_Y" = "$expected_x,$expected_y" ] ||
    fail "the main menu is at $WINDOW_X,$WINDOW_Y, not centred at $expected_x,$expected_y"
shot="$(realpath "$build")/packaged-menu.png"
# The balloons and the rainbow: background only, no control drawn over it, pixel for pixel.
if ! wait_until 10 shows menu /usr/share/count/Dis/main/main.jpg 500x220+150+130; then
    grab_window "$shot"
    fail "the main menu does not show main.jpg: $DIFFERENCE pixels differ (saved in $shot)"
fi
grab_window "$shot"
echo "the main menu shows main.jpg"

echo "== Exit"
load_geometry "$build"
click_at $MENU_EXIT_CLICK
wait_for_game_exit 10 || fail "the game is still running 10 s after Exit"
[ "$GAME_STATUS" -eq 0 ] || fail "the game ended with status $GAME_STATUS"
echo "the game ended with status 0"
stop_display

echo "== remove"
"${as_root[@]}" apt-get remove -y -q count
if dpkg-query -W -f='${Status}' count 2>/dev/null | grep -q "ok installed"; then
    fail "count is still installed"
fi
left=()
while IFS= read -r path; do
    # Shared folders such as /usr/share/icons stay; every file and link of ours must go.
    if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then left+=("$path"); fi
done <"$installed_files"
for folder in /usr/lib/count /usr/share/count /usr/share/doc/count; do
    [ -e "$folder" ] && left+=("$folder")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
rm -f "$installed_files"
echo "packaging check passed: $(basename "$deb") installs, runs from the menu command and removes cleanly"
