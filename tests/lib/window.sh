# shellcheck shell=bash disable=SC2034 # the variables set here are read by the scripts
# Plays the game in a real window on a private X server. Every script that drives the real
# window sources this file: it starts Xvfb and, when asked, a window manager, starts the game
# from another working directory, finds the game's window wherever it sits, takes
# screenshots of it, compares areas of them with pictures, polls instead of sleeping, counts
# the game's top-level windows, and on exit stops every process it started. Checks that cannot
# run here are skips, not passes (skip, end_checks).
# Needs xvfb, x11-utils (xprop, xwininfo), xdotool and imagemagick; openbox for a window
# manager. With WINDOW_KEEP_SHOTS set the screenshots stay for a look after the script ends.
#
# Coordinates given to these functions are canvas coordinates: pixels of the game's 800 x 600
# screens. On a display where the window is shown k times as large (WINDOW_SCALE), a point
# maps to k times its place and a canvas pixel to a k x k block of screen pixels.

CANVAS_WIDTH=800
CANVAS_HEIGHT=600

# The exit status of a script some of whose checks cannot run on this machine (a tool, FUSE or a
# feature of the display server missing) and none of whose checks failed: ctest's
# SKIP_RETURN_CODE for the runs that source this file. No other exit of these scripts gives it.
WINDOW_SKIPPED=77

window_work="$(mktemp -d)"
window_skips=()        # what could not be checked here, and why
window_skipping=""     # set once the script ends as skipped on purpose
window_pids=()      # every process started here that may still run, oldest first
window_exit_hooks=() # functions that at_exit registered
XVFB_PID=""
WM_PID=""
GAME_PID=""
GAME_STATUS=""
WINDOW_ID=""
WINDOW_X=0
WINDOW_Y=0
WINDOW_WIDTH=0
WINDOW_HEIGHT=0
WINDOW_SCALE=1
SCREEN_WIDTH=0
SCREEN_HEIGHT=0
SCREEN_DEPTH=24
DIFFERENCE=""           # pixels that differed in the last comparison
last_input_ms=-1000000 # time of the last click or key, which may have changed the screen
last_shown_ms=-1000000 # time a screenshot last showed what was awaited

# Runs the function $1 on exit, before the processes started here are stopped.
at_exit() {
    window_exit_hooks+=("$1")
}

window_clean_up() {
    local status=$? hook
    trap - EXIT
    # A script that ends with the skipped status by accident (a command's own status under
    # set -e) has failed.
    if [ "$status" -eq "$WINDOW_SKIPPED" ] && [ -z "$window_skipping" ]; then
        status=1
    fi
    for hook in "${window_exit_hooks[@]}"; do
        "$hook" || true
    done
    stop_all_processes
    if [ -n "${WINDOW_KEEP_SHOTS:-}" ]; then
        echo "screenshots kept in $window_work" >&2
    else
        rm -rf "$window_work"
    fi
    exit "$status"
}
trap window_clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Says that the checks named cannot run on this machine, and why; a script that ends with
# skips and no failure ends with WINDOW_SKIPPED (end_checks). A run that cannot go on without
# them then returns WINDOW_SKIPPED.
skip() {
    echo "SKIP: $*"
    window_skips+=("$*")
}

# Ends the script after its checks, given how many failed: status 1 when any did, else
# WINDOW_SKIPPED when some could not run here, else 0.
end_checks() {
    if [ "$1" -ne 0 ]; then
        echo "FAIL: $1 check(s) failed"
        exit 1
    fi
    if [ ${#window_skips[@]} -ne 0 ]; then
        echo "SKIP: ${#window_skips[@]} part(s) could not run here; every check that ran passed"
        window_skipping=yes
        exit "$WINDOW_SKIPPED"
    fi
    echo "PASS: every check"
    exit 0
}

# Whether the commands given, each as COMMAND:PACKAGE, are installed; where some are not, a skip
# naming their Debian packages, and WINDOW_SKIPPED: `need_commands xrdb:x11-xserver-utils || return`.
need_commands() {
    local wanted missing=()
    for wanted in "$@"; do
        command -v "${wanted%%:*}" >/dev/null 2>&1 || missing+=("${wanted#*:}")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    skip "not installed here: ${missing[*]} (bash scripts/install-deps.sh test)"
    return "$WINDOW_SKIPPED"
}

now_ms() {
    local t="${EPOCHREALTIME/[.,]/}"
    echo $((t / 1000))
}

# Runs the command given after the timeout until it succeeds, every 50 ms, for at most $1
# seconds (a decimal number). Fails when the time is up; WAITED_MS tells how long it took.
wait_until() {
    local start deadline
    start="$(now_ms)"
    deadline=$((start + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')))
    shift
    while true; do
        if "$@"; then
            WAITED_MS=$(($(now_ms) - start))
            return 0
        fi
        if [ "$(now_ms)" -ge "$deadline" ]; then
            WAITED_MS=$(($(now_ms) - start))
            return 1
        fi
        sleep 0.05
    done
}

# ---- processes --------------------------------------------------------------------------

track_process() {
    window_pids+=("$1")
}

forget_process() {
    local kept=() pid
    for pid in "${window_pids[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    window_pids=("${kept[@]}")
}

process_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# Ends the process $1 if it still runs (SIGTERM, then SIGKILL after 3 s) and collects it.
stop_process() {
    local pid=$1
    if ! process_ended "$pid"; then
        kill "$pid" 2>/dev/null || true
        wait_until 3 process_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    forget_process "$pid"
    [ "$pid" = "$GAME_PID" ] && GAME_PID=""
    [ "$pid" = "$WM_PID" ] && WM_PID=""
    [ "$pid" = "$XVFB_PID" ] && XVFB_PID=""
    return 0
}

# Stops every process started here that still runs, the newest first: the game, the window
# manager, then the X server.
stop_all_processes() {
    local i
    for ((i = ${#window_pids[@]} - 1; i >= 0; i--)); do
        stop_process "${window_pids[i]}"
    done
}

# ---- the display ------------------------------------------------------------------------

# Starts Xvfb on a free display with the options given (default: -screen 0 1024x768x24) and
# exports DISPLAY for it. Sets SCREEN_WIDTH, SCREEN_HEIGHT and SCREEN_DEPTH. Like a desktop's
# server it does not reset when its last client leaves (-noreset): a server resetting after a
# short-lived client such as xwininfo refuses whoever connects in that moment, and forgets the
# resources xrdb set. A skip where Xvfb or the tools these scripts use are not installed.
start_display() {
    local number="$window_work/display-number" geometry
    [ $# -gt 0 ] || set -- -screen 0 1024x768x24
    need_commands Xvfb:xvfb xwininfo:x11-utils xprop:x11-utils xdotool:xdotool \
        import:imagemagick convert:imagemagick compare:imagemagick || return
    : >"$number"
    Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$number" >"$window_work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    track_process "$XVFB_PID"
    if ! wait_until 15 test -s "$number"; then
        echo "Xvfb $* did not start:" >&2
        cat "$window_work/xvfb.log" >&2
        return 1
    fi
    DISPLAY=":$(head -n1 "$number")"
    export DISPLAY
    geometry="$(xwininfo -root)"
    SCREEN_WIDTH="$(sed -n 's/^ *Width: //p' <<<"$geometry")"
    SCREEN_HEIGHT="$(sed -n 's/^ *Height: //p' <<<"$geometry")"
    SCREEN_DEPTH="$(sed -n 's/^ *Depth: //p' <<<"$geometry")"
}

# Ends the game, the window manager and the X server.
stop_display() {
    stop_all_processes
    WINDOW_ID=""
}

# The window manager's own window, when one runs: the root's _NET_SUPPORTING_WM_CHECK names a
# window that names itself the same way.
window_manager_running() {
    local id
    id="$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\)$/\1/p')"
    [ -n "$id" ] && xprop -id "$id" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "# $id$"
}

window_manager_ready() {
    [ -e "$window_work/wm-started" ] && window_manager_running
}

# Starts openbox with its stock settings (a user's own settings are not read) and waits until
# it manages the screen and has finished starting, as a desktop's has before a program is
# started from it. openbox claims the screen early in its start, and a window mapped in the
# moments after that may stay unmanaged and unmapped: the game then waits in SDL for its window
# to show. openbox runs its --startup command at the end of its start. A skip where openbox is
# not installed.
start_window_manager() {
    need_commands openbox:openbox || return
    mkdir -p "$window_work/wm-config" "$window_work/wm-cache"
    XDG_CONFIG_HOME="$window_work/wm-config" XDG_CACHE_HOME="$window_work/wm-cache" \
        openbox --sm-disable --startup "touch $window_work/wm-started" >"$window_work/wm.log" 2>&1 &
    WM_PID=$!
    track_process "$WM_PID"
    if ! wait_until 15 window_manager_ready; then
        echo "openbox did not take over the screen $DISPLAY:" >&2
        cat "$window_work/wm.log" >&2
        return 1
    fi
}

# ---- the game ---------------------------------------------------------------------------

# Starts the command given after the folder $1 (the game and its arguments) in that folder,
# on this display only, at the desktop scale of this display (the command may set GDK_SCALE),
# with the signals a desktop leaves it. Redirections of the call apply to the game:
# `start_game "$dir" "$game" 2>&-` starts it with standard error closed.
start_game() {
    local folder=$1
    shift
    (cd "$folder" && unset SDL_VIDEODRIVER WAYLAND_DISPLAY GDK_SCALE &&
        exec env --default-signal=HUP,INT,QUIT,TERM "$@") &
    GAME_PID=$!
    GAME_STATUS=""
    track_process "$GAME_PID"
    WINDOW_ID=""
}

# Waits up to $1 seconds for the game to end and sets GAME_STATUS to its exit status.
wait_for_game_exit() {
    wait_until "$1" process_ended "$GAME_PID" || return 1
    GAME_STATUS=0
    wait "$GAME_PID" 2>/dev/null || GAME_STATUS=$?
    forget_process "$GAME_PID"
    GAME_PID=""
}

# Whether the window $1 belongs to the game: named or classed "count", or carrying the
# game's process id.
belongs_to_game() {
    local properties
    properties="$(xprop -id "$1" -notype WM_CLASS WM_NAME _NET_WM_NAME _NET_WM_PID 2>/dev/null)" ||
        return 1
    grep -qE '^WM_CLASS = (.*, )?"count"|^(_NET_)?WM_NAME = "count"$' <<<"$properties" ||
        { [ -n "$GAME_PID" ] && grep -qx "_NET_WM_PID = $GAME_PID" <<<"$properties"; }
}

viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# The top-level windows of the game, one id a line. Under a window manager they are the
# game's entries in its client list (what a taskbar shows); without one, the game's mapped
# children of the root.
game_windows() {
    local ids id
    if [ -n "$WM_PID" ]; then
        ids="$(xprop -root -notype _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr ',' ' ')"
        for id in $ids; do
            if belongs_to_game "$id"; then echo "$id"; fi
        done
    else
        ids="$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }')"
        for id in $ids; do
            if viewable "$id" && belongs_to_game "$id"; then echo "$id"; fi
        done
    fi
}

game_window_count() {
    game_windows | grep -c . || true
}

# One line per window of the game: id, name and geometry, for failure messages.
describe_game_windows() {
    local id
    for id in $(game_windows); do
        xwininfo -id "$id" | awk -v id="$id" '
            /^xwininfo:/ { name = $0; sub(/^[^"]*/, "", name) }
            /Absolute upper-left X/ { x = $NF }
            /Absolute upper-left Y/ { y = $NF }
            /^ *Width:/ { w = $NF }
            /^ *Height:/ { h = $NF }
            END { printf "%s %s %sx%s+%s+%s\n", id, name, w, h, x, y }'
    done
}

# Sets WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT from the window $1's place on screen.
read_window_geometry() {
    local info
    info="$(xwininfo -id "$1")" || return 1
    WINDOW_X="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
    WINDOW_Y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
    WINDOW_WIDTH="$(sed -n 's/^ *Width: //p' <<<"$info")"
    WINDOW_HEIGHT="$(sed -n 's/^ *Height: //p' <<<"$info")"
}

# The first shown window of the game whose size is the canvas's times a whole factor.
game_window_found() {
    local id
    for id in $(game_windows); do
        if ! viewable "$id" || ! read_window_geometry "$id"; then continue; fi
        if [ $((WINDOW_WIDTH % CANVAS_WIDTH)) -eq 0 ] &&
            [ $((WINDOW_WIDTH * CANVAS_HEIGHT)) -eq $((WINDOW_HEIGHT * CANVAS_WIDTH)) ]; then
            WINDOW_ID=$id
            WINDOW_SCALE=$((WINDOW_WIDTH / CANVAS_WIDTH))
            return 0
        fi
    done
    return 1
}

# Waits up to WINDOW_WAIT seconds (15 unless set) for the game's window and sets WINDOW_ID,
# its place and size, and WINDOW_SCALE.
find_window() {
    if ! wait_until "${WINDOW_WAIT:-15}" game_window_found; then
        echo "no window of the game, sized like its screens, appeared; its windows:" >&2
        describe_game_windows >&2
        if [ -n "$GAME_PID" ] && process_ended "$GAME_PID"; then
            echo "the game had ended" >&2
        fi
        if [ -n "$WM_PID" ] && process_ended "$WM_PID"; then
            echo "the window manager had ended:" >&2
            cat "$window_work/wm.log" >&2
        fi
        return 1
    fi
}

# ---- screenshots and pictures -----------------------------------------------------------

# Screenshots and the pictures made for comparisons stay uncompressed (MIFF): writing PNG
# costs more than the comparison.
shot_file() {
    echo "$window_work/shot-$1.miff"
}

# Saves what the screen shows where the game's window lies to the PNG file $1.
grab_window() {
    import -window root -crop "${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}" +repage "$1"
}

# Takes the screenshot named $1 of the game's window.
shot() {
    grab_window "$(shot_file "$1")"
}

# The screenshot named $1 at canvas size, one screen pixel for each canvas pixel, to compare
# later screenshots with; prints its path.
shot_picture() {
    local out="$window_work/picture-shot-$1.miff" to_eight_bits=()
    mapfile -t to_eight_bits < <(eight_bit_arguments)
    convert "$(shot_file "$1")" -sample "${CANVAS_WIDTH}x${CANVAS_HEIGHT}!" "${to_eight_bits[@]}" "$out"
    echo "$out"
}

# Makes the canvas-sized picture $1 in the work folder from the picture file $2 with the
# pictures given after it drawn over it, each as FILE@X,Y; prints its path.
# Without $2's file ("rgb(...)" instead) the base is that plain colour.
make_picture() {
    local out="$window_work/picture-$1.miff" base=$2 layer file at
    shift 2
    local layers=()
    for layer in "$@"; do
        file="${layer%@*}"
        at="${layer##*@}"
        layers+=(-define jpeg:dct-method=islow "$file" -geometry "+${at%,*}+${at#*,}" -composite)
    done
    if [ -f "$base" ]; then
        convert -define jpeg:dct-method=islow "$base" "${layers[@]}" "$out"
    else
        convert -size "${CANVAS_WIDTH}x${CANVAS_HEIGHT}" "xc:$base" "${layers[@]}" "$out"
    fi
    echo "$out"
}

# ImageMagick arguments that turn a screenshot of a 30-bit screen into the 8-bit colours the
# game drew: the top 8 bits of each 10-bit value, whichever way the game widened them.
eight_bit_arguments() {
    if [ "$SCREEN_DEPTH" -eq 30 ]; then printf '%s\n' -fx 'floor(round(u*1023)/4)/255' -depth 8; fi
}

# "WxH+X+Y" times the window's scale.
scale_area() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    echo "$((w * WINDOW_SCALE))x$((h * WINDOW_SCALE))+$((x * WINDOW_SCALE))+$((y * WINDOW_SCALE))"
}

# -draw arguments that black out the areas given (WxH+X+Y each), times the factor $1.
mask_arguments() {
    local k=$1 area w h x y
    shift
    for area in "$@"; do
        IFS='x+' read -r w h x y <<<"$area"
        printf '%s\n' -draw "rectangle $((x * k)),$((y * k)) $(((x + w) * k - 1)),$(((y + h) * k - 1))"
    done
}

# Counts into DIFFERENCE the pixels of the area $3 (WxH+X+Y) that differ between the
# screenshot named $1 and the canvas-sized picture file $2, leaving out the areas given after
# it. At factor k every screen pixel of a canvas pixel's k x k block must match. On a 30-bit
# screen a 10-bit value matches the 8-bit one it came from (its top 8 bits). The count is
# ImageMagick's AE metric: pixel for pixel, unless COMPARE_FUZZ (a percentage) says how far a
# colour may be off. ImageMagick decodes JPEG files with libjpeg exactly as the game does, to
# the same pixel values (the integer transform is named here so that no other default slips
# in), so no tolerance is needed for them.
count_differences() {
    local shot_path picture=$2 area=$3 k=$WINDOW_SCALE out w h expected screen
    shot_path="$(shot_file "$1")"
    shift 3
    local masks=() screen_masks=() to_eight_bits=()
    mapfile -t masks < <(mask_arguments 1 "$@")
    mapfile -t screen_masks < <(mask_arguments "$k" "$@")
    mapfile -t to_eight_bits < <(eight_bit_arguments)
    # The picture's side of a comparison is made once for each picture, area, mask and scale.
    expected="$window_work/expected-$({ md5sum <"$picture" && echo "$area $k $*"; } | md5sum | cut -c1-16).miff"
    [ -f "$expected" ] || convert -define jpeg:dct-method=islow "$picture" -fill black \
        "${masks[@]}" -crop "$area" +repage -sample "$((k * 100))%" "$expected"
    screen="$window_work/compare-screen.miff"
    convert "$shot_path" -fill black "${screen_masks[@]}" -crop "$(scale_area "$area")" +repage \
        "${to_eight_bits[@]}" "$screen"
    out="$(compare -metric AE -fuzz "${COMPARE_FUZZ:-0}%" "$screen" "$expected" null: 2>&1 || true)"
    IFS='x+' read -r w h _ <<<"$area"
    if [[ "$out" =~ ^[0-9.e+]+$ ]]; then
        DIFFERENCE="$(awk -v n="$out" 'BEGIN { printf "%d", n }')"
    else
        echo "comparison failed: $out" >&2
        DIFFERENCE=$((w * h * k * k)) # a comparison that cannot be made counts as all different
    fi
}

# Whether the area $3 of screenshot $1 shows picture $2 exactly (areas after it left out).
matches() {
    count_differences "$@"
    [ "$DIFFERENCE" -eq 0 ]
}

# Takes the screenshot $1 and tells whether the area $3 shows the picture $2 exactly; to poll
# with wait_until.
shows() {
    shot "$1" && matches "$@" && last_shown_ms="$(now_ms)"
}

# Takes the screenshot $1 and tells whether at least $4 pixels of the area $3 differ from the
# picture $2; to poll with wait_until.
shows_other_than() {
    local min=$4
    shot "$1" || return 1
    count_differences "$1" "$2" "$3" "${@:5}"
    [ "$DIFFERENCE" -ge "$min" ]
}

# ---- input ------------------------------------------------------------------------------

# Sources the places of the screens that the build wrote into the folder $1 (geometry.sh beside
# the game): the only place where scripts find where a control lies.
load_geometry() {
    local file="$1/geometry.sh"
    if [ ! -f "$file" ]; then
        echo "no $file: build the game first" >&2
        return 1
    fi
    # shellcheck source=/dev/null
    source "$file"
}

# Clicks the canvas point ($1, $2) of the game's window as a person does: a screen that has just
# come on top takes no press for 0.5 s, and two presses close together in time and place would
# be one double-click, so a click waits until 600 ms have passed since the last click or key, and
# 550 ms since a screenshot last showed a screen awaited after it (on a slow machine a screen
# comes on top well after the click that asked for it).
click_at() {
    wait_after_last_input
    xdotool mousemove "$((WINDOW_X + $1 * WINDOW_SCALE))" "$((WINDOW_Y + $2 * WINDOW_SCALE))" click 1
    last_input_ms="$(now_ms)"
}

wait_after_last_input() {
    local wait=$((last_input_ms + 600 - $(now_ms)))
    if [ "$last_shown_ms" -gt "$last_input_ms" ] && [ $((last_shown_ms + 550 - $(now_ms))) -gt "$wait" ]; then
        wait=$((last_shown_ms + 550 - $(now_ms)))
    fi
    if [ "$wait" -gt 0 ]; then
        sleep "$(awk -v ms="$wait" 'BEGIN { print ms / 1000 }')"
    fi
}

# Clicks the canvas point ($1, $2) as click_at does, and runs the command given after it (its
# words, none with a space) just before and just after the button comes up, which is when a
# click acts, from xdotool itself, already connected then: no start of a program lies between
# the command and the click. (xdotool's own click waits 100 ms after it.) Sets CLICK_MARKS to
# what the command printed, the line before the click first.
click_between() {
    local x=$1 y=$2
    shift 2
    wait_after_last_input
    CLICK_MARKS="$(printf '%s\n' "mousemove $((WINDOW_X + x * WINDOW_SCALE)) $((WINDOW_Y + y * WINDOW_SCALE))" \
        "mousedown 1" "exec --sync $*" "mouseup 1" "exec --sync $*" | xdotool - 2>/dev/null)" || true
    last_input_ms="$(now_ms)"
}

# Moves the pointer to the canvas point ($1, $2) of the game's window.
point_at() {
    xdotool mousemove "$((WINDOW_X + $1 * WINDOW_SCALE))" "$((WINDOW_Y + $2 * WINDOW_SCALE))"
}

# Whether the game's window has the size $1 (WxH).
window_size_is() {
    read_window_geometry "$WINDOW_ID" && [ "${WINDOW_WIDTH}x${WINDOW_HEIGHT}" = "$1" ]
}

# Holds the key $1 down for $2 seconds, as a child leaning on it would, with the keyboard's
# auto-repeat; counts into SIZE_CHANGES how often the game's window changed size meanwhile
# (sampled every 50 ms) and leaves its last size, WxH, in HELD_SIZE.
hold_key() {
    local key=$1 end size
    read_window_geometry "$WINDOW_ID" || return 1
    HELD_SIZE="${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
    SIZE_CHANGES=0
    end=$(($(now_ms) + $(awk -v s="$2" 'BEGIN { printf "%d", s * 1000 }')))
    xdotool keydown "$key"
    while [ "$(now_ms)" -lt "$end" ]; do
        if read_window_geometry "$WINDOW_ID"; then
            size="${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
            [ "$size" = "$HELD_SIZE" ] || SIZE_CHANGES=$((SIZE_CHANGES + 1))
            HELD_SIZE=$size
        fi
        sleep 0.05
    done
    xdotool keyup "$key"
    last_input_ms="$(now_ms)"
}

# Presses and releases the keys given (xdotool key names) as the keyboard would, once a screen
# just come on top takes keys, as click_at waits for it to take clicks.
press_key() {
    wait_after_last_input
    xdotool key "$@"
    last_input_ms="$(now_ms)"
}

# Presses and releases the keys given at once, as a hand does that does not wait for the screen:
# for F11, which the window takes on any screen at any time.
press_key_now() {
    xdotool key "$@"
    last_input_ms="$(now_ms)"
}
