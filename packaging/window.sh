# shellcheck shell=bash
# Shell helpers for driving the game's real window on a private Xvfb screen.
# Sourced by ci.sh and screenshots.sh; needs xvfb, xdotool and imagemagick.

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
WINDOW_WIDTH=800
WINDOW_HEIGHT=600
xvfb_pid=""

# Starts Xvfb on a free display and exports DISPLAY for it.
start_display() {
    local number_file
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" -nolisten tcp \
        3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$number_file" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    DISPLAY=":$(head -n1 "$number_file")"
    export DISPLAY
    rm -f "$number_file"
}

# Stops the Xvfb that start_display started.
stop_display() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}

# Starts the display, and on exit ends the game started into game_pid and the display.
game_pid=""
start_display_and_clean_up_on_exit() {
    trap stop_game_and_display EXIT
    start_display
}

stop_game_and_display() {
    if [ -n "$game_pid" ]; then
        kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    stop_display
}

# Waits up to 15 s for the one visible window of the game and sets WINDOW_X and WINDOW_Y
# to its position on the screen.
find_window() {
    local id="" geometry width height
    for _ in $(seq 150); do
        id="$(xdotool search --onlyvisible --name '^count$' 2>/dev/null | tail -n1 || true)"
        [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        echo "no window of the game appeared" >&2
        return 1
    fi
    geometry="$(xdotool getwindowgeometry --shell "$id")"
    width="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
    height="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
    if [ "$width" != "$WINDOW_WIDTH" ] || [ "$height" != "$WINDOW_HEIGHT" ]; then
        echo "the window is ${width}x${height}, not ${WINDOW_WIDTH}x${WINDOW_HEIGHT}" >&2
        return 1
    fi
    WINDOW_X="$(sed -n 's/^X=//p' <<<"$geometry")"
    WINDOW_Y="$(sed -n 's/^Y=//p' <<<"$geometry")"
}

# Saves the game's window, as the screen shows it, to the PNG file $1.
grab_window() {
    import -window root -crop "${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}" \
        +repage "$1"
}

# Clicks the point ($1, $2) of the game's window.
click_window() {
    xdotool mousemove "$((WINDOW_X + $1))" "$((WINDOW_Y + $2))" sleep 0.2 click 1
}

# Prints how far the area $3 (WxH+X+Y) of picture $1 is from the same area of picture $2,
# as a root-mean-square difference from 0 (equal) to 1.
area_difference() {
    local a b
    a="$(mktemp --suffix=.png)"
    b="$(mktemp --suffix=.png)"
    convert "$1" -crop "$3" +repage "$a"
    convert "$2" -crop "$3" +repage "$b"
    { compare -metric RMSE "$a" "$b" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'
    rm -f "$a" "$b"
}

# Succeeds when the difference $1 is below the limit $2.
is_below() {
    awk -v d="$1" -v limit="$2" 'BEGIN { exit !(d != "" && d + 0 < limit + 0) }'
}
