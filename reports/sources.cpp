/*
 * Turns records of the open tables into the plain structures the evaluations work on, and walks
 * the journal with one line of look-ahead. The table readers copy a whole table into a vector and
 * stop at the first record they cannot read, so a caller gets either everything or an error.
 * JournalCursor keeps two records, current_ and next_, while its work area stands on next_; Top or
 * Seek must come before current() is used. The journal's field numbers are looked up once per
 * cursor and shared by its reads.
 */
#include "reports/sources.h"

#include <memory>

#include "base/text.h"
#include "booking/posting_store.h"
#include "data/files.h"

namespace vx::reports {
namespace {

namespace ko = data::konten;
namespace bu = data::buchen;
namespace kz = data::kennzahl;

Status CorruptField(data::WorkArea& a, std::string_view field) {
  return Status::Corrupt(a.table().path() + ": Satz " + std::to_string(a.RecNo()) + ", Feld " +
                         std::string(field));
}

// A blank field counts as zero; only text that is there but does not parse is corrupt.
Result<Money> MoneyOf(data::WorkArea& a, int field) {
  std::string_view raw = a.Raw(field);
  if (IsBlank(raw)) return Money();
  std::optional<Money> m = Money::Parse(raw);
  if (!m) return CorruptField(a, a.field(field).name);
  return *m;
}

// The area selected before a table is opened for reading, selected again
// when it is closed.
class ReadArea {
 public:
  // Remembers the selection before Open changes it, so the object has to be created before the
  // table is opened.
  explicit ReadArea(data::Session& s) : s_(s), before_(s.selected()) {}
  ~ReadArea() {
    // Closes first and selects afterwards, so that the earlier area is the one selected at the
    // end. area_ stays null when Open failed, and then there is nothing to close.
    if (area_ != nullptr) s_.Close(area_->number());
    s_.Select(before_);
  }
  Result<data::WorkArea*> Open(const data::Dirs& dirs, data::TableId id, bool shared) {
    Result<data::WorkArea*> a = data::UseTable(s_, dirs, id, "", shared);
    if (a.ok()) area_ = *a;
    return a;
  }

 private:
  data::Session& s_;
  int before_;
  data::WorkArea* area_ = nullptr;
};

}  // namespace

// Field numbers of the journal, looked up once per walk.
struct JournalFields {
  explicit JournalFields(data::WorkArea& j)
      : datum(j.FieldIndex(bu::kDatum)),
        beleg(j.FieldIndex(bu::kBeleg)),
        kontonr(j.FieldIndex(bu::kKontonr)),
        text(j.FieldIndex(bu::kText)),
        gegen(j.FieldIndex(bu::kGegen)),
        betrag(j.FieldIndex(bu::kBetrag)),
        betrag_n(j.FieldIndex(bu::kBetragN)),
        betrag_s(j.FieldIndex(bu::kBetragS)) {}
  // A negative number stands for a field the table lacks; ReadWith refuses such a journal before
  // it reads any field.
  bool complete() const {
    return datum >= 0 && beleg >= 0 && kontonr >= 0 && text >= 0 && gegen >= 0 && betrag >= 0 &&
           betrag_n >= 0 && betrag_s >= 0;
  }
  int datum, beleg, kontonr, text, gegen, betrag, betrag_n, betrag_s;
};

namespace {

// Fills `out` field by field, so after an error it may hold a mix of this record and an earlier
// one and must not be used.
Status ReadWith(data::WorkArea& j, const JournalFields& f, JournalRecord& out) {
  if (!f.complete()) return Status::Corrupt(j.table().path() + ": Felder fehlen");
  out.recno = j.RecNo();
  std::optional<Date> d = Date::FromDtos(j.Raw(f.datum));
  if (!d) return CorruptField(j, bu::kDatum);
  out.datum = *d;
  out.beleg.assign(j.Raw(f.beleg));
  out.kontonr.assign(j.Raw(f.kontonr));
  out.text.assign(j.Raw(f.text));
  out.gegen.assign(j.Raw(f.gegen));
  Result<Money> b = MoneyOf(j, f.betrag), n = MoneyOf(j, f.betrag_n), s = MoneyOf(j, f.betrag_s);
  if (!b.ok()) return b.status();
  if (!n.ok()) return n.status();
  if (!s.ok()) return s.status();
  out.betrag = *b;
  out.betrag_n = *n;
  out.betrag_s = *s;
  return Status::Ok();
}

}  // namespace

Result<rules::ChartAccount> ReadAccount(data::WorkArea& chart) {
  rules::ChartAccount a;
  a.recno = chart.RecNo();
  a.kontonr.assign(chart.Raw(ko::kKontonr));
  a.konto.assign(chart.Raw(ko::kKonto));
  std::string_view art = chart.Raw(ko::kArt);
  // An empty field becomes a blank, and a letter is raised to upper case, so 'e' and 'E' give the
  // same kind of account.
  a.art = art.empty() ? ' ' : UpperChar(art[0]);
  a.negativ.assign(chart.Raw(ko::kNegativ));
  VX_RETURN_IF_ERROR(booking::ReadBalances(chart, a.balances));
  return a;
}

Result<std::vector<rules::ChartAccount>> ReadChart(data::WorkArea& chart) {
  VX_RETURN_IF_ERROR(chart.SetOrder(1));
  std::vector<rules::ChartAccount> out;
  VX_RETURN_IF_ERROR(chart.GoTop());
  while (!chart.Eof()) {
    Result<rules::ChartAccount> a = ReadAccount(chart);
    if (!a.ok()) return a.status();
    out.push_back(std::move(*a));
    VX_RETURN_IF_ERROR(chart.Skip(1));
  }
  return out;
}

Result<std::vector<rules::TaxCodeStatistics>> ReadTaxStatistics(data::Session& session,
                                                                const data::Dirs& dirs,
                                                                bool shared) {
  // Closes the table and restores the selection on every return below, errors included. The rows
  // are copied into `out`, so they outlive the table.
  ReadArea scope(session);
  Result<data::WorkArea*> opened = scope.Open(dirs, data::TableId::mand_st, shared);
  if (!opened.ok()) return opened.status();
  data::WorkArea& a = **opened;
  std::vector<rules::TaxCodeStatistics> out;
  VX_RETURN_IF_ERROR(a.GoTop());
  while (!a.Eof()) {
    rules::TaxCodeStatistics t;
    t.match.assign(a.Raw(data::mand_st::kMatch));
    VX_RETURN_IF_ERROR(booking::ReadStatistics(a, t.stats));
    out.push_back(std::move(t));
    VX_RETURN_IF_ERROR(a.Skip(1));
  }
  return out;
}

Result<std::vector<rules::KennzahlRule>> ReadKennzahlRules(data::Session& session,
                                                          const data::Dirs& dirs, bool shared) {
  ReadArea scope(session);
  Result<data::WorkArea*> opened = scope.Open(dirs, data::TableId::kennzahl, shared);
  if (!opened.ok()) return opened.status();
  data::WorkArea& a = **opened;
  std::vector<rules::KennzahlRule> out;
  VX_RETURN_IF_ERROR(a.GoTop());
  while (!a.Eof()) {
    rules::KennzahlRule r;
    // The keys are trimmed here, unlike the account numbers of the chart and the codes of the tax
    // statistics, which are copied as read.
    r.match.assign(Trim(a.Raw(kz::kMatch)));
    Result<Money> satz = MoneyOf(a, a.FieldIndex(kz::kSatz));
    if (!satz.ok()) return satz.status();
    r.satz = *satz;
    r.kz_umsatz.assign(Trim(a.Raw(kz::kKzUmsatz)));
    r.kz_steuer.assign(Trim(a.Raw(kz::kKzSteuer)));
    out.push_back(std::move(r));
    VX_RETURN_IF_ERROR(a.Skip(1));
  }
  return out;
}

bool JournalRecord::is_tax_line() const { return IsBlank(beleg); }

// Compares only the beginning, so anything may follow the marker. A shorter document number is no
// error, as substr from 0 just yields what there is.
bool JournalRecord::is_opening_balance() const {
  return std::string_view(beleg).substr(0, bu::kOpeningBalanceBeleg.size()) ==
         bu::kOpeningBalanceBeleg;
}

// Skips two characters and takes up to 13. The result is padded to 13, so a text of two characters
// or fewer gives 13 blanks.
std::string JournalRecord::remark() const {
  std::string r = text.size() > 2 ? text.substr(2, 13) : std::string();
  return PadRight(r, 13);
}

std::string JournalRecord::day_month() const { return datum.Dtoc().substr(0, 5); }

// Looks the field numbers up anew on each call; a walk over many lines is cheaper through
// JournalCursor.
Status ReadJournalRecord(data::WorkArea& journal, JournalRecord& out) {
  return ReadWith(journal, JournalFields(journal), out);
}

// Cuts the key from what DatIndex itself builds, so it matches the beginning of the index keys for
// Seek.
std::string MonthKey(int year, int month) {
  return data::DatIndex(Date::Ymd(year, month, 1)).substr(0, 4);
}

// Reads the area's record into next_ without moving the area; at the end of the file next_ keeps
// its old contents and only has_next_ tells.
Status JournalCursor::ReadNext() {
  has_next_ = !j_.Eof();
  if (!has_next_) return Status::Ok();
  if (fields_ == nullptr) fields_ = std::make_shared<const JournalFields>(j_);
  return ReadWith(j_, *fields_, next_);
}

// The first line lands in next_, and Advance then moves it to current_ and reads the one after.
// With a single line, current_ holds it, next() is null and at_end() is still false.
Status JournalCursor::Fill() {
  VX_RETURN_IF_ERROR(ReadNext());
  at_end_ = !has_next_;
  return Advance();
}

Status JournalCursor::Top() {
  VX_RETURN_IF_ERROR(j_.GoTop());
  return Fill();
}

Status JournalCursor::Seek(std::string_view prefix) {
  VX_RETURN_IF_ERROR(j_.Seek(expr::Value::Char(std::string(prefix))));
  // Both flags are set, so a later Advance stays at the end and does not move the area.
  if (!j_.Found()) {
    at_end_ = true;
    has_next_ = false;
    return Status::Ok();
  }
  return Fill();
}

Status JournalCursor::Advance() {
  // The last line was already current, so only this further step reaches the end.
  if (!has_next_) {
    at_end_ = true;
    return Status::Ok();
  }
  // The swap makes the look-ahead line current; the old current record becomes the buffer that
  // ReadNext overwrites once the area has moved on.
  std::swap(current_, next_);
  VX_RETURN_IF_ERROR(j_.Skip(1));
  return ReadNext();
}

}  // namespace vx::reports
