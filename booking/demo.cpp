/*
 * Books large numbers of entries in one run and uses this to fill a demo year. BatchBooking loads
 * the chart, the statistics, the tax codes and the counters into memory, encodes journal lines
 * into blocks and posts each booking to an in-memory ledger. The balances, statistics and counters
 * reach their tables only in Finish, which must therefore be the last call and ends with a
 * reorganisation of the year. MakeDemo prepares the directory, the client and the year, sets two
 * opening balances and then books what DemoGenerator draws from a seeded random source.
 */
#include "booking/demo.h"

#include <algorithm>
#include <random>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/numbering.h"
#include "booking/posting_store.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/reorg.h"
#include "data/session.h"
#include "master/year.h"
#include "rules/vat_split.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
using expr::Value;

// Journal lines appended with one write.
constexpr size_t kBlock = 8192;

}  // namespace

// The field positions of the journal, looked up once.
struct BatchBooking::LineFields {
  // These point into the field list of journal_ and are valid only while that table exists. Finish
  // releases it, so no line may be encoded afterwards.
  const data::Field *kontonr, *datum, *beleg, *text, *betrag, *betrag_n, *betrag_s, *steuersatz,
      *gegen, *op, *bestand, *av, *mwst_aend;
};

// One journal line to be encoded.
struct BatchBooking::Line {
  // The views borrow their text. The strings behind them must live until Append returns, which
  // copies them into the record.
  std::string_view kontonr, beleg, text, steuersatz, gegen;
  Date datum;
  Money betrag, betrag_n, betrag_s;
  // Number of an opening balance, the same one the chart account receives; 0 on other lines.
  int64_t bestand = 0;
};

namespace {

using LineFields = BatchBooking::LineFields;
using Line = BatchBooking::Line;

// Keeps the first missing field in s and returns null, so a whole row of lookups can run before
// one check. The pointers must not be used unless s is still ok.
const data::Field* FieldOf(const data::Table& t, std::string_view name, Status& s) {
  int i = t.FieldIndex(name);
  if (i < 0) {
    if (s.ok()) s = Status::Corrupt(t.path() + ": Feld " + std::string(name) + " fehlt");
    return nullptr;
  }
  return &t.fields()[static_cast<size_t>(i)];
}

Result<LineFields> LineFieldsOf(const data::Table& t) {
  Status s;
  // The order must match the declaration of LineFields. All members have the same type, so two
  // swapped entries would compile and write values into the wrong columns.
  LineFields f{
      FieldOf(t, bu::kKontonr, s), FieldOf(t, bu::kDatum, s),      FieldOf(t, bu::kBeleg, s),
      FieldOf(t, bu::kText, s),    FieldOf(t, bu::kBetrag, s),     FieldOf(t, bu::kBetragN, s),
      FieldOf(t, bu::kBetragS, s), FieldOf(t, bu::kSteuersatz, s), FieldOf(t, bu::kGegen, s),
      FieldOf(t, bu::kOp, s),      FieldOf(t, bu::kBestand, s),    FieldOf(t, bu::kAv, s),
      FieldOf(t, bu::kMwstAend, s)};
  if (!s.ok()) return s;
  return f;
}

// Fills a blank record with the line.
Status Encode(const LineFields& f, const Line& l, char* rec) {
  auto text = [rec](const data::Field* field, std::string_view v) {
    data::EncodeText(v, *field, rec + field->offset);
  };
  // Rounds to the decimals of the field before encoding. Unlike text, a number can be refused, and
  // its status has to be passed on.
  auto number = [rec](const data::Field* field, Money v) {
    return data::EncodeNumeric(v.Round(field->decimals), *field, rec + field->offset);
  };
  text(f.kontonr, l.kontonr);
  data::EncodeDate(l.datum, rec + f.datum->offset);
  text(f.beleg, l.beleg);
  text(f.text, l.text);
  text(f.steuersatz, l.steuersatz);
  text(f.gegen, l.gegen);
  text(f.mwst_aend, " ");
  VX_RETURN_IF_ERROR(number(f.betrag, l.betrag));
  VX_RETURN_IF_ERROR(number(f.betrag_n, l.betrag_n));
  VX_RETURN_IF_ERROR(number(f.betrag_s, l.betrag_s));
  // Lines written here carry no open item and no asset marker, so both numbers are a written 0.
  VX_RETURN_IF_ERROR(number(f.op, Money()));
  VX_RETURN_IF_ERROR(number(f.bestand, Money::FromInt(l.bestand)));
  return number(f.av, Money());
}

// Opens the table in a free area without any index, so records are reached by number and writes
// here update no index file.
Result<data::WorkArea*> UseTable(data::Session& session, const std::string& path,
                                 std::string_view alias) {
  data::UseOptions use;
  use.alias = alias;
  return session.UseIn(session.FreeArea(), path, use);
}

std::string TextOf(data::WorkArea& a, std::string_view field) {
  return std::string(Trim(a.Raw(field)));
}

}  // namespace

BatchBooking::BatchBooking(data::Dirs& dirs, std::string chart_name)
    : dirs_(dirs), chart_name_(std::move(chart_name)), session_(dirs.fs()) {}

// Defined here because LineFields is complete only in this file, which the owning pointer needs to
// delete it. It does not call Finish, so the ledger of an abandoned batch is not written to the
// tables.
BatchBooking::~BatchBooking() = default;

Result<std::unique_ptr<BatchBooking>> BatchBooking::Open(data::Dirs& dirs,
                                                         std::string_view chart_name) {
  // The name becomes part of a file name, so it is checked before any file is looked for.
  VX_RETURN_IF_ERROR(data::CheckChartName(chart_name));
  std::unique_ptr<BatchBooking> b(new BatchBooking(dirs, std::string(Trim(chart_name))));
  VX_RETURN_IF_ERROR(b->Load());
  return b;
}

Status BatchBooking::Load() {
  Result<std::string> journal = dirs_.Find(bu::kFile);
  if (!journal.ok()) return journal.status();
  // The journal is opened as a plain table and not as a work area, because its lines are appended
  // in blocks through AppendBatch.
  Result<std::unique_ptr<data::Table>> t = data::Table::Open(dirs_.fs(), *journal);
  if (!t.ok()) return t.status();
  journal_ = std::move(*t);
  pending_ = std::make_unique<data::RecordBatch>(*journal_);
  Result<LineFields> f = LineFieldsOf(*journal_);
  if (!f.ok()) return f.status();
  fields_ = std::make_unique<LineFields>(*f);
  VX_RETURN_IF_ERROR(LoadChart());
  VX_RETURN_IF_ERROR(LoadStatistics());
  VX_RETURN_IF_ERROR(LoadCodes());
  Result<std::string> nummer = dirs_.Find(data::nummer::kFile);
  if (!nummer.ok()) return nummer.status();
  Result<data::WorkArea*> n = UseTable(session_, *nummer, "NUMMER");
  if (!n.ok()) return n.status();
  // Stays open until Finish, which saves the raised counters through it.
  nummer_ = *n;
  return LoadNumbering(*nummer_, numbering_);
}

Status BatchBooking::LoadChart() {
  Result<std::string> path = dirs_.Find(data::ChartFileName(chart_name_));
  if (!path.ok()) return path.status();
  Result<data::WorkArea*> opened = UseTable(session_, *path, "RAHMEN");
  if (!opened.ok()) return opened.status();
  chart_ = *opened;
  // Walks by record number, so deleted records are visited as well. The two tax accounts are
  // recognised by their fixed record positions.
  for (uint32_t n = 1; n <= chart_->RecCount(); ++n) {
    VX_RETURN_IF_ERROR(chart_->Goto(n));
    std::string nr(TrimRight(chart_->Raw(ko::kKontonr)));
    if (n == ko::kInputTaxRecord) input_tax_account_ = nr;
    if (n == ko::kOutputTaxRecord) output_tax_account_ = nr;
    Result<Value> best = chart_->Get(ko::kBestNr);
    if (!best.ok()) return best.status();
    // Stands before the check for deleted records on purpose: numbers on deleted accounts count
    // too, so a new opening balance does not reuse one of them.
    highest_best_nr_ = std::max(highest_best_nr_, best->number().Truncated());
    // With a duplicate account number the first undeleted record of a known kind wins, and
    // postings go to that record.
    if (chart_->Deleted() || accounts_.count(nr) != 0) continue;
    Account a{n, rules::AccountKind::expense};
    std::string_view art = chart_->Raw(ko::kArt);
    if (art.empty() || !rules::ParseAccountKind(art[0], &a.kind)) continue;
    accounts_.emplace(nr, a);
    VX_RETURN_IF_ERROR(ReadBalances(*chart_, ledger_.accounts[nr]));
    // A filled mark means the account already has its opening balance. Remembering it lets
    // OpeningBalance refuse a second one.
    if (!IsBlank(chart_->Raw(ko::kAb))) opening_number_.emplace(nr, best->number().Truncated());
  }
  return Status::Ok();
}

Status BatchBooking::LoadStatistics() {
  Result<std::string> path = dirs_.Find(data::mand_st::kFile);
  if (!path.ok()) return path.status();
  Result<data::WorkArea*> opened = UseTable(session_, *path, "MAND_ST");
  if (!opened.ok()) return opened.status();
  statistics_ = *opened;
  for (uint32_t n = 1; n <= statistics_->RecCount(); ++n) {
    VX_RETURN_IF_ERROR(statistics_->Goto(n));
    // Record n holds code n - 1. The entry made here also tells Book that the code has a record to
    // be written back to.
    VX_RETURN_IF_ERROR(ReadStatistics(*statistics_, ledger_.statistics[static_cast<int>(n) - 1]));
  }
  return Status::Ok();
}

// The tax codes and the labels of the tax lines, from the program directory.
Status BatchBooking::LoadCodes() {
  Result<std::string> path = dirs_.FindInProgramDir(data::steuer::kFile);
  if (!path.ok()) return path.status();
  Result<data::WorkArea*> opened = UseTable(session_, *path, "STEUER");
  if (!opened.ok()) return opened.status();
  data::WorkArea& st = **opened;
  for (uint32_t n = 1; n <= st.RecCount(); ++n) {
    VX_RETURN_IF_ERROR(st.Goto(n));
    if (st.Deleted()) continue;
    std::optional<Money> code = Money::Parse(st.Raw(data::steuer::kMatch));
    // Records whose code cannot be read or lies outside 0 to 99 are passed over, which also bounds
    // the size of the two lists.
    if (!code || code->Truncated() < 0 || code->Truncated() > 99) continue;
    size_t c = static_cast<size_t>(code->Truncated());
    // The lists are indexed by code and grow as needed. If code 20 follows code 7, the places 8 to
    // 19 stay empty, and Plan treats an empty text as a missing code.
    if (codes_.size() <= c) {
      codes_.resize(c + 1);
      code_texts_.resize(c + 1);
    }
    Result<Value> a = st.Get(data::steuer::kASatz), d = st.Get(data::steuer::kDatum),
                  nsatz = st.Get(data::steuer::kNSatz);
    if (!a.ok() || !d.ok() || !nsatz.ok()) return Status::Corrupt(st.table().path());
    codes_[c] = {a->number(), d->date(), nsatz->number()};
    // Kept untrimmed, since Book writes it into the journal line as the code.
    code_texts_[c] = std::string(st.Raw(data::steuer::kMatch));
  }
  VX_RETURN_IF_ERROR(session_.Close(st.number()));
  Result<std::string> param = dirs_.FindInProgramDir(data::param01::kFile);
  if (!param.ok()) return param.status();
  Result<data::WorkArea*> p = UseTable(session_, *param, "PARAM01");
  if (!p.ok()) return p.status();
  VX_RETURN_IF_ERROR((*p)->GoTop());
  ust_label_ = TextOf(**p, data::param01::kUst);
  vst_label_ = TextOf(**p, data::param01::kVst);
  return session_.Close((*p)->number());
}

Status BatchBooking::Append(const Line& l) {
  // Encodes straight into the slot that Add returns. When an amount does not fit, the half-filled
  // slot is taken out again so that it is not written later.
  Status s = Encode(*fields_, l, pending_->Add());
  if (!s.ok()) {
    pending_->Truncate(pending_->size() - 1);
    return Status::Invalid(Dos("Betrag zu groß: ") + s.message());
  }
  // A full block of 8192 lines goes to the journal at once, which keeps memory use level however
  // many bookings follow.
  if (pending_->size() == kBlock) return FlushLines();
  return Status::Ok();
}

Status BatchBooking::FlushLines() {
  if (pending_ == nullptr || pending_->empty()) return Status::Ok();
  Result<uint32_t> first = journal_->AppendBatch(pending_->data(), pending_->size());
  // Cleared whatever AppendBatch returned, so the same lines are not appended twice by a later
  // flush.
  pending_->Clear();
  return first.status();
}

Status BatchBooking::OpeningBalance(std::string_view kontonr, Money amount, Date datum) {
  std::string nr(Trim(kontonr));
  auto it = accounts_.find(nr);
  if (it == accounts_.end()) return Status::Invalid("Konto " + nr + " fehlt");
  // One opening balance per account, whether it was loaded from the chart or made in this run.
  if (opening_number_.count(nr) != 0) {
    return Status::Invalid("Konto " + nr + " hat schon einen Anfangsbestand");
  }
  const int64_t best_nr = ++highest_best_nr_;
  // Gross and net both hold the amount and the tax is zero.
  Line l{nr,
         bu::kOpeningBalanceBeleg,
         bu::kOpeningBalanceText,
         "",
         bu::kNoCounter,
         datum,
         amount,
         amount,
         Money(),
         best_nr};
  // Comes before the changes below, so a refused line leaves the ledger and the list of opening
  // balances as they were.
  VX_RETURN_IF_ERROR(Append(l));
  opening_number_.emplace(nr, best_nr);
  rules::AccountBalances& b = ledger_.accounts[nr];
  // The amount stands at the start of the year and so belongs in each carried balance and in the
  // closing one. An opening of 2500.00 raises all of them by 2500.00 and leaves the monthly
  // movements alone.
  for (Money& ab : b.ab) ab += amount;
  b.eb += amount;
  b.gebucht = true;
  return Status::Ok();
}

// The posting of an entered booking as the booking entry computes it.
Result<rules::Booking> BatchBooking::Plan(const EnteredBooking& e) const {
  // Only checks and computes; nothing is numbered, written or posted, so a refused entry leaves no
  // trace.
  auto acc = accounts_.find(std::string(Trim(e.kontonr)));
  if (acc == accounts_.end()) return Status::Invalid("Konto " + e.kontonr + " fehlt");
  auto money = accounts_.find(std::string(Trim(e.gegen)));
  // The counter account must be of the money kind, while the booked account may be of any kind the
  // chart knows.
  if (money == accounts_.end() || money->second.kind != rules::AccountKind::money) {
    return Status::Invalid("Geldkonto " + e.gegen + " fehlt");
  }
  if (e.datum.empty()) return Status::Invalid("Buchung ohne Datum");
  if (e.tax_code < 0 || static_cast<size_t>(e.tax_code) >= codes_.size() ||
      code_texts_[static_cast<size_t>(e.tax_code)].empty()) {
    return Status::Invalid(Dos("Steuerschlüssel ") + std::to_string(e.tax_code) + " fehlt");
  }
  rules::Booking b;
  b.month = e.datum.month();
  b.kind = acc->second.kind;
  b.account = acc->first;
  b.chart_record = static_cast<int>(acc->second.recno);
  b.money_account = money->first;
  b.input_tax_account = input_tax_account_;
  b.output_tax_account = output_tax_account_;
  b.tax_code = e.tax_code;
  // For such accounts the entered code is replaced by 0 and the rate keeps its zero default, so no
  // tax line follows.
  if (rules::CarriesNoTax(b.kind, b.chart_record)) {
    b.tax_code = 0;
  } else {
    // The rate depends on the date of the booking, so one code can give different rates within the
    // same run.
    b.rate = rules::ValidRate(codes_[static_cast<size_t>(e.tax_code)], e.datum, e.datum);
  }
  // The amount is taken as gross or net according to gross_entry. As gross, 119.00 at 19 % becomes
  // 100.00 net and 19.00 tax.
  rules::VatSplit split =
      rules::Stored(rules::Split(e.amount, b.rate, e.gross_entry), e.gross_entry);
  b.gross = split.gross;
  b.net = split.net;
  b.tax = split.tax;
  return b;
}

Status BatchBooking::Book(const EnteredBooking& e) {
  Result<rules::Booking> b = Plan(e);
  if (!b.ok()) return b.status();
  rules::PostingPlan plan = rules::PlanPosting(*b);
  // Checked before a number is drawn or a line is added. Sums for a code without a record would
  // stay in memory, because WriteStatisticsTable walks only the existing records.
  for (const rules::StatDelta& d : plan.statistics) {
    if (ledger_.statistics.count(d.tax_code) == 0) {
      return Status::Invalid(Dos("Steuerschlüssel ") + std::to_string(d.tax_code) +
                             Dos(" hat keine Umsatzsteuer-Summen"));
    }
  }
  std::string beleg = e.beleg;
  // A number is drawn only for an entry that brings none; otherwise numbering_ stays untouched.
  // The counters change in memory and are saved by Finish.
  if (beleg.empty()) {
    RaiseCounters(numbering_);
    beleg = DocumentNumber(numbering_, b->kind);
    KeepOwnCounter(numbering_, b->kind);
  }
  const size_t before = pending_->size();
  // Takes the code from the plan and not from the entry, since Plan may have set it to 0.
  Line main{b->account,       beleg,   e.text,   code_texts_[static_cast<size_t>(b->tax_code)],
            b->money_account, e.datum, b->gross, b->net,
            b->tax,           0};
  Status s = Append(main);
  if (s.ok() && !b->rate.IsZero()) {
    const bool income = b->kind == rules::AccountKind::income;
    std::string text = TaxLineText(b->rate, income ? ust_label_ : vst_label_);
    // The tax line follows its main line directly and is told apart by its blank beleg. Its amount
    // stands in the net column: a booking of 119.00 at 19 % has 119.00, 100.00 and 19.00 on the
    // main line and 0, 19.00 and 0 here.
    Line tax{income ? output_tax_account_ : input_tax_account_,
             "",
             text,
             "",
             b->money_account,
             e.datum,
             Money(),
             b->tax,
             Money(),
             0};
    s = Append(tax);
  }
  if (!s.ok()) {
    // Takes back what this booking still has pending, the main line included when its tax line is
    // refused.
    if (pending_->size() >= before) pending_->Truncate(before);
    return s;
  }
  // Posted only after the lines were accepted, so a refused booking does not move any balance.
  rules::Apply(plan, ledger_);
  ++count_;
  return Status::Ok();
}

Status BatchBooking::WriteChart() {
  // Goes through the accounts kept by LoadChart and writes each to the record it was read from.
  // Deleted and duplicate records are not touched.
  for (const auto& [nr, a] : accounts_) {
    VX_RETURN_IF_ERROR(chart_->Goto(a.recno));
    VX_RETURN_IF_ERROR(WriteBalances(*chart_, ledger_.accounts[nr]));
    auto opening = opening_number_.find(nr);
    // Mark and number are written only for accounts with an opening balance. One that existed
    // before gets its old number again.
    if (opening != opening_number_.end()) {
      VX_RETURN_IF_ERROR(chart_->PutRaw(ko::kAb, "*"));
      VX_RETURN_IF_ERROR(chart_->Put(ko::kBestNr, Value::Int(opening->second)));
    }
  }
  return chart_->Flush();
}

Status BatchBooking::WriteStatisticsTable() {
  for (uint32_t n = 1; n <= statistics_->RecCount(); ++n) {
    VX_RETURN_IF_ERROR(statistics_->Goto(n));
    // Uses the same mapping as LoadStatistics, record n for code n - 1; the two must change
    // together.
    VX_RETURN_IF_ERROR(WriteStatistics(*statistics_, ledger_.statistics[static_cast<int>(n) - 1]));
  }
  return statistics_->Flush();
}

Status BatchBooking::Finish() {
  // The last block is usually not full and would be lost if the journal were closed first.
  VX_RETURN_IF_ERROR(FlushLines());
  VX_RETURN_IF_ERROR(journal_->Close());
  // The field pointers die with the table. Neither a further booking nor a second Finish is
  // possible after this.
  journal_.reset();
  VX_RETURN_IF_ERROR(WriteChart());
  VX_RETURN_IF_ERROR(WriteStatisticsTable());
  VX_RETURN_IF_ERROR(SaveNumbering(*nummer_, numbering_));
  // All tables are closed before the reorganisation, which works on the files of the year by
  // itself.
  VX_RETURN_IF_ERROR(session_.CloseAll());
  return data::ReorganiseYear(dirs_, chart_name_);
}

namespace {

// One kind of booking of the demo business.
struct Scenario {
  // Share of the draws relative to the sum of all weights, not a percentage.
  int weight;
  const char* kontonr;
  const char* gegen;
  int tax_code;
  // Whole euros, both ends included. Equal bounds give a fixed amount, as for the rent of 1200.
  int min_euro, max_euro;
  const char* text;  // UTF-8
};

// The weights add up to 90, so the first row comes up in about 18 of 90 draws, one in five. The
// accounts must exist in the chart that MakeDemo chooses and gegen must be a money account;
// otherwise Plan refuses the booking and the run stops.
const Scenario kScenarios[] = {
    {18, "8400", "1200", 1, 50, 5000, "Rechnung Kunde"},
    {6, "8300", "1200", 2, 20, 800, "Rechnung Kunde"},
    {10, "8400", "1000", 1, 5, 200, "Barverkauf"},
    {12, "3400", "1200", 1, 50, 3000, "Wareneingang"},
    {5, "3300", "1200", 2, 20, 1000, "Wareneingang"},
    {6, "4930", "1000", 1, 5, 120, "Bürobedarf"},
    {5, "4530", "1000", 1, 30, 90, "Tankquittung"},
    {3, "4920", "1200", 1, 30, 80, "Telefonrechnung"},
    {3, "4600", "1200", 1, 50, 900, "Anzeige"},
    {2, "4650", "1000", 1, 20, 150, "Bewirtung"},
    {2, "4210", "1200", 0, 1200, 1200, "Miete"},
    {4, "4100", "1200", 0, 1800, 3200, "Lohn"},
    {2, "4360", "1200", 0, 40, 400, "Versicherung"},
    {3, "4970", "1200", 0, 2, 25, "Kontoführung"},
    {1, "2650", "1200", 0, 1, 50, "Zinsgutschrift"},
    {6, "1000", "1200", 0, 100, 500, "Bargeldabhebung"},
    {1, "1200", "1000", 0, 500, 2000, "Bareinzahlung"},
    {1, "161", "1200", 0, 10, 300, "Einfuhrumsatzsteuer"},
};

// The same seed, year and count give the same bookings with the same standard library. The engine
// is fixed by the C++ standard, but the results of uniform_int_distribution are left to the
// library.
class DemoGenerator {
 public:
  DemoGenerator(uint64_t seed, int year, int64_t bookings)
      : rng_(seed),
        first_(Date::Ymd(year, 1, 1)),
        days_(Date::IsLeap(year) ? 366 : 365),
        bookings_(bookings) {
    for (const Scenario& s : kScenarios) total_ += s.weight;
  }

  // The i-th booking (0-based), dated so the year fills evenly.
  EnteredBooking Next(int64_t i) {
    // The row, the amount and the text number are drawn in this order from one source. A further
    // or reordered draw changes all bookings that follow for a given seed.
    const Scenario& s = Pick();
    EnteredBooking b;
    // Multiplies before dividing, so the days spread evenly and never run backwards. With 1000
    // bookings in 365 days, number 500 falls on day offset 182, the 2nd of July, and number 999 on
    // offset 364, the 31st of December. The lower bound of 1 keeps the divisor from being zero.
    b.datum = first_.AddDays(static_cast<int>(i * days_ / std::max<int64_t>(bookings_, 1)));
    b.kontonr = s.kontonr;
    b.gegen = s.gegen;
    b.tax_code = s.tax_code;
    std::uniform_int_distribution<int64_t> cents(int64_t{s.min_euro} * 100,
                                                 int64_t{s.max_euro} * 100);
    b.amount = Money::FromCents(cents(rng_));
    // Document number left empty, so Book assigns one from the counters.
    b.text = Dos(s.text) + " " + std::to_string(1 + rng_() % 999);
    return b;
  }

 private:
  const Scenario& Pick() {
    // Walks down the weights until the drawn number is used up. A draw of 20 leaves 2 after the
    // first row (18) and -4 after the second (6), so the second row is taken.
    int r = static_cast<int>(rng_() % static_cast<uint64_t>(total_));
    for (const Scenario& s : kScenarios) {
      if ((r -= s.weight) < 0) return s;
    }
    // Not reached, because r starts below the sum of the weights; it gives the function a result
    // on its last path.
    return kScenarios[0];
  }

  std::mt19937_64 rng_;
  Date first_;
  int days_;
  int64_t bookings_;
  int total_ = 0;
};

Result<std::unique_ptr<data::Table>> OpenMasterTable(data::Dirs& dirs, std::string_view file) {
  Result<std::string> path = dirs.FindInProgramDir(file);
  if (!path.ok()) return path.status();
  return data::Table::Open(dirs.fs(), *path);
}

// Fields not named in values stay blank. An unknown name ends the call before anything is
// appended. On success the table is closed, so the caller can add just one record per opening.
Status AppendRecord(data::Table& t,
                    const std::vector<std::pair<std::string_view, std::string>>& values) {
  std::vector<char> rec(t.record_length());
  t.Blank(rec.data());
  for (const auto& [name, value] : values) {
    int i = t.FieldIndex(name);
    if (i < 0) return Status::Corrupt(t.path() + ": Feld " + std::string(name) + " fehlt");
    const data::Field& f = t.fields()[static_cast<size_t>(i)];
    data::EncodeText(value, f, rec.data() + f.offset);
  }
  Result<uint32_t> n = t.Append(rec.data());
  if (!n.ok()) return n.status();
  return t.Close();
}

// The demo client 01 and its year in MANDANT.DBF and JAHRGANG.DBF; their
// indexes are rebuilt when the program next opens them.
Status AddClientAndYear(data::Dirs& dirs, const std::string& year) {
  Result<std::unique_ptr<data::Table>> clients = OpenMasterTable(dirs, data::mandant::kFile);
  if (!clients.ok()) return clients.status();
  // Stands before the first write, so a directory that already has clients is left as it is and a
  // second demo run is refused.
  if ((*clients)->record_count() != 0) {
    return Status::Exists(Dos("Das Programmverzeichnis hat schon Mandanten"));
  }
  namespace ma = data::mandant;
  VX_RETURN_IF_ERROR(AppendRecord(**clients, {{ma::kNummer, "01"},
                                              {ma::kName, Dos("Demo-Handel GmbH")},
                                              {ma::kStrasse, Dos("Musterstraße 12")},
                                              {ma::kPlz, "12345"},
                                              {ma::kOrt, "Musterstadt"}}));
  Result<std::unique_ptr<data::Table>> years = OpenMasterTable(dirs, data::jahrgang::kFile);
  if (!years.ok()) return years.status();
  namespace ja = data::jahrgang;
  // The year record refers to the client by its number 01 and names the chart the year uses.
  return AppendRecord(
      **years,
      {{ja::kNummer, "01"}, {ja::kJahr, year}, {ja::kRahmen, std::string(data::kr::kDatev03)}});
}

}  // namespace

Status MakeDemo(const std::string& dir, int64_t bookings, uint64_t seed, int year) {
  if (bookings < 0) return Status::Invalid("Anzahl der Buchungen negativ");
  data::FileSystem& fs = data::DefaultFileSystem();
  // The parameter table serves as the sign of an installed program directory; only without it are
  // the program files laid down first.
  if (!data::FindNoCase(fs, data::JoinPath(dir, data::param01::kFile)).ok()) {
    VX_RETURN_IF_ERROR(data::InstallProgramDirectory(dir));
  }
  if (year == 0) year = Date::Today().year();
  // Four digits are required because the year also becomes a directory name and the text of a
  // table field.
  if (year < 1000 || year > 9999) return Status::Invalid("Jahr " + std::to_string(year));
  data::Dirs dirs(fs, dir);
  const std::string year_text = std::to_string(year);
  const std::string chart(data::kr::kDatev03);
  VX_RETURN_IF_ERROR(AddClientAndYear(dirs, year_text));
  VX_RETURN_IF_ERROR(master::CreateFreshYear(dirs, "01", year_text, chart));
  // BatchBooking looks for its tables through dirs, so the step into the new year directory has to
  // come before Open.
  if (!dirs.Cd("01/" + year_text)) return Status::NotFound("01/" + year_text);
  Result<std::unique_ptr<BatchBooking>> batch = BatchBooking::Open(dirs, chart);
  if (!batch.ok()) return batch.status();
  BatchBooking& b = **batch;
  const Date first = Date::Ymd(year, 1, 1);
  // Cash and bank start with 2500.00 and 48000.00, dated the first of January, before any booking
  // draws on them.
  VX_RETURN_IF_ERROR(b.OpeningBalance("1000", Money::FromInt(2500), first));
  VX_RETURN_IF_ERROR(b.OpeningBalance("1200", Money::FromInt(48000), first));
  DemoGenerator gen(seed, year, bookings);
  // The first refused booking ends the run with its status. Finish is then not reached, so the
  // chart keeps the balances it had.
  for (int64_t i = 0; i < bookings; ++i) VX_RETURN_IF_ERROR(b.Book(gen.Next(i)));
  return b.Finish();
}

}  // namespace vx::booking
