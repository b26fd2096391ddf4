#!/bin/sh
# Runs the booking benchmarks (saving a booking through the booking mask,
# balance rebuild, whole balance correction, `ledger bal` and `hledger bal`
# on the same bookings) and writes their figures to bench/booking.md. ledger and hledger are installed when
# missing; without them their rows say "not installed".
#
#   bench/run_booking_bench.sh [bookings ...]     (default 100000 1000000)
set -e
cd "$(dirname "$0")/.."
if ! command -v ledger >/dev/null 2>&1 || ! command -v hledger >/dev/null 2>&1; then
  apt-get install -y ledger hledger >/dev/null 2>&1 ||
    echo "ledger/hledger could not be installed; their figures are left out" >&2
fi
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DVXKBR_BENCH=ON >/dev/null
ninja -C "$build" -j4 vx_booking_correction_bench vx_booking_entry_bench >/dev/null
sizes=${*:-100000 1000000}
out=bench/booking.md
{
  echo "# Booking benchmarks"
  echo
  echo "Made by \`bench/run_booking_bench.sh $sizes\` ($(date -u +%Y-%m-%d), $(nproc) CPUs)."
  echo "Each figure is the best of three runs (one for the correction, which"
  echo "changes the year); memory is the growth of the peak resident size of"
  echo "the process that ran the step."
  echo
  echo "### Saving one booking through the booking mask"
  echo
  echo "From the Return that confirms the mask to the next mask waiting for its"
  echo "first key (journal lines and indexes, postings, NUMMER.DBF, syncs, the"
  echo "list redrawn); the mean over 200 bookings typed one after another."
  echo
  # shellcheck disable=SC2086
  "$build/bench/vx_booking_entry_bench" $sizes --templates templates
  # shellcheck disable=SC2086
  "$build/bench/vx_booking_correction_bench" $sizes --templates templates
} > "$out"
cat "$out"
