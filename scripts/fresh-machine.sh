#!/usr/bin/env bash
# Proves the README's first steps on a fresh Debian 12 machine. It makes a clean bookworm root
# with debootstrap, from the Debian archive this machine's apt reads, clones the repository's
# committed HEAD into the home of a user who may use sudo, and there, as that newcomer would
# with nothing else installed:
#   make run      installs what the game needs, builds it and starts it; the main menu must
#                 appear in the game's window on a virtual display, and Exit must end the game
#                 with status 0;
#   make test     installs what the tests need, builds them and passes them all;
#   make package  builds the Debian package.
# Nothing is kept from one run to the next. The root's mounts and every process started in it
# live in namespaces of their own, so they end with the script, whichever way it ends; the
# root folder is removed then too.
# Runs as root. Usage: scripts/fresh-machine.sh [folder for the root, default a new one in /var/tmp]
set -euo pipefail

suite=bookworm
script="$(realpath "$0")"
inside_script=/root/fresh-machine.sh
user=newcomer
checkout=/home/$user/count
clone=/root/count

fail() {
    echo "fresh machine: FAIL: $*" >&2
    exit 1
}

# ---- inside the fresh machine --------------------------------------------------------------

# The display a newcomer's desktop gives them, and the tools to look at it. They are removed
# again before `make test`, which must install its own.
display_tools=(xvfb xdotool imagemagick)
xvfb_pid=""

# Prints the last lines of a log, to show why a step failed.
show_log() {
    echo "---- last lines of $1" >&2
    tail -n 60 "$1" >&2
}

# Runs a command in the checkout as the newcomer, with a plain login's environment.
as_newcomer() {
    (cd "$checkout" && runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" \
        LOGNAME="$user" LANG=C.UTF-8 TERM=dumb DISPLAY="${DISPLAY:-}" \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games "$@")
}

# Runs one make target in the checkout into a log, timed; fails with the log's end.
make_step() {
    local target=$1 log=/root/make-$1.log started=$SECONDS
    echo "== make $target"
    if ! as_newcomer make "$target" >"$log" 2>&1; then
        show_log "$log"
        fail "make $target failed"
    fi
    echo "make $target passed in $((SECONDS - started)) s"
    grep -E '^[0-9]+% tests passed' "$log" || true
}

start_display() {
    local number_file=/tmp/display-number
    : >"$number_file"
    # -noreset: the server stays ready between the short-lived clients that look for the window.
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.1
    done
    [ -s "$number_file" ] || fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$number_file")"
    export DISPLAY
}

# The newcomer's `make run`: waits for the game's window, checks it shows the main menu and
# clicks the menu's Exit.
check_make_run() {
    local log=/root/make-run.log started=$SECONDS make_pid window="" geometry x y
    echo "== make run"
    as_newcomer make run >"$log" 2>&1 &
    make_pid=$!
    # Installing and building come first: allow them half an hour.
    while [ -z "$window" ]; do
        if ! kill -0 "$make_pid" 2>/dev/null; then
            show_log "$log"
            fail "make run ended before a window of the game appeared"
        fi
        [ $((SECONDS - started)) -lt 1800 ] || fail "no window of the game after 30 minutes"
        window="$(xdotool search --onlyvisible --name '^count$' 2>/dev/null | head -n1 || true)"
        [ -n "$window" ] || sleep 0.5
    done
    echo "the game's window appeared $((SECONDS - started)) s after make run started"
    geometry="$(xdotool getwindowgeometry --shell "$window")"
    if ! grep -qx 'WIDTH=800' <<<"$geometry" || ! grep -qx 'HEIGHT=600' <<<"$geometry"; then
        fail "the game's window is not 800 x 600: $(tr '\n' ' ' <<<"$geometry")"
    fi
    x="$(sed -n 's/^X=//p' <<<"$geometry")"
    y="$(sed -n 's/^Y=//p' <<<"$geometry")"

    # The main menu: the balloons and the rainbow of main.jpg, where no control is drawn.
    local shot=/tmp/menu.png reference=/tmp/reference.png difference=""
    convert "$checkout/Dis/main/main.jpg" -crop 500x220+150+130 +repage "$reference"
    for _ in $(seq 50); do
        import -window root -crop "500x220+$((x + 150))+$((y + 130))" +repage "$shot"
        difference="$({ compare -metric RMSE "$shot" "$reference" null: 2>&1 || true; } |
            sed -n 's/.*(\(.*\)).*/\1/p')"
        awk -v d="$difference" 'BEGIN { exit !(d != "" && d + 0 < 0.02) }' && break
        difference=""
        sleep 0.2
    done
    [ -n "$difference" ] || fail "the game's window does not show the main menu"
    echo "the window shows the main menu (differs from main.jpg by $difference RMSE)"

    # Exit's place as the build wrote it beside the game.
    local MENU_EXIT_CLICK
    # shellcheck source=/dev/null
    source "$checkout/build/geometry.sh"
    xdotool mousemove "$((x + ${MENU_EXIT_CLICK% *}))" "$((y + ${MENU_EXIT_CLICK#* }))" sleep 0.2 click 1
    for _ in $(seq 100); do
        kill -0 "$make_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$make_pid" 2>/dev/null && fail "the game still runs 10 s after Exit"
    local status=0
    wait "$make_pid" || status=$?
    if [ "$status" -ne 0 ]; then
        show_log "$log"
        fail "make run ended with status $status after Exit"
    fi
    echo "Exit ended the game and make run with status 0, $((SECONDS - started)) s in all"
}

on_fresh_machine() {
    export DEBIAN_FRONTEND=noninteractive
    # The newcomer: an ordinary user who may install packages with sudo.
    useradd --create-home --shell /bin/bash --groups sudo "$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"/etc/sudoers.d/$user"
    chmod 440 "/etc/sudoers.d/$user"
    mv "$clone" "$checkout"
    chown -R "$user:$user" "$checkout"
    echo "== the display for make run: ${display_tools[*]}"
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${display_tools[@]}" >/root/display.log 2>&1 ||
        { show_log /root/display.log; fail "the display tools did not install"; }
    start_display
    check_make_run
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    apt-get purge -y -qq --autoremove "${display_tools[@]}" >>/root/display.log 2>&1 ||
        { show_log /root/display.log; fail "the display tools did not come off again"; }
    make_step test
    make_step package
    local debs=("$checkout"/build/count_*.deb)
    [ -f "${debs[0]}" ] || fail "make package left no package in build/"
    echo "package: $(basename "${debs[0]}")"
}

# ---- in the namespaces: the machine's mounts, then the fresh machine itself ----------------

in_namespaces() {
    local root=$1
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
    # Packages start no services in a root without an init of its own.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    # An installed system has the mount table at /etc/mtab (systemd links it there at boot);
    # a bare root does not, and without it fusermount3 cannot unmount an ordinary user's folder.
    [ -e "$root/etc/mtab" ] || ln -s ../proc/self/mounts "$root/etc/mtab"
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash "$inside_script" --on-fresh-machine
}

# ---- on this machine -----------------------------------------------------------------------

# The first Debian archive of this machine's apt sources that serves the suite: from the
# one-line entries of sources.list and the deb822 stanzas of sources.list.d/*.sources.
debian_mirror() {
    local file
    {
        [ -f /etc/apt/sources.list ] &&
            awk -v suite="$suite" '$1 == "deb" {
                for (i = 2; i < NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
                if ($(i + 1) == suite) print $i
            }' /etc/apt/sources.list
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            awk -v suite="$suite" '
                function flush() {
                    if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ")) {
                        split(uris, u, " ")
                        print u[1]
                    }
                    types = suites = uris = ""
                }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
                /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
                /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
                END { flush() }' "$file"
        done
    } | head -n1
}

root=""
debootstrap_log=""
namespaces_pid=""
started=$SECONDS

# The processes whose root folder is the fresh root.
processes_in_root() {
    local proc
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
            echo "${proc#/proc/}"
        fi
    done
}

# Ends whatever is left of the root: processes whose root it is, mounts under it, the folder.
clean_up() {
    local status=$? pid left
    trap - EXIT
    [ -z "$debootstrap_log" ] || rm -f "$debootstrap_log"
    # unshare ignores the polite signals while it waits; once it is killed, the kernel ends its
    # child, the first process of the PID namespace, and with it every process in there.
    if [ -n "$namespaces_pid" ]; then
        kill -KILL "$namespaces_pid" 2>/dev/null || true
        wait "$namespaces_pid" 2>/dev/null || true
    fi
    if [ -n "$root" ] && [ -d "$root" ]; then
        for _ in $(seq 50); do
            left="$(processes_in_root)"
            [ -z "$left" ] && break
            for pid in $left; do kill -KILL "$pid" 2>/dev/null || true; done
            sleep 0.1
        done
        for _ in 1 2 3; do
            left="$(awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' \
                /proc/self/mounts | sort -r)"
            [ -z "$left" ] && break
            while IFS= read -r mount_point; do
                umount -l "$mount_point" 2>/dev/null || true
            done <<<"$left"
        done
        if [ -z "$left" ]; then
            rm -rf --one-file-system "$root"
        else
            echo "fresh machine: $root still has mounts and is kept: $left" >&2
        fi
    fi
    echo "fresh machine: $([ "$status" -eq 0 ] && echo passed || echo failed) after $((SECONDS - started)) s"
    exit "$status"
}

main() {
    [ "$(id -u)" -eq 0 ] || fail "run this as root: it makes a root folder and mounts into it"
    local repo sha mirror includes=make,sudo
    repo="$(git -C "$(dirname "$script")" rev-parse --show-toplevel)"
    sha="$(git -C "$repo" rev-parse HEAD)"
    mirror="$(debian_mirror)"
    [ -n "$mirror" ] || fail "no Debian $suite archive among the apt sources in /etc/apt"
    case "$mirror" in https:*) includes+=,ca-certificates ;; esac
    bash "$repo/scripts/install-deps.sh" debootstrap

    trap clean_up EXIT
    trap 'exit 130' INT TERM HUP
    if [ $# -gt 0 ]; then
        [ ! -e "$1" ] || [ -z "$(ls -A "$1")" ] || fail "$1 is not empty"
        mkdir -p "$1"
        root="$(realpath "$1")"
    else
        root="$(mktemp -d /var/tmp/count-fresh.XXXXXX)"
    fi
    chmod 755 "$root"

    # `make` is what the README's first line takes for granted, and sudo what a user installs
    # packages with.
    echo "== a clean Debian $suite in $root from $mirror"
    local step=$SECONDS
    debootstrap_log="$(mktemp)"
    debootstrap --variant=minbase --include="$includes" "$suite" "$root" "$mirror" \
        >"$debootstrap_log" 2>&1 || { show_log "$debootstrap_log"; fail "debootstrap failed"; }
    echo "debootstrap done in $((SECONDS - step)) s"

    echo "== clone of $sha"
    git clone --quiet --no-hardlinks --no-checkout "$repo" "$root$clone"
    git -C "$root$clone" -c advice.detachedHead=false checkout --quiet --detach "$sha"
    cp "$script" "$root$inside_script"

    # A mount namespace of its own keeps the mounts from this machine; a PID namespace ends
    # every process started in it when its first process ends. Waiting with `wait` lets a
    # signal to this script end it at once.
    unshare --mount --propagation private --pid --fork --kill-child \
        bash "$script" --in-namespaces "$root" &
    namespaces_pid=$!
    wait "$namespaces_pid"
    namespaces_pid=""
}

case "${1:-}" in
--on-fresh-machine) on_fresh_machine ;;
--in-namespaces) in_namespaces "$2" ;;
*) main "$@" ;;
esac
