#!/usr/bin/env bash
# Valgrind memcheck over many paints of each screen and a played game: fails on any memory error
# and on any block definitely lost. Suppressions (scripts/valgrind.supp) cover only what the
# system libraries keep on purpose.
# Usage: scripts/leakcheck.sh [paints per screen]   (default 1000; builds in build-leakcheck)
set -euo pipefail
cd "$(dirname "$0")/.."
paints=${1:-1000}
build=${LEAKCHECK_BUILD:-build-leakcheck}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOUNT_WERROR="${WERROR:-OFF}" \
    -DCOUNT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target random_play_test

log="$build/leakcheck.log"
SDL_VIDEODRIVER=offscreen COUNT_ENDURANCE_PAINTS="$paints" \
    valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --error-exitcode=1 \
    --suppressions=scripts/valgrind.supp --log-file="$log" \
    "$build/tests/random_play_test" --gtest_filter='Endurance.*' || {
    cat "$log" >&2
    echo "leak check failed, see $log" >&2
    exit 1
}
grep -E "definitely lost|indirectly lost|ERROR SUMMARY" "$log"
