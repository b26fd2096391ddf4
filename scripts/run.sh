#!/usr/bin/env bash
# Sets up and builds VX-KBR, creates a program directory on first use
# (default ~/vxkbr, or the directory given as first argument) and starts the
# program in it. Further arguments go to the program (for example "sw").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
dir="${1:-$HOME/vxkbr}"
[ $# -gt 0 ] && shift
if [ ! -e "$dir/PARAM01.DBF" ]; then
  "$root/build/vxkbr" --install "$dir"
fi
cd "$dir"
exec "$root/build/vxkbr" "$@"
