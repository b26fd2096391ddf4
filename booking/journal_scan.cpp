#include "booking/journal_scan.h"

#include <optional>

#include "base/text.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;

// Lines one slice of the rebuild takes at least.
constexpr uint32_t kRebuildLinesPerSlice = 16384;

// The tax code of a journal line: its whole number, 0 when there is none.
int TaxCode(std::string_view bytes) {
  int code = 0;
  bool digits = false;
  for (char c : bytes) {
    if (c >= '0' && c <= '9') {
      code = code * 10 + (c - '0');
      digits = true;
    } else if (c != ' ' || digits) {
      std::optional<Money> m = Money::Parse(bytes);
      return m ? static_cast<int>(m->Truncated()) : 0;
    }
  }
  return code;
}

Status Unreadable(const data::Table& t, uint32_t recno) {
  return Status::Corrupt(t.path() + ": Satz " + std::to_string(recno) + " nicht lesbar");
}

}  // namespace

Result<JournalFields> JournalFieldsOf(const data::Table& t) {
  data::FieldLookup l(t);
  JournalFields f{l.Text(bu::kKontonr),    l.Text(bu::kBeleg),     l.Text(bu::kText),
                  l.Text(bu::kSteuersatz), l.Text(bu::kGegen),     l.Day(bu::kDatum),
                  l.Number(bu::kBetrag),   l.Number(bu::kBetragN), l.Number(bu::kBetragS)};
  if (!l.status().ok()) return l.status();
  return f;
}

bool ReadLine(const JournalFields& f, const char* rec, rules::LineView* out) {
  if (!f.datum.Month(rec, &out->month)) return false;
  out->account = f.kontonr.Trimmed(rec);
  out->money_account = f.gegen.Trimmed(rec);
  std::string_view beleg = f.beleg.Raw(rec);
  out->main_line = !IsBlank(beleg);
  out->opening_balance = rules::IsOpeningBalanceDocument(beleg);
  out->opening_text = f.text.Holds(rec, bu::kOpeningBalanceText);
  out->tax_code = TaxCode(f.steuersatz.Raw(rec));
  return f.betrag.Read(rec, &out->gross) && f.betrag_s.Read(rec, &out->tax) &&
         f.betrag_n.Read(rec, &out->net);
}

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
  std::vector<uint32_t> bad(parts, 0);
  uint32_t slices = 0;
  VX_RETURN_IF_ERROR(data::ForEachSlice(
      n, kRebuildLinesPerSlice,
      [&](uint32_t k, uint32_t first, uint32_t last) {
        data::RecordScanner scan(t, first, last);
        rules::RebuildAccumulator& acc = accs[k];
        rules::LineView line;
        return scan.ForEach(
            [&](uint32_t, const char* rec) {
              if (!ReadLine(*f, rec, &line)) return false;
              acc.Add(line);
              return true;
            },
            &bad[k]);
      },
      &slices));
  for (uint32_t k = 0; k < slices; ++k) {
    if (bad[k] != 0) return Unreadable(t, bad[k]);
  }
  for (uint32_t k = 1; k < slices; ++k) accs[0].Merge(accs[k]);
  return accs[0].Finish();
}

}  // namespace vx::booking
