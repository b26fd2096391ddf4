/*
 * Rebuilds the ledger by letting each slice of the journal add its lines to an accumulator of its
 * own. The slices share only the field views and the table; results and bad record numbers go into
 * vectors indexed by slice, so no lock is needed. Once all slices are done, errors are looked at
 * first, then the sums are merged into accs[0].
 */
#include "booking/journal_scan.h"

#include "data/record_scanner.h"

namespace vx::booking {
namespace {

// Lines one slice of the rebuild takes at least.
constexpr uint32_t kRebuildLinesPerSlice = 16384;

Status Unreadable(const data::Table& t, uint32_t recno) {
  return Status::Corrupt(t.path() + ": Satz " + std::to_string(recno) + " nicht lesbar");
}

}  // namespace

Result<rules::Ledger> RebuildFromJournal(data::FileSystem& fs, const std::string& journal_path,
                                         const ChartKinds& chart) {
  data::TableOptions options;
  options.read_only = true;
  Result<std::unique_ptr<data::Table>> opened = data::Table::Open(fs, journal_path, options);
  if (!opened.ok()) return opened.status();
  data::Table& t = **opened;
  Result<JournalFields> f = JournalFieldsOf(t);
  if (!f.ok()) return f.status();
  const uint32_t n = t.record_count();
  const uint32_t parts = data::SliceCount(n, kRebuildLinesPerSlice);
  std::vector<rules::RebuildAccumulator> accs(
      parts, rules::RebuildAccumulator(chart.accounts, chart.input_tax_account));
  // Record numbers start at 1, so 0 stands for "no unreadable record in this slice".
  std::vector<uint32_t> bad(parts, 0);
  uint32_t slices = 0;
  VX_RETURN_IF_ERROR(data::ForEachSlice(
      n, kRebuildLinesPerSlice,
      [&](uint32_t k, uint32_t first, uint32_t last) {
        data::RecordScanner scan(t, first, last);
        rules::RebuildAccumulator& acc = accs[k];
        rules::LineView line;
        int own = -1, money = -1;
        return scan.ForEach(
            [&](uint32_t, const char* rec) {
              // Returning false stops this slice and leaves the record's number in bad[k].
              if (!ReadLine(*f, rec, acc, &line, &own, &money)) return false;
              acc.AddResolved(line, own, money);
              return true;
            },
            &bad[k]);
      },
      &slices));
  for (uint32_t k = 0; k < slices; ++k) {
    // Going through the slices in order reports the earliest slice that failed, whichever thread
    // finished first.
    if (bad[k] != 0) return Unreadable(t, bad[k]);
  }
  for (uint32_t k = 1; k < slices; ++k) accs[0].Merge(accs[k]);
  return accs[0].Finish();
}

}  // namespace vx::booking
