# shellcheck shell=bash
# Says how much room the game's sounds take in what a build made: $1 names it ("the package"),
# $2 is the Dis/zvuk folder that went into it and $3 the file it went into (or, further
# arguments, the files).
say_sound_size() {
    local sounds files whole into
    sounds=$(find "$2" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
    files=$(find "$2" -type f | wc -l)
    whole=$(stat -c %s "${@:3}" | awk '{ s += $1 } END { print s + 0 }')
    into=$(basename "$3")
    [ $# -eq 3 ] || into="$(($# - 2)) files: $(for f in "${@:3}"; do basename "$f"; done | tr '\n' ' ')"
    echo "The sounds in $1: $((sounds / 1024)) KB in $files files, of $((whole / 1024)) KB (${into% })"
}
