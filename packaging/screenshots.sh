#!/usr/bin/env bash
# Retakes the README's pictures of the three screens from the real window under Xvfb:
# packaging/screenshots/menu.png, task.png and reward.png.
# Usage: packaging/screenshots.sh [path to the built count executable, default build/count]
set -euo pipefail
cd "$(dirname "$0")/.."
game="$(realpath "${1:-build/count}")"
pictures="$(dirname "$game")/Dis"
out=packaging/screenshots
source packaging/window.sh
if [ ! -x "$game" ] || [ ! -d "$pictures" ]; then
    echo "no game at $game with its Dis folder beside it; build it first (make build)" >&2
    exit 1
fi

start_display_and_clean_up_on_exit
(cd /tmp && exec "$game") &
game_pid=$!
find_window
mkdir -p "$out"

# Keep the pointer off the window so no button is drawn lit.
xdotool mousemove 0 0
sleep 1
grab_window "$out/menu.png"

# Play, with the first theme (cars) and the limit 5 the game starts with.
click_window 635 525
xdotool mousemove 0 0
sleep 1
grab_window "$out/task.png"

# Try the numbers in turn: a wrong one flashes its notice for 0.9 s, the right one opens the
# theme's first reward picture.
reward=no
for number in 1 2 3 4 5; do
    click_window "$((87 + 70 * (number - 1)))" 428
    xdotool mousemove 0 0
    sleep 1.3
    grab_window "$out/reward.png"
    if is_below "$(area_difference "$out/reward.png" "$pictures/avto/1.jpg" 800x600+0+0)" 0.02; then
        reward=yes
        break
    fi
done
[ "$reward" = yes ] || {
    echo "no number opened the reward screen" >&2
    exit 1
}
for shot in menu task reward; do
    mogrify -strip "$out/$shot.png"
done
echo "screenshots written to $out: menu.png task.png reward.png"
