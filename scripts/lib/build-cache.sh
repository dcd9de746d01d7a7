# shellcheck shell=bash
# A cache of things built once per machine and reused by every clone: static libraries, say,
# which take minutes to build and are the same whichever clone asks for them. It lies in
# $XDG_CACHE_HOME/count (~/.cache/count where that is unset or not an absolute path), one folder
# an entry, named after what it is and a hash of its key: the text that says everything it is
# built from (source versions, configure arguments, compiler versions). A changed key is a new
# entry, built from nothing; an entry is never changed once complete, so any number of builds
# may read it at once. Building one takes its lock, so two builds that want the same entry
# build it once and the second waits for it; an entry whose build did not finish (a failure,
# an interrupt, a power cut) has no completion mark and is thrown away and built again.

# The cache folder.
build_cache_root() {
    local base=${XDG_CACHE_HOME:-}
    if [[ $base != /* ]]; then
        base=${HOME:?"HOME is not set: set HOME or XDG_CACHE_HOME for the build cache"}/.cache
    fi
    printf '%s\n' "$base/count"
}

# Makes sure the cache holds a complete entry $1 (a short name such as windows-libraries) with
# the key $2, and sets BUILD_CACHE_ENTRY to its folder. When there is none yet, runs the command
# that follows, with errors ending it (set -e) and the entry's empty folder as its last
# argument, to build it there, and marks the entry complete once the command has succeeded.
# Returns the command's status when it fails, leaving the entry incomplete. Call it as a
# command of its own, not inside a condition or $(...), where bash would let a failing step
# of the command go on.
build_cache_entry() {
    local name=$1 key=$2
    shift 2
    local root entry hash lock_fd status=0 errexit=""
    root=$(build_cache_root)
    hash=$(printf '%s\n' "$key" | sha256sum | cut -c1-16)
    entry=$root/$name-$hash
    # shellcheck disable=SC2034 # the caller reads it
    BUILD_CACHE_ENTRY=$entry
    build_cache_complete "$entry" "$key" && return 0
    mkdir -p "$root"
    exec {lock_fd}>"$entry.lock"
    if ! flock -n "$lock_fd"; then
        echo "Waiting for another build of $entry to finish"
        flock "$lock_fd"
    fi
    if ! build_cache_complete "$entry" "$key"; then
        echo "Building $entry, once for this machine"
        rm -rf "$entry"
        mkdir -p "$entry"
        printf '%s\n' "$key" >"$entry/key"
        [[ $- == *e* ]] && errexit=on && set +e
        (
            set -e
            "$@" "$entry"
        )
        status=$?
        [ -z "$errexit" ] || set -e
        if [ "$status" -eq 0 ]; then
            # What the entry holds is on the disk before the mark that says it is complete.
            find "$entry" -type f -exec sync -- {} +
            : >"$entry/complete.new"
            sync -- "$entry/complete.new"
            mv "$entry/complete.new" "$entry/complete"
            sync -- "$entry"
        else
            echo "Building $entry failed (status $status); it is built again next time" >&2
        fi
    fi
    flock -u "$lock_fd"
    exec {lock_fd}>&-
    return "$status"
}

# Whether the entry folder $1 is complete and was built for the key $2.
build_cache_complete() {
    [ -f "$1/complete" ] && cmp -s "$1/key" <(printf '%s\n' "$2")
}
