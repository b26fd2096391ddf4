/*
 * Writes the bookings of a journal as text transactions. ExportLedger first loads the chart into a
 * map from account number to kind and ledger name, then walks the journal in record order. A main
 * line is held in a Pending until the next main line or the end of the file, because the account
 * of its tax posting comes from a line after it. Writer formats each finished booking into a
 * buffer and passes that to the file in large pieces.
 */
#include "booking/ledger.h"

#include <memory>
#include <unordered_map>

#include "base/cp437.h"
#include "base/money.h"
#include "base/text.h"
#include "booking/balance_correction.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/paths.h"
#include "data/table.h"
#include "rules/balance_rebuild.h"
#include "rules/tax_rate.h"

namespace vx::booking {
namespace {

namespace ko = data::konten;

// Buffer size that triggers a write: 1 MiB, or 1048576 bytes.
constexpr size_t kWriteChunk = size_t{1} << 20;

struct ChartAccount {
  rules::AccountKind kind;
  std::string name;  // the ledger account name
};
using Chart = std::unordered_map<std::string, ChartAccount>;

const char* KindName(rules::AccountKind k) {
  switch (k) {
    case rules::AccountKind::income:
      return "Einnahmen";
    case rules::AccountKind::expense:
      return "Ausgaben";
    case rules::AccountKind::money:
      return "Geld";
    case rules::AccountKind::asset:
      return "Anlagen";
  }
  return "Konten";
}

// Reads the chart's undeleted accounts, keyed by trimmed number. Number "4210" with name "Miete"
// and kind expense becomes "Ausgaben:4210 Miete".
Result<Chart> ReadChart(data::Dirs& dirs, std::string_view chart_name) {
  // The name is checked before it is made into a file name.
  VX_RETURN_IF_ERROR(data::CheckChartName(chart_name));
  Result<std::string> path = dirs.Find(data::ChartFileName(chart_name));
  if (!path.ok()) return path.status();
  data::TableOptions options;
  options.read_only = true;
  Result<std::unique_ptr<data::Table>> t = data::Table::Open(dirs.fs(), *path, options);
  if (!t.ok()) return t.status();
  const data::Table& table = **t;
  const int nr = table.FieldIndex(ko::kKontonr), konto = table.FieldIndex(ko::kKonto),
            art = table.FieldIndex(ko::kArt);
  if (nr < 0 || konto < 0 || art < 0) return Status::Corrupt(*path + ": Kontenfelder fehlen");
  Chart chart;
  for (uint32_t n = 1; n <= table.record_count(); ++n) {
    Result<const char*> rec = (*t)->Peek(n);
    if (!rec.ok()) return rec.status();
    if (data::IsDeleted(*rec)) continue;
    auto field = [&](int i) {
      return data::FieldBytes(*rec, table.fields()[static_cast<size_t>(i)]);
    };
    std::string number(Trim(field(nr)));
    std::string_view kind = field(art);
    // An account with an empty kind field stays an expense.
    ChartAccount a{rules::AccountKind::expense, ""};
    if (!kind.empty()) rules::ParseAccountKind(kind[0], &a.kind);
    a.name =
        std::string(KindName(a.kind)) + ":" + LedgerName(number + " " + std::string(field(konto)));
    // emplace does not overwrite, so of two records with the same number the first one counts.
    chart.emplace(number, std::move(a));
  }
  return chart;
}

// One booking being collected: its main line and the tax account of the
// tax line after it.
struct Pending {
  bool open = false;
  rules::LineView line;
  std::string account, money_account, text, beleg, tax_account;
  Date datum;
  // Keeps a booking beyond the life of its record. The views in `v` point into record bytes, so
  // the account texts are copied into strings and the views in `line` are pointed at those. A
  // copied Pending would therefore still view the strings of its source.
  void Take(const rules::LineView& v, std::string_view text_bytes, std::string_view beleg_bytes,
            Date d) {
    open = true;
    account = v.account;
    money_account = v.money_account;
    line = v;
    line.account = account;
    line.money_account = money_account;
    text = cp437::ToUtf8(TrimRight(text_bytes));
    beleg = cp437::ToUtf8(Trim(beleg_bytes));
    // Drops the tax account of the booking before, so that the next tax line can fill it.
    tax_account.clear();
    datum = d;
  }
};

// Create must succeed before Transaction, and Finish must come last, as it writes what is still
// buffered. The file system and the chart are held by reference and must outlive the writer.
class Writer {
 public:
  Writer(data::FileSystem& fs, const Chart& chart) : fs_(fs), chart_(chart) {}

  Status Create(const std::string& path) {
    Result<std::unique_ptr<data::File>> f = fs_.Create(path);
    if (!f.ok()) return f.status();
    file_ = std::move(*f);
    return Status::Ok();
  }

  Status Transaction(const Pending& p) {
    out_ += p.datum.Dtos().substr(0, 4) + "-" + p.datum.Dtos().substr(4, 2) + "-" +
            p.datum.Dtos().substr(6, 2);
    if (!p.beleg.empty()) out_ += " (" + p.beleg + ")";
    out_ += " " + p.text + "\n";
    if (p.line.opening_balance) {
      Posting(Name(p.account), p.line.gross);
      Posting("Eigenkapital:Anfangsbestände", -p.line.gross);
    } else {
      const bool income = Kind(p.account) == rules::AccountKind::income;
      const Money sign = income ? Money::FromInt(-1) : Money::FromInt(1);
      // The money posting is the negated sum of the rounded parts, so the printed amounts add up
      // to zero: 100.00 + 19.00 - 119.00. Rounding the sum instead could miss by a cent: 1.004 and
      // 1.004 print as 1.00 each, but 2.008 rounds to 2.01.
      const Money net = p.line.net.Round(2), tax = p.line.tax.Round(2);
      Posting(Name(p.account), net * sign);
      // With tax but no tax line the account is empty, and Name gives "Gegenkonto:-".
      if (!tax.IsZero()) Posting(Name(p.tax_account), tax * sign);
      Posting(Name(p.money_account), -(net + tax) * sign);
    }
    out_ += "\n";
    ++count_;
    return out_.size() >= kWriteChunk ? Drain() : Status::Ok();
  }

  Status Finish() {
    VX_RETURN_IF_ERROR(Drain());
    return file_->Sync();
  }
  int64_t count() const { return count_; }

 private:
  rules::AccountKind Kind(const std::string& nr) const {
    auto it = chart_.find(nr);
    return it == chart_.end() ? rules::AccountKind::expense : it->second.kind;
  }
  std::string Name(const std::string& nr) const {
    auto it = chart_.find(nr);
    return it != chart_.end() ? it->second.name : "Gegenkonto:" + LedgerName(nr.empty() ? "-" : nr);
  }
  void Posting(const std::string& account, Money amount) {
    std::string a = amount.ToString(2);
    out_ += "    " + account;
    const size_t width = account.size() + a.size();
    // Short postings are padded so that account, blanks and amount fill 60 bytes: 19 for
    // "Ausgaben:4210 Miete" and 6 for "100.00" leave 35 blanks. From 56 on the gap stays at 4,
    // since ledger needs at least two blanks before the amount.
    out_.append(width < 56 ? 60 - width : 4, ' ');
    out_ += a + "\n";
  }
  Status Drain() {
    VX_RETURN_IF_ERROR(file_->WriteAt(written_, out_.data(), out_.size()));
    // written_ is the file offset of the next piece and moves only after a successful write.
    written_ += out_.size();
    out_.clear();
    return Status::Ok();
  }

  data::FileSystem& fs_;
  const Chart& chart_;
  std::unique_ptr<data::File> file_;
  std::string out_;
  uint64_t written_ = 0;
  int64_t count_ = 0;
};

}  // namespace

std::string LedgerName(std::string_view cp437) {
  std::string out;
  // Works on single bytes of UTF-8, which is sound because the ASCII characters tested here never
  // occur inside a multi-byte sequence.
  for (char c : cp437::ToUtf8(Trim(cp437))) {
    if (c == ':' || c == ';') c = '-';
    // Tabs become blanks before the test for runs, so a tab next to a blank also shrinks to one
    // blank.
    if (c == '\t') c = ' ';
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

Result<LedgerExport> ExportLedger(data::Dirs& dirs, std::string_view chart_name,
                                  const std::string& path) {
  Result<Chart> chart = ReadChart(dirs, Trim(chart_name));
  if (!chart.ok()) return chart.status();
  Result<std::string> journal_path = dirs.Find(data::buchen::kFile);
  if (!journal_path.ok()) return journal_path.status();
  data::TableOptions options;
  options.read_only = true;
  Result<std::unique_ptr<data::Table>> opened =
      data::Table::Open(dirs.fs(), *journal_path, options);
  if (!opened.ok()) return opened.status();
  data::Table& t = **opened;
  Result<JournalFields> f = JournalFieldsOf(t);
  if (!f.ok()) return f.status();
  Writer w(dirs.fs(), *chart);
  // The target is created only after chart and journal have been opened and their fields found, so
  // a missing table does not touch an existing file.
  VX_RETURN_IF_ERROR(w.Create(path));
  Pending p;
  rules::LineView line;
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    Result<const char*> rec = t.Peek(n);
    if (!rec.ok()) return rec.status();
    if (data::IsDeleted(*rec)) continue;
    if (!ReadLine(*f, *rec, &line)) {
      return Status::Corrupt(t.path() + ": Satz " + std::to_string(n) + " nicht lesbar");
    }
    if (!line.main_line) {
      // Only the first tax line with an account counts; tax lines with no open booking before them
      // are passed over.
      if (p.open && p.tax_account.empty()) p.tax_account = std::string(line.account);
      continue;
    }
    // A new main line completes the booking before it, which has to be written before Take
    // overwrites it.
    if (p.open) VX_RETURN_IF_ERROR(w.Transaction(p));
    Date d;
    // ReadLine has already accepted this date, so only the empty one needs handling.
    f->datum.Read(*rec, &d);
    if (d.empty()) {
      // A booking without a date is left out. Closing `p` keeps the booking just written from
      // being written again and ignores the tax lines that follow.
      p.open = false;
      continue;
    }
    p.Take(line, f->text.Raw(*rec), f->beleg.Raw(*rec), d);
  }
  // No main line follows the last booking, so it is written here.
  if (p.open) VX_RETURN_IF_ERROR(w.Transaction(p));
  VX_RETURN_IF_ERROR(w.Finish());
  return LedgerExport{w.count()};
}

}  // namespace vx::booking
