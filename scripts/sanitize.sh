#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/sanitize.sh   (builds in build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SANITIZE_BUILD:-build-sanitize}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOUNT_SANITIZE=ON \
    -DCOUNT_WERROR="${WERROR:-OFF}" -DCOUNT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# A small quarantine keeps freed picture memory from counting in the bad-file memory checks.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:quarantine_size_mb=16
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
