#!/usr/bin/env bash
# Builds count-win64.zip and plays one game with it under Wine on a virtual X display:
# main menu, Play, a wrong answer, the right one, the reward, a key, Exit, Exit; then, without
# the task background, the system's error box over the task screen.
# The zip is unpacked into a folder with Cyrillic letters in its name and the game is started
# from another working directory. Prints PASS/FAIL lines; exits non-zero on any failure.
# Usage: ci.sh [build folder]   (default: build-windows beside this repository's root)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-windows}

bash "$root/scripts/windows/build.sh" "$out"
bash "$root/scripts/install-deps.sh" wine wine64 xvfb xdotool imagemagick unzip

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

game_dir=$work/игра
mkdir -p "$game_dir" "$work/elsewhere"
unzip -q "$zip" -d "$game_dir"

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
started=$SECONDS
# What the game plays goes to a file through SDL's disk audio driver, to be heard at the end.
capture=$work/heard.raw
start_game "$work/elsewhere" env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:${capture//\//\\}" \
    wine "$game_dir/count/count.exe"

if find_window; then
    echo "Main menu window after $((SECONDS - started)) s: ${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}"
    pass "main menu window is shown at $WINDOW_X,$WINDOW_Y"
else
    fail "no window of the game appeared"
    exit 1
fi

wait_for_same 10 "$main_jpg" 500 200 250 130
expect_same "main menu shows Dis/main/main.jpg" "$main_jpg" 500 200 250 130
expect_drawn "credit line is written in the shipped font" "$main_jpg" 300 430 20 "${CREDIT_LINE%,*}" \
    "$((${CREDIT_LINE#*,} - 5))"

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

# The key alone goes on: the clicks on the game gave it the keyboard, and a click on the reward
# would go on by itself.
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
heard=$(python3 - "$capture" <<'HEARD'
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

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures check(s) of the Windows build under Wine failed"
    exit 1
fi
echo "PASS: the Windows build plays a whole game under Wine"
