# shellcheck shell=bash
# Says how much room the game's sounds take in what a build made: $1 names it ("the package"),
# $2 is the Dis/zvuk folder that went into it and $3 the file it went into.
say_sound_size() {
    local sounds files whole
    sounds=$(find "$2" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
    files=$(find "$2" -type f | wc -l)
    whole=$(stat -c %s "$3")
    echo "The sounds in $1: $((sounds / 1024)) KB in $files files, of $((whole / 1024)) KB ($(basename "$3"))"
}
