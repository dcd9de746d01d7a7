#!/usr/bin/env bash
# Builds the fuzz targets with clang, replays every past crasher and the seed corpus, then fuzzes
# each target for a set time. Fails on any finding; prints the executions of each target.
# Usage: fuzz/run.sh [seconds per target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD:-build-fuzz}
targets=(fuzz_jpeg fuzz_bmp fuzz_picture fuzz_iconsheet fuzz_sound)

CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -rf "$build/corpus"
"$build/make_corpus" "$build/corpus"
# The game's own sounds seed the sound loader: Ogg Vorbis as they are played, and one of them as
# the WAV a family records.
mkdir -p "$build/corpus/sound"
cp Dis/zvuk/ru/3.ogg Dis/zvuk/en/8.ogg Dis/zvuk/right.ogg Dis/zvuk/wrong.ogg fuzz/seeds/3.wav \
    "$build/corpus/sound/"

# A small quarantine keeps the freed surfaces of big pictures from counting against the limit.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=64
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
limits=(-rss_limit_mb=512 -malloc_limit_mb=512 -timeout=5)
findings="$build/findings"
rm -rf "$findings"
status=0
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    seeds="$build/corpus/$name"
    crashers="fuzz/crashers/$name"
    mkdir -p "$findings/$name" "$build/work/$name"

    # Every past crasher must now pass, and so must every seed.
    replay=("$seeds"/*)
    if compgen -G "$crashers/*" >/dev/null; then
        replay+=("$crashers"/*)
    fi
    if ! "$build/$target" "${limits[@]}" "${replay[@]}" >"$findings/$name/replay.log" 2>&1; then
        echo "$target: a crasher or seed fails again, see $findings/$name/replay.log" >&2
        status=1
        continue
    fi

    if ! "$build/$target" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/$name/" "$build/work/$name" "$seeds" \
        >"$findings/$name/fuzz.log" 2>&1; then
        echo "$target: FINDING, see $findings/$name/fuzz.log and $findings/$name/" >&2
        grep -m5 -E "ERROR|SUMMARY|runtime error" "$findings/$name/fuzz.log" >&2 || true
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/$name/fuzz.log")
    echo "$target: ${runs:-0} executions in ${seconds} s, replayed ${#replay[@]} files"
done
exit $status
