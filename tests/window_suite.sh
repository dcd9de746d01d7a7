#!/usr/bin/env bash
# The game in a real window, played as a child plays it: on an Xvfb screen without X core
# fonts (-fp built-ins), started from another working directory, every screen checked on the
# screen's own pixels. Each check prints PASS or FAIL, and SKIP for what cannot run on this
# machine; the script fails when a check fails, and ends as skipped (status 77) when none
# failed but something could not run.
# Usage: window_suite.sh GAME RUN...
#   play           a whole game with no window manager, then the error box for a missing
#                  task background and for a missing reward picture
#   play-openbox   the same under the openbox window manager
#   deep-colour    a short game on a 30-bit screen
#   stderr-closed  started with standard error closed: a missing picture, then Exit
#   signals        SIGTERM and SIGINT on the menu, on the task screen and with an error box open
#   small-screen   a 640 x 480 screen: the whole screen from the start, fitted, F11 and Exit
#   small-screen-openbox  the same under openbox
#   screen-change  the screen shrinking and growing while the game runs (xrandr): the window
#                  centred on a smaller screen, on the whole screen of one it no longer fits,
#                  clicks at its new place, F11 back to a place on the screen
#   screen-change-openbox  the same under openbox
#   silent-folder  a theme folder that stops answering (with HANG_FS set to the FUSE folder
#                  hang_fs): a box after a few seconds, the game going on, and the signals
#   kill           after SIGKILL nothing of the game stays on screen
#   desktop-scale  GDK_SCALE=2, and Xft.dpi 192, on a 3840 x 2160 screen: a whole game at factor 2
#   full-screen    F11 to the whole screen and back, in an error pause and on a reward
#   keyboard-layouts  under a Russian keyboard layout, Cyrillic letters, a Latin letter, a digit
#                  and the space bar each go on from a reward
#   no-fonts       a machine without any font: the credit line and the word of a wrong answer
#                  in the font built into the program
#   sound          a game heard through SDL's disk audio driver under LANG=de_DE.UTF-8: the
#                  German number and the right or wrong sound at each click, at once; M gives
#                  silence and brings it back
#   sound-openbox  the same under openbox and LANGUAGE=xx:uk, in Ukrainian
#   sound-mute     --mute gives silence; M on the task screen brings the sound back from the
#                  next answer on, and so does M on the menu; with --lang xx,
#                  which has no voice, the languages there are on stderr and the settings
#                  file's Ukrainian heard, not the desktop's German
#   sound-none     a sound server that never answers: the game waits for it nowhere
# The sound runs find the clips with the program given in HEARD (tests/heard.cpp).
#   classroom      folders in layers (a family's cars over a school's, a school's cartoon
#                  characters over the game's where the family's are camera-named photos);
#                  a settings file (the user's over the machine's) choosing the whole screen,
#                  silence, the sailing ships and 10; the window's close (WM_DELETE_WINDOW) on
#                  the task screen and the reward ending the game; the game locked by the
#                  machine's settings: F11, the close, keys and a quick click on Exit leave it
#                  playing, Exit let go at 2 s leaves it as it was, held 3 s ends it (status 0),
#                  and SIGTERM ends it (with CLOSE_REQUEST set to tests/close_request.cpp's
#                  program and HEARD to heard's)
#   classroom-openbox  the same under openbox, with Alt+F4, wmctrl -c and Alt+Tab, another
#                  program's window on the desktop
#   small-hands    quick clicks near each other, a click on the reward before and after 0.5 s
#                  and with the right button, the first click after the desktop had the focus,
#                  number keys, F11 held for 2 s, three quick clicks on the task's Exit, the
#                  arrow cursor from the first frame (with CURSOR_PROBE set to the cursor
#                  probe), a family's own pictures folder, and --fullscreen; then a whole game
#                  with the keyboard alone (a second key 120 ms after a right answer included),
#                  and one with --scan and a single key as the switch
set -euo pipefail
game="$(readlink -f "$1")"
shift
dis="$(dirname "$game")/Dis"
# shellcheck source=tests/lib/window.sh
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib/window.sh"

elsewhere="$window_work/elsewhere"
mkdir -p "$elsewhere"

failures=0
pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The places of the screens (SCREEN, PLAY_CLICK, ZONES, OBJECTS, ERROR_AREA, ...), as the build
# wrote them beside the game; the areas below are samples of the pictures, WxH+X+Y.
load_geometry "$(dirname "$game")"
WHOLE=$SCREEN
MENU_BACKGROUND=300x170+200+160 # balloons and rainbow, away from every control and the credit
CENTRE=400x200+200+200
TOP_CORNERS=(100x40+0+0 100x40+700+0)

# The centre of the area $1 (WxH+X+Y), as a point to click: "X Y".
centre_of() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    echo "$((x + w / 2)) $((y + h / 2))"
}
# A point of the menu where no control lies.
BARE_MENU_POINT="$(centre_of "$MENU_BACKGROUND")"

main_picture="$dis/main/main.jpg"
task_picture="$(make_picture task "$dis/main/2.jpg" "$dis/main/zapl.jpg@$HIGH_NUMBERS_PATCH")"
range_picture="$(make_picture range "$main_picture" "$dis/main/up5.bmp@$FIVE_CORNER")"
grey_picture="$(make_picture grey "rgb(240,240,240)")"

# The mean colour of the area $2 of screenshot $1, for failure messages.
mean_colour() {
    convert "$(shot_file "$1")" -crop "$(scale_area "$2")" +repage \
        -format '%[fx:round(255*mean.r)],%[fx:round(255*mean.g)],%[fx:round(255*mean.b)]' info:
}

# Passes when, within $2 seconds, the screenshot $3 shows the picture $4 exactly over the
# area $5 (the areas after it left out).
expect_shows() {
    local what=$1 timeout=$2
    shift 2
    if wait_until "$timeout" shows "$@"; then
        pass "$what"
        return 0
    fi
    fail "$what: $DIFFERENCE pixels of $3 differ after $timeout s, mean colour $(mean_colour "$1" "$3")"
    return 1
}

expect_one_window() {
    local count
    count="$(game_window_count)"
    if [ "$count" -eq 1 ]; then
        pass "one window of the game $1"
    else
        fail "$count windows of the game $1: $(describe_game_windows | paste -sd ';' -)"
    fi
}

# Starts the game (or the copy $1) from another folder and finds its window; standard error
# goes to the log that report_game_output prints.
start_and_find() {
    start_with "${1:-$game}"
}

report_game_output() {
    if [ -s "$window_work/game-stderr" ]; then
        sed 's/^/    the game wrote: /' "$window_work/game-stderr"
    fi
    : >"$window_work/game-stderr"
}

# Ends a game that cannot be played on.
abandon_game() {
    [ -z "$GAME_PID" ] || stop_process "$GAME_PID"
    report_game_output
    return 1
}

expect_menu() {
    local shown=0
    expect_shows "$1: the menu shows main.jpg where no control lies" 10 menu "$main_picture" \
        "$MENU_BACKGROUND" || shown=1
    expect_one_window "on the menu"
    return "$shown"
}

# The task screen on top: its background everywhere but the objects and Exit (and the areas
# given after $1), and objects on it. Sets TASK_COUNT to the count they show.
expect_task() {
    local what=$1
    shift
    expect_shows "$what: the task screen is on top" 5 task "$task_picture" "$WHOLE" \
        "$OBJECT_FIELD" "$TASK_EXIT" "$@" || return 1
    count_differences task "$task_picture" "$OBJECT_FIELD"
    if [ "$DIFFERENCE" -ge 1000 ]; then
        pass "$what: objects on the task screen"
    else
        fail "$what: no objects on the task screen ($DIFFERENCE pixels differ from 2.jpg)"
        return 1
    fi
    if task_count task; then
        pass "$what: the objects lie in the places of a count of $TASK_COUNT"
    else
        fail "$what: the objects lie in the places of no count from 1 to 5"
        return 1
    fi
    expect_one_window "on the task screen"
}

# The count whose squares hold everything on screenshot $1's object field that is not the
# background; sets TASK_COUNT.
task_count() {
    local n squares
    TASK_COUNT=""
    for n in 1 2 3 4 5; do
        read -ra squares <<<"${OBJECTS[n - 1]}"
        if matches "$1" "$task_picture" "$OBJECT_FIELD" "${squares[@]}"; then
            TASK_COUNT=$n
            return 0
        fi
    done
    return 1
}

click_zone() {
    click_at ${ZONE_CLICKS[$1 - 1]}
}

# The error pause as the child sees it: 0.9 s from the wrong click until the word's area shows
# what it showed before.
PAUSE_MS=900
# The chosen range look comes back 100 ms after the task screen closes.
RANGE_LOOK_MS=100
# How much later than its figure a timed change may show: the game's own time to take the click
# and put the picture on the screen, on a busy machine (about 50 ms at most, seen beside 13 busy
# loops with the runs side by side, load up to 34). A change shown earlier fails. The unit tests
# pin the figures to the millisecond on the test clock.
REACTION_SLACK_MS=100
# The widest bracket a timing check accepts; the area watcher's looks, 5 ms apart, and the click's
# marks make it about 10 ms.
STEP_LIMIT_MS=250

# The area watcher (tests/area_watch.cpp), built with the tests beside the game.
AREA_WATCH="${AREA_WATCH:-$(dirname "$game")/tests/area_watch}"

# Starts the area watcher on the area $1 of the window, against the picture $2, in the mode $3
# ("change" or "same", see tests/area_watch.cpp) for at most $4 seconds; it saves a screenshot of
# the whole window the moment it sees a change. Returns once it watches.
start_area_watch() {
    local w h x y expected="$window_work/watched.ppm"
    WATCH_REPORT="$window_work/watch"
    WATCH_SHOT="$window_work/changed.ppm"
    if [ ! -x "$AREA_WATCH" ]; then
        fail "no area watcher at $AREA_WATCH (tests/area_watch.cpp, built with the tests)"
        return 1
    fi
    convert -define jpeg:dct-method=islow "$2" -crop "$1" +repage \
        -sample "$((WINDOW_SCALE * 100))%" -depth 8 "ppm:$expected"
    IFS='x+' read -r w h x y <<<"$(scale_area "$1")"
    rm -f "$WATCH_SHOT"
    "$AREA_WATCH" "${w}x${h}+$((WINDOW_X + x))+$((WINDOW_Y + y))" "$expected" "$3" "$4" \
        "$(window_geometry)" "$WATCH_SHOT" >"$WATCH_REPORT" &
    WATCHER=$!
    track_process "$WATCHER"
    if ! wait_until 5 grep -qx watching "$WATCH_REPORT"; then
        stop_process "$WATCHER"
        fail "the area watcher does not watch the screen"
        return 1
    fi
}

# Whether the area watcher has seen the change.
area_watch_saw_change() {
    grep -q '^changed ' "$WATCH_REPORT"
}

# Waits up to $1 seconds for the area watcher to end, and ends it then. Sets CHANGED_SHOT to the
# name of its screenshot of the change, if it saw one, and WATCH_RESULT to its last line.
end_area_watch() {
    wait_until "$1" process_ended "$WATCHER" || true
    stop_process "$WATCHER"
    CHANGED_SHOT=""
    if area_watch_saw_change && [ -s "$WATCH_SHOT" ]; then
        convert "$WATCH_SHOT" "$(shot_file changed)" && CHANGED_SHOT=changed
    fi
    WATCH_RESULT="$(grep -E '^(same|timeout) ' "$WATCH_REPORT" || echo none)"
}

# Clicks the point "$1" and watches the area $2 of the window, against the picture $3, until it
# has changed (when $4 is "change", at least 300 pixels) and then shows $3 again, or only until
# it shows $3 (when $4 is "same"), for at most $5 seconds. Sets CHANGED_SHOT to the name of a
# screenshot of the whole window taken the moment the change was seen, and BRACKET_LOW_MS and
# BRACKET_HIGH_MS: the moment the area showed $3 again lies between them, counted from the
# click. The area watcher looks at the screen from one process every few milliseconds, so that
# a look costs no start of a program, on however busy a machine; the click's moment is told by
# xdotool itself.
watch_after_click() {
    local point=$1 before_click after_click word low high marks=()
    start_area_watch "$2" "$3" "$4" "$(($5 + 1))" || return 1
    before_click=$(now_ms)
    # shellcheck disable=SC2086 # a click is "X Y"
    click_between $point date +%s%3N
    after_click=$(now_ms)
    # The moments just before and just after the click itself, as xdotool told them.
    mapfile -t marks <<<"$CLICK_MARKS"
    if [[ "${marks[0]:-}" =~ ^[0-9]+$ && "${marks[1]:-}" =~ ^[0-9]+$ ]]; then
        before_click=${marks[0]} after_click=${marks[1]}
    fi
    end_area_watch "$(($5 + 3))"
    read -r word low high <<<"$WATCH_RESULT"
    if [ "$word" != same ]; then
        DIFFERENCE=${low:-unknown}
        return 1
    fi
    BRACKET_LOW_MS=$((low > 0 ? low - after_click : 0))
    BRACKET_HIGH_MS=$((high - before_click))
}

# Whether the change just measured came $1 ms after the click, or up to REACTION_SLACK_MS later:
# its bracket meets that span, and is no wider than STEP_LIMIT_MS.
in_bracket() {
    [ "$BRACKET_HIGH_MS" -ge "$1" ] && [ "$BRACKET_LOW_MS" -le $(($1 + REACTION_SLACK_MS)) ] &&
        [ $((BRACKET_HIGH_MS - BRACKET_LOW_MS)) -le "$STEP_LIMIT_MS" ]
}

# A wrong number: the word shows in its area, nothing else changes, and the area comes back
# exactly 0.9 s after the click.
wrong_answer() {
    local zone=1 before
    [ "$TASK_COUNT" -ne 1 ] || zone=2
    shot before-wrong
    before="$(shot_picture before-wrong)"
    if ! watch_after_click "${ZONE_CLICKS[zone - 1]}" "$ERROR_AREA" "$before" change 4; then
        if [ -z "$CHANGED_SHOT" ]; then
            fail "$1: no word after a wrong number ($zone for $TASK_COUNT)"
        else
            fail "$1: the word's area is not put back ($DIFFERENCE pixels differ after 4 s)"
        fi
        return 1
    fi
    if [ -n "$CHANGED_SHOT" ]; then
        pass "$1: a wrong number ($zone for $TASK_COUNT) writes the word"
    else
        fail "$1: no screenshot caught the word after a wrong number ($zone for $TASK_COUNT)"
        return 1
    fi
    if matches "$CHANGED_SHOT" "$before" "$WHOLE" "$ERROR_AREA" "$TASK_EXIT"; then
        pass "$1: the rest of the task screen stays during the pause"
    else
        fail "$1: $DIFFERENCE pixels outside the word's area change during the pause"
    fi
    expect_one_window "after the error pause"
    if in_bracket "$PAUSE_MS"; then
        pass "$1: the word's area comes back exactly, $BRACKET_LOW_MS to $BRACKET_HIGH_MS ms after the click, for a pause of $PAUSE_MS ms"
    else
        fail "$1: the word's area comes back $BRACKET_LOW_MS to $BRACKET_HIGH_MS ms after the click, not $PAUSE_MS ms (up to $REACTION_SLACK_MS ms later, within $STEP_LIMIT_MS ms)"
    fi
}

# The right number opens the reward, which shows the picture $2 pixel for pixel.
right_answer() {
    click_zone "$TASK_COUNT"
    expect_shows "$1: the right number shows $(basename "$(dirname "$2")")/$(basename "$2") on top" \
        5 reward "$2" "$WHOLE"
    expect_one_window "on the reward screen"
}

next_task() {
    press_key a
    expect_task "$1: a key on the reward"
}

task_exit() {
    if ! watch_after_click "$TASK_EXIT_CLICK" "$FIVE_BUTTON" "$range_picture" same 3; then
        expect_menu "$1: task Exit"
        fail "$1: the 5 button's chosen look does not come back on the menu"
        return
    fi
    expect_menu "$1: task Exit"
    if in_bracket "$RANGE_LOOK_MS"; then
        pass "$1: the 5 button's chosen look is back $BRACKET_LOW_MS to $BRACKET_HIGH_MS ms after the click on Exit, for $RANGE_LOOK_MS ms"
    else
        fail "$1: the 5 button's chosen look is back $BRACKET_LOW_MS to $BRACKET_HIGH_MS ms after the click on Exit, not $RANGE_LOOK_MS ms (up to $REACTION_SLACK_MS ms later, within $STEP_LIMIT_MS ms)"
    fi
}

menu_exit() {
    if process_ended "$GAME_PID"; then
        fail "menu Exit: the game ended before it"
        wait_for_game_exit 0 || true
        report_game_output
        return 1
    fi
    click_at $MENU_EXIT_CLICK
    if ! wait_for_game_exit 10; then
        fail "menu Exit: the game still runs 10 s later"
        abandon_game
    elif [ "$GAME_STATUS" -eq 0 ]; then
        pass "menu Exit ends the game with status 0"
    else
        fail "menu Exit: the game ended with status $GAME_STATUS"
    fi
    report_game_output
}

# A whole game from the menu of a started game: the chosen range; two tasks in a row, each
# with a wrong and a right answer and its reward; back to the menu; Play again, a third task
# and reward; back to the menu, and Exit.
play_whole_game() {
    expect_menu "start" || abandon_game || return 1
    click_at $FIVE_CLICK
    expect_shows "the 5 button shows its chosen look when clicked" 3 range "$range_picture" \
        "$FIVE_BUTTON"
    click_at $PLAY_CLICK
    expect_task "Play" || abandon_game || return 1
    local task
    for task in 1 2; do
        wrong_answer "task $task"
        right_answer "task $task" "$dis/avto/$task.jpg"
        next_task "reward $task" || abandon_game || return 1
    done
    task_exit "after two tasks"
    click_at $PLAY_CLICK
    expect_task "Play again" || abandon_game || return 1
    wrong_answer "task 3"
    right_answer "task 3" "$dis/avto/3.jpg"
    next_task "reward 3" || abandon_game || return 1
    task_exit "after the third task"
    menu_exit
}

# A copy of the game whose Dis folder lacks the file $1; prints the copy's path.
game_without() {
    local copy="$window_work/without-${1//\//-}"
    if [ ! -d "$copy" ]; then
        mkdir -p "$copy"
        cp "$game" "$copy/count"
        cp -r "$dis" "$copy/Dis"
        rm "$copy/Dis/$1"
    fi
    echo "$copy/count"
}

corners_grey() {
    local corner
    for corner in "${TOP_CORNERS[@]}"; do
        matches "$1" "$grey_picture" "$corner" || return 1
    done
}

# Takes the screenshot "box" and tells whether it shows a box over the centre of a plain grey
# screen.
box_shown() {
    shows_other_than box "$grey_picture" "$CENTRE" 200 || return 1
    BOX_PIXELS=$DIFFERENCE
    corners_grey box || return 1
    # The box, come on top, takes no key for half a second: a key for it waits after this.
    last_shown_ms="$(now_ms)"
}

# Where the box lies on screenshot $1: the smallest area that holds everything not plain grey,
# the areas after $1 left out.
box_area() {
    local shot=$1 masks=()
    shift
    mapfile -t masks < <(mask_arguments "$WINDOW_SCALE" "$@")
    convert "$(shot_file "$shot")" -fill "rgb(240,240,240)" "${masks[@]}" \
        -sample "${CANVAS_WIDTH}x${CANVAS_HEIGHT}!" -bordercolor "rgb(240,240,240)" -border 1 \
        -format '%@' info: | awk -F'[x+]' '{ printf "%dx%d+%d+%d", $1, $2, $3 - 1, $4 - 1 }'
}

# The error box over the plain grey screen $1: drawn inside the game's window, centred on it,
# with the screen's grey around it; Enter closes it and leaves the screen as it was (the areas
# after $1, which the screen shows besides its grey, are left out).
error_box() {
    local screen=$1 area w h x y
    shift
    if wait_until 5 box_shown; then
        pass "$screen: an error box shows over its centre ($BOX_PIXELS pixels)"
        area="$(box_area box "$@")"
        IFS='x+' read -r w h x y <<<"$area"
        if [ $((2 * x + w - CANVAS_WIDTH)) -ge -2 ] && [ $((2 * x + w - CANVAS_WIDTH)) -le 2 ] &&
            [ $((2 * y + h - CANVAS_HEIGHT)) -ge -2 ] && [ $((2 * y + h - CANVAS_HEIGHT)) -le 2 ]; then
            pass "$screen: the box is centred on the window ($area)"
        else
            fail "$screen: the box at $area is not centred on the window"
        fi
    elif ! corners_grey box; then
        fail "$screen: the window does not show that screen (top corners' mean colour $(mean_colour box "${TOP_CORNERS[0]}"))"
    else
        fail "$screen: no error box over the centre of the window"
    fi
    expect_one_window "with the error box open"
    press_key Return
    expect_shows "$screen: Enter closes the box and the screen is on top as it was" 3 closed \
        "$grey_picture" "$WHOLE" "$@"
    expect_one_window "after the error box"
}

# A missing task background: the box over the task screen, which then still takes Exit.
missing_task_background() {
    start_and_find "$(game_without main/2.jpg)" || return 1
    expect_menu "without 2.jpg" || abandon_game || return 1
    click_at $PLAY_CLICK
    error_box "the task screen without 2.jpg" "$TASK_EXIT"
    task_exit "without 2.jpg"
    menu_exit
}

# A missing first reward picture: the box over the reward screen, which then takes a key.
missing_reward() {
    start_and_find "$(game_without avto/1.jpg)" || return 1
    expect_menu "without avto/1.jpg" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "without avto/1.jpg, Play" || abandon_game || return 1
    click_zone "$TASK_COUNT"
    error_box "the reward screen without avto/1.jpg"
    next_task "without avto/1.jpg, the reward" || abandon_game || return 1
    task_exit "without avto/1.jpg"
    menu_exit
}

# Starts the probe of what the game's window carries at its first map (MAP_PROBE, the map
# probe) before the game starts; its report goes to FIRST_MAP. A skip where it is not built.
start_map_probe() {
    FIRST_MAP="$window_work/first-map"
    if [ -z "${MAP_PROBE:-}" ]; then
        skip "what the window carries at its first map (no MAP_PROBE)"
        FIRST_MAP=""
        return 0
    fi
    "$MAP_PROBE" >"$FIRST_MAP" &
    track_process $!
    wait_until 5 grep -qx watching "$FIRST_MAP"
}

first_map_reported() {
    [ "$(wc -l <"$FIRST_MAP")" -ge 2 ]
}

# Whether the game's window carries its class, its title and its icon, each read whole (a
# reader that stops at the first match would end xprop mid-write); WINDOW_IDENTITY keeps what
# it carries. To poll with wait_until.
identity_shown() {
    WINDOW_IDENTITY="$(xprop -id "$WINDOW_ID" WM_CLASS WM_NAME _NET_WM_NAME _NET_WM_ICON 2>/dev/null)" ||
        return 1
    [[ "$WINDOW_IDENTITY" == *'WM_CLASS(STRING) = "count", "count"'* ]] &&
        [[ "$WINDOW_IDENTITY" == *'WM_NAME(STRING) = "count"'* ]] &&
        [[ "$WINDOW_IDENTITY" == *'_NET_WM_NAME(UTF8_STRING) = "count"'* ]] &&
        [[ "$WINDOW_IDENTITY" == *'Icon (64 x 64)'* ]]
}

# The window's class, title and icon: there at its first map, as a window manager meets the
# window (reported by the map probe started before the game), and there now.
expect_identity() {
    if wait_until 3 identity_shown; then
        pass "the window is of the class count, titled count, and carries the game's icon"
    else
        fail "the window's class, title or icon is missing: $(grep -E '^[A-Z_]+\(|Icon \(' <<<"$WINDOW_IDENTITY" | paste -sd ';' -)"
    fi
    [ -n "$FIRST_MAP" ] || return 0
    local report
    if ! wait_until 5 first_map_reported; then
        fail "the map probe saw no window of the game mapped"
        return
    fi
    report="$(sed -n 2p "$FIRST_MAP")"
    if [ "$report" = "class=count,count name=count net_name=count icon=64x64" ]; then
        pass "the window carries its class, title and icon from its first map"
    elif [ "$report" = late ]; then
        skip "what the window carried at its first map (mapped before the probe could look)"
    else
        fail "at its first map the window carried: $report"
    fi
}

window_centred() {
    read_window_geometry "$WINDOW_ID" &&
        [ "$WINDOW_X,$WINDOW_Y" = "$(((SCREEN_WIDTH - WINDOW_WIDTH) / 2)),$(((SCREEN_HEIGHT - WINDOW_HEIGHT) / 2))" ]
}

kept_above() {
    WINDOW_STATE="$(xprop -id "$WINDOW_ID" _NET_WM_STATE 2>/dev/null)" &&
        [[ "$WINDOW_STATE" == *_NET_WM_STATE_ABOVE* ]]
}

run_play() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    if [ "${1:-}" = openbox ]; then start_window_manager || return; fi
    start_map_probe || { fail "the map probe starts"; return 1; }
    if start_and_find; then
        if wait_until 3 window_centred; then
            pass "the window is centred on the screen"
        else
            fail "the window is at $WINDOW_X,$WINDOW_Y, not centred on the screen"
        fi
        expect_identity
        if [ "${1:-}" = openbox ]; then
            if wait_until 3 kept_above; then
                pass "the window manager keeps the window above the others (_NET_WM_STATE_ABOVE)"
            else
                fail "the window is not kept above the others: $WINDOW_STATE"
            fi
        fi
        play_whole_game
    fi
    missing_task_background
    missing_reward
    return 0
}

# ---- later checks, each a run of its own -------------------------------------------------

# How many pixels of the area $2 of screenshot $1 have exactly the colour $3.
pixels_of_colour() {
    convert "$(shot_file "$1")" -crop "$(scale_area "$2")" +repage \( +clone -fill "$3" \
        -colorize 100 \) -compose difference -composite -colorspace gray -threshold 0 -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# How many font files the game has open.
open_font_files() {
    find "/proc/$GAME_PID/fd" -lname '*.ttf' 2>/dev/null | wc -l
}

# The credit line's strip of the menu (area $2), and the word of a wrong answer, as the game now
# running shows them (WORD_SHOT names the screenshot with the word); $1 says which game.
credit_and_word() {
    if ! wait_until 5 shows_other_than menu "$main_picture" "$2" 100; then
        fail "$1: no credit line on its strip ($DIFFERENCE pixels differ from main.jpg)"
        return 1
    fi
    click_at $PLAY_CLICK
    expect_task "$1, Play" || return 1
    wrong_answer "$1" || return 1
    WORD_SHOT=$CHANGED_SHOT
}

# A machine without any font: fontconfig's configuration names no font folder, and with it set
# the game does not look at the Liberation fonts' known place either. The credit line and the
# word are written in the fonts built into the program, cut from the Liberation faces a machine
# with fonts writes them in, and so look to the pixel as they do on one.
run_no_fonts() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    local conf="$window_work/no-fonts.conf" strip credit word credit_x credit_y
    # The credit line's strip: its text, which starts at CREDIT_LINE, with a few pixels around.
    IFS=, read -r credit_x credit_y <<<"$CREDIT_LINE"
    strip="322x20+$((credit_x - 6))+$((credit_y - 5))"
    printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
        "$window_work/no-fonts-cache" >"$conf"
    # First the game with its fonts, for what the screen shows to compare with.
    start_and_find || return 1
    expect_menu "with fonts" || abandon_game || return 1
    credit_and_word "with fonts" "$strip" || abandon_game || return 1
    credit="$window_work/credit-with-fonts.miff"
    word="$window_work/word-with-fonts.miff"
    cp "$(shot_picture menu)" "$credit"
    cp "$(shot_picture "$WORD_SHOT")" "$word"
    if [ "$(open_font_files)" -gt 0 ]; then
        pass "with fonts: the game writes with font files"
    else
        fail "with fonts: the game has no font file open"
    fi
    task_exit "with fonts"
    menu_exit
    : >"$window_work/game-stderr"
    FONTCONFIG_FILE="$conf" start_game "$elsewhere" "$game" 2>>"$window_work/game-stderr"
    if ! find_window; then
        fail "without fonts: the game's window appears"
        return 1
    fi
    expect_menu "without fonts" || abandon_game || return 1
    credit_and_word "without fonts" "$strip" || abandon_game || return 1
    if [ "$(open_font_files)" -eq 0 ]; then
        pass "without fonts: the game writes with the fonts built into it, no font file open"
    else
        fail "without fonts: the game has font files open: $(find "/proc/$GAME_PID/fd" -lname '*.ttf' -printf '%l ' 2>/dev/null)"
    fi
    if matches menu "$credit" "$strip"; then
        pass "without fonts: the credit line is written on its strip as with fonts, to the pixel"
    else
        fail "without fonts: $DIFFERENCE pixels of the credit line's strip differ from the game with fonts"
    fi
    if matches "$WORD_SHOT" "$word" "$ERROR_AREA"; then
        pass "without fonts: the word is written in its area as with fonts, to the pixel"
    else
        fail "without fonts: $DIFFERENCE pixels of the word's area differ from the game with fonts"
    fi
    task_exit "without fonts"
    if [ -s "$window_work/game-stderr" ]; then
        fail "without fonts: the game wrote to standard error"
    else
        pass "without fonts: nothing on standard error"
    fi
    menu_exit
}

# A short game on a 30-bit screen: menu, task, reward, each as exact as 10 bits allow.
run_deep_colour() {
    # Here SDL draws through the system's GL driver, which keeps a few hundred bytes it never
    # frees, in modules unloaded before the leak check could name them: a sanitizer build looks
    # for leaks in the other runs.
    local ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    export ASAN_OPTIONS
    # Starting the GL driver takes seconds on a busy machine, more in a sanitizer build.
    local WINDOW_WAIT=90
    start_display -screen 0 1280x1024x30 -fp built-ins || return
    # The window made again after SDL's video was started again for GL: its class, title and
    # icon too from its first map.
    start_map_probe || { fail "the map probe starts"; return 1; }
    start_and_find || return 1
    expect_identity
    expect_menu "30-bit screen" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "30-bit screen, Play" || abandon_game || return 1
    right_answer "30-bit screen" "$dis/avto/1.jpg"
    next_task "30-bit screen, the reward" || abandon_game || return 1
    task_exit "30-bit screen"
    menu_exit
}

# An 8-bit screen offers no pixels the game can draw in: it says so and ends with status 1,
# instead of showing a black window.
run_shallow_colour() {
    start_display -screen 0 1024x768x8 -fp built-ins || return
    start_game "$elsewhere" "$game" 2>>"$window_work/game-stderr"
    expect_end_saying "8-bit screen" 10 "cannot show"
}

# Passes when the game ends within $2 s with status 1 and a line on standard error that holds
# $3; $1 says where.
expect_end_saying() {
    local where=$1 seconds=$2 says=$3
    if ! wait_for_game_exit "$seconds"; then
        fail "$where: the game still runs $seconds s later"
        abandon_game
    elif [ "$GAME_STATUS" -eq 1 ] && grep -q "$says" "$window_work/game-stderr"; then
        pass "$where: the game says \"$says\" and ends with status 1 in $WAITED_MS ms"
    else
        fail "$where: status $GAME_STATUS, message: $(cat "$window_work/game-stderr")"
    fi
    : >"$window_work/game-stderr"
}

# Started with standard error closed, a missing picture's message cannot go there: the game
# still plays, and Exit works.
run_stderr_closed() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    start_game "$elsewhere" "$(game_without main/2.jpg)" 2>&-
    if ! find_window; then
        fail "standard error closed: the game's window appears"
        return 1
    fi
    expect_menu "standard error closed" || abandon_game || return 1
    click_at $PLAY_CLICK
    error_box "standard error closed, the task screen without 2.jpg" "$TASK_EXIT"
    task_exit "standard error closed"
    menu_exit
}

# Starts the game, or for "box" the copy $2 that lacks the task background, and brings it to
# the place $1: the menu, the task screen, or the error box over the task screen.
start_at() {
    local place=$1 copy=$2
    if [ "$place" = box ]; then start_and_find "$copy"; else start_and_find; fi || return 1
    expect_menu "before SIG$signal" || return 1
    case "$place" in
    task) click_at $PLAY_CLICK && expect_task "before SIG$signal" ;;
    box) click_at $PLAY_CLICK && wait_until 5 box_shown ;;
    esac
}

# SIGTERM and SIGINT end the game within 2 s with status 0 wherever it is.
run_signals() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    local signal place copy
    copy="$(game_without main/2.jpg)"
    for signal in TERM INT; do
        for place in menu task box; do
            if ! start_at "$place" "$copy"; then
                fail "SIG$signal: the game did not reach its $place"
                abandon_game
                continue
            fi
            kill -s "$signal" "$GAME_PID"
            if ! wait_for_game_exit 2; then
                fail "SIG$signal on the $place: the game still runs 2 s later"
                abandon_game
            elif [ "$GAME_STATUS" -eq 0 ]; then
                pass "SIG$signal on the $place ends the game with status 0 in $WAITED_MS ms"
            else
                fail "SIG$signal on the $place: the game ended with status $GAME_STATUS"
            fi
            report_game_output
        done
    done
}

# A game whose theme folder avto is the silent folder at $1.
game_with_silent_avto() {
    local copy="$window_work/silent-avto"
    if [ ! -d "$copy" ]; then
        mkdir -p "$copy"
        cp "$game" "$copy/count"
        cp -r "$dis" "$copy/Dis"
        rm -r "$copy/Dis/avto"
        ln -s "$1" "$copy/Dis/avto"
    fi
    echo "$copy/count"
}

# On a 640 x 480 screen: the menu shows fitted within $1 seconds, and F11 leaves the game on the
# whole screen, since the window cannot fit.
expect_fitted_menu_kept_by_f11() {
    if wait_until "$1" fitted_menu_shows; then
        pass "640 x 480: the menu is fitted to the screen"
    else
        fail "640 x 480: the whole screen does not show the menu fitted"
    fi
    press_key F11
    sleep 0.5
    if whole_screen_window; then
        pass "640 x 480: F11 leaves the game on the whole screen"
    else
        fail "640 x 480: after F11 the window is at $(window_geometry)"
    fi
}

# Whether the 640 x 480 screen shows the menu fitted to it: main.jpg at 0.8 times its size,
# nearest neighbour, where the menu has no control.
fitted_menu_shows() {
    import -window root "$window_work/whole.miff"
    [ -e "$window_work/main-640.miff" ] ||
        convert "$main_picture" -sample 640x480! "$window_work/main-640.miff"
    close_to "$window_work/whole.miff" "$window_work/main-640.miff" "$(fitted_area "$MENU_BACKGROUND")"
}

# The area $1 (WxH+X+Y) of the stage as the 640 x 480 screen shows it, at 0.8 times its size.
fitted_area() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    echo "$((w * 4 / 5))x$((h * 4 / 5))+$((x * 4 / 5))+$((y * 4 / 5))"
}

# Clicks the point ($1, $2) of the stage where the 640 x 480 screen shows it, at 0.8 times its
# place.
click_fitted() {
    wait_after_last_input
    xdotool mousemove $(($1 * 4 / 5)) $(($2 * 4 / 5)) click 1
    last_input_ms="$(now_ms)"
}

# On a 640 x 480 screen, smaller than the window, the game opens on the whole screen with the
# menu fitted to it; F11 leaves it there, as a window would lie partly off the screen; Exit,
# where the fitted menu shows it, ends the game.
run_small_screen() {
    start_display -screen 0 640x480x24 -fp built-ins || return
    if [ "${1:-}" = openbox ]; then start_window_manager || return; fi
    start_map_probe || { fail "the map probe starts"; return 1; }
    start_game "$elsewhere" "$game" 2>>"$window_work/game-stderr"
    if ! wait_until 15 whole_screen_window; then
        fail "640 x 480: no window of the game covers the screen"
        abandon_game
        return 1
    fi
    pass "640 x 480: the game opens on the whole screen"
    # Put on the whole screen before it was first shown: its class, title and icon from then.
    expect_identity
    expect_fitted_menu_kept_by_f11 5
    click_fitted $MENU_EXIT_CLICK
    if ! wait_for_game_exit 5; then
        fail "640 x 480: Exit does not end the game"
        abandon_game
    elif [ "$GAME_STATUS" -eq 0 ]; then
        pass "640 x 480: Exit on the fitted menu ends the game with status 0"
    else
        fail "640 x 480: the game ended with status $GAME_STATUS"
    fi
    report_game_output
    # Sizes too small to show the stage: the mouse moving over them ends nothing.
    start_game "$elsewhere" "$game" 2>>"$window_work/game-stderr"
    wait_until 15 whole_screen_window || { fail "the game's window appears again"; return 1; }
    local size
    for size in "1 600" "1 1" "600 1"; do
        # shellcheck disable=SC2086
        xdotool windowsize "$WINDOW_ID" $size mousemove 0 0 mousemove 0 1 sleep 0.3
        if process_ended "$GAME_PID"; then
            fail "a window of ${size/ /x} and a mouse move end the game"
            wait_for_game_exit 0 || true
            report_game_output
            return 1
        fi
        pass "a window of ${size/ /x}: the game goes on after a mouse move"
    done
    kill -s TERM "$GAME_PID"
    wait_for_game_exit 2 && [ "$GAME_STATUS" -eq 0 ] ||
        fail "SIGTERM after the tiny windows: status ${GAME_STATUS:-none}"
    report_game_output
}

# Sets the screen's size to $1 (WxH) while the game runs, as plugging in a projector does, and
# SCREEN_WIDTH and SCREEN_HEIGHT to it. Xvfb's one output knows one mode, the size the server
# started at, which is also the largest the screen may be: for a smaller screen the output is
# switched off, and at the start size switched on again.
resize_screen() {
    if [ "$1" = "$START_SIZE" ]; then
        xrandr --fb "$1" --output screen --auto
    else
        xrandr --output screen --off --fb "$1"
    fi
    IFS=x read -r SCREEN_WIDTH SCREEN_HEIGHT <<<"$1"
}

window_geometry() {
    echo "${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}"
}

# Passes when the game's window comes to lie at $2 (WxH+X+Y) within 3 s; $1 says when.
expect_window_at() {
    if wait_until 3 window_as_it_was "$2"; then
        pass "$1: the window is at $2"
    else
        fail "$1: the window is at $(window_geometry), not $2"
        return 1
    fi
}

# F11 twice: the whole screen ($1, WxH), then the window back at $2 (WxH+X+Y); $3 says when.
full_screen_and_back() {
    press_key F11
    expect_window_at "$3, F11" "$1+0+0"
    press_key F11
    expect_window_at "$3, F11 again" "$2"
}

# The screen changing its size while the game runs, from 1280 x 1024 where the window opens
# centred at (240, 212): at 1024 x 768 the whole screen follows the screen and F11 brings the
# window centred on it, as its old place is partly off; grown back, the window stays where it
# is; at 1024 x 768 again a window partly off the screen is centred on it, its menu answers
# clicks there, and F11 comes back there; at 640 x 480, smaller than the window, the game
# goes to the whole screen, fitted, F11 leaves it there, and its Play answers where the fitted
# menu shows it; back at 1280 x 1024 the whole screen follows, and F11 brings the window to its
# last place, on the screen, with the task that Play started.
run_screen_change() {
    START_SIZE=1280x1024
    need_commands xrandr:x11-xserver-utils || return
    start_display -screen 0 ${START_SIZE}x24 -fp built-ins || return
    if [ "${1:-}" = openbox ]; then start_window_manager || return; fi
    start_and_find || return 1
    expect_menu "screen change, start" || abandon_game || return 1
    local centred=800x600+112+84
    press_key F11
    expect_window_at "1280 x 1024, F11" 1280x1024+0+0
    resize_screen 1024x768
    expect_window_at "the screen shrunk to 1024 x 768 on the whole screen" 1024x768+0+0
    press_key F11
    expect_window_at "1024 x 768, F11 from the whole screen" "$centred" || abandon_game || return 1
    resize_screen "$START_SIZE"
    expect_window_at "the screen grown to 1280 x 1024 with the window on it" "$centred"
    xdotool windowmove "$WINDOW_ID" 400 350
    expect_window_at "the window moved" 800x600+400+350
    resize_screen 1024x768
    expect_window_at "the screen shrunk to 1024 x 768 with the window partly off it" "$centred" ||
        abandon_game || return 1
    expect_menu "at 1024 x 768" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "at 1024 x 768, Play at the window's new place" || abandon_game || return 1
    full_screen_and_back 1024x768 "$centred" "at 1024 x 768"
    task_exit "at 1024 x 768"
    resize_screen 640x480
    if ! wait_until 3 whole_screen_window; then
        fail "the screen shrunk to 640 x 480: the window is at $(window_geometry), not on the whole screen"
        abandon_game
        return 1
    fi
    pass "the screen shrunk to 640 x 480: the game is on the whole screen"
    expect_fitted_menu_kept_by_f11 3
    click_fitted $PLAY_CLICK
    if wait_until 3 eval '! fitted_menu_shows'; then
        pass "640 x 480: Play where the fitted menu shows it leaves the menu"
    else
        fail "640 x 480: the fitted menu still shows 3 s after a click on its Play"
    fi
    resize_screen "$START_SIZE"
    if wait_until 3 whole_screen_window; then
        pass "the screen grown back to 1280 x 1024: the whole screen follows it"
    else
        fail "the screen grown back to 1280 x 1024: the window is at $(window_geometry)"
    fi
    press_key F11
    expect_window_at "1280 x 1024, F11" "$centred" || abandon_game || return 1
    WINDOW_SCALE=1
    expect_task "1280 x 1024, the task that Play on the fitted menu started" || abandon_game || return 1
    full_screen_and_back 1280x1024 "$centred" "1280 x 1024"
    task_exit "1280 x 1024"
    menu_exit
    stop_display
    run_projector_change "$@"
}

# Two monitors side by side, a laptop's 1280 x 1024 and a projector's 640 x 480 (RandR's own,
# over Xvfb's one output that spans the screen), and the game moved to the right of the screen,
# which it may cover whole. When the output is switched off, the screen shrinks to the two
# monitors, and the window, mostly on the projector, goes to the whole of that monitor, not of
# the screen nor of the laptop; F11 leaves it there, as the window is larger than the monitor.
run_projector_change() {
    start_display -screen 0 2304x1024x24 -fp built-ins || return
    if ! xrandr --setmonitor laptop 1280/339x1024/271+0+0 none ||
        ! xrandr --setmonitor projector 640/169x480/127+1280+0 none; then
        skip "two monitors on one screen (this X server has no RandR 1.5 monitors)"
        return "$WINDOW_SKIPPED"
    fi
    if [ "${1:-}" = openbox ]; then start_window_manager || return; fi
    start_and_find || return 1
    xdotool windowmove "$WINDOW_ID" 1400 100
    expect_window_at "two monitors, the window moved right" 800x600+1400+100 ||
        abandon_game || return 1
    xrandr --output screen --off --fb 1920x1024
    expect_window_at "the screen shrunk to the laptop and the projector" 640x480+1280+0
    press_key F11
    sleep 0.5
    expect_window_at "on the projector, F11" 640x480+1280+0
    kill -s TERM "$GAME_PID"
    wait_for_game_exit 2 && [ "$GAME_STATUS" -eq 0 ] ||
        fail "SIGTERM on the projector: status ${GAME_STATUS:-none}"
    report_game_output
}

# Mounts the silent folder (HANG_FS, a FUSE folder showing avto's files whose reads never
# return) at SILENT_MOUNT.
mount_silent_folder() {
    # A mount point of its own each time: a folder whose server was killed may stay in the
    # way of a new mount at the same place until the kernel lets it go.
    SILENT_MOUNTS=$((SILENT_MOUNTS + 1))
    local point="$window_work/silent-$SILENT_MOUNTS"
    mkdir -p "$point"
    ln -sfn "$point" "$SILENT_MOUNT"
    "$HANG_FS" "$dis/avto" "$point" 2>>"$window_work/hang_fs.log" &
    SILENT_PID=$!
    track_process "$SILENT_PID"
    if ! wait_until 5 test -e "$point/1.jpg"; then
        sed 's/^/hang_fs: /' "$window_work/hang_fs.log" >&2
        return 1
    fi
}

# Ends the silent folder: a read still waiting in it then fails, and a process that waits for
# it ends.
end_silent_folder() {
    kill -KILL "$SILENT_PID" 2>/dev/null || true
    stop_process "$SILENT_PID"
    unmount_silent_folder
}

# Ends the game $1 (exit or signal) while a read of it waits on the silent folder: the window
# goes at once. The process itself can end only once the read returns (the kernel holds a
# process whose read a FUSE folder has taken until it answers), so the folder ends then.
expect_window_gone() {
    if wait_until 2 no_game_window; then
        pass "$1: the game's window is gone $WAITED_MS ms later"
    else
        fail "$1: the game's window is still there 2 s later"
    fi
    end_silent_folder
    if ! wait_for_game_exit 5; then
        fail "$1: the game still runs once the folder has ended"
        abandon_game
    elif [ "$GAME_STATUS" -eq 0 ]; then
        pass "$1: the game ends with status 0"
    else
        fail "$1: the game ended with status $GAME_STATUS"
    fi
    report_game_output
}

# A pictures folder that stops answering: the first reward gives up on it with a box in a few
# seconds, the game goes on, the next reward fails at once, and menu Exit, SIGTERM or SIGINT
# while a read waits takes the window away at once.
run_silent_folder() {
    if [ -z "${HANG_FS:-}" ] || [ ! -w /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
        skip "a folder that does not answer (no FUSE here: HANG_FS, /dev/fuse and fusermount3)"
        return "$WINDOW_SKIPPED"
    fi
    local copy signal
    # The game's avto is this link, pointed at each mount in turn.
    SILENT_MOUNT="$window_work/silent"
    SILENT_MOUNTS=0
    at_exit unmount_silent_folder
    start_display -screen 0 1024x768x24 -fp built-ins || return
    copy="$(game_with_silent_avto "$SILENT_MOUNT")"
    mount_silent_folder || { fail "the silent folder is mounted"; return 1; }
    start_and_find "$copy" || return 1
    expect_menu "with a silent avto" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "with a silent avto, Play" || abandon_game || return 1
    # The task screen asks for its reward to be read ahead, from the silent folder: a press is
    # answered meanwhile as ever, the word and its pause in their usual time.
    sleep 0.3
    wrong_answer "while the reward is read ahead from the silent folder" || abandon_game || return 1
    click_zone "$TASK_COUNT"
    if wait_until 8 box_shown; then
        pass "a reward in the silent folder gives up with a box after $WAITED_MS ms"
    else
        fail "no box 8 s after a reward in the silent folder"
    fi
    press_key Return
    next_task "after the silent folder's box" || abandon_game || return 1
    click_zone "$TASK_COUNT"
    if wait_until 8 box_shown; then
        if [ "$WAITED_MS" -lt 2000 ]; then
            pass "the next reward in the silent folder fails at once ($WAITED_MS ms)"
        else
            fail "the next reward in the silent folder waits again ($WAITED_MS ms)"
        fi
    else
        fail "no box for the next reward in the silent folder"
    fi
    press_key Return
    next_task "after the second box" || abandon_game || return 1
    task_exit "with a silent avto"
    click_at $MENU_EXIT_CLICK
    expect_window_gone "menu Exit after the silent folder"
    # The task's Exit while its reward is read ahead from the silent folder: the menu in its
    # usual time.
    mount_silent_folder || { fail "the silent folder is mounted again"; return 1; }
    start_and_find "$copy" || return 1
    expect_menu "with a silent avto, before its Exit" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "with a silent avto, before its Exit" || abandon_game || return 1
    sleep 0.3
    task_exit "while the reward is read ahead from the silent folder"
    click_at $MENU_EXIT_CLICK
    expect_window_gone "menu Exit while a reward is read ahead from the silent folder"
    for signal in TERM INT; do
        mount_silent_folder || { fail "the silent folder is mounted again"; return 1; }
        start_and_find "$copy" || return 1
        expect_menu "with a silent avto, before SIG$signal" || abandon_game || return 1
        click_at $PLAY_CLICK
        expect_task "with a silent avto, before SIG$signal" || abandon_game || return 1
        click_zone "$TASK_COUNT"
        sleep 0.5
        kill -s "$signal" "$GAME_PID"
        expect_window_gone "SIG$signal while a read waits on the silent folder"
    done
}

# Takes the silent folder off its mount point, so that nothing later reads into it.
unmount_silent_folder() {
    local point
    for point in "$window_work"/silent-*; do
        fusermount3 -u -z "$point" 2>/dev/null || true
    done
}

# When the display server goes away, the game ends at once with status 1 and a line saying why,
# instead of waiting on the lost connection.
run_display_lost() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    start_and_find || return 1
    expect_menu "before the display goes" || abandon_game || return 1
    kill -s TERM "$XVFB_PID"
    expect_end_saying "the display gone" 3 "display was lost"
}

no_game_window() {
    [ "$(game_window_count)" -eq 0 ]
}

# After SIGKILL, on the task screen and with an error box open, no window of the game stays.
run_kill() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    local signal=KILL place copy
    copy="$(game_without main/2.jpg)"
    for place in task box; do
        if ! start_at "$place" "$copy"; then
            fail "SIGKILL: the game did not reach its $place"
            abandon_game
            continue
        fi
        # The shell's own note that its child was killed is no news here.
        { kill -s KILL "$GAME_PID" && wait_for_game_exit 2; } 2>/dev/null
        if wait_until 2 no_game_window; then
            pass "SIGKILL on the $place leaves no window of the game"
        else
            fail "SIGKILL on the $place leaves windows on screen: $(describe_game_windows | paste -sd ';' -)"
        fi
        report_game_output
    done
}

# The desktop's scale factor 2, from GDK_SCALE and from the Xft.dpi resource, on a 3840 x 2160
# screen: the window is 1600 x 1200 and centred, and a whole game plays at that size, every
# canvas pixel a 2 x 2 block and every click at its doubled place.
run_desktop_scale() {
    local source
    need_commands xrdb:x11-xserver-utils || return
    for source in GDK_SCALE=2 "Xft.dpi: 192"; do
        start_display -screen 0 3840x2160x24 -fp built-ins || return
        if [ "$source" = GDK_SCALE=2 ]; then
            start_game "$elsewhere" env GDK_SCALE=2 "$game" 2>>"$window_work/game-stderr"
        else
            echo "$source" | xrdb -nocpp -merge || return 1
            start_game "$elsewhere" "$game" 2>>"$window_work/game-stderr"
        fi
        local place
        if ! find_window; then
            fail "$source: the game's window appears"
        else
            place="${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}"
            if [ "$place" = 1600x1200+1120+480 ]; then
                pass "$source: the window is 1600 x 1200, centred"
                play_whole_game
            else
                fail "$source: the window is $place, not 1600x1200+1120+480"
            fi
        fi
        stop_display
        report_game_output
    done
}

# Whether the whole screen shows the canvas picture $1: scaled to fit and centred, the border
# black. The screen of this run, 1280 x 1024, fits the canvas 1.6 times: 1280 x 960 with 32
# black rows above and below.
whole_screen_shows() {
    take_whole_screen "$window_work/whole.miff" && whole_screen_matches "$window_work/whole.miff" "$1"
}

# Takes the whole screen into the file $1 once the game's window covers it.
take_whole_screen() {
    read_window_geometry "$WINDOW_ID" || return 1
    [ "${WINDOW_WIDTH}x${WINDOW_HEIGHT}" = "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" ] || return 1
    import -window root "$1"
}

# Whether the screenshot $1 of the whole screen shows the canvas picture $2, as
# whole_screen_shows tells.
whole_screen_matches() {
    local border
    border="$(convert "$1" -fill black -draw "rectangle 0,32 1279,991" -format '%[fx:maxima]' info:)"
    [ "$border" = 0 ] || return 1
    # Scaled by 1.6 a canvas pixel covers one or two screen pixels: brought back to the canvas's
    # size, at most 2 % of the pixels, of the whole and of the word's area, may differ.
    convert "$1" -crop 1280x960+0+32 +repage -sample 800x600! "$window_work/whole-canvas.miff"
    close_to "$window_work/whole-canvas.miff" "$2" "$WHOLE" &&
        close_to "$window_work/whole-canvas.miff" "$2" "$ERROR_AREA"
}

# Whether at most 2 % of the area $3's pixels differ noticeably between the pictures $1 and $2.
close_to() {
    local w h n
    IFS='x+' read -r w h _ <<<"$3"
    convert "$1" -crop "$3" +repage "$window_work/close-a.miff"
    convert -define jpeg:dct-method=islow "$2" -crop "$3" +repage "$window_work/close-b.miff"
    n="$(compare -metric AE -fuzz 10% "$window_work/close-a.miff" "$window_work/close-b.miff" \
        null: 2>&1 || true)"
    [[ "$n" =~ ^[0-9.e+]+$ ]] && awk -v n="$n" -v all=$((w * h)) 'BEGIN { exit !(n <= all / 50) }'
}

window_as_it_was() {
    read_window_geometry "$WINDOW_ID" &&
        [ "${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}" = "$1" ]
}

# F11 in the middle of an error pause and on a reward: the whole screen shows the same
# picture scaled to fit, and F11 again brings back the window as it was.
run_full_screen() {
    start_display -screen 0 1280x1024x24 -fp built-ins || return
    if [ "${1:-}" = openbox ]; then start_window_manager || return; fi
    start_and_find || return 1
    local window="${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}" before word shown
    expect_menu "full screen" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "full screen, Play" || abandon_game || return 1
    shot before-wrong
    before="$(shot_picture before-wrong)"
    # The word shows for 0.9 s only: F11 goes the moment the area watcher sees it, not the
    # 0.6 s later that press_key would wait, and the picture of the screen with the word comes
    # from the watcher's own screenshot.
    start_area_watch "$ERROR_AREA" "$before" change 4 || { abandon_game; return 1; }
    click_zone $((TASK_COUNT == 1 ? 2 : 1))
    if wait_until 3 area_watch_saw_change; then
        shown="$(now_ms)"
        press_key_now F11
        # The whole screen taken as often as can be while the word may show, and compared after.
        local takes=() take at
        while [ "$(now_ms)" -lt $((shown + 1000)) ]; do
            take="$window_work/pause-${#takes[@]}.miff"
            at=$(now_ms)
            if take_whole_screen "$take"; then takes+=("$take:$((at - shown))"); else sleep 0.02; fi
        done
        end_area_watch 0
        word="$(shot_picture changed)"
        local seen=""
        for take in "${takes[@]}"; do
            if whole_screen_matches "${take%:*}" "$word"; then
                seen=${take##*:}
                break
            fi
        done
        if [ -n "$seen" ]; then
            pass "F11 in the error pause shows the task and the word on the whole screen, $seen ms after the word showed"
        else
            fail "F11 in the error pause: the whole screen does not show the task with the word (${#takes[@]} screenshots in its first second)"
        fi
        press_key F11
        if wait_until 2 window_as_it_was "$window"; then
            pass "F11 again brings back the window as it was"
        else
            fail "F11 again: the window is ${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}, not $window"
        fi
        expect_shows "after the pause the task screen is as before the wrong number" 3 \
            after-word "$before" "$WHOLE" "$TASK_EXIT"
    else
        end_area_watch 0
        fail "full screen: no word after a wrong number"
    fi
    right_answer "full screen" "$dis/avto/1.jpg"
    press_key F11
    if wait_until 2 whole_screen_shows "$dis/avto/1.jpg"; then
        pass "F11 on the reward shows it on the whole screen"
    else
        fail "F11 on the reward: the whole screen does not show avto/1.jpg"
    fi
    press_key F11
    if wait_until 2 window_as_it_was "$window"; then
        expect_shows "F11 again brings back the reward in the window as it was" 3 reward \
            "$dis/avto/1.jpg" "$WHOLE"
    else
        fail "F11 again: the window is ${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}, not $window"
    fi
    next_task "full screen, the reward" || abandon_game || return 1
    task_exit "full screen"
    menu_exit
}

# ---- small hands -------------------------------------------------------------------------

# Screen pixels of a canvas point of the game's window.
screen_x() { echo $((WINDOW_X + $1 * WINDOW_SCALE)); }
screen_y() { echo $((WINDOW_Y + $1 * WINDOW_SCALE)); }

# The left edge, and the last column, of the answer zone of the number $1.
zone_left() {
    local area=${ZONES[$1 - 1]#*+}
    echo "${area%%+*}"
}
zone_last() {
    local width=${ZONES[$1 - 1]%%x*}
    echo $(($(zone_left "$1") + width - 1))
}

cursor_is() {
    [ "$("$CURSOR_PROBE")" = "$1" ]
}

cursor_is_not() {
    [ "$("$CURSOR_PROBE")" != "$1" ]
}

# The arrow over bare parts of the menu from the first frame, the hand over a control, and the
# arrow again beside it.
check_cursor() {
    local arrow root
    if [ -z "${CURSOR_PROBE:-}" ]; then
        skip "the cursor (no CURSOR_PROBE: the cursor probe is built where libxfixes-dev is installed)"
        return 0
    fi
    arrow="$("$CURSOR_PROBE" --arrow)"
    root="$ROOT_CURSOR"
    if wait_until 3 cursor_is "$arrow"; then
        pass "the arrow over the bare menu before any control was hovered ($arrow; the desktop's $root)"
    else
        fail "the cursor over the bare menu is $("$CURSOR_PROBE"), not the arrow $arrow (the desktop's $root)"
    fi
    # shellcheck disable=SC2086 # a point is "X Y"
    point_at $PLAY_CLICK
    if wait_until 3 cursor_is_not "$arrow"; then
        pass "another cursor over Play"
    else
        fail "the cursor over Play is still the arrow"
    fi
    point_at $BARE_MENU_POINT
    if wait_until 3 cursor_is "$arrow"; then
        pass "the arrow again over the bare menu"
    else
        fail "the cursor over the bare menu is $("$CURSOR_PROBE") after Play was hovered"
    fi
}

# F11 held down for 2 s changes the view once.
f11_held() {
    local window="${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
    hold_key F11 2
    if [ "$SIZE_CHANGES" -eq 1 ] && [ "$HELD_SIZE" = "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" ]; then
        pass "F11 held for 2 s changes the view once, to the whole screen"
    else
        fail "F11 held for 2 s: $SIZE_CHANGES changes of the window's size, $HELD_SIZE at the end"
    fi
    press_key F11
    if wait_until 2 window_size_is "$window"; then
        pass "F11 again brings back the window"
    else
        fail "F11 again: the window is ${WINDOW_WIDTH}x${WINDOW_HEIGHT}, not $window"
    fi
    read_window_geometry "$WINDOW_ID" || true
}

# One task played with small hands, on the reward pictures $1 and $2 of the family's folder.
play_small_hands() {
    local first=$1 second=$2 wrong right y
    expect_menu "small hands" || return 1
    check_cursor
    click_at $PLAY_CLICK
    expect_task "small hands, Play" || return 1

    # A wrong number, then 300 ms later the right one 13 pixels from it (neighbouring zones):
    # two answers. 150 ms after the reward came up a click on it does nothing.
    right=$TASK_COUNT
    wrong=$((right > 1 ? right - 1 : 2))
    y="$(screen_y "${ZONE_CLICKS[0]#* }")"
    wait_after_last_input
    if [ "$wrong" -lt "$right" ]; then
        xdotool mousemove "$(screen_x "$(zone_last "$wrong")")" "$y" click 1 sleep 0.3 \
            mousemove "$(screen_x "$(zone_left "$right")")" "$y" click 1 sleep 0.15 click 1
    else
        xdotool mousemove "$(screen_x "$(zone_left "$wrong")")" "$y" click 1 sleep 0.3 \
            mousemove "$(screen_x "$(zone_last "$right")")" "$y" click 1 sleep 0.15 click 1
    fi
    last_input_ms="$(now_ms)"
    expect_shows "a wrong number and 300 ms later the right one beside it: the family's first picture" \
        5 reward "$first" "$WHOLE" || return 1
    sleep 0.5
    expect_shows "a click in the reward's first 0.5 s leaves it on screen" 1 reward "$first" "$WHOLE"

    # After its first 0.5 s the right button on the reward goes on.
    wait_after_last_input
    xdotool click 3
    last_input_ms="$(now_ms)"
    expect_task "a right-button click on the reward" || return 1

    # The desktop beside the window takes the focus; the first click on the game still counts.
    wait_after_last_input
    xdotool mousemove 20 20 click 1
    sleep 0.3
    click_zone "$TASK_COUNT"
    expect_shows "the first click after a click on the desktop answers: the family's second picture" \
        5 reward "$second" "$WHOLE" || return 1
    press_key 7
    expect_task "a number key on the reward" || return 1

    # Keys only: a wrong number on the keypad writes the word, the right one on the main row
    # opens the reward.
    local before
    shot before-key
    before="$(shot_picture before-key)"
    press_key "KP_$(((TASK_COUNT % 5) + 1))"
    if wait_until 3 shows_other_than word "$before" "$ERROR_AREA" 300; then
        pass "a wrong number on the keypad writes the word"
    else
        fail "no word after a wrong number on the keypad"
    fi
    press_key "$TASK_COUNT"
    expect_shows "the right number key opens the reward" 5 reward "$first" "$WHOLE" || return 1
    press_key space
    expect_task "Space on the reward" || return 1

    f11_held

    # Three quick clicks on the task's Exit: the first goes back to the menu, which lets the
    # other two pass.
    wait_after_last_input
    xdotool mousemove "$(screen_x "${TASK_EXIT_CLICK% *}")" "$(screen_y "${TASK_EXIT_CLICK#* }")" \
        click --repeat 3 --delay 150 1
    last_input_ms="$(now_ms)"
    sleep 1
    if process_ended "$GAME_PID"; then
        fail "three quick clicks on the task's Exit end the game"
        wait_for_game_exit 0 || true
        return 1
    fi
    expect_menu "three quick clicks on the task's Exit" || return 1
    menu_exit
}

# Started with --fullscreen: the menu on the whole screen; F11 brings the centred window.
fullscreen_start() {
    start_game "$elsewhere" "$game" --fullscreen 2>>"$window_work/game-stderr"
    if ! wait_until 15 whole_screen_window; then
        fail "--fullscreen: no window of the game covers the screen"
        abandon_game
        return 1
    fi
    import -window root "$window_work/whole.miff"
    convert "$window_work/whole.miff" -sample 800x600! "$window_work/whole-canvas.miff"
    if close_to "$window_work/whole-canvas.miff" "$main_picture" "$MENU_BACKGROUND"; then
        pass "--fullscreen starts with the menu on the whole screen"
    else
        fail "--fullscreen: the whole screen does not show the menu"
    fi
    press_key F11
    if wait_until 3 window_size_is 800x600 && read_window_geometry "$WINDOW_ID" &&
        [ "$WINDOW_X,$WINDOW_Y" = "$(((SCREEN_WIDTH - 800) / 2)),$(((SCREEN_HEIGHT - 600) / 2))" ]; then
        pass "F11 brings the window, centred"
    else
        fail "F11 after --fullscreen: the window is ${WINDOW_WIDTH}x${WINDOW_HEIGHT}+$WINDOW_X+$WINDOW_Y"
    fi
    expect_menu "--fullscreen, then F11" || { abandon_game; return 1; }
    menu_exit
}

# The game's window that covers the whole screen; sets WINDOW_ID.
whole_screen_window() {
    local id
    for id in $(game_windows); do
        if viewable "$id" && read_window_geometry "$id" &&
            [ "${WINDOW_WIDTH}x${WINDOW_HEIGHT}" = "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" ]; then
            WINDOW_ID=$id
            WINDOW_SCALE=1
            return 0
        fi
    done
    return 1
}

# ---- keys and one switch --------------------------------------------------------------------

# The area the focus ring covers round the control area $1 (WxH+X+Y): 3 pixels beyond it.
ring_area() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    echo "$((w + 6))x$((h + 6))+$((x - 3))+$((y - 3))"
}

# Whether the window shows the focus ring round the control area $1: its yellow band, between
# black edges, at the middle of each of its four sides.
ring_shows_around() {
    local w h x y k=$WINDOW_SCALE format="" point px py
    IFS='x+' read -r w h x y <<<"$(ring_area "$1")"
    for point in "$((w / 2)) 3" "$((w / 2)) $((h - 4))" "3 $((h / 2))" "$((w - 4)) $((h / 2))"; do
        read -r px py <<<"$point"
        format+="%[fx:round(255*p{$((px * k)),$((py * k))}.r)],%[fx:round(255*p{$((px * k)),$((py * k))}.g)],%[fx:round(255*p{$((px * k)),$((py * k))}.b)] "
    done
    [ "$(import -window root -crop "$((w * k))x$((h * k))+$((WINDOW_X + x * k))+$((WINDOW_Y + y * k))" \
        +repage miff:- | convert - -format "$format" info:)" = "255,214,0 255,214,0 255,214,0 255,214,0 " ]
}

expect_ring() {
    if wait_until 3 ring_shows_around "$2"; then
        pass "$1"
    else
        fail "$1: no focus ring round $2"
    fi
}

# The control area $1 without the part the focus ring covers inside it (5 pixels each side).
inside_ring() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    echo "$((w - 10))x$((h - 10))+$((x + 5))+$((y + 5))"
}

# The key $1 and the same key again 120 ms later, as a child presses twice: the first gives the
# right answer and opens the reward $2, which the second leaves on screen.
right_key_twice() {
    xdotool key "$1" sleep 0.12 key "$1"
    last_input_ms="$(now_ms)"
    expect_shows "$3: the right answer shows $(basename "$(dirname "$2")")/$(basename "$2")" \
        3 reward "$2" "$WHOLE" || return 1
    sleep 0.3
    if shows reward "$2" "$WHOLE"; then
        pass "$3: the key again 120 ms after the right answer leaves the reward on screen"
    else
        fail "$3: the key again 120 ms after the right answer took the reward away"
    fi
}

# A whole game with the keyboard alone: the focus shown with Tab, the aircraft and the limit 5
# chosen with the arrows and Enter, Play, a wrong and a right number key (pressed twice), Space
# on the reward, the right number reached with the arrows and pressed with Enter, Escape back to
# the menu, and Exit with the arrow and Enter.
keyboard_game() {
    local zones_ring before moves
    zones_ring="$(ring_area "$LOW_ZONES")"
    start_and_find || return 1
    expect_menu "keys" || return 1
    press_key Tab
    expect_ring "Tab shows the focus on Play" "$PLAY"
    press_key Right Right Right
    expect_ring "the right arrow goes on round to the aircraft" "${THEMES[1]}"
    press_key Return
    press_key Left Left Left Left Left
    expect_ring "the left arrow goes back round to 5" "$FIVE_BUTTON"
    press_key Return
    expect_shows "Enter on 5 draws its chosen look, as a click does" 3 range "$range_picture" \
        "$(inside_ring "$FIVE_BUTTON")"
    press_key Tab Tab
    expect_ring "Tab goes on to Play" "$PLAY"
    press_key Return
    expect_task "keys, Enter on Play" "$zones_ring" || return 1
    expect_ring "the focus shows on the task screen's 1" "${ZONES[0]}"
    shot before-key
    before="$(shot_picture before-key)"
    press_key "$(((TASK_COUNT % 5) + 1))"
    if wait_until 3 shows_other_than word "$before" "$ERROR_AREA" 300 "${zones_ring}"; then
        pass "keys: a wrong number key writes the word"
    else
        fail "keys: no word after a wrong number key"
    fi
    wait_after_last_input
    right_key_twice "$TASK_COUNT" "$dis/avia/1.jpg" "keys" || return 1
    press_key space
    expect_task "keys, Space on the reward" "$zones_ring" || return 1
    moves=()
    for ((i = 1; i < TASK_COUNT; i++)); do moves+=(Right); done
    [ ${#moves[@]} -eq 0 ] || press_key "${moves[@]}"
    expect_ring "the arrows take the focus to the right number" "${ZONES[TASK_COUNT - 1]}"
    press_key Return
    expect_shows "Enter on the right number shows avia/2.jpg" 3 reward "$dis/avia/2.jpg" "$WHOLE" ||
        return 1
    press_key Return
    expect_task "keys, Enter on the reward" "$zones_ring" || return 1
    press_key Escape
    expect_menu "keys, Escape on the task" || return 1
    expect_ring "back on the menu the focus is on Play" "$PLAY"
    press_key Right Return
    if wait_for_game_exit 10 && [ "$GAME_STATUS" -eq 0 ]; then
        pass "keys: Enter on Exit ends the game with status 0"
    else
        fail "keys: Enter on Exit did not end the game (status ${GAME_STATUS:-none})"
        return 1
    fi
}

# Waits up to $1 seconds for scanning to bring the focus from the control area $2 (none when
# empty) to the control area $3, and presses the switch (the key $4) as it comes there: seen
# coming from the one before, the press lands in the first moments of its 1.5 s, however long a
# look at the screen takes.
switch_on() {
    if [ -n "$2" ] && ! wait_until "$1" ring_shows_around "$2"; then
        fail "scanning: the focus never came to $2"
        return 1
    fi
    if ! wait_until "$1" ring_shows_around "$3"; then
        fail "scanning: the focus never came from $2 to $3"
        return 1
    fi
    [ -z "$4" ] || xdotool key "$4"
    last_input_ms="$(now_ms)"
}

# A whole game with one key as the switch, at the pace --scan gives (1.5 s): the focus on Play
# from the start, the switch there, then on the right number (pressed twice, 120 ms apart, the
# second leaving the reward), on the reward after its half second, on the task's Exit, and on
# the menu's Exit.
scanning_game() {
    local zones_ring key=space before
    zones_ring="$(ring_area "$LOW_ZONES")"
    start_game "$elsewhere" "$game" --scan 2>>"$window_work/game-stderr"
    find_window || return 1
    expect_menu "--scan" || return 1
    expect_ring "--scan: the focus shows on Play from the start" "$PLAY"
    switch_on 3 "" "$PLAY" "$key" || return 1
    expect_task "--scan, the switch on Play" "$zones_ring" || return 1
    # The number before the right one, or Exit before 1.
    before="$TASK_EXIT"
    [ "$TASK_COUNT" -eq 1 ] || before="${ZONES[TASK_COUNT - 2]}"
    switch_on 12 "$before" "${ZONES[TASK_COUNT - 1]}" "" || return 1
    right_key_twice "$key" "$dis/avto/1.jpg" "--scan" || return 1
    press_key "$key"
    expect_task "--scan, the switch on the reward after its half second" "$zones_ring" ||
        return 1
    switch_on 12 "${ZONES[4]}" "$TASK_EXIT" "$key" || return 1
    expect_menu "--scan, the switch on the task's Exit" || return 1
    switch_on 20 "$PLAY" "$MENU_EXIT" "$key" || return 1
    if wait_for_game_exit 10 && [ "$GAME_STATUS" -eq 0 ]; then
        pass "--scan: the switch on Exit ends the game with status 0"
    else
        fail "--scan: the switch on Exit did not end the game (status ${GAME_STATUS:-none})"
        return 1
    fi
}

run_small_hands() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    if [ "${1:-}" = openbox ]; then start_window_manager || return; fi
    ROOT_CURSOR=""
    [ -z "${CURSOR_PROBE:-}" ] || ROOT_CURSOR="$("$CURSOR_PROBE")"
    # A family's own cars: two pictures of other themes, in the data folder of a user.
    local data="$window_work/data"
    mkdir -p "$data/count/Dis/avto"
    cp "$dis/robo/2.jpg" "$data/count/Dis/avto/1.jpg"
    cp "$dis/mult/3.jpg" "$data/count/Dis/avto/2.jpg"
    start_game "$elsewhere" env XDG_DATA_HOME="$data" "$game" 2>>"$window_work/game-stderr"
    if ! find_window; then
        fail "the game's window appears"
        return 1
    fi
    play_small_hands "$dis/robo/2.jpg" "$dis/mult/3.jpg" || abandon_game || true
    fullscreen_start
    keyboard_game || abandon_game || true
    scanning_game || abandon_game || true
}

# Under a Russian keyboard layout and a UTF-8 locale, each kind of character key goes on from a
# reward: Cyrillic letters, a Latin letter, a digit and the space bar. The Latin layout is the
# second one, as on a Russian desktop, and the Latin letter is typed through it: the key event
# itself then says which layout it was typed in. (A letter that no layout holds xdotool types
# through a key it maps for the moment and maps back at once; a game busy for that moment reads
# the key with the mapping already undone, as no letter.)
run_keyboard_layouts() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    need_commands setxkbmap:x11-xkb-utils || return
    if ! setxkbmap -layout ru,us; then
        skip "keys under a Russian layout (this X server has none)"
        return "$WINDOW_SKIPPED"
    fi
    start_game "$elsewhere" env LANG=C.UTF-8 "$game" 2>>"$window_work/game-stderr"
    find_window || return 1
    expect_menu "Russian layout" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "Russian layout, Play" || abandon_game || return 1
    local key picture=1
    for key in Cyrillic_ef Cyrillic_YA q 7 space; do
        right_answer "Russian layout, task $picture" "$dis/avto/$picture.jpg"
        press_key "$key"
        expect_task "Russian layout: $key on the reward" || abandon_game || return 1
        picture=$((picture + 1))
    done
    task_exit "Russian layout"
    menu_exit
}

# ---- classrooms ---------------------------------------------------------------------------

# The whole screen, as the game fills it on the 4:3 screens here: the canvas scaled to the
# screen. A point of the canvas lies at its place times the screen's width over the canvas's.
fitted_x() { echo $(($1 * SCREEN_WIDTH / CANVAS_WIDTH)); }
fitted_y() { echo $(($1 * SCREEN_HEIGHT / CANVAS_HEIGHT)); }

# Moves the pointer to the canvas point ($1, $2) of the game on the whole screen.
fitted_point_at() {
    xdotool mousemove "$(fitted_x "$1")" "$(fitted_y "$2")"
}

# Clicks the canvas point ($1, $2) of the game on the whole screen.
fitted_click_at() {
    wait_after_last_input
    fitted_point_at "$1" "$2"
    xdotool click 1
    last_input_ms="$(now_ms)"
}

# Takes the screenshot named $1 of the whole screen, brought back to the canvas's size (each
# canvas pixel the one nearest its place); prints its path.
whole_shot() {
    local out="$window_work/whole-$1.miff"
    import -window root "$window_work/whole-screen.miff"
    convert "$window_work/whole-screen.miff" -sample "${CANVAS_WIDTH}x${CANVAS_HEIGHT}!" "$out"
    echo "$out"
}

# Whether the area $3 of the pictures $1 and $2 is the same, pixel for pixel.
same_area() {
    local n
    convert "$1" -crop "$3" +repage "$window_work/same-a.miff"
    convert "$2" -crop "$3" +repage "$window_work/same-b.miff"
    n="$(compare -metric AE "$window_work/same-a.miff" "$window_work/same-b.miff" null: 2>&1 || true)"
    [ "$n" = 0 ]
}

# How many pixels of the area $2 of the picture $1 are yellow: the filled part of the ring
# around the menu's Exit.
yellow_pixels() {
    convert "$1" -crop "$2" +repage -fx '(r > 0.78 && g > 0.59 && b < 0.31) ? 1 : 0' \
        -format '%[fx:round(mean * w * h)]' info:
}

# Around the menu's Exit, where the ring of a hold lies.
EXIT_SURROUNDS=70x70+689+490

# The window manager's close request, WM_DELETE_WINDOW, sent to the game's window (with or
# without a window manager), as $1 ("probe", "wmctrl" or "alt+F4") sends it.
ask_to_close() {
    case "$1" in
    probe) "$CLOSE_REQUEST" "$WINDOW_ID" ;;
    wmctrl) wmctrl -i -c "$WINDOW_ID" ;;
    alt+F4) press_key alt+F4 ;;
    esac
}

# Whether the game still runs $2 seconds after $1; passes or fails with $1.
expect_still_playing() {
    sleep "${2:-1}"
    if process_ended "$GAME_PID"; then
        fail "$1: the game ended"
        wait_for_game_exit 0 || true
        report_game_output
        return 1
    fi
    pass "$1: the game goes on"
}

# Whether the game ends with status 0 within $2 seconds of $1.
expect_ended() {
    if ! wait_for_game_exit "$2"; then
        fail "$1: the game still runs $2 s later"
        abandon_game
        return 1
    elif [ "$GAME_STATUS" -ne 0 ]; then
        fail "$1: the game ended with status $GAME_STATUS"
        report_game_output
        return 1
    fi
    pass "$1 ends the game with status 0"
    report_game_output
}

# The task screen of a limit of 10, all its numbers shown: its background everywhere but the
# objects and Exit. Sets TASK_COUNT to the count the objects show.
expect_task_of_ten() {
    local what=$1 n squares
    expect_shows "$what: the task screen shows all ten numbers" 5 task "$dis/main/2.jpg" \
        "$WHOLE" "$OBJECT_FIELD" "$TASK_EXIT" || return 1
    TASK_COUNT=""
    for n in 1 2 3 4 5 6 7 8 9 10; do
        read -ra squares <<<"${OBJECTS[n - 1]}"
        if matches task "$dis/main/2.jpg" "$OBJECT_FIELD" "${squares[@]}"; then
            TASK_COUNT=$n
            break
        fi
    done
    if [ -n "$TASK_COUNT" ] && ! matches task "$dis/main/2.jpg" "$OBJECT_FIELD"; then
        pass "$what: the objects lie in the places of a count of $TASK_COUNT"
    else
        fail "$what: the objects lie in the places of no count from 1 to 10"
        return 1
    fi
}

# The menu as a settings file starts it: the marker over the sailing ships, 10 chosen.
expect_menu_of_settings() {
    local marker_left=${THEMES[5]#*+}
    marker_left=${marker_left%%+*}
    expect_menu "$1" || return 1
    if [ "$(pixels_of_colour menu "10x5+$marker_left+48" "rgb(0,255,0)")" -ge 20 ] &&
        [ "$(pixels_of_colour menu 10x5+56+48 "rgb(0,255,0)")" -eq 0 ]; then
        pass "$1: the marker stands over the sailing ships, none over the cars"
    else
        fail "$1: the marker is not over the sailing ships alone"
    fi
    expect_shows "$1: the 10 button shows its chosen look, the 5 button the other" 3 menu \
        "$(make_picture ten "$main_picture" "$dis/main/dn5.bmp@$FIVE_CORNER" \
            "$dis/main/up10.bmp@$TEN_CORNER")" 104x50+86+360
}

# A teacher's settings file (the user's, over a machine's that says otherwise): the sailing
# ships, 10, silent, on the whole screen. F11 brings the window, where the menu, a task and its
# reward show the settings; then the window's close on the reward ends the game.
settings_file_game() {
    local close_with=$1 config="$window_work/config" machine="$window_work/xdg"
    mkdir -p "$config/count" "$machine/count"
    printf 'theme = robo\nlimit = 5\nmute = false\n' >"$machine/count/count.conf"
    printf '# class 2\ntheme = pars\nlimit = 10\nmute = true\nfullscreen = true\n' \
        >"$config/count/count.conf"
    rm -f "$capture"
    start_game "$elsewhere" env XDG_CONFIG_HOME="$config" XDG_CONFIG_DIRS="$machine" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" "$game" 2>>"$window_work/game-stderr"
    if wait_until 15 whole_screen_window; then
        pass "a settings file with fullscreen = true starts on the whole screen"
    else
        fail "a settings file with fullscreen = true: no window of the game covers the screen"
        abandon_game
        return 1
    fi
    if wait_until 5 close_to_menu; then
        pass "the whole screen shows the menu"
    else
        fail "the whole screen does not show the menu"
    fi
    press_key F11
    find_window || { abandon_game; return 1; }
    expect_menu_of_settings "the settings file's menu" || { abandon_game; return 1; }
    click_at $PLAY_CLICK
    expect_task_of_ten "the settings file's limit of 10, Play" || { abandon_game; return 1; }
    click_zone "$TASK_COUNT"
    expect_shows "the right number shows the sailing ships' first picture" 5 reward \
        "$dis/pars/1.jpg" "$WHOLE" || { abandon_game; return 1; }
    if [ ! -e "$capture" ] || [ "$("$HEARD" loudest "$capture" 0 100000)" -eq 0 ]; then
        pass "mute = true: the click was silent"
    else
        fail "mute = true: a sound was heard"
    fi
    ask_to_close "$close_with"
    expect_ended "the window's close ($close_with) on the reward" 5
    if [ -s "$window_work/game-stderr" ]; then
        fail "the settings files gave messages: $(head -3 "$window_work/game-stderr")"
    fi
}

close_to_menu() {
    close_to "$(whole_shot menu)" "$main_picture" "$MENU_BACKGROUND"
}

# The window's close ($1) on the task screen of a game not locked ends it.
close_on_task() {
    start_and_find || return 1
    expect_menu "before the close on the task screen" || { abandon_game; return 1; }
    click_at $PLAY_CLICK
    expect_task "before the close on the task screen" || { abandon_game; return 1; }
    ask_to_close "$1"
    expect_ended "the window's close ($1) on the task screen" 5
}

# The window of the game that the window manager has made the active one, and the other
# window's.
active_window() {
    xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'
}

# Whether the game's window, or one of its own, is the active window.
game_is_active() {
    local active
    active="$(active_window)"
    [ -n "$active" ] && game_windows | grep -qx "$(printf '0x%x' "$active")"
}

# Alt+Tab on the game, with another window on the desktop: tells where it went ($1 names the
# game's state); passes when $2 is "stays" and the game is still the active window.
alt_tab() {
    local what=$1 expected=$2 before
    wait_until 3 game_is_active || { xdotool windowactivate "$WINDOW_ID" 2>/dev/null || true; }
    before="$(active_window)"
    press_key alt+Tab
    sleep 0.5
    if game_is_active; then
        [ "$expected" = stays ] && pass "$what: Alt+Tab leaves the game the active window" ||
            echo "NOTE: $what: Alt+Tab left the game the active window"
    else
        if [ "$expected" = stays ]; then
            fail "$what: Alt+Tab reached the window manager: the active window went from $before to $(active_window)"
        else
            echo "NOTE: $what: Alt+Tab reached the window manager: the active window went from $before to $(active_window)"
        fi
        xdotool windowactivate "$WINDOW_ID" 2>/dev/null || true
        sleep 0.3
    fi
}

# The game locked by the machine's settings file (kiosk = true): on the whole screen for good;
# neither F11, the window's close, Alt+F4 nor a quick click on Exit ends it; Exit held and let
# go at 2 s leaves all as it was; Exit held 3 s ends it.
locked_game() {
    local wm=$1 machine="$window_work/xdg-locked" before after pressed held ring
    mkdir -p "$machine/count"
    printf 'kiosk = true\n' >"$machine/count/count.conf"
    start_game "$elsewhere" env XDG_CONFIG_DIRS="$machine" XDG_CONFIG_HOME="$window_work/none" \
        "$game" 2>>"$window_work/game-stderr"
    if wait_until 15 whole_screen_window; then
        pass "locked: the game starts on the whole screen"
    else
        fail "locked: no window of the game covers the screen"
        abandon_game
        return 1
    fi
    wait_until 5 close_to_menu || true
    press_key F11
    sleep 1
    if window_size_is "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"; then
        pass "locked: F11 leaves it on the whole screen"
    else
        fail "locked: F11 made the window ${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
    fi
    ask_to_close probe
    expect_still_playing "locked: the window's close (WM_DELETE_WINDOW)" || return 1
    if [ "$wm" = openbox ]; then
        ask_to_close wmctrl
        expect_still_playing "locked: wmctrl -c" || return 1
        ask_to_close alt+F4
        expect_still_playing "locked: Alt+F4" || return 1
        alt_tab "locked" stays
    fi
    press_key super Escape ctrl+w ctrl+q
    expect_still_playing "locked: Super, Escape, Ctrl+W and Ctrl+Q" || return 1
    if close_to_menu; then pass "locked: the menu still shows"; else fail "locked: the menu is gone"; fi

    # A quick click on Exit, once the pointer over it has lit it.
    fitted_point_at $MENU_EXIT_CLICK
    sleep 0.5
    before="$(whole_shot before-exit)"
    fitted_click_at $MENU_EXIT_CLICK
    expect_still_playing "locked: a quick click on Exit" 1.5 || return 1
    if same_area "$before" "$(whole_shot after-click)" "$EXIT_SURROUNDS"; then
        pass "locked: a quick click on Exit changes nothing around it"
    else
        fail "locked: a quick click on Exit left something around it"
    fi

    # Held, and let go at 2 s.
    wait_after_last_input
    fitted_point_at $MENU_EXIT_CLICK
    xdotool mousedown 1
    pressed="$(now_ms)"
    sleep 1.5
    ring="$(whole_shot ring)"
    cp "$window_work/whole-screen.miff" "$window_work/ring-screen.miff"
    sleep "$(awk -v ms=$((pressed + 2000 - $(now_ms))) 'BEGIN { print (ms > 0 ? ms : 0) / 1000 }')"
    xdotool mouseup 1
    held=$(($(now_ms) - pressed))
    last_input_ms="$(now_ms)"
    if [ "$(($(yellow_pixels "$ring" "$EXIT_SURROUNDS") - $(yellow_pixels "$before" "$EXIT_SURROUNDS")))" -ge 100 ]; then
        pass "locked: a ring fills around Exit while it is held"
    else
        fail "locked: no ring around Exit 1.5 s into the hold"
    fi
    expect_still_playing "locked: Exit held for $held ms and let go" 2 || return 1
    if same_area "$before" "$(whole_shot after-hold)" "$EXIT_SURROUNDS"; then
        pass "locked: let go, Exit looks as it did"
    else
        fail "locked: let go, the ring stays around Exit"
    fi

    # Held for 3 s.
    wait_after_last_input
    fitted_point_at $MENU_EXIT_CLICK
    xdotool mousedown 1
    pressed="$(now_ms)"
    if wait_until 2.7 process_ended "$GAME_PID"; then
        fail "locked: the game ended $(($(now_ms) - pressed)) ms into the hold, before 3 s"
        xdotool mouseup 1
        wait_for_game_exit 0 || true
        return 1
    fi
    if wait_until 4 process_ended "$GAME_PID"; then
        held=$(($(now_ms) - pressed))
        xdotool mouseup 1
        if [ "$held" -ge 3000 ]; then
            expect_ended "locked: Exit held for 3 s (the game ended $held ms after the press)" 1
        else
            fail "locked: the game ended $held ms after the press, before 3 s"
            wait_for_game_exit 0 || true
        fi
    else
        xdotool mouseup 1
        fail "locked: the game still runs 6.7 s into the hold of Exit"
        abandon_game
    fi
}

# A locked game left with the keys alone: Tab shows the focus on Play, the right arrow takes it
# to Exit, and Enter held there for 3 s ends the game; let go sooner, the game goes on.
locked_keys_game() {
    local pressed held
    start_game "$elsewhere" "$game" --kiosk 2>>"$window_work/game-stderr"
    if ! wait_until 15 whole_screen_window; then
        fail "--kiosk: no window of the game covers the screen"
        abandon_game
        return 1
    fi
    wait_until 5 close_to_menu || true
    press_key Tab Right
    wait_after_last_input
    xdotool keydown Return sleep 1.5 keyup Return
    last_input_ms="$(now_ms)"
    expect_still_playing "locked: Enter held on the focused Exit for 1.5 s and let go" 2 ||
        return 1
    wait_after_last_input
    xdotool keydown Return
    pressed="$(now_ms)"
    if wait_until 2.7 process_ended "$GAME_PID"; then
        xdotool keyup Return
        fail "locked: the game ended $(($(now_ms) - pressed)) ms into the hold of Enter, before 3 s"
        wait_for_game_exit 0 || true
        return 1
    fi
    if wait_until 4 process_ended "$GAME_PID"; then
        held=$(($(now_ms) - pressed))
        xdotool keyup Return
        expect_ended "locked: Enter held on the focused Exit for 3 s (the game ended $held ms after it went down)" 1
    else
        xdotool keyup Return
        fail "locked: the game still runs 6.7 s into the hold of Enter on Exit"
        abandon_game
    fi
}

# A locked game still ends at once on SIGTERM, as a teacher's tools end it.
locked_sigterm() {
    start_game "$elsewhere" "$game" --kiosk 2>>"$window_work/game-stderr"
    if ! wait_until 15 whole_screen_window; then
        fail "--kiosk: no window of the game covers the screen"
        abandon_game
        return 1
    fi
    wait_until 5 close_to_menu || true
    kill -TERM "$GAME_PID"
    expect_ended "locked: SIGTERM" 2
}

# Folders in layers: the family's cars over the school's, the school's cartoon characters over
# the game's own where the family's are camera-named photos, which are passed over with one
# line on standard error.
layers_game() {
    local family="$window_work/family" school="$window_work/school" mult_click
    mkdir -p "$family/count/Dis/avto" "$family/count/Dis/mult" "$school/count/Dis/avto" \
        "$school/count/Dis/mult"
    cp "$dis/robo/2.jpg" "$family/count/Dis/avto/1.jpg"
    cp "$dis/flot/4.jpg" "$school/count/Dis/avto/1.jpg"
    cp "$dis/mult/3.jpg" "$family/count/Dis/mult/IMG_0001.jpg"
    cp "$dis/tank/5.jpg" "$school/count/Dis/mult/1.jpg"
    : >"$window_work/game-stderr"
    start_game "$elsewhere" env XDG_DATA_HOME="$family" XDG_DATA_DIRS="$school:/nowhere" \
        "$game" 2>>"$window_work/game-stderr"
    find_window || return 1
    expect_menu "layers" || { abandon_game; return 1; }
    click_at $PLAY_CLICK
    expect_task "layers, cars" || { abandon_game; return 1; }
    right_answer "the family's cars over the school's" "$family/count/Dis/avto/1.jpg"
    next_task "layers" || { abandon_game; return 1; }
    task_exit "layers"
    mult_click=${THEME_CLICKS[7]}
    click_at $mult_click
    click_at $PLAY_CLICK
    expect_task "layers, cartoon characters" || { abandon_game; return 1; }
    right_answer "the school's cartoon characters, the family's camera photos passed over" \
        "$school/count/Dis/mult/1.jpg"
    if [ "$(grep -c . "$window_work/game-stderr")" -eq 1 ] &&
        grep -q "^count: $family/count/Dis/mult holds IMG_0001.jpg but nothing named as the game names its files; it is passed over. Name its pictures 1.jpg, 2.jpg" \
            "$window_work/game-stderr"; then
        pass "layers: one line on standard error says the family's folder is passed over and how to name its pictures"
    else
        fail "layers: standard error holds: $(head -3 "$window_work/game-stderr")"
    fi
    : >"$window_work/game-stderr"
    ask_to_close probe
    expect_ended "layers: the window's close on the reward" 5
}

# What a classroom and a family set up, on the game in real windows: a settings file, the
# window's close ending the game from the task screen and the reward, and the lock, held with
# the mouse and with Enter; under
# openbox with its Alt+F4, wmctrl -c and Alt+Tab besides (another window on the desktop), and
# Alt+Tab and Alt+F4 measured on a game not locked too.
run_classroom() {
    local wm=${1:-none} other
    if [ -z "${CLOSE_REQUEST:-}" ] || [ -z "${HEARD:-}" ]; then
        skip "classrooms (no CLOSE_REQUEST or HEARD: tests/close_request.cpp and tests/heard.cpp, built with the tests)"
        return "$WINDOW_SKIPPED"
    fi
    need_commands wmctrl:wmctrl xmessage:x11-utils || return
    start_display -screen 0 1024x768x24 -fp built-ins || return 1
    if [ "$wm" = openbox ]; then
        start_window_manager || return 1
        xmessage -geometry +20+20 "another program" &
        other=$!
        track_process "$other"
    fi
    if [ "$wm" = openbox ]; then
        settings_file_game wmctrl || true
        start_and_find && expect_menu "not locked" && alt_tab "not locked" goes
        ask_to_close alt+F4
        expect_ended "Alt+F4 on the menu of a game not locked" 5 || true
        close_on_task alt+F4 || true
    else
        settings_file_game probe || true
        close_on_task probe || true
        layers_game || true
    fi
    locked_game "$wm" || true
    locked_keys_game || true
    locked_sigterm || true
}

# ---- sound ----------------------------------------------------------------------------------

# The numbers of the language a run hears, the sounds of right and wrong every language shares,
# and the numbers of another language, which must fit worse.
sounds="$dis/zvuk/ru"
shared="$dis/zvuk"
unlike="$dis/zvuk/en"
capture="$window_work/heard.raw"
# How soon after a click its sound must start: 50 ms, and up to one buffer of the disk driver's
# writes (23 ms) by which the file's size lags behind what it has played.
SOUND_START_MS=75

# Starts the game with its sound going to the disk driver's file, which grows in real time, and
# the desktop's language settings given as VARIABLE=VALUE words before its arguments (none set
# but those), the numbers then heard in the language $1 of the game's folders.
start_heard() {
    if [ -z "${HEARD:-}" ]; then
        skip "what the game plays (no HEARD: tests/heard.cpp, built with the tests)"
        return "$WINDOW_SKIPPED"
    fi
    sounds="$dis/zvuk/$1"
    unlike="$dis/zvuk/ru"
    [ "$1" != ru ] || unlike="$dis/zvuk/en"
    shift
    local settings=()
    while [[ "${1:-}" == *=* ]]; do
        settings+=("$1")
        shift
    done
    rm -f "$capture"
    start_with env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "${settings[@]}" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" "$game" "$@"
}

# Starts the command given (the game with its environment and arguments) and finds its window.
start_with() {
    start_game "$elsewhere" "$@" 2>>"$window_work/game-stderr"
    if ! find_window; then
        fail "the game's window appears"
        return 1
    fi
}

capture_size() {
    if [ -e "$capture" ]; then stat -c %s "$capture"; else echo 0; fi
}

# Clicks the zone $1 as click_zone does, and sets CLICK_MARK to the capture's size just before the
# click, and CLICK_BRACKET_MS to how long the mark and the click took together.
click_zone_marked() {
    local before after
    # shellcheck disable=SC2086 # a click is "X Y"
    click_between ${ZONE_CLICKS[$1 - 1]} stat -c %s "$capture"
    { read -r before && read -r after; } <<<"$CLICK_MARKS" || true
    CLICK_MARK=${before:-0}
    CLICK_BRACKET_MS=$(((${after:-0} - CLICK_MARK) * 1000 / (44100 * 4)))
}

# Clicks zone $2 and checks that the number and then the sound of $3 (right or wrong) start
# within SOUND_START_MS, and that they are that number's, in the run's language, and that
# outcome's: not another number's, nor the same number in another language, nor the other
# outcome's.
hear_click() {
    local what=$1 zone=$2 outcome=$3 opposite=right mark lag score alone other turned foreign
    [ "$outcome" = wrong ] || opposite=wrong
    click_zone_marked "$zone"
    mark=$CLICK_MARK
    sleep 1.8
    heard_fit() { "$HEARD" find "$capture" "$mark" 400 "$@"; }
    read -r lag score <<<"$(heard_fit "$sounds/$zone.ogg" "$shared/$outcome.ogg")"
    alone="$(heard_fit "$sounds/$zone.ogg" | cut -d' ' -f2)"
    other="$(heard_fit "$sounds/$((zone % 5 + 1)).ogg" | cut -d' ' -f2)"
    foreign="$(heard_fit "$unlike/$zone.ogg" | cut -d' ' -f2)"
    turned="$(heard_fit "$sounds/$zone.ogg" "$shared/$opposite.ogg" | cut -d' ' -f2)"
    local language="${sounds##*/}"
    if awk -v l="$lag" -v s="$score" -v a="$alone" -v o="$other" -v f="$foreign" -v t="$turned" \
        -v m="$SOUND_START_MS" \
        'BEGIN { exit !(l <= m && s >= 0.9 && o < a - 0.3 && f < a - 0.3 && t < s - 0.2) }'; then
        pass "$what: zone $zone says $zone in $language and then $outcome, $lag ms after the" \
            "click (fit $score)"
    else
        fail "$what: zone $zone: $zone in $language and $outcome fit $score at $lag ms ($zone" \
            "alone $alone, $((zone % 5 + 1)) alone $other, $zone in ${unlike##*/} $foreign," \
            "with $opposite $turned; the mark and the click took $CLICK_BRACKET_MS ms)"
    fi
}

# Clicks zone $2 and checks that nothing is heard for the next second.
hear_silence() {
    local what=$1 zone=$2 mark loudest
    wait_after_last_input
    mark="$(capture_size)"
    click_zone "$zone"
    sleep 1.2
    if [ ! -e "$capture" ]; then
        pass "$what: silent (no audio device was opened)"
        return
    fi
    loudest="$("$HEARD" loudest "$capture" "$mark" 1000)"
    if [ "$loudest" -eq 0 ]; then
        pass "$what: silent for a second after the click"
    else
        fail "$what: a sound of magnitude $loudest after the click"
    fi
}

# A wrong zone for the task on screen.
wrong_zone() {
    if [ "$TASK_COUNT" -eq 1 ]; then echo 2; else echo 1; fi
}

run_sound() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    if [ "${1:-}" = openbox ]; then
        start_window_manager || return
        # A first language without a voice is passed over for the next.
        start_heard uk LANGUAGE=xx:uk LANG=en_GB.UTF-8 || return
    else
        start_heard de LANG=de_DE.UTF-8 || return
    fi
    expect_menu "start" || abandon_game || return 1
    sleep 0.5
    if [ ! -e "$capture" ]; then
        pass "the menu opens no audio device"
    else
        fail "the audio device was opened on the menu"
    fi
    click_at $PLAY_CLICK
    expect_task "Play" || abandon_game || return 1
    if wait_until 3 test -s "$capture"; then
        pass "the audio device opens once the task screen shows, $WAITED_MS ms later"
    else
        fail "no audio device opened on the task screen"
    fi
    local task
    for task in 1 2; do
        hear_click "task $task, wrong" "$(wrong_zone)" wrong
        hear_click "task $task, right" "$TASK_COUNT" right
        next_task "reward $task" || abandon_game || return 1
    done
    press_key m
    hear_silence "after M on the task screen" "$(wrong_zone)"
    press_key m
    hear_click "after M again" "$(wrong_zone)" wrong
    task_exit "after the sound"
    menu_exit
}

run_sound_mute() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    # --lang without a voice gives way to the settings file's language, before the desktop's.
    mkdir -p "$window_work/config/count"
    echo "language = uk" >"$window_work/config/count/count.conf"
    start_heard uk LANG=de_DE.UTF-8 XDG_CONFIG_HOME="$window_work/config" --mute --lang xx ||
        return
    expect_menu "start" || abandon_game || return 1
    local languages="ar ca cs de en es fi fr hi it nl pl pt ru tr uk zh"
    local said="count: the numbers are not spoken in \"xx\"; the languages are $languages; speaking \"uk\""
    if grep -qxF "$said" "$window_work/game-stderr"; then
        pass "--lang xx: the languages there are, on stderr"
    else
        fail "--lang xx: not said on stderr: $said"
    fi
    click_at $PLAY_CLICK
    expect_task "Play" || abandon_game || return 1
    hear_silence "with --mute" "$(wrong_zone)"
    # M on the task screen: the very next answer is heard.
    press_key m
    hear_click "after M on the task screen" "$(wrong_zone)" wrong
    press_key m
    hear_silence "after M again on the task screen" "$(wrong_zone)"
    task_exit "with --mute"
    press_key m
    click_at $PLAY_CLICK
    expect_task "Play after M on the menu" || abandon_game || return 1
    wait_until 3 test -s "$capture" || true
    hear_click "after M on the menu" "$(wrong_zone)" wrong
    task_exit "after M on the menu"
    menu_exit
}

# A sound server that takes connections and never answers holds SDL's audio for 30 s: the game
# must not wait for it, not at the first frame, not at a click, not at its end.
run_sound_none() {
    start_display -screen 0 1024x768x24 -fp built-ins || return
    local socket="$window_work/silent-server"
    perl -MIO::Socket::UNIX -e \
        'my $s = IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 16) or die; sleep 120' \
        "$socket" &
    track_process $!
    wait_until 5 test -S "$socket" || return 1
    start_with env SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$socket" "$game" || return 1
    expect_menu "start" || abandon_game || return 1
    click_at $PLAY_CLICK
    expect_task "Play" || abandon_game || return 1
    local zone before
    zone="$(wrong_zone)"
    shot before-silent
    before="$(shot_picture before-silent)"
    wait_after_last_input
    click_zone "$zone"
    if wait_until 0.5 shows_other_than word "$before" "$ERROR_AREA" 300; then
        pass "the error word shows $WAITED_MS ms after a click while the server keeps silent"
    else
        fail "no error word within 0.5 s of a click while the server keeps silent"
    fi
    sleep 1
    task_exit "with a silent server"
    local started
    started="$(now_ms)"
    menu_exit
    if [ $(($(now_ms) - started)) -lt 3000 ]; then
        pass "the game ends at once although the server never answered"
    else
        fail "the game took $(($(now_ms) - started)) ms to end"
    fi
}

# Sourced, the file only defines the runs and their checks.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
for name in "$@"; do
    echo "== $name"
    started="$(now_ms)"
    case "$name" in
    play) run=(run_play) ;;
    play-openbox) run=(run_play openbox) ;;
    deep-colour) run=(run_deep_colour) ;;
    shallow-colour) run=(run_shallow_colour) ;;
    stderr-closed) run=(run_stderr_closed) ;;
    signals) run=(run_signals) ;;
    silent-folder) run=(run_silent_folder) ;;
    small-screen) run=(run_small_screen) ;;
    small-screen-openbox) run=(run_small_screen openbox) ;;
    screen-change) run=(run_screen_change) ;;
    screen-change-openbox) run=(run_screen_change openbox) ;;
    kill) run=(run_kill) ;;
    display-lost) run=(run_display_lost) ;;
    desktop-scale) run=(run_desktop_scale) ;;
    full-screen) run=(run_full_screen) ;;
    full-screen-openbox) run=(run_full_screen openbox) ;;
    keyboard-layouts) run=(run_keyboard_layouts) ;;
    no-fonts) run=(run_no_fonts) ;;
    sound) run=(run_sound) ;;
    sound-openbox) run=(run_sound openbox) ;;
    sound-mute) run=(run_sound_mute) ;;
    sound-none) run=(run_sound_none) ;;
    small-hands) run=(run_small_hands) ;;
    small-hands-openbox) run=(run_small_hands openbox) ;;
    classroom) run=(run_classroom) ;;
    classroom-openbox) run=(run_classroom openbox) ;;
    *)
        echo "unknown run: $name" >&2
        exit 2
        ;;
    esac
    # A failed check does not end the run; a run that cannot go on says so, unless what it needs
    # is missing here, which it has told as a skip.
    skips_before=${#window_skips[@]}
    status=0
    "${run[@]}" || status=$?
    if [ "$status" -ne 0 ] && { [ "$status" -ne "$WINDOW_SKIPPED" ] ||
        [ ${#window_skips[@]} -eq "$skips_before" ]; }; then
        fail "${run[*]} could not go on"
    fi
    stop_display
    echo "== $name took $(awk -v ms=$(($(now_ms) - started)) 'BEGIN { printf "%.1f", ms / 1000 }') s"
done
end_checks "$failures"
