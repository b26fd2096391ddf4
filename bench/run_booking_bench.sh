#!/bin/sh
# Builds the booking benchmarks in Release and runs them: saving a booking
# through the booking mask, the balance rebuild and the whole balance
# correction (each with the program's threads and on one thread bound to one
# processor), `ledger bal` and `hledger bal` on the same bookings, as often
# as the program's steps. Without ledger or hledger their rows are left out.
#
#   bench/run_booking_bench.sh [-o REPORT] [--runs N] [bookings ...]
#
# The report goes to REPORT when given (bench/booking.md keeps the figures
# of the checkout), to standard output otherwise. Default: 3 runs of
# 100000 and 1000000 bookings; BUILD_DIR (default build-bench) is the
# Release build directory (warnings are not errors there: the optimiser of a
# Release build warns where the test build does not).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
sizes=${*:-100000 1000000}
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVXKBR_BENCH=ON \
  -DVXKBR_TESTS=OFF -DVXKBR_WERROR=OFF >/dev/null
ninja -C "$build" vx_booking_correction_bench vx_booking_entry_bench >/dev/null
report() {
  echo "# Booking benchmarks"
  echo
  echo "Made by \`bench/run_booking_bench.sh --runs $runs $sizes\` ($(date -u +%Y-%m-%d)," \
    "Release build, $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg))."
  echo "Memory is the growth of the peak resident size of the process that ran"
  echo "the step."
  echo
  echo "### Saving one booking through the booking mask"
  echo
  echo "From the Return that confirms the mask to the next mask waiting for its"
  echo "first key (journal lines and indexes, postings, NUMMER.DBF, syncs, the"
  echo "list redrawn); the mean over 200 bookings typed one after another, one"
  echo "thread."
  echo
  # shellcheck disable=SC2086
  "$build/bench/vx_booking_entry_bench" $sizes --templates "$root/templates"
  # shellcheck disable=SC2086
  "$build/bench/vx_booking_correction_bench" $sizes --runs "$runs" --templates "$root/templates"
}
if [ -n "$out" ]; then
  report >"$out"
  echo "report written to $out"
else
  report
fi
