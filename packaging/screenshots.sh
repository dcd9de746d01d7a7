#!/usr/bin/env bash
# Retakes the README's pictures of the three screens from the real window under Xvfb:
# packaging/screenshots/menu.png, task.png and reward.png.
# Usage: packaging/screenshots.sh [path to the built count executable, default build/count]
set -euo pipefail
cd "$(dirname "$0")/.."
game="$(realpath "${1:-build/count}")"
pictures="$(dirname "$game")/Dis"
out=packaging/screenshots
source tests/lib/window.sh
if [ ! -x "$game" ] || [ ! -d "$pictures" ]; then
    echo "no game at $game with its Dis folder beside it; build it first (make build)" >&2
    exit 1
fi
load_geometry "$(dirname "$game")"

start_display -screen 0 1024x768x24 -fp built-ins
start_game /tmp "$game"
find_window
mkdir -p "$out"

# Keep the pointer off the window so no button is drawn lit, and take each screen once it
# shows its background.
xdotool mousemove 0 0
wait_until 10 shows menu "$pictures/main/main.jpg" 300x170+200+160 || {
    echo "the main menu does not show main.jpg" >&2
    exit 1
}
grab_window "$out/menu.png"

# Play, with the first theme (cars) and the limit 5 the game starts with.
task_picture="$(make_picture task "$pictures/main/2.jpg" "$pictures/main/zapl.jpg@$HIGH_NUMBERS_PATCH")"
click_at $PLAY_CLICK
xdotool mousemove 0 0
wait_until 10 shows task "$task_picture" "$SCREEN" "$OBJECT_FIELD" "$TASK_EXIT" || {
    echo "Play does not show the task screen" >&2
    exit 1
}
grab_window "$out/task.png"

# Try the numbers in turn: a wrong one flashes its notice for 0.9 s, the right one opens the
# theme's first reward picture.
reward=no
for number in 1 2 3 4 5; do
    click_at ${ZONE_CLICKS[number - 1]}
    xdotool mousemove 0 0
    if wait_until 2 shows reward "$pictures/avto/1.jpg" "$SCREEN"; then
        reward=yes
        break
    fi
done
[ "$reward" = yes ] || {
    echo "no number opened the reward screen with avto/1.jpg" >&2
    exit 1
}
grab_window "$out/reward.png"
for shot in menu task reward; do
    mogrify -strip "$out/$shot.png"
done
echo "screenshots written to $out: menu.png task.png reward.png"
