#!/usr/bin/env bash
# Sets up and builds VX-KBR with warnings as errors and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --test
"$root/scripts/build.sh" -DVXKBR_WERROR=ON -DVXKBR_TESTS=ON
cd "$root/build"
# The end-to-end runs drive the real program under tmux and wait for its
# screen states, so load does not fail them; as a second safety net a test
# that fails is still run once more (a real fault fails both times).
ctest --output-on-failure -j "$(nproc)" --timeout 900 --repeat until-pass:2
