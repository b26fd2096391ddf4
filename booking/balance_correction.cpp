#include "booking/balance_correction.h"

#include <algorithm>
#include <optional>

#include "base/cp437.h"
#include "base/task.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/file_swap.h"
#include "data/files.h"
#include "data/order.h"
#include "data/paths.h"
#include "data/record_scanner.h"
#include "data/reorg.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
namespace ms = data::mand_st;
namespace kk = data::korrekt;

// Temporary indexes older runs may have left in the year directory.
constexpr std::string_view kTempIndexes[] = {"X_JL.NTX", "Y_JL.NTX", "X_SATZ.NTX"};
// The journal copied for BUCHEN.KOR while the clean-up walks it; taken
// into place when the clean-up changed nothing.
constexpr std::string_view kPendingJournalBackup = "BUCHKOR.CPY";
// How often the rewrite reports a running count.
constexpr int64_t kReportEvery = 4096;

int Field(const data::Table& t, std::string_view name, Status& s) {
  int i = t.FieldIndex(name);
  if (i < 0 && s.ok()) s = Status::Corrupt(t.path() + ": Feld " + std::string(name) + " fehlt");
  return i;
}

const data::Field& F(const data::Table& t, int i) { return t.fields()[static_cast<size_t>(i)]; }

std::string_view Bytes(const data::Table& t, const char* rec, int i) {
  return data::FieldBytes(rec, F(t, i));
}

Status Unreadable(const data::Table& t, uint32_t recno) {
  return Status::Corrupt(t.path() + ": Satz " + std::to_string(recno) + " nicht lesbar");
}

// A copy made on a thread of its own while the caller goes on reading:
// into place through a temporary file (`into`), or straight into a work
// file of the run.
class BackgroundCopy {
 public:
  BackgroundCopy(data::FileSystem& fs, std::string from, std::string to, bool into)
      : task_([this, &fs, into, from = std::move(from), to = std::move(to)] {
          result_ =
              into ? data::CopyInto(fs, from, to, false) : data::CopyFile(fs, from, to, false);
        }) {}

  Status Finish() {
    task_.Join();
    return result_;
  }

 private:
  Status result_;
  Task task_;
};

// Tables of the run are opened exclusively; one another workstation has
// open is refused naming it.
Status InUseElsewhere(const Status& s, const std::string& path) {
  if (s.code() != Code::locked) return s;
  return Status::Locked(Dos("Die Datei ") + data::BaseName(path) +
                        Dos(" wird an einem anderen Arbeitsplatz benutzt"));
}

Result<std::unique_ptr<data::Table>> Exclusive(data::FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<data::Table>> t = data::OpenExclusive(fs, path);
  if (!t.ok()) return InUseElsewhere(t.status(), path);
  return t;
}

Status PutMoney(const data::Table& t, int field, Money m, char* rec) {
  return data::EncodeNumeric(m.Round(2), F(t, field), rec + F(t, field).offset);
}

}  // namespace

// --- the run ----------------------------------------------------------------

struct BalanceCorrection::ChartEntry {
  uint32_t recno = 0;
  std::string kontonr;  // trimmed
  std::string konto;
  rules::AccountKind kind = rules::AccountKind::expense;
  std::array<Money, 12> stored{};
};

BalanceCorrection::BalanceCorrection(data::Dirs& dirs, std::string chart_name)
    : dirs_(dirs), chart_name_(Trim(chart_name)), chart_file_(data::ChartFileName(chart_name_)) {}

BalanceCorrection::~BalanceCorrection() = default;

std::string BalanceCorrection::Path(std::string_view name) const {
  Result<std::string> p = dirs_.NewFile(name);
  return p.ok() ? *p : data::JoinPath(dirs_.CurrentPath(), name);
}

Status BalanceCorrection::OpenJournal() {
  Result<std::string> path = dirs_.Find(bu::kFile);
  if (!path.ok()) return path.status();
  Result<std::unique_ptr<data::Table>> t = Exclusive(dirs_.fs(), *path);
  if (!t.ok()) return t.status();
  journal_ = std::move(*t);
  return Status::Ok();
}

// Reads the accounts of the chart; the chart and MAND_ST.DBF are opened
// exclusively once here, so nobody else works in the year meanwhile.
Status BalanceCorrection::ReadChart() {
  VX_RETURN_IF_ERROR(data::CheckChartName(chart_name_));
  Result<std::string> path = dirs_.Find(chart_file_);
  if (!path.ok()) return path.status();
  Result<std::unique_ptr<data::Table>> opened = Exclusive(dirs_.fs(), *path);
  if (!opened.ok()) return opened.status();
  Result<std::string> stats = dirs_.Find(ms::kFile);
  if (!stats.ok()) return stats.status();
  Result<std::unique_ptr<data::Table>> st = Exclusive(dirs_.fs(), *stats);
  if (!st.ok()) return st.status();
  VX_RETURN_IF_ERROR((*st)->Close());
  data::Table& t = **opened;
  Status s;
  const int nr = Field(t, ko::kKontonr, s), name = Field(t, ko::kKonto, s),
            art = Field(t, ko::kArt, s);
  std::array<int, 12> saldo{};
  for (int m = 1; m <= 12; ++m) saldo[m - 1] = Field(t, ko::Saldo(m), s);
  if (!s.ok()) return s;
  chart_.clear();
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    Result<const char*> rec = t.Peek(n);
    if (!rec.ok()) return rec.status();
    if (n == ko::kInputTaxRecord) input_tax_account_ = std::string(TrimRight(Bytes(t, *rec, nr)));
    if (data::IsDeleted(*rec)) continue;
    ChartEntry e;
    e.recno = n;
    e.kontonr = std::string(TrimRight(Bytes(t, *rec, nr)));
    e.konto = std::string(Bytes(t, *rec, name));
    for (int m = 0; m < 12; ++m) {
      if (!data::ParseNumeric(Bytes(t, *rec, saldo[m]), &e.stored[m])) return Unreadable(t, n);
    }
    std::string_view kind = Bytes(t, *rec, art);
    if (!kind.empty()) rules::ParseAccountKind(kind[0], &e.kind);
    chart_.push_back(std::move(e));
  }
  return t.Close();
}

namespace {

// A main line kept back until the line after it shows whether its tax
// line is there; it owns the texts its view points at.
struct HeldLine {
  uint32_t recno = 0;
  std::string account, money_account;
  rules::LineView view;
  int own = -1, money = -1;
  void Take(uint32_t n, const rules::LineView& v, int own_account, int money_account_id) {
    recno = n;
    account = v.account;
    money_account = v.money_account;
    view = v;
    view.account = account;
    view.money_account = money_account;
    own = own_account;
    money = money_account_id;
  }
};

// The line before the current one in the walk (deleted ones are hidden).
struct Before {
  bool exists = false;
  bool main = false;
  bool opening = false;
};

// Journal lines in date order are taken a block at a time: their records
// are copied out of the table, decoded on a few threads, then judged and
// summed in order. A block bounds the memory of the walk.
constexpr size_t kWalkBlock = 32768;
// Lines one decoding thread takes at least.
constexpr size_t kLinesPerThread = 4096;

struct DecodedLine {
  uint32_t recno = 0;
  bool deleted = false;
  bool readable = false;
  rules::LineView view;  // points into the block's record copies
  int own = -1, money = -1;
};

void DecodeRange(const JournalFields& f, const rules::RebuildAccumulator& acc,
                 const data::OrderedRecords& records, DecodedLine* lines, size_t first,
                 size_t last) {
  for (size_t i = first; i < last; ++i) {
    DecodedLine& d = lines[i];
    d = DecodedLine{};
    d.recno = records.recno(i);
    const char* rec = records.record(i);
    d.deleted = data::IsDeleted(rec);
    if (d.deleted) continue;
    d.readable = ReadLine(f, rec, acc, &d.view, &d.own, &d.money);
  }
}

// The next lines of the walk: the records and their decoded lines.
struct WalkBlock {
  WalkBlock(data::Order& o, data::Table& t) : records(o, t, kWalkBlock), lines(kWalkBlock) {}
  data::OrderedRecords records;
  std::vector<DecodedLine> lines;
};

// Starts the decoding of the block's lines on threads of their own.
std::vector<std::unique_ptr<Task>> StartDecoding(const JournalFields& f,
                                                 const rules::RebuildAccumulator& acc,
                                                 WalkBlock& b) {
  const size_t n = b.records.count();
  const size_t threads = std::clamp<size_t>(n / kLinesPerThread, 1, Task::Workers());
  std::vector<std::unique_ptr<Task>> workers;
  for (size_t k = 0; k < threads; ++k) {
    const size_t first = n * k / threads, last = n * (k + 1) / threads;
    workers.push_back(std::make_unique<Task>([&f, &acc, &b, first, last] {
      DecodeRange(f, acc, b.records, b.lines.data(), first, last);
    }));
  }
  return workers;
}

}  // namespace

// The clean-up walk in date order over the visible lines. A main line with
// tax is decided when the next line is seen: without a tax line after it
// (or at the end of the journal) it is removed. A tax line stays only
// directly after a main line that is not an opening-balance line.
Status BalanceCorrection::Walk(rules::RebuildAccumulator& acc, std::vector<uint32_t>* remove,
                               int64_t* hidden) {
  data::Table& t = *journal_;
  Result<JournalFields> f = JournalFieldsOf(t);
  if (!f.ok()) return f.status();
  Result<std::unique_ptr<data::Order>> order =
      data::Order::Open(t, Path(bu::kByDatum.file), bu::kByDatum.key);
  if (!order.ok()) return order.status();
  data::Order& o = **order;
  Before before;
  HeldLine held;
  bool holding = false;
  // While one block is decoded, the next one is read.
  WalkBlock first(o, t), second(o, t);
  WalkBlock* block = &first;
  WalkBlock* next = &second;
  VX_RETURN_IF_ERROR(o.First());
  VX_RETURN_IF_ERROR(block->records.Next());
  while (block->records.count() > 0) {
    std::vector<std::unique_ptr<Task>> workers = StartDecoding(*f, acc, *block);
    const Status gathered = next->records.Next();
    for (auto& w : workers) w->Join();
    VX_RETURN_IF_ERROR(gathered);
    for (size_t i = 0; i < block->records.count(); ++i) {
      const DecodedLine& d = block->lines[i];
      if (d.deleted) {
        ++*hidden;
        continue;
      }
      if (!d.readable) return Unreadable(t, d.recno);
      const rules::LineView& line = d.view;
      if (holding) {
        holding = false;
        if (!line.main_line) {
          acc.AddResolved(held.view, held.own, held.money);
          before = {true, true, held.view.opening_balance};
        } else {
          remove->push_back(held.recno);
        }
      }
      if (line.main_line && !line.tax.IsZero()) {
        held.Take(d.recno, line, d.own, d.money);
        holding = true;
      } else if (line.main_line) {
        acc.AddResolved(line, d.own, d.money);
        before = {true, true, line.opening_balance};
      } else if (before.exists && before.main && !before.opening) {
        acc.AddResolved(line, d.own, d.money);
        before = {true, false, false};
      } else {
        remove->push_back(d.recno);
      }
    }
    std::swap(block, next);
  }
  if (holding) remove->push_back(held.recno);
  return o.Sync();
}

Status BalanceCorrection::RemoveLines(const std::vector<uint32_t>& remove) {
  data::Table& t = *journal_;
  std::vector<char> rec(t.record_length());
  for (uint32_t n : remove) {
    VX_RETURN_IF_ERROR(t.Read(n, rec.data()));
    data::MarkDeleted(rec.data());
    VX_RETURN_IF_ERROR(t.Write(n, rec.data()));
  }
  return t.Pack();
}

// The journal is copied to BUCHTEST.DBF, and for BUCHEN.KOR, while the
// walk reads it: neither changes it. The copy must be durable before the
// journal changes; when nothing changes, the journal itself is the durable
// original and the second copy is already the safety copy.
Status BalanceCorrection::CleanUp() {
  VX_RETURN_IF_ERROR(OpenJournal());
  VX_RETURN_IF_ERROR(ReadChart());
  data::FileSystem& fs = dirs_.fs();
  const std::string pending = Path(kPendingJournalBackup);
  std::vector<rules::RebuildAccount> kinds;
  for (const ChartEntry& e : chart_) kinds.push_back({e.kontonr, e.kind});
  rules::RebuildAccumulator acc(kinds, input_tax_account_);
  std::vector<uint32_t> remove;
  int64_t hidden = 0;
  Status walked, copied, backed_up;
  {
    BackgroundCopy test(fs, journal_->path(), Path(kBuchtestFile), true);
    BackgroundCopy backup(fs, journal_->path(), pending, false);
    walked = Walk(acc, &remove, &hidden);
    copied = test.Finish();
    backed_up = backup.Finish();
  }
  VX_RETURN_IF_ERROR(walked);
  VX_RETURN_IF_ERROR(copied);
  const bool changes = !remove.empty() || hidden > 0;
  journal_backup_ready_ = backed_up.ok() && !changes;
  if (!journal_backup_ready_) VX_RETURN_IF_ERROR(data::RemoveIfPresent(fs, pending));
  if (changes) {
    VX_RETURN_IF_ERROR(data::SyncFile(fs, Path(kBuchtestFile)));
    VX_RETURN_IF_ERROR(RemoveLines(remove));
  }
  journal_has_deleted_ = false;
  removed_ = static_cast<int64_t>(remove.size());
  ledger_ = acc.Finish();
  main_lines_ = acc.main_lines();
  coded_main_lines_ = acc.coded_main_lines();
  tax_main_lines_ = acc.tax_main_lines();
  opening_lines_ = acc.opening_text_lines();
  return Status::Ok();
}

// BUCHEN.KOR needs no sync of its own: the journal does not change after
// the clean-up, and the abort syncs the copy before it takes its place.
Status BalanceCorrection::MakeBackups() {
  VX_RETURN_IF_ERROR(data::MakeTmp(dirs_));
  data::FileSystem& fs = dirs_.fs();
  if (journal_backup_ready_) {
    VX_RETURN_IF_ERROR(fs.Rename(Path(kPendingJournalBackup), Path(kJournalBackup)));
    journal_backup_ready_ = false;
  } else {
    VX_RETURN_IF_ERROR(data::CopyInto(fs, journal_->path(), Path(kJournalBackup), false));
  }
  Result<std::string> chart = dirs_.Find(chart_file_);
  if (!chart.ok()) return chart.status();
  VX_RETURN_IF_ERROR(data::CopyInto(fs, *chart, Path(kChartBackup), true));
  Result<std::string> stats = dirs_.Find(ms::kFile);
  if (!stats.ok()) return stats.status();
  return data::CopyInto(fs, *stats, Path(kStatisticsBackup), true);
}

Status BalanceCorrection::CheckAccounts(const std::function<bool(const AccountCheck&)>& visit,
                                        bool* stopped) {
  *stopped = false;
  Result<std::unique_ptr<data::Table>> opened = Exclusive(dirs_.fs(), Path(kk::kFile));
  if (!opened.ok()) return opened.status();
  data::Table& t = **opened;
  Status s;
  const int nr = Field(t, kk::kKontonr, s), name = Field(t, kk::kKontobez, s),
            anfang = Field(t, kk::kAnfang, s);
  std::array<int, 12> umsatz{};
  for (int m = 1; m <= 12; ++m) umsatz[m - 1] = Field(t, kk::Umsatz(m), s);
  if (!s.ok()) return s;
  // Account-number order as the chart's first index has it: the number in
  // capitals over the whole field, equal numbers by record.
  std::vector<const ChartEntry*> order;
  for (const ChartEntry& e : chart_) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const ChartEntry* a, const ChartEntry* b) {
    return Upper(a->kontonr) < Upper(b->kontonr);
  });
  std::vector<char> rec(t.record_length());
  for (const ChartEntry* e : order) {
    const rules::AccountBalances& b = ledger_.accounts[e->kontonr];
    AccountCheck check{e->kontonr, e->konto, e->stored, b.saldo};
    t.Blank(rec.data());
    data::EncodeText(e->kontonr, F(t, nr), rec.data() + F(t, nr).offset);
    data::EncodeText(e->konto, F(t, name), rec.data() + F(t, name).offset);
    s = data::EncodeNumeric(b.ab[0], F(t, anfang), rec.data() + F(t, anfang).offset);
    for (int m = 0; m < 12 && s.ok(); ++m) {
      s = data::EncodeNumeric(b.saldo[m], F(t, umsatz[m]), rec.data() + F(t, umsatz[m]).offset);
    }
    if (s.ok()) s = t.Append(rec.data()).status();
    if (!s.ok()) break;
    if (!visit(check)) {
      *stopped = true;
      break;
    }
  }
  Status closed = t.Close();
  return s.ok() ? closed : s;
}

Status BalanceCorrection::RewriteChart(const RewriteProgress& progress) {
  Result<std::string> path = dirs_.Find(chart_file_);
  if (!path.ok()) return path.status();
  Result<std::unique_ptr<data::Table>> opened = Exclusive(dirs_.fs(), *path);
  if (!opened.ok()) return opened.status();
  data::Table& t = **opened;
  Status s;
  std::array<int, 12> saldo{};
  std::array<int, 13> ab{};
  for (int m = 1; m <= 12; ++m) saldo[m - 1] = Field(t, ko::Saldo(m), s);
  for (int m = 1; m <= 13; ++m) ab[m - 1] = Field(t, ko::Ab(m), s);
  const int eb = Field(t, ko::kEb, s), umsatz = Field(t, ko::kUmsatz, s);
  if (!s.ok()) return s;
  std::vector<char> rec(t.record_length());
  int64_t count = 0;
  for (const ChartEntry& e : chart_) {
    const rules::AccountBalances& b = ledger_.accounts[e.kontonr];
    VX_RETURN_IF_ERROR(t.Read(e.recno, rec.data()));
    for (int m = 0; m < 12 && s.ok(); ++m) s = PutMoney(t, saldo[m], b.saldo[m], rec.data());
    for (int m = 0; m < 13 && s.ok(); ++m) s = PutMoney(t, ab[m], b.ab[m], rec.data());
    if (s.ok()) s = PutMoney(t, eb, b.eb, rec.data());
    if (s.ok()) s = PutMoney(t, umsatz, b.umsatz, rec.data());
    if (!s.ok()) {
      return Status::Invalid(Dos("Konto ") + e.kontonr + ": " + s.message());
    }
    VX_RETURN_IF_ERROR(t.Write(e.recno, rec.data()));
    if (++count % kReportEvery == 0 && progress) progress({RewritePhase::sums, count});
  }
  VX_RETURN_IF_ERROR(t.Close());
  if (progress) {
    progress({RewritePhase::sums, count, true});
    progress({RewritePhase::opening, opening_lines_, true});
    progress({RewritePhase::balances, count, true});
  }
  return Status::Ok();
}

Status BalanceCorrection::RewriteStatistics(const RewriteProgress& progress) {
  Result<std::string> path = dirs_.Find(ms::kFile);
  if (!path.ok()) return path.status();
  Result<std::unique_ptr<data::Table>> opened = Exclusive(dirs_.fs(), *path);
  if (!opened.ok()) return opened.status();
  data::Table& t = **opened;
  Status s;
  const int match = Field(t, ms::kMatch, s);
  std::array<std::array<int, 12>, 4> fields{};  // vst, ust, eink, verk
  for (int m = 1; m <= 12; ++m) {
    fields[0][m - 1] = Field(t, ms::Vst(m), s);
    fields[1][m - 1] = Field(t, ms::Ust(m), s);
    fields[2][m - 1] = Field(t, ms::Eink(m), s);
    fields[3][m - 1] = Field(t, ms::Verk(m), s);
  }
  if (!s.ok()) return s;
  // The record of a code value is the first one with that VAL(MATCH).
  std::unordered_map<int, uint32_t> record_of;
  std::vector<char> rec(t.record_length());
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    VX_RETURN_IF_ERROR(t.Read(n, rec.data()));
    if (data::IsDeleted(rec.data())) continue;
    std::optional<Money> code = Money::Parse(Bytes(t, rec.data(), match));
    record_of.emplace(code ? static_cast<int>(code->Truncated()) : 0, n);
  }
  const rules::TaxStatistics zero;
  int64_t count = 0;
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    VX_RETURN_IF_ERROR(t.Read(n, rec.data()));
    if (data::IsDeleted(rec.data())) continue;
    std::optional<Money> parsed = Money::Parse(Bytes(t, rec.data(), match));
    const int code = parsed ? static_cast<int>(parsed->Truncated()) : 0;
    auto it = ledger_.statistics.find(code);
    const rules::TaxStatistics& st =
        it != ledger_.statistics.end() && record_of[code] == n ? it->second : zero;
    const std::array<const std::array<Money, 12>*, 4> values = {&st.vst, &st.ust, &st.eink,
                                                                &st.verk};
    for (int k = 0; k < 4 && s.ok(); ++k) {
      for (int m = 0; m < 12 && s.ok(); ++m)
        s = PutMoney(t, fields[k][m], (*values[k])[m], rec.data());
    }
    if (!s.ok()) return s;
    VX_RETURN_IF_ERROR(t.Write(n, rec.data()));
    ++count;
  }
  VX_RETURN_IF_ERROR(t.Close());
  if (progress) {
    progress({RewritePhase::rates, count, true});
    progress({RewritePhase::turnover, coded_main_lines_, true, main_lines_ == 0});
    progress({RewritePhase::tax, tax_main_lines_, true, main_lines_ == 0});
  }
  return Status::Ok();
}

// Packs the chart and the journal (when they hold deleted records) and
// builds every index of the chart, the journal and MAND_ST.DBF. MAND_ST.DBF
// is not packed: the record of tax code c must stay record c + 1.
Status BalanceCorrection::Reindex() {
  if (journal_) {
    Status closed = journal_->Close();
    journal_.reset();
    VX_RETURN_IF_ERROR(closed);
  }
  data::FileSystem& fs = dirs_.fs();
  using data::PackMode;
  const std::pair<data::TableId, PackMode> jobs[] = {
      {data::TableId::konten, PackMode::when_deleted},
      // After the clean-up the journal holds no deleted records.
      {data::TableId::buchen, journal_has_deleted_ ? PackMode::when_deleted : PackMode::never},
      {data::TableId::mand_st, PackMode::never}};
  for (const auto& [id, pack] : jobs) {
    Result<std::string> path = dirs_.Find(data::TableFileOf(id, chart_name_));
    if (!path.ok()) return path.status();
    VX_RETURN_IF_ERROR(InUseElsewhere(
        data::ReorganiseTableAt(fs, *path, data::IndexesOf(id, chart_name_), pack), *path));
  }
  for (std::string_view name : kTempIndexes) {
    VX_RETURN_IF_ERROR(data::RemoveIfPresent(fs, Path(name)));
  }
  VX_RETURN_IF_ERROR(data::RemoveIfPresent(fs, Path(kPendingJournalBackup)));
  return data::RemoveIfPresent(fs, Path(kk::kFile));
}

Status BalanceCorrection::Rewrite(const RewriteProgress& progress) {
  VX_RETURN_IF_ERROR(RewriteChart(progress));
  VX_RETURN_IF_ERROR(RewriteStatistics(progress));
  VX_RETURN_IF_ERROR(Reindex());
  if (progress) progress({RewritePhase::indexes, 0, true});
  return Status::Ok();
}

Status BalanceCorrection::Abort() {
  if (journal_) {
    journal_->Close();
    journal_.reset();
  }
  data::FileSystem& fs = dirs_.fs();
  journal_has_deleted_ = true;  // the restored journal is looked at again
  VX_RETURN_IF_ERROR(data::RemoveIfPresent(fs, Path(kk::kFile)));
  const std::pair<std::string_view, std::string> restore[] = {{kJournalBackup, Path(bu::kFile)},
                                                              {kChartBackup, Path(chart_file_)},
                                                              {kStatisticsBackup, Path(ms::kFile)}};
  for (const auto& [backup, target] : restore) {
    Result<std::string> from = data::FindNoCase(fs, Path(backup));
    if (!from.ok()) continue;
    VX_RETURN_IF_ERROR(data::ReplaceFile(fs, *from, target));
  }
  return Reindex();
}

Status BalanceCorrection::DeleteBackups() {
  data::FileSystem& fs = dirs_.fs();
  for (std::string_view name :
       {kJournalBackup, kChartBackup, kStatisticsBackup, kBuchtestFile, kPendingJournalBackup}) {
    VX_RETURN_IF_ERROR(data::RemoveIfPresent(fs, Path(name)));
  }
  return Status::Ok();
}

}  // namespace vx::booking
