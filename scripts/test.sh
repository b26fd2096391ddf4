#!/usr/bin/env bash
# Sets up and builds VX-KBR with warnings as errors and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --test
"$root/scripts/build.sh" -DVXKBR_WERROR=ON -DVXKBR_TESTS=ON
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 900
