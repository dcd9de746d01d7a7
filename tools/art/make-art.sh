#!/usr/bin/env bash
# Builds the artwork generator in build/art and redraws every picture of the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cmake -S "$root/tools/art" -B "$root/build/art" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/art" --parallel >/dev/null
"$root/build/art/count-art" "$root"
echo "artwork written to Dis/, screens/res/, packaging/icons/ and tools/art/contact-sheet.png"
