#!/usr/bin/env bash
# The per-machine build cache (scripts/lib/build-cache.sh), with a maker that writes two files
# slowly and counts its runs: an entry is made once and then reused; two builds at once make it
# once and both use it whole; a maker stopped halfway leaves nothing that a later build trusts;
# a changed key makes a new entry; an entry unused for a long time goes when a new one is made,
# one in use stays. Prints one line per check; exits 1 when any failed.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME=$scratch/cache
runs=$scratch/runs
failures=0

check() {
    if [ "$2" = "$3" ]; then
        echo "ok    $1"
    else
        echo "FAIL  $1 (got '$2', wanted '$3')"
        failures=$((failures + 1))
    fi
}

# One build: uses the entry with the key $1, making it when needed, and prints what it found in
# it. With STOP_HALFWAY set the maker ends its build after the first file.
build() {
    bash -c '
        set -euo pipefail
        source "$1"
        # Gets the file that counts its runs and the entry.
        make_it() {
            echo run >>"$1"
            echo first >"$2/first"
            sleep 0.5
            [ -z "${STOP_HALFWAY:-}" ] || kill -9 $$
            echo second >"$2/second"
        }
        build_cache_use thing "$3" make_it "$2" >/dev/null
        cat "$build_cache_entry/first" "$build_cache_entry/second" | tr "\n" " "
    ' build "$here/../scripts/lib/build-cache.sh" "$runs" "$1" 2>/dev/null
}

runs_so_far() {
    if [ -f "$runs" ]; then wc -l <"$runs" | tr -d ' '; else echo 0; fi
}

check "the first build makes the entry" "$(build key-a)" "first second "
check "and runs the maker once" "$(runs_so_far)" 1
check "a second build uses it as it is" "$(build key-a)" "first second "
check "without running the maker again" "$(runs_so_far)" 1

build key-b >"$scratch/one" &
build key-b >"$scratch/two" &
wait
check "two builds at once, the first finds the whole entry" "$(cat "$scratch/one")" "first second "
check "two builds at once, the second finds the whole entry" "$(cat "$scratch/two")" "first second "
check "two builds at once make a new key's entry once" "$(runs_so_far)" 2

(STOP_HALFWAY=1 build key-c) >/dev/null 2>&1
check "a maker stopped halfway" "$(runs_so_far)" 3
check "leaves an entry the next build does not trust: it is made again, whole" \
    "$(build key-c)" "first second "
check "by running the maker again" "$(runs_so_far)" 4

# key-a's entry, last used long ago; key-b's as long ago, but a build holds it now.
root=$XDG_CACHE_HOME/count
touch -d '40 days ago' "$root"/thing-*/.complete
entry_b=$(bash -c 'source "$1"; build_cache_use thing key-b true >/dev/null; echo "$build_cache_entry"' \
    _ "$here/../scripts/lib/build-cache.sh")
touch -d '40 days ago' "$entry_b/.complete"
exec {holder}>>"$entry_b.lock"
flock -s "$holder"
build key-d >/dev/null
exec {holder}>&-
check "a new entry removes the ones unused for 30 days and not in use" \
    "$(find "$root" -mindepth 1 -maxdepth 1 -type d | wc -l | tr -d ' ')" 2
check "one in use stays" "$([ -f "$entry_b/second" ] && echo kept)" kept

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "every check passed"
