#!/usr/bin/env bash
# Runs end-to-end scripts many times at once, optionally beside an
# artificial CPU load, and keeps the output of every failed run.
#
#   scripts/e2e_soak.sh [-n RUNS] [-l LOAD] [-o DIR] BINARY SCRIPT...
#
# -n  copies of each script started at the same time (default 10)
# -l  busy processes started beside them (default 0; stress-ng when it is
#     installed, shell busy loops otherwise)
# -o  folder for the logs (default: a new temp folder)
# -j  stalls: the program copies of these runs are stopped (SIGSTOP) again
#     and again for up to this many milliseconds and let go on (SIGCONT),
#     as a machine under heavy load deschedules them; a wait that depends
#     on time instead of the program's state shows at once
#
# Prints one line per script (runs, failures, slowest run) and the load
# average at the end; ends with 1 when a run failed.
set -uo pipefail
runs=10 load=0 out="" stall=0
while getopts "n:l:o:j:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    l) load=$OPTARG ;;
    o) out=$OPTARG ;;
    j) stall=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { echo "usage: $0 [-n RUNS] [-l LOAD] [-o DIR] BINARY SCRIPT..." >&2; exit 2; }
bin="$1"
shift
[ -n "$out" ] || out="$(mktemp -d)"
mkdir -p "$out"

busy=()
stop_load() {
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${busy[@]}"; do wait "$p" 2>/dev/null; done
  busy=()
  # No program copy of these runs may stay stopped.
  [ "$stall" -eq 0 ] || kill -CONT $(ours) 2>/dev/null
}
trap stop_load EXIT
trap 'exit 130' INT TERM
if [ "$load" -gt 0 ]; then
  if command -v stress-ng >/dev/null; then
    stress-ng --cpu "$load" --quiet &
    busy+=($!)
  else
    for _ in $(seq 1 "$load"); do
      (while :; do :; done) &
      busy+=($!)
    done
  fi
  sleep 2
fi

# The runs' program copies carry this mark in their environment (tmux hands
# the environment of the script that started its server to every pane).
export VXKBR_SOAK="soak-$$"
ours() {
  local pid
  for pid in $(pgrep -x "$(basename "$bin" | cut -c1-15)"); do
    grep -qzx "VXKBR_SOAK=$VXKBR_SOAK" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
  done
}
if [ "$stall" -gt 0 ]; then
  (
    trap 'kill -CONT $(ours) 2>/dev/null; exit 0' TERM
    while :; do
      sleep "0.$(printf '%03d' $((RANDOM % 300)))"
      p=($(ours))
      [ ${#p[@]} -gt 0 ] || continue
      kill -STOP "${p[@]}" 2>/dev/null
      d=$((RANDOM % stall))
      sleep "$(printf '%d.%03d' $((d / 1000)) $((d % 1000)))"
      kill -CONT "${p[@]}" 2>/dev/null
    done
  ) &
  busy+=($!)
fi

start=$(date +%s)
declare -A pids=()
for s in "$@"; do
  name="$(basename "$s" .sh)"
  for i in $(seq 1 "$runs"); do
    (
      t0=$(date +%s%N)
      bash "$s" "$bin" >"$out/$name.$i.log" 2>&1
      rc=$?
      echo "$rc $((($(date +%s%N) - t0) / 1000000))" >"$out/$name.$i.rc"
    ) &
    pids["$name.$i"]=$!
  done
done
for p in "${pids[@]}"; do wait "$p"; done
load_now="$(cut -d' ' -f1-3 /proc/loadavg)"
stop_load

failed=0
for s in "$@"; do
  name="$(basename "$s" .sh)"
  bad=0 slowest=0
  for i in $(seq 1 "$runs"); do
    read -r rc ms <"$out/$name.$i.rc"
    [ "$rc" = 0 ] || { bad=$((bad + 1)); echo "  failed: $out/$name.$i.log"; }
    [ "$ms" -gt "$slowest" ] && slowest=$ms
  done
  printf '%-20s %3d runs %3d failed  slowest %6.1f s\n' "$name" "$runs" "$bad" "$(echo "$slowest / 1000" | bc -l)"
  failed=$((failed + bad))
done
echo "load $load busy processes, stalls up to $stall ms, $(nproc) cores, load average at the end $load_now, $(($(date +%s) - start)) s in all"
echo "logs: $out"
[ "$failed" -eq 0 ]
