# shellcheck shell=bash
# A per-machine cache of what builds make once and every clone can reuse (the static libraries
# of the web and Windows builds, emscripten's system libraries), in $XDG_CACHE_HOME/count
# (default ~/.cache/count). An entry is a folder named after its kind and a hash of its key: the
# text of everything it is made from (source package versions, configure arguments, compiler
# versions). A changed key is a new entry; an entry is used only once it is complete, and it
# never changes after that.
#
# Two builds at once are safe: an entry is made under an exclusive lock of its own, and whoever
# waited for it finds it complete; a build that was stopped halfway leaves no mark of
# completion, and the next one starts the entry again from nothing. A build that uses an entry
# holds a shared lock on it until it ends, so that no other build removes it meanwhile.
# The names here begin with cache_ or build_cache_, as the command that makes an entry runs in
# the caller's shell and sees them.

build_cache_root() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/count"
}

# Makes sure the entry of kind $1 with the key text $2 is complete, making it with the command
# that follows (which gets the entry's folder, empty, as its last argument, and runs in this
# shell, so that a failure under `set -e` ends the script with the entry left incomplete); sets
# build_cache_entry to the entry's folder. Entries of the same kind that no build has used for
# 30 days are removed once a new one is made.
build_cache_use() {
    local cache_kind=$1 cache_key=$2 cache_root cache_dir cache_fd
    shift 2
    cache_root=$(build_cache_root)
    cache_dir=$cache_root/$cache_kind-$(printf '%s\n' "$cache_key" | sha256sum | cut -c1-16)
    mkdir -p "$cache_root"
    # Kept open, and so locked, until the script ends.
    exec {cache_fd}>>"$cache_dir.lock"
    flock -s "$cache_fd"
    if [ -f "$cache_dir/.complete" ]; then
        echo "Using $cache_kind from $cache_dir"
    else
        # Only the one that makes an entry looks at it before it is complete.
        flock -x "$cache_fd"
        if [ ! -f "$cache_dir/.complete" ]; then
            echo "Building $cache_kind once for this machine, into $cache_dir"
            rm -rf "$cache_dir"
            mkdir -p "$cache_dir"
            "$@" "$cache_dir"
            printf '%s\n' "$cache_key" >"$cache_dir/.key"
            # Every file on the disk before the mark that says they are all there.
            find "$cache_dir" -exec sync {} +
            printf '%s\n' "$cache_key" >"$cache_dir/.complete.new"
            mv "$cache_dir/.complete.new" "$cache_dir/.complete"
            build_cache_prune "$cache_root" "$cache_kind" "$cache_dir"
        fi
        flock -s "$cache_fd"
    fi
    touch "$cache_dir/.complete"
    # shellcheck disable=SC2034 # for the caller
    build_cache_entry=$cache_dir
}

# Removes the entries of kind $2 in the cache $1, other than $3, that no build has used for 30
# days and none is using now.
build_cache_prune() {
    local cache_root=$1 cache_kind=$2 cache_keep=$3 cache_old cache_fd
    for cache_old in "$cache_root/$cache_kind"-*/; do
        cache_old=${cache_old%/}
        if [ ! -d "$cache_old" ] || [ "$cache_old" = "$cache_keep" ]; then
            continue
        fi
        [ -z "$(find "$cache_old/.complete" -mtime -30 2>/dev/null)" ] || continue
        exec {cache_fd}>>"$cache_old.lock"
        # The lock file stays: a build waiting on it must not find another one made anew.
        if flock -n -x "$cache_fd"; then
            rm -rf "$cache_old"
        fi
        exec {cache_fd}>&-
    done
}
