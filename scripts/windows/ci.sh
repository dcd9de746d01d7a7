#!/usr/bin/env bash
# Builds count-win64.zip and the installer and plays one game with the zip under Wine on a
# virtual X display: main menu, Play, a wrong answer, the right one, the reward, a key, Exit,
# Exit; then, without the task background, the system's error box over the task screen. Then
# reads the installer's tables back, and installs it silently for the user and for the machine,
# each time over an installer of the version before, built from the game as that version;
# checks what the Start menu shows of the shortcut under several display languages, plays a
# game from its target, checks the entry under installed programs, removes it silently and
# checks that nothing it put there is left.
# The zip is unpacked into a folder with Cyrillic letters in its name, deeper than 260
# characters, and the game is started from another working directory. Prints PASS/FAIL lines;
# exits non-zero on any failure.
# Usage: ci.sh [build folder]   (default: build-windows beside this repository's root)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-windows}

bash "$root/scripts/windows/build.sh" "$out"
bash "$root/scripts/install-deps.sh" wine wine64 xvfb xdotool imagemagick unzip msitools libx11-dev \
    python3 fuse3 libfuse3-dev

zip=$(cd "$out" && pwd)/count-win64.zip
dis=$root/Dis
source "$root/tests/lib/window.sh"
load_geometry "$out/game"
work=$window_work
failures=0

export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Wine's server outlives the programs it ran; it goes before the display does.
stop_wine() {
    if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
}
at_exit stop_wine

pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- a virtual display and a fresh 64-bit Wine prefix --------------------------------------
start_display -screen 0 1024x768x24 -fp built-ins

mkdir -p "$WINEPREFIX"
started=$SECONDS
wineboot -i >/dev/null 2>&1
wineserver -w
# Unmanaged windows close at once; managed ones wait for a window manager that never comes.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# A font file where Windows keeps Times New Roman Bold, so that lookup is the one taken for
# the error word; the menu's "MS Sans Serif" still falls back to the fonts shipped in the zip.
cp /usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/timesbd.ttf"
echo "Wine prefix ready in $((SECONDS - started)) s"

# The zip is unpacked below a folder deeper than the 260 characters of the plain file calls of
# Windows, as on a deep school share: every picture and font is read through a longer path.
game_dir=$work/игра
while [ "$(python3 -c 'import sys; print(len(sys.argv[1]))' "Z:$game_dir/count")" -le 260 ]; do
    game_dir=$game_dir/папка-с-картинками
done
mkdir -p "$game_dir" "$work/elsewhere"
unzip -q "$zip" -d "$game_dir"
echo "The zip is unpacked $(python3 -c 'import sys; print(len(sys.argv[1]))' "Z:$game_dir\count") characters deep"

# --- screen checks -------------------------------------------------------------------------
# Wine draws through its own GDI, so the pictures are compared with a tolerance: a pixel
# counts as different when it is more than 10 % off.
export COMPARE_FUZZ=10

# Number of pixels of the rectangle w h x y (window coordinates) that differ noticeably
# between the last screenshot and a reference picture of the whole window.
differing_pixels() {
    count_differences screen "$1" "${2}x${3}+${4}+${5}"
    echo "$DIFFERENCE"
}

# The rectangle looks like the reference: fewer than 1 % of its pixels differ.
expect_same() {
    local what=$1 ref=$2 w=$3 h=$4 x=$5 y=$6 n
    n=$(differing_pixels "$ref" "$w" "$h" "$x" "$y")
    if [ "$n" -lt $((w * h / 100)) ]; then
        pass "$what ($n of $((w * h)) pixels differ)"
    else
        fail "$what ($n of $((w * h)) pixels differ)"
    fi
}

# Something is drawn over the reference in the rectangle: at least min pixels differ.
expect_drawn() {
    local what=$1 ref=$2 min=$3 w=$4 h=$5 x=$6 y=$7 n
    n=$(differing_pixels "$ref" "$w" "$h" "$x" "$y")
    if [ "$n" -ge "$min" ]; then
        pass "$what ($n pixels differ)"
    else
        fail "$what (only $n pixels differ)"
    fi
}

# The numbers W H X Y of an area WxH+X+Y, as the checks below take them.
numbers() {
    local area=${1//x/ }
    echo "${area//+/ }"
}

# Dark pixels (all channels below a quarter) in the rectangle of the last screenshot.
dark_pixels() {
    local w=$1 h=$2 x=$3 y=$4
    convert "$(shot_file screen)" -crop "${w}x${h}+${x}+${y}" +repage \
        -colorspace Gray -threshold 25% -negate -format '%[fx:round(mean*w*h)]' info:
}

# Whether the reward screen shows the first picture of the car theme.
reward_shown() {
    local n
    n=$(differing_pixels "$dis/avto/1.jpg" 800 600 0 0)
    [ "$n" -lt 4800 ]
}

# Takes screenshots until the rectangle w h x y shows the reference picture as expect_same
# counts it, for at most $1 seconds.
wait_for_same() {
    local timeout=$1 ref=$2 w=$3 h=$4 x=$5 y=$6
    wait_until "$timeout" same_now "$ref" "$w" "$h" "$x" "$y" || true
}

same_now() {
    shot screen && [ "$(differing_pixels "$@")" -lt $(($2 * $3 / 100)) ]
}

# --- the game ------------------------------------------------------------------------------
main_jpg=$dis/main/main.jpg
task_jpg=$dis/main/2.jpg

games_played=0
# One whole game with the count.exe $1, started from another working folder: main menu, Play,
# a wrong answer, the right one, the reward, a key, Exit, Exit.
play_game() {
    local exe=$1 started dark_before dark_during dark_after rewarded zone window capture heard
    local heard_s heard_peak
    echo "== a game with $exe"
    started=$SECONDS
    # What the game plays goes to a file through SDL's disk audio driver, to be heard at the end.
    games_played=$((games_played + 1))
    capture=$work/heard-$games_played.raw
    start_game "$work/elsewhere" env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:${capture//\//\\}" \
        wine "$exe"

    if find_window; then
        echo "Main menu window after $((SECONDS - started)) s: ${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}"
        pass "main menu window is shown at $WINDOW_X,$WINDOW_Y"
    else
        fail "no window of the game appeared"
        return 1
    fi

    wait_for_same 10 "$main_jpg" 500 200 250 130
    expect_same "main menu shows Dis/main/main.jpg" "$main_jpg" 500 200 250 130
    expect_drawn "credit line is written in the shipped font" "$main_jpg" 300 430 20 \
        "${CREDIT_LINE%,*}" "$((${CREDIT_LINE#*,} - 5))"

    click_at $PLAY_CLICK
    wait_for_same 10 "$task_jpg" $(numbers "$LOW_ZONES")
    expect_same "task screen shows Dis/main/2.jpg under the numbers" "$task_jpg" $(numbers "$LOW_ZONES")
    expect_drawn "objects are drawn on the task screen" "$task_jpg" 1000 $(numbers "$OBJECT_FIELD")
    dark_before=$(dark_pixels $(numbers "$ERROR_AREA"))

    # Answer zone 6 lies under the patch and is visible before a range is chosen: always wrong.
    word_shown() {
        shot screen && [ "$(dark_pixels $(numbers "$ERROR_AREA"))" -gt $((dark_before + 300)) ]
    }
    click_at ${ZONE_CLICKS[5]}
    wait_until 0.8 word_shown || true
    dark_during=$(dark_pixels $(numbers "$ERROR_AREA"))
    if [ "$dark_during" -gt $((dark_before + 300)) ]; then
        pass "a wrong answer writes the error word ($dark_before -> $dark_during dark pixels)"
    else
        fail "no error word after a wrong answer ($dark_before -> $dark_during dark pixels)"
    fi
    word_gone() {
        shot screen && [ "$(dark_pixels $(numbers "$ERROR_AREA"))" -le $((dark_before + 30)) ]
    }
    wait_until 3 word_gone || true
    dark_after=$(dark_pixels $(numbers "$ERROR_AREA"))
    if [ "$dark_after" -le $((dark_before + 30)) ]; then
        pass "the error word is gone after the pause ($dark_after dark pixels)"
    else
        fail "the error word stays after the pause ($dark_after dark pixels)"
    fi

    reward_now() {
        shot screen && reward_shown
    }
    rewarded=""
    for zone in 1 2 3 4 5; do
        click_at ${ZONE_CLICKS[zone - 1]}
        # A wrong number keeps the task screen for its 0.9 s pause, the right one opens the reward.
        if wait_until 2 reward_now; then
            rewarded=$zone
            break
        fi
    done
    if [ -n "$rewarded" ]; then
        pass "answer $rewarded opens the reward screen with Dis/avto/1.jpg"
    else
        fail "no answer from 1 to 5 opened the reward screen"
    fi

    # The key alone goes on: the clicks on the game gave it the keyboard, and a click on the
    # reward would go on by itself.
    press_key a
    wait_for_same 5 "$task_jpg" $(numbers "$LOW_ZONES")
    if reward_shown; then
        fail "a key leaves the reward screen open"
    else
        expect_same "a key goes back to the task screen" "$task_jpg" $(numbers "$LOW_ZONES")
    fi

    # F11 held down for 2 s changes the view once: Wine repeats a held key as Windows does.
    window="${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
    hold_key F11 2
    if [ "$SIZE_CHANGES" -eq 1 ] && [ "$HELD_SIZE" = 1024x768 ]; then
        pass "F11 held for 2 s changes the view once, to the whole screen"
    else
        fail "F11 held for 2 s: $SIZE_CHANGES changes of the window's size, $HELD_SIZE at the end"
    fi
    press_key F11
    if wait_until 3 window_size_is "$window"; then
        pass "F11 again brings back the window"
    else
        fail "F11 again: the window is ${WINDOW_WIDTH}x${WINDOW_HEIGHT}, not $window"
    fi
    read_window_geometry "$WINDOW_ID" || true

    click_at $TASK_EXIT_CLICK
    wait_for_same 5 "$main_jpg" 500 200 250 130
    expect_same "Exit on the task screen shows the main menu again" "$main_jpg" 500 200 250 130
    click_at $MENU_EXIT_CLICK

    if ! wait_for_game_exit 10; then
        fail "the game is still running 10 s after Exit"
    elif [ "$GAME_STATUS" -eq 0 ]; then
        pass "Exit on the main menu ends the game with status 0 after $((SECONDS - started)) s"
    else
        fail "the game ended with status $GAME_STATUS"
    fi
    # Each answer said its number and a sound after it: the capture holds that much sound, loud.
    heard=$(
        python3 - "$capture" <<'HEARD'
import array, sys
try:
    samples = array.array("h", open(sys.argv[1], "rb").read())
except OSError:
    samples = array.array("h")
loud = sum(1 for i in range(0, len(samples), 2) if abs(samples[i]) > 1000)
print("%.2f %d" % (loud / 44100, max(map(abs, samples), default=0)))
HEARD
    )
    read -r heard_s heard_peak <<<"$heard"
    if awk -v s="$heard_s" -v p="$heard_peak" 'BEGIN { exit !(s >= 0.3 && p >= 8000) }'; then
        pass "the game spoke through SDL's disk audio driver ($heard_s s of sound, peak $heard_peak)"
    else
        fail "the game was not heard ($heard_s s of sound, peak $heard_peak)"
    fi
}

play_game "$game_dir/count/count.exe" || true

# --- the language of the spoken numbers: the user's preferred display language ------------
# Wine takes the user's display language from LANG. With --lang=xx, which has no voice, the
# game says on standard error which language it speaks instead: Windows' first preferred one.
# The game lies under a plain path here, as Wine converts paths through that locale's
# character set, which a machine without the locale installed has only for ASCII.
unzip -q "$zip" -d "$work/plain"
spoken_language() {
    local locale=$1 code=$2 said=$work/language-stderr
    : >"$said"
    start_game "$work/elsewhere" env LANG="$locale" LC_ALL="$locale" SDL_AUDIODRIVER=dummy \
        wine "$work/plain/count/count.exe" --lang=xx 2>"$said"
    if wait_until 20 grep -q 'speaking' "$said"; then
        if grep -q "speaking \"$code\"" "$said"; then
            pass "under $locale, --lang=xx speaks $code: $(grep -a 'speaking' "$said")"
        else
            fail "under $locale, not $code: $(grep -a 'speaking' "$said")"
        fi
    else
        fail "under $locale, --lang=xx said nothing of the language in 20 s"
    fi
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait_for_game_exit 10 || true
    wineserver -k 2>/dev/null || true
}
spoken_language uk_UA.UTF-8 uk
spoken_language de_DE.UTF-8 de

# --- a missing picture: the system's own box over the task screen ------------------------
# Without the task background the task screen is plain grey with its Exit button; Windows' box
# lies over its middle, and Enter closes it.
broken_dir=$work/broken
cp -r "$game_dir/count" "$broken_dir"
rm "$broken_dir/Dis/main/2.jpg"
grey=$work/grey.png
convert -size 800x600 xc:'rgb(240,240,240)' "$grey"
box_over_task() {
    shot screen && [ "$(differing_pixels "$grey" 200 200 0 0)" -lt 400 ] &&
        [ "$(differing_pixels "$grey" 300 80 250 260)" -gt 1000 ]
}
plain_task() {
    shot screen && [ "$(differing_pixels "$grey" 600 400 0 0)" -lt 2400 ]
}
start_game "$work/elsewhere" wine "$broken_dir/count.exe"
if ! find_window; then
    fail "without 2.jpg: no window of the game appeared"
else
    wait_for_same 10 "$main_jpg" 500 200 250 130
    click_at $PLAY_CLICK
    if wait_until 10 box_over_task; then
        pass "without 2.jpg: the system's box shows over the task screen"
        press_key Return
        if wait_until 5 plain_task; then
            pass "Enter closes the box and the task screen is on top"
        else
            fail "after Enter the task screen is not on top"
        fi
    else
        fail "without 2.jpg: no box over the task screen"
    fi
    click_at $TASK_EXIT_CLICK
    wait_for_same 5 "$main_jpg" 500 200 250 130
    click_at $MENU_EXIT_CLICK
    if wait_for_game_exit 10 && [ "$GAME_STATUS" -eq 0 ]; then
        pass "without 2.jpg: both Exits end the game with status 0"
    else
        fail "without 2.jpg: the game did not end with status 0 (${GAME_STATUS:-still running})"
    fi
fi

# --- a share that stops answering: the system's box in a few seconds, the game goes on -------
# The menu's folder lies on a FUSE folder whose reads never return (tests/hang_fs.c), as a
# school share that has gone: the read of the menu's picture gives up with the system's box
# after about 3 s, and Enter closes it over a game that goes on. Skipped without FUSE.
silent_mount=$work/main-silent
end_share() { fusermount3 -u -z "$silent_mount" 2>/dev/null || true; }
silent_share() {
    local silent_dir=$work/silent-share shown=$work/main-shown fs_pid
    # shellcheck disable=SC2046 # the compiler's options, one word each
    if [ ! -w /dev/fuse ] || ! command -v fusermount3 >/dev/null ||
        ! cc -o "$work/hang_fs" "$root/tests/hang_fs.c" $(pkg-config --cflags --libs fuse3) \
            2>/dev/null; then
        echo "SKIP: no FUSE here to make a share that does not answer"
        return 0
    fi
    cp -r "$game_dir/count" "$silent_dir"
    mkdir -p "$shown" "$silent_mount"
    mv "$silent_dir/Dis/main"/* "$shown/"
    rmdir "$silent_dir/Dis/main"
    ln -s "$silent_mount" "$silent_dir/Dis/main"
    "$work/hang_fs" "$shown" "$silent_mount" >/dev/null 2>&1 &
    fs_pid=$!
    track_process "$fs_pid"
    at_exit end_share
    if ! wait_until 5 test -e "$silent_mount/main.jpg"; then
        fail "the silent share is mounted"
        return 1
    fi
    # The pointer off the window: the game before left it on the menu's Exit, where this
    # window opens too, and Exit lit under it reads its picture from the silent share as well:
    # a second box, rightly naming exup.bmp, then followed the first whenever the window saw the
    # pointer there before the first box came.
    xdotool mousemove 0 0
    start_game "$work/elsewhere" wine "$silent_dir/count.exe"
    if ! find_window; then
        fail "with a silent share: no window of the game appeared"
        return 1
    fi
    two_windows() { [ "$(game_window_count)" -ge 2 ]; }
    one_window() { [ "$(game_window_count)" -eq 1 ]; }
    if wait_until 8 two_windows; then
        pass "the menu's folder on a silent share: the system's box $WAITED_MS ms after the window"
        press_key Return
        if wait_until 3 one_window; then
            pass "Enter closes the box and the game's window goes on"
        else
            fail "after Enter: $(game_window_count) windows of the game"
        fi
    else
        fail "the menu's folder on a silent share: no box 8 s after the window"
    fi
    # The read still waits in the share; it ends with the share, and the game with it.
    kill -KILL "$fs_pid" 2>/dev/null || true
    end_share
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait_for_game_exit 10 || true
}
silent_share || true

# --- the installer: its tables ------------------------------------------------------------
# The values the installer must carry, from the project's settings.
product_wxi=$(cd "$out" && pwd)/game/count-product.wxi
defined() { sed -nE "s/.*<\?define $1 = \"([^\"]*)\"\?>.*/\1/p" "$product_wxi"; }
version=$(defined Version)
product_code={$(defined ProductCode)}
upgrade_code={$(defined UpgradeCode)}
publisher=$(defined Publisher)
# The game's home page (COUNT_HOMEPAGE_URL), empty where it has none.
homepage=$(defined Homepage)
msi=$(cd "$out" && pwd)/count-$version-win64.msi
stage=$(cd "$out" && pwd)/stage/count

# The value of column $3 in the row whose first column is $2 of the table file $1 of msidump.
table_value() {
    awk -F '\t' -v key="$2" -v col="$3" 'NR > 3 && $1 == key { sub(/\r$/, ""); print $col }' "$1"
}
expect_equal() {
    local what=$1 got=$2 wanted=$3
    if [ "$got" = "$wanted" ]; then
        pass "$what: $got"
    else
        fail "$what: \"$got\", not \"$wanted\""
    fi
}

echo "== the tables of $msi"
tables=$work/tables
mkdir -p "$tables"
# msidump writes the data of binary columns below the folder it runs in.
(cd "$tables" && msidump --tables --streams --directory . "$msi" >/dev/null)
expect_equal "installer version" "$(table_value "$tables/Property.idt" ProductVersion 2)" "$version"
expect_equal "installer name" "$(table_value "$tables/Property.idt" ProductName 2)" Count
expect_equal "installer publisher" "$(table_value "$tables/Property.idt" Manufacturer 2)" "$publisher"
expect_equal "address under installed programs, the home page (none without one)" \
    "$(table_value "$tables/Property.idt" ARPURLINFOABOUT 2)" "$homepage"
expect_equal "support link under installed programs, the home page (none without one)" \
    "$(table_value "$tables/Property.idt" ARPHELPLINK 2)" "$homepage"
expect_equal "product code" "$(table_value "$tables/Property.idt" ProductCode 2)" "$product_code"
expect_equal "upgrade code" "$(table_value "$tables/Property.idt" UpgradeCode 2)" "$upgrade_code"
expect_equal "icon under installed programs" "$(table_value "$tables/Property.idt" ARPPRODUCTICON 2)" count.ico
if cmp -s "$tables/_Streams/Icon.count.ico" "$root/packaging/windows/count.ico"; then
    pass "the installer's icon is the game's icon"
else
    fail "the installer's icon is not packaging/windows/count.ico"
fi
expect_equal "Start-menu shortcut: folder, target, icon" \
    "$(awk -F '\t' 'NR > 3 { sub(/\r$/, ""); print $2, $5, $9 }' "$tables/Shortcut.idt")" \
    "ProgramMenuFolder [#count.exe] count.ico"
# Its name and description in the user's display language: string resources of the file it
# starts, by their numbers, which the Start menu's check below resolves.
read -r menu_resources menu_name_id menu_description_id < <(awk -F '\t' 'NR > 3 {
    sub(/\r$/, ""); print ($13 == $5 && $15 == $5 ? "target" : $13 "," $15), $14, $16 }' \
    "$tables/Shortcut.idt")
if [ "$menu_resources" = target ] && [[ "$menu_name_id" =~ ^[0-9]+$ ]] &&
    [[ "$menu_description_id" =~ ^[0-9]+$ ]]; then
    pass "Start-menu shortcut: its name and description are the string resources $menu_name_id and $menu_description_id of its target"
else
    fail "Start-menu shortcut: name and description resources \"$menu_resources\" \"$menu_name_id\" \"$menu_description_id\", not two numbers of the target"
    menu_name_id=""
fi
# A newer version replaces an older one: every earlier version of the upgrade code is found
# and removed before the files are installed.
expect_equal "older versions to remove" \
    "$(awk -F '\t' -v code="$upgrade_code" '{ sub(/\r$/, "") }
        NR > 3 && $1 == code && $3 != "" { print $3, $5, $7 }' "$tables/Upgrade.idt")" \
    "$version 1 WIX_UPGRADE_DETECTED"
remove_at=$(table_value "$tables/InstallExecuteSequence.idt" RemoveExistingProducts 3)
files_at=$(table_value "$tables/InstallExecuteSequence.idt" InstallFiles 3)
if [ -n "$remove_at" ] && [ "$remove_at" -lt "$files_at" ]; then
    pass "the older version goes before the files are installed ($remove_at < $files_at)"
else
    fail "no removal of the older version before InstallFiles (${remove_at:-none})"
fi
# Bit 3 of the word count: installing needs no administrator rights.
word_count=$(msiinfo suminfo "$msi" | sed -nE 's/^Source: ([0-9]+).*/\1/p')
if [ $((word_count & 8)) -ne 0 ]; then
    pass "installing needs no administrator rights (word count $word_count)"
else
    fail "installing asks for administrator rights (word count ${word_count:-missing})"
fi
extracted=$work/extracted
msiextract --directory "$extracted" "$msi" >/dev/null
if diff -r "$stage" "$extracted/Count" >"$work/extracted.diff"; then
    pass "the installer holds every file of the game folder, the same ($(find "$stage" -type f | wc -l) files)"
else
    fail "the installer's files differ from the game folder: $(head -3 "$work/extracted.diff")"
fi
# The same installer made with the other choice of home page, none or one (the game has none
# unless COUNT_HOMEPAGE_URL is given): both links name it, or neither is there.
other_homepage=https://count.example.org/game
[ -z "$homepage" ] || other_homepage=""
other=$work/other-homepage
mkdir -p "$other"
sed -E "s|(<\?define Homepage = \")[^\"]*(\"\?>)|\1$other_homepage\2|" "$product_wxi" \
    >"$other/count-product.wxi"
cp "$(dirname "$product_wxi")/count-setup.dll" "$(dirname "$product_wxi")/count-menu.wxi" "$other/"
bash "$root/scripts/windows/msi.sh" "$stage" "$other" "$other" >/dev/null
(cd "$other" && msidump --tables --directory . "count-$version-win64.msi" >/dev/null)
expect_equal "installer made with the home page \"$other_homepage\": both links" \
    "$(table_value "$other/Property.idt" ARPURLINFOABOUT 2) $(table_value "$other/Property.idt" ARPHELPLINK 2)" \
    "$other_homepage $other_homepage"
# The properties for schools: the actions on the settings file, from the DLL the installer
# carries, and the properties let through to them; the folder installed to remembered.
expect_equal "the settings actions and their entry points" \
    "$(awk -F '\t' 'NR > 3 && $3 == "SettingsDll" { sub(/\r$/, ""); print $1 "=" $4 }' \
        "$tables/CustomAction.idt" | LC_ALL=C sort | paste -sd ' ' -)" \
    "CheckSettings=CheckSettings RemoveSettings=RemoveSettings WriteSettings=WriteSettings"
if cmp -s "$tables/_Streams/Binary.SettingsDll" "$(dirname "$product_wxi")/count-setup.dll"; then
    pass "the installer carries count-setup.dll"
else
    fail "the installer does not carry count-setup.dll"
fi
expect_equal "properties let through to the actions" \
    "$(table_value "$tables/Property.idt" SecureCustomProperties 2 | tr ';' '\n' |
        grep -xE 'INSTALLDIR|KIOSK|FULLSCREEN|MUTE|THEME|LIMIT' | paste -sd ' ' -)" \
    "INSTALLDIR KIOSK FULLSCREEN MUTE THEME LIMIT"
expect_equal "the folder installed to, kept for the scope installed for" \
    "$(table_value "$tables/Registry.idt" InstallDirValue 2) $(table_value "$tables/Registry.idt" InstallDirValue 5)" \
    "-1 [INSTALLDIR]"

# --- the installer under Wine --------------------------------------------------------------
# What a fresh prefix holds: its files, and its registry keys once the server has written them.
snapshot() {
    wineserver -w
    (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 | LC_ALL=C sort) >"$1.files"
    cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | sed -nE 's/^(\[[^]]*\]).*/\1/p' |
        LC_ALL=C sort >"$1.keys"
}

# A GUID as the installer writes it in registry key names: each part's digits reversed, the
# last two parts byte by byte.
packed_guid() {
    python3 -c 'import sys, uuid
b = uuid.UUID(sys.argv[1]).hex.upper()
print(b[7::-1] + b[11:7:-1] + b[15:11:-1] + "".join(b[i + 1] + b[i] for i in range(16, 32, 2)))' "$1"
}

# Prints the value $2 of the uninstall entry of the product $1, per user or per machine.
uninstall_value() {
    local root
    for root in HKCU HKLM; do
        wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" \
            /v "$2" 2>/dev/null | tr -d '\r' | sed -nE "s/^ +$2 +REG_[A-Z_]+ +(.*)$/\1/p" |
            grep . && return
    done
    return 0
}

# Where a scope installs the game, as a Windows path.
install_folder() {
    if [ "$1" = machine ]; then
        echo 'C:\Program Files\Count'
    else
        echo "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')\\Programs\\Count"
    fi
}

# The shortcut in the Start menu of the user or of all users.
start_menu_shortcut() {
    local lnk
    for lnk in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Count.lnk \
        "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Count.lnk"; do
        [ -f "$lnk" ] && echo "$lnk" && return
    done
    return 0
}

# --- an older version to upgrade from --------------------------------------------------------
# The game built again as the version before this one, with CMake's project settings given that
# version (so its product code is that version's own, under the same upgrade code), and its
# folder holding one file more.
IFS=. read -r major minor patch <<<"$version"
if [ "$patch" -gt 0 ]; then
    older_version=$major.$minor.$((patch - 1))
elif [ "$minor" -gt 0 ]; then
    older_version=$major.$((minor - 1)).0
else
    older_version=$((major - 1)).0.0
fi
older=$work/older
older_game=$(cd "$out" && pwd)/game-older
echo "== count.exe as version $older_version"
cmake -S "$root" -B "$older_game" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCOUNT_DEPS_PREFIX="$(cd "$out" && pwd)/prefix" -DCMAKE_BUILD_TYPE=Release -DCOUNT_TESTS=OFF \
    -DPKG_CONFIG_ARGN=--static -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc -static-libstdc++" \
    -DCMAKE_PROJECT_count_INCLUDE="$root/scripts/windows/older-version.cmake" \
    -DCOUNT_OLDER_VERSION="$older_version" >"$work/older-game.log"
cmake --build "$older_game" -j "$(nproc)" --target count count_setup >>"$work/older-game.log"
x86_64-w64-mingw32-strip "$older_game/count.exe" "$older_game/count-setup.dll"
cp -r "$stage" "$older"
cp "$older_game/count.exe" "$older/count.exe"
echo "A file only the older version has." >"$older/old-version.txt"
older_code={$(sed -nE 's/.*<\?define ProductCode = "([^"]*)"\?>.*/\1/p' "$older_game/count-product.wxi")}
bash "$root/scripts/windows/msi.sh" "$older" "$older_game" "$work" >/dev/null
older_msi=$work/count-$older_version-win64.msi
# The version information of the older count.exe, in its UTF-16 text.
if python3 -c 'import re, sys
key, value = ("FileVersion\0", sys.argv[2] + "\0")
found = re.search(re.escape(key.encode("utf-16-le")) + b"(?:\0\0)*" + re.escape(value.encode("utf-16-le")),
                  open(sys.argv[1], "rb").read())
sys.exit(found is None)' "$older/count.exe" "$older_version"; then
    pass "the older count.exe says it is version $older_version"
else
    fail "the older count.exe does not say it is version $older_version"
fi
if [ "$older_code" != "$product_code" ] && [ "$older_code" != "{}" ]; then
    pass "version $older_version has a product code of its own: $older_code"
else
    fail "version $older_version has the product code $older_code"
fi
expect_equal "the older installer's version" \
    "$(msiinfo export "$older_msi" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')" \
    "$older_version"

# --- the Start menu's texts in the user's display language ---------------------------------
# A probe built like the game prints what Explorer shows of the shortcut: the name and the
# description the installer gives it as string resources, resolved in the user's display
# language, which Wine takes from LANG and LC_ALL.
menu_probe=$work/start_menu_names.exe
werror=()
[ "${WERROR:-OFF}" = ON ] && werror=(-Werror)
if ! x86_64-w64-mingw32-g++-posix -std=c++20 -municode -O2 -Wall -Wextra -Wpedantic -Wshadow \
    -Wconversion -Wno-sign-conversion "${werror[@]}" -static -o "$menu_probe" \
    "$root/tests/start_menu_names.cpp" -lshlwapi -lole32 -luuid 2>"$work/menu_probe.log"; then
    fail "tests/start_menu_names.cpp builds: $(head -3 "$work/menu_probe.log")"
    menu_name_id=""
fi

# The desktop entry's $1 (Name or Comment) in the language $2, the untagged English one where
# the entry has none in that language.
desktop_text() {
    local text
    text=$(sed -n "s/^$1\[$2\]=//p" "$root/packaging/count.desktop")
    [ -n "$text" ] || text=$(sed -n "s/^$1=//p" "$root/packaging/count.desktop")
    echo "$text"
}

# What the Start menu shows of the shortcut $1 to a user whose display language is the locale
# $2: sets MENU_SHOWN to "name | description" (or the probe's complaint) and MENU_LANGUAGE to
# the display language Wine took.
menu_shown() {
    local said
    said=$(LANG=$2 LC_ALL=$2 wine "$menu_probe" "$(winepath -w "$1" 2>/dev/null)" \
        "$menu_name_id" "$menu_description_id" 2>&1 | tr -d '\r')
    MENU_LANGUAGE=$(sed -n 's/^language: //p' <<<"$said")
    if grep -q '^name: ' <<<"$said"; then
        MENU_SHOWN="$(sed -n 's/^name: //p' <<<"$said") | $(sed -n 's/^description: //p' <<<"$said")"
    else
        MENU_SHOWN=$said
    fi
}

# The Start menu of the scope $1 names and describes the shortcut $2 with the desktop entry's
# texts in the user's display language: under full locales, by their language; in every
# language the entry has; in English where the game has no texts of the language.
menu_texts() {
    local scope=$1 lnk=$2 case locale tag tags wrong=()
    if [ -z "$menu_name_id" ]; then
        fail "$scope: the Start menu's texts: no string resources named, or no probe"
        return 1
    fi
    for case in de_DE.UTF-8:de uk_UA.UTF-8:uk en_US.UTF-8: pt_BR.UTF-8:pt ja_JP.UTF-8:; do
        locale=${case%%:*}
        tag=${case#*:}
        menu_shown "$lnk" "$locale"
        expect_equal "$scope: under $locale (display language $MENU_LANGUAGE), the Start menu shows" \
            "$MENU_SHOWN" "$(desktop_text Name "$tag") | $(desktop_text Comment "$tag")"
    done
    tags=$(sed -n 's/^Name\[\([^]]*\)\]=.*/\1/p' "$root/packaging/count.desktop")
    for tag in $tags; do
        menu_shown "$lnk" "$tag.UTF-8"
        [ "$MENU_SHOWN" = "$(desktop_text Name "$tag") | $(desktop_text Comment "$tag")" ] ||
            wrong+=("$tag (display language $MENU_LANGUAGE): $MENU_SHOWN;")
    done
    if [ ${#wrong[@]} -eq 0 ]; then
        pass "$scope: the Start menu shows the desktop entry's name and description in each of its $(wc -w <<<"$tags") languages"
    else
        fail "$scope: the Start menu's texts are not the desktop entry's in ${wrong[*]}"
    fi
}

# Installs, plays and removes the game for one scope: "user" (the default, no properties) or
# "machine" (ALLUSERS=1), checking the entry under installed programs, the shortcut and that
# removing it takes away all it put there and nothing of the parent's own.
install_cycle() {
    local scope=$1 properties=() folder unix_folder lnk target icon before=$work/before-$1 leftover
    [ "$scope" = machine ] && properties=(ALLUSERS=1)
    echo "== installing for the $scope: msiexec /i <msi> /qn ${properties[*]}, $older_version then $version"
    snapshot "$before"
    folder=$(install_folder "$scope")
    unix_folder=$(winepath -u "$folder" 2>/dev/null)

    if wine msiexec /i "$older_msi" /qn "${properties[@]}" &&
        [ "$(uninstall_value "$older_code" DisplayVersion)" = "$older_version" ] &&
        [ -f "$unix_folder/old-version.txt" ]; then
        pass "$scope: version $older_version is installed first"
    else
        fail "$scope: version $older_version did not install"
    fi
    if wine msiexec /i "$msi" /qn "${properties[@]}"; then
        pass "$scope: silent install over version $older_version ends with status 0"
    else
        fail "$scope: silent install failed"
        return 1
    fi
    if [ -z "$(uninstall_value "$older_code" DisplayName)" ] && [ ! -e "$unix_folder/old-version.txt" ]; then
        pass "$scope: version $version replaced version $older_version, its entry and its files"
    else
        fail "$scope: version $older_version stays beside version $version"
    fi
    if [ -f "$unix_folder/count.exe" ] && diff -r "$stage" "$unix_folder" >/dev/null; then
        pass "$scope: the game folder is installed in $folder"
    else
        fail "$scope: $folder does not hold the game folder"
    fi
    expect_equal "$scope: entry under installed programs" "$(uninstall_value "$product_code" DisplayName)" Count
    expect_equal "$scope: its version" "$(uninstall_value "$product_code" DisplayVersion)" "$version"
    expect_equal "$scope: its publisher" "$(uninstall_value "$product_code" Publisher)" "$publisher"
    expect_equal "$scope: its address" "$(uninstall_value "$product_code" URLInfoAbout)" "$homepage"
    expect_equal "$scope: its removal" "$(uninstall_value "$product_code" UninstallString)" \
        "MsiExec.exe /X$product_code"

    lnk=$(start_menu_shortcut)
    if [ -z "$lnk" ]; then
        fail "$scope: no Count shortcut in the Start menu"
    else
        target=$(python3 "$root/scripts/windows/shortcut.py" "$lnk" | sed -n 's/^target: //p')
        icon=$(python3 "$root/scripts/windows/shortcut.py" "$lnk" | sed -n 's/^icon: //p')
        expect_equal "$scope: the Start-menu shortcut starts" "$target" "$folder\\count.exe"
        if cmp -s "$(winepath -u "$icon" 2>/dev/null)" "$root/packaging/windows/count.ico"; then
            pass "$scope: the shortcut shows the game's icon ($icon)"
        else
            fail "$scope: the shortcut's icon $icon is not the game's"
        fi
        menu_texts "$scope" "$lnk" || true
        play_game "$target" || true
    fi

    # A parent's own picture in a theme folder stays when the game is removed.
    cp "$dis/avto/1.jpg" "$unix_folder/Dis/avto/13.jpg"
    echo "== removing for the $scope: msiexec /x $(basename "$msi") /qn ${properties[*]}"
    if wine msiexec /x "$msi" /qn "${properties[@]}"; then
        pass "$scope: silent removal ends with status 0"
    else
        fail "$scope: silent removal failed"
    fi
    if [ -n "$(uninstall_value "$product_code" DisplayName)" ]; then
        fail "$scope: the entry under installed programs stays after removal"
    else
        pass "$scope: the entry under installed programs is gone"
    fi
    snapshot "$work/after-$scope"
    # What is new beside the parent's picture and the folders holding it. Windows Installer's
    # own folders for cached packages stay, as they do on Windows.
    leftover=$(LC_ALL=C comm -13 "$before.files" "$work/after-$scope.files" |
        grep -vE '/(Installer|Programs)$' || true)
    local parent_files
    parent_files=$(cd "$WINEPREFIX/drive_c" && echo "./$(realpath --relative-to=. "$unix_folder")")
    leftover=$(grep -vxF -e "$parent_files" -e "$parent_files/Dis" -e "$parent_files/Dis/avto" \
        -e "$parent_files/Dis/avto/13.jpg" <<<"$leftover" || true)
    if [ -z "$leftover" ]; then
        pass "$scope: removal leaves no file of the game; the parent's picture stays"
    else
        fail "$scope: removal leaves $(wc -l <<<"$leftover") files: $(head -5 <<<"$leftover" | tr '\n' ' ')"
    fi
    if [ -f "$unix_folder/Dis/avto/13.jpg" ]; then
        pass "$scope: the parent's own picture is still there"
    else
        fail "$scope: removal took the parent's own picture"
    fi
    leftover=$(LC_ALL=C comm -13 "$before.keys" "$work/after-$scope.keys" |
        grep -iE "$(packed_guid "$product_code")|$(packed_guid "$upgrade_code")|$(tr -d '{}' <<<"$product_code")|\\\\count\\]" || true)
    if [ -z "$leftover" ]; then
        pass "$scope: removal leaves no registry key of the game"
    else
        fail "$scope: removal leaves registry keys: $(head -3 <<<"$leftover" | tr '\n' ' ')"
    fi
    rm -rf "$unix_folder"
}

install_cycle user || true
install_cycle machine || true

# --- the installer for schools: its properties, the settings file, the lock -----------------
# The settings file every user of the machine reads, as Wine keeps %ProgramData%.
machine_settings=$WINEPREFIX/drive_c/ProgramData/count/count.conf

# The settings lines of the machine's file, comments left out, joined by spaces.
settings_lines() {
    [ -f "$machine_settings" ] && tr -d '\r' <"$machine_settings" | grep -v '^#' | paste -sd ' ' -
}

# The game's window that covers the whole screen; sets WINDOW_ID and its geometry.
whole_screen_window() {
    local id
    for id in $(game_windows); do
        if viewable "$id" && read_window_geometry "$id" &&
            [ "${WINDOW_WIDTH}x${WINDOW_HEIGHT}" = "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" ]; then
            WINDOW_ID=$id
            return 0
        fi
    done
    return 1
}

# Clicks the canvas point ($1, $2) of the game on the whole screen, the canvas scaled to the
# 4:3 screen; with $3 "down" the button only goes down there.
fitted_click() {
    wait_after_last_input
    xdotool mousemove $(($1 * SCREEN_WIDTH / 800)) $(($2 * SCREEN_HEIGHT / 600))
    if [ "${3:-}" = down ]; then xdotool mousedown 1; else xdotool click 1; fi
    last_input_ms="$(now_ms)"
}

# The whole screen brought back to the canvas's size.
whole_canvas() {
    import -window root "$work/whole.png"
    convert "$work/whole.png" -sample 800x600! "$work/whole-canvas.png"
}

# Whether the whole screen shows the menu's background where no control lies.
menu_on_whole_screen() {
    local n
    whole_canvas
    convert "$work/whole-canvas.png" -crop 500x200+250+130 +repage "$work/whole-menu.png"
    convert "$main_jpg" -crop 500x200+250+130 +repage "$work/menu-part.png"
    n=$(compare -metric AE -fuzz 10% "$work/whole-menu.png" "$work/menu-part.png" null: 2>&1 || true)
    [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -lt 1000 ]
}

still_playing() {
    sleep "${2:-1}"
    if process_ended "$GAME_PID"; then
        fail "$1: the game ended"
        wait_for_game_exit 0 || true
        return 1
    fi
    pass "$1: the game goes on"
}

# The game installed with KIOSK=1 and MUTE=1 starts locked and silent: on the whole screen,
# F11 and the window's close leave it there, a number clicked is not heard, a quick click on
# Exit does nothing, and Exit held for 3 s ends it with status 0.
locked_and_silent() {
    local exe=$1 capture=$work/heard-locked.raw started
    rm -f "$capture"
    start_game "$work/elsewhere" env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:${capture//\//\\}" \
        wine "$exe"
    if wait_until 20 whole_screen_window; then
        pass "KIOSK=1: the game starts on the whole screen"
    else
        fail "KIOSK=1: no window of the game covers the screen"
        return 1
    fi
    if wait_until 10 menu_on_whole_screen; then
        pass "KIOSK=1: the menu shows"
    else
        fail "KIOSK=1: the whole screen does not show the menu"
    fi
    press_key F11
    sleep 1
    if whole_screen_window; then
        pass "KIOSK=1: F11 leaves the game on the whole screen"
    else
        fail "KIOSK=1: F11 took the game off the whole screen"
    fi
    "$work/close_request" "$WINDOW_ID"
    still_playing "KIOSK=1: the window's close (WM_DELETE_WINDOW)" || return 1
    fitted_click $PLAY_CLICK
    sleep 2
    fitted_click ${ZONE_CLICKS[0]}
    sleep 1
    fitted_click ${ZONE_CLICKS[1]}
    sleep 1.5
    local loud
    loud=$(python3 - "$capture" <<'HEARD'
import array, sys
try:
    samples = array.array("h", open(sys.argv[1], "rb").read())
except OSError:
    samples = array.array("h")
print(max(map(abs, samples), default=0))
HEARD
    )
    if [ "$loud" -eq 0 ]; then
        pass "MUTE=1: two numbers clicked on a task, nothing heard"
    else
        fail "MUTE=1: a sound of magnitude $loud was heard"
    fi
    # Back on the menu: the reward, if one of the numbers was right, goes on with a key.
    press_key a
    sleep 1
    fitted_click $TASK_EXIT_CLICK
    wait_until 10 menu_on_whole_screen || true
    fitted_click $MENU_EXIT_CLICK
    still_playing "KIOSK=1: a quick click on Exit" 2 || return 1
    fitted_click $MENU_EXIT_CLICK down
    started=$(now_ms)
    if wait_until 2.5 process_ended "$GAME_PID"; then
        xdotool mouseup 1
        fail "KIOSK=1: the game ended $(($(now_ms) - started)) ms into the hold of Exit"
        wait_for_game_exit 0 || true
        return 1
    fi
    if wait_for_game_exit 6; then
        xdotool mouseup 1
        if [ "$GAME_STATUS" -eq 0 ] && [ $(($(now_ms) - started)) -ge 3000 ]; then
            pass "KIOSK=1: Exit held for 3 s ends the game with status 0 ($(($(now_ms) - started)) ms)"
        else
            fail "KIOSK=1: Exit held: status $GAME_STATUS after $(($(now_ms) - started)) ms"
        fi
    else
        xdotool mouseup 1
        fail "KIOSK=1: the game still runs 8.5 s into the hold of Exit"
        kill -KILL "$GAME_PID" 2>/dev/null || true
        wait_for_game_exit 5 || true
    fi
}

school_install() {
    local folder='C:\Schule\Count' unix_folder
    unix_folder=$(winepath -u "$folder" 2>/dev/null)
    echo "== for a school: msiexec /i <msi> /qn ALLUSERS=1 INSTALLDIR=$folder KIOSK=1 MUTE=1 THEME=pars LIMIT=10"
    if ! g++ -o "$work/close_request" "$root/tests/close_request.cpp" -lX11 2>"$work/close_request.log"; then
        fail "tests/close_request.cpp builds: $(head -3 "$work/close_request.log")"
        return 1
    fi
    if wine msiexec /i "$msi" /qn ALLUSERS=1 INSTALLDIR="$folder" KIOSK=1 MUTE=1 THEME=pars LIMIT=10; then
        pass "school: the silent install with properties ends with status 0"
    else
        fail "school: the install failed"
        return 1
    fi
    if [ -f "$unix_folder/count.exe" ]; then
        pass "school: INSTALLDIR is honoured: the game is in $folder"
    else
        fail "school: no count.exe in $folder"
    fi
    expect_equal "school: the entry's InstallLocation" \
        "$(uninstall_value "$product_code" InstallLocation)" "$folder\\"
    expect_equal "school: the machine's settings written by the installer" "$(settings_lines)" \
        "kiosk = true mute = true theme = pars limit = 10"
    locked_and_silent "$folder\\count.exe" || true
    wine msiexec /x "$msi" /qn ALLUSERS=1
    if [ ! -e "$machine_settings" ] && [ ! -e "$(dirname "$machine_settings")" ] &&
        [ ! -e "$unix_folder" ]; then
        pass "school: removal takes away the settings file it wrote, its folder and the game's"
    else
        fail "school: after removal: $(ls -d "$machine_settings" "$unix_folder" 2>/dev/null | tr '\n' ' ')"
    fi

    # A file an administrator changed is kept; an upgrade without properties keeps the file.
    wine msiexec /i "$older_msi" /qn KIOSK=1
    wine msiexec /i "$msi" /qn
    expect_equal "school: an upgrade without properties keeps the settings" "$(settings_lines)" \
        "kiosk = true"
    printf 'limit = 10\r\n' >>"$machine_settings"
    wine msiexec /x "$msi" /qn
    expect_equal "school: a settings file an administrator changed is kept at removal" \
        "$(settings_lines)" "kiosk = true limit = 10"
    # The installer given properties does not write over the administrator's file either.
    wine msiexec /i "$msi" /qn MUTE=1
    expect_equal "school: nor does an install with properties write over it" "$(settings_lines)" \
        "kiosk = true limit = 10"
    wine msiexec /x "$msi" /qn
    rm -rf "$(dirname "$machine_settings")"

    # INSTALLDIR for one user too, found again by the removal.
    local own_folder='C:\Spiele\Count' own_unix
    own_unix=$(winepath -u "$own_folder" 2>/dev/null)
    wine msiexec /i "$msi" /qn INSTALLDIR="$own_folder"
    if [ -f "$own_unix/count.exe" ] &&
        [ "$(uninstall_value "$product_code" InstallLocation)" = "$own_folder\\" ]; then
        pass "school: INSTALLDIR is honoured for one user: $own_folder, named under the installed programs"
    else
        fail "school: INSTALLDIR=$own_folder for one user: no count.exe there, or the entry names $(uninstall_value "$product_code" InstallLocation)"
    fi
    wine msiexec /x "$msi" /qn
    if [ ! -e "$own_unix" ]; then
        pass "school: its removal takes the folder away"
    else
        fail "school: removal left $own_folder: $(find "$own_unix" | head -3 | tr '\n' ' ')"
    fi

    # A value the settings do not take stops the install before anything is installed.
    if wine msiexec /i "$msi" /qn LIMIT=7; then
        fail "school: LIMIT=7 installed"
    else
        pass "school: LIMIT=7 is refused, the install fails"
    fi
    if [ -z "$(uninstall_value "$product_code" DisplayName)" ] && [ ! -e "$machine_settings" ]; then
        pass "school: after LIMIT=7 nothing is installed"
    else
        fail "school: LIMIT=7 left the game installed or a settings file"
    fi
}

school_install || true

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures check(s) of the Windows build under Wine failed"
    exit 1
fi
echo "PASS: the Windows build plays a whole game under Wine"
