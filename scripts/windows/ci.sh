#!/usr/bin/env bash
# Builds count-win64.zip and plays one game with it under Wine on a virtual X display:
# main menu, Play, a wrong answer, the right one, the reward, a key, Exit, Exit.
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
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
failures=0

export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- a virtual display and a fresh 64-bit Wine prefix --------------------------------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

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

# --- screen helpers ------------------------------------------------------------------------
screen_w=$(xdotool getdisplaygeometry | cut -d' ' -f1)
screen_h=$(xdotool getdisplaygeometry | cut -d' ' -f2)
left=$(((screen_w - 800) / 2))
top=$(((screen_h - 600) / 2))

shot() { import -window root "$work/shot.png"; }

# Number of pixels of the rectangle w h x y (window coordinates) that differ noticeably
# between the last screenshot and a reference picture of the whole window.
differing_pixels() {
    local ref=$1 w=$2 h=$3 x=$4 y=$5
    convert "$work/shot.png" -crop "${w}x${h}+$((left + x))+$((top + y))" +repage "$work/a.png"
    convert "$ref" -crop "${w}x${h}+${x}+${y}" +repage "$work/b.png"
    local n
    n=$(compare -metric AE -fuzz 10% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1 || true)
    n=${n%.*}
    # A failed comparison counts as every pixel differing.
    [[ "$n" =~ ^[0-9]+$ ]] || n=$((w * h))
    echo "$n"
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

# Dark pixels (all channels below a quarter) in the rectangle of the last screenshot.
dark_pixels() {
    local w=$1 h=$2 x=$3 y=$4
    convert "$work/shot.png" -crop "${w}x${h}+$((left + x))+$((top + y))" +repage \
        -colorspace Gray -threshold 25% -negate -format '%[fx:round(mean*w*h)]' info:
}

click() {
    xdotool mousemove $((left + $1)) $((top + $2)) click 1
}

# Whether the reward screen shows the first picture of the car theme.
reward_shown() {
    local n
    n=$(differing_pixels "$dis/avto/1.jpg" 800 600 0 0)
    [ "$n" -lt 4800 ]
}

# --- the game ------------------------------------------------------------------------------
main_jpg=$dis/main/main.jpg
task_jpg=$dis/main/2.jpg
cd "$work/elsewhere"
started=$SECONDS
wine "$game_dir/count/count.exe" &
game_pid=$!

for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^count$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
window=$(xdotool search --onlyvisible --name '^count$' 2>/dev/null | head -n1 || true)
if [ -n "$window" ]; then
    geometry=$(xdotool getwindowgeometry "$window")
    echo "Main menu window after $((SECONDS - started)) s: $(echo "$geometry" | tr '\n' ' ')"
    read -r left top < <(echo "$geometry" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
    pass "main menu window is shown at $left,$top"
else
    fail "no window of the game appeared"
fi

shot
expect_same "main menu shows Dis/main/main.jpg" "$main_jpg" 500 200 250 130
expect_drawn "credit line is written in the shipped font" "$main_jpg" 300 430 20 50 535

click 635 525 # Play
sleep 1.5
shot
expect_same "task screen shows Dis/main/2.jpg under the numbers" "$task_jpg" 340 60 58 397
expect_drawn "objects are drawn on the task screen" "$task_jpg" 1000 410 260 70 60
dark_before=$(dark_pixels 250 100 550 100)

# Answer zone 6 lies under the patch and is visible before a range is chosen: always wrong.
click 437 428
sleep 0.3
shot
dark_during=$(dark_pixels 250 100 550 100)
if [ "$dark_during" -gt $((dark_before + 300)) ]; then
    pass "a wrong answer writes the error word ($dark_before -> $dark_during dark pixels)"
else
    fail "no error word after a wrong answer ($dark_before -> $dark_during dark pixels)"
fi
sleep 1.2
shot
dark_after=$(dark_pixels 250 100 550 100)
if [ "$dark_after" -le $((dark_before + 30)) ]; then
    pass "the error word is gone after the pause ($dark_after dark pixels)"
else
    fail "the error word stays after the pause ($dark_after dark pixels)"
fi

rewarded=""
for zone in 1 2 3 4 5; do
    click $((58 + 70 * (zone - 1) + 29)) 428
    sleep 0.5
    shot
    if reward_shown; then
        rewarded=$zone
        break
    fi
    sleep 0.7
done
if [ -n "$rewarded" ]; then
    pass "answer $rewarded opens the reward screen with Dis/avto/1.jpg"
else
    fail "no answer from 1 to 5 opened the reward screen"
fi

click 400 300 # focus for the key
xdotool key a
sleep 1
shot
if reward_shown; then
    fail "a key leaves the reward screen open"
else
    expect_same "a key goes back to the task screen" "$task_jpg" 340 60 58 397
fi

click 721 547 # Exit on the task screen
sleep 0.7
shot
expect_same "Exit on the task screen shows the main menu again" "$main_jpg" 500 200 250 130
click 726 525 # Exit on the main menu

status=""
for _ in $(seq 100); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        status=0
        wait "$game_pid" || status=$?
        break
    fi
    sleep 0.1
done
game_pid=""
if [ "$status" = 0 ]; then
    pass "Exit on the main menu ends the game with status 0 after $((SECONDS - started)) s"
elif [ -n "$status" ]; then
    fail "the game ended with status $status"
else
    fail "the game is still running 10 s after Exit"
fi

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures check(s) of the Windows build under Wine failed"
    exit 1
fi
echo "PASS: the Windows build plays a whole game under Wine"
