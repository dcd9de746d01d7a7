#!/usr/bin/env bash
# The real program in a real window under Xvfb, started from another working directory:
# the menu matches main.jpg away from the controls, Play shows a task with objects on it, and
# the two Exit buttons end the program with status 0.
set -euo pipefail
game=$(readlink -f "$1")
dis="$(dirname "$game")/Dis"
work=$(mktemp -d)
game_pid=
xvfb_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((50 + RANDOM % 200))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset SDL_VIDEODRIVER

# The window is centred on the 1024 x 768 screen.
ox=112 oy=84
shot() { import -window root -crop 800x600+$ox+$oy +repage "$work/$1.png"; }
# Mean difference (0..1) between the screen and a picture, over one area given as WxH+X+Y.
differs() {
    convert "$work/$1.png" -crop "$3" +repage "$work/a.png"
    convert "$2" -crop "$3" +repage "$work/b.png"
    { compare -metric MAE "$work/a.png" "$work/b.png" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/'
}
fail() { echo "FAIL: $*"; exit 1; }
below() { awk -v d="$1" -v m="$2" 'BEGIN { exit !(d < m) }'; }
# Takes screenshots until the area matches the picture closely, for at most ten seconds.
wait_until_shows() {
    for _ in $(seq 50); do
        shot "$1"
        below "$(differs "$1" "$2" "$3")" 0.02 && return 0
        sleep 0.2
    done
    return 1
}

cd "$work"
"$game" &
game_pid=$!
wait_until_shows menu "$dis/main/main.jpg" 300x170+200+160 || fail "the menu does not show main.jpg"
echo "menu against main.jpg: $(differs menu "$dis/main/main.jpg" 300x170+200+160)"

xdotool mousemove $((ox + 635)) $((oy + 525)) click 1
wait_until_shows task "$dis/main/2.jpg" 400x60+0+400 || fail "the task screen does not show 2.jpg"
echo "task numbers against 2.jpg: $(differs task "$dis/main/2.jpg" 400x60+0+400)"
d=$(differs task "$dis/main/2.jpg" 420x270+65+55)
echo "object field against 2.jpg: $d"
below 0.005 "$d" || fail "no objects on the task screen"

# Exit on the task screen, then (after the time of a double-click) Exit on the menu.
exit_game() {
    xdotool mousemove $((ox + 721)) $((oy + 547)) click 1
    sleep 0.7
    xdotool mousemove $((ox + 726)) $((oy + 525)) click 1
    for _ in $(seq 30); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "Exit did not end the game"
    status=0
    wait "$game_pid" || status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
}
exit_game
echo "PASS: menu, task with objects, and Exit with status 0"

# A missing task background: one error box over the task screen, and once it is closed the
# task screen is still the one on top, its Exit button drawn and working.
mkdir "$work/copy"
cp "$game" "$work/copy/count"
cp -r "$dis" "$work/copy/Dis"
rm "$work/copy/Dis/main/2.jpg"
"$work/copy/count" 2>/dev/null &
game_pid=$!
wait_until_shows menu "$dis/main/main.jpg" 300x170+200+160 || fail "the second game did not start"
xdotool mousemove $((ox + 635)) $((oy + 525)) click 1
# The box is drawn by the game in its own window, centred over the plain task screen.
# The middle of the window, as the number of pixels that differ from the plain grey there.
centre() {
    convert "$work/$1.png" -crop 400x200+200+200 +repage -fill black -fuzz 1% +opaque 'rgb(240,240,240)' \
        -fill white -opaque 'rgb(240,240,240)' -negate -format '%[fx:round(mean*w*h)]' info:
}
plain() { [ "$1" -eq 0 ]; }
box=
for _ in $(seq 50); do
    shot broken
    plain "$(centre broken)" || { box=yes; break; }
    sleep 0.2
done
[ -n "$box" ] || fail "no error box for the missing task background"
xdotool key Return
sleep 0.7
shot broken
pixel=$(centre broken)
echo "task screen after the box, at (400, 300): $pixel"
plain "$pixel" || fail "the task screen is not on top after the error box"
exit_game
echo "PASS: one error box for a missing picture, then the task screen and its Exit"
