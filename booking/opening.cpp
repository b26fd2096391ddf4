/*
 * Keeps the opening balances in the chart and their lines in the journal in step.
 * SetOpeningBalance stores an amount and carries it through the monthly figures;
 * WriteOpeningBookings later walks the chart and lets BookAccount create, rewrite or remove the
 * journal line of each account. The two sides are linked by a number, BEST_NR in the chart and
 * BESTAND in the journal, with 0 in the chart for an account without a line. Moving the journal
 * moves the chart as well, so BookAccount returns to its account before the walk goes on.
 */
#include "booking/opening.h"

#include "base/text.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "data/files.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
using expr::Value;

Result<int64_t> IntOf(data::WorkArea& a, std::string_view field) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  return v->number().Truncated();
}

Status PutMoney(data::WorkArea& a, std::string_view field, Money m) {
  return a.Put(field, Value::Number(m.Round(2), 2));
}

// Gives 0 when no account has a number yet, so the first one handed out is 1.
Result<int64_t> HighestBestNr(data::WorkArea& chart) {
  int64_t highest = 0;
  for (Status s = chart.GoTop(); !chart.Eof(); s = chart.Skip(1)) {
    VX_RETURN_IF_ERROR(s);
    Result<int64_t> n = IntOf(chart, ko::kBestNr);
    if (!n.ok()) return n.status();
    if (*n > highest) highest = *n;
  }
  return highest;
}

// The journal line of opening balance number `best_nr`; false when there is
// none.
Result<bool> SeekOpeningLine(data::WorkArea& journal, int64_t best_nr) {
  // The journal stays in this order; WriteOpeningBookings sets the former one again at the end of
  // the run.
  VX_RETURN_IF_ERROR(journal.SetOrder(kJournalByBestand));
  VX_RETURN_IF_ERROR(journal.Seek(Value::Int(best_nr)));
  return journal.Found();
}

// Writes what new and rewritten lines have in common. DATUM and BESTAND are left out, so a
// rewritten line keeps its date and number. There is no tax, hence the same amount in BETRAG and
// BETRAG_N.
Status WriteOpeningLine(data::WorkArea& journal, std::string_view kontonr, Money amount) {
  VX_RETURN_IF_ERROR(journal.Put(bu::kKontonr, Value::Char(kontonr)));
  VX_RETURN_IF_ERROR(journal.Put(bu::kBeleg, Value::Char(bu::kOpeningBalanceBeleg)));
  VX_RETURN_IF_ERROR(journal.Put(bu::kText, Value::Char(bu::kOpeningBalanceText)));
  VX_RETURN_IF_ERROR(PutMoney(journal, bu::kBetrag, amount));
  VX_RETURN_IF_ERROR(PutMoney(journal, bu::kBetragS, Money()));
  VX_RETURN_IF_ERROR(PutMoney(journal, bu::kBetragN, amount));
  return journal.Put(bu::kGegen, Value::Char(bu::kNoCounter));
}

Status AppendOpeningLine(data::WorkArea& journal, std::string_view kontonr, Money amount,
                         int64_t best_nr, Date kbr_dat) {
  VX_RETURN_IF_ERROR(journal.AppendBlank());
  VX_RETURN_IF_ERROR(journal.Put(bu::kDatum, Value::FromDate(kbr_dat)));
  VX_RETURN_IF_ERROR(journal.Put(bu::kBestand, Value::Int(best_nr)));
  VX_RETURN_IF_ERROR(journal.Put(bu::kOp, Value::Int(0)));
  VX_RETURN_IF_ERROR(journal.Put(bu::kAv, Value::Int(0)));
  return WriteOpeningLine(journal, kontonr, amount);
}

// A copy of the account's values, still usable once the journal has moved the chart to another
// record.
struct Account {
  std::string kontonr;
  Money amount;
  int64_t best_nr = 0;
  bool booked = false;  // AB "*"
};

Result<Account> ReadAccount(data::WorkArea& chart) {
  Account a;
  a.kontonr = std::string(TrimRight(chart.Raw(ko::kKontonr)));
  Result<Money> amount = OpeningBalance(chart);
  if (!amount.ok()) return amount.status();
  a.amount = *amount;
  Result<int64_t> n = IntOf(chart, ko::kBestNr);
  if (!n.ok()) return n.status();
  a.best_nr = *n;
  // A mark without a number has no line to look for, so such an account counts as not booked.
  a.booked = !IsBlank(chart.Raw(ko::kAb)) && a.best_nr != 0;
  return a;
}

// The journal's relation moves the chart with every move of the journal,
// so the chart record is written first and found again afterwards.
Status ReturnTo(data::WorkArea& chart, uint32_t recno, Status s) {
  Status back = chart.Goto(recno);
  return s.ok() ? back : s;
}

// One account of the run; `highest` is the highest BEST_NR handed out.
Status BookAccount(data::WorkArea& chart, data::WorkArea& journal, Date kbr_dat, int64_t& highest,
                   OpeningRun& run) {
  Result<Account> a = ReadAccount(chart);
  if (!a.ok()) return a.status();
  const uint32_t recno = chart.RecNo();
  // Rounded first, so an amount below half a cent counts as no balance.
  const bool balance = !a->amount.Round(2).IsZero();
  if (!balance && !a->booked) return Status::Ok();
  if (!balance) {
    ++run.removed;
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kAb, " "));
    // The number is given up for good here: if the account gets a balance again, a later run hands
    // it a new one.
    VX_RETURN_IF_ERROR(chart.Put(ko::kBestNr, Value::Int(0)));
    VX_RETURN_IF_ERROR(chart.Commit());
    Result<bool> found = SeekOpeningLine(journal, a->best_nr);
    Status s = found.status();
    if (s.ok() && *found) s = journal.Delete();
    return ReturnTo(chart, recno, s);
  }
  if (a->booked) {
    ++run.rewritten;
    Result<bool> found = SeekOpeningLine(journal, a->best_nr);
    Status s = found.status();
    if (s.ok() && *found) s = WriteOpeningLine(journal, a->kontonr, a->amount);
    // The line is missing although the chart has its number, so it is appended again under that
    // same number.
    if (s.ok() && !*found) {
      s = AppendOpeningLine(journal, a->kontonr, a->amount, a->best_nr, kbr_dat);
    }
    return ReturnTo(chart, recno, s);
  }
  // With 7 as the highest number so far, the next two new accounts get 8 and 9.
  ++highest;
  ++run.created;
  VX_RETURN_IF_ERROR(chart.PutRaw(ko::kAb, "*"));
  VX_RETURN_IF_ERROR(chart.PutRaw(ko::kGebucht, "*"));
  VX_RETURN_IF_ERROR(chart.Put(ko::kBestNr, Value::Int(highest)));
  VX_RETURN_IF_ERROR(chart.Commit());
  return ReturnTo(chart, recno,
                  AppendOpeningLine(journal, a->kontonr, a->amount, highest, kbr_dat));
}

}  // namespace

Result<Money> OpeningBalance(data::WorkArea& chart) {
  Result<Value> v = chart.Get(ko::Ab(1));
  if (!v.ok()) return v.status();
  return v->number();
}

Status SetOpeningBalance(data::WorkArea& chart, Money amount) {
  rules::AccountBalances b;
  VX_RETURN_IF_ERROR(ReadBalances(chart, b));
  b.ab[0] = amount.Round(2);
  // Each month opens with the month before plus its movement: 100.00 with saldo 50.00 and -20.00
  // gives 150.00 and then 130.00. The order matters, because every step uses the one before.
  for (int k = 1; k <= 12; ++k) b.ab[k] = b.ab[k - 1] + b.saldo[k - 1];
  b.eb = b.ab[0] + b.umsatz;
  VX_RETURN_IF_ERROR(WriteBalances(chart, b));
  return chart.Flush();
}

Result<OpeningRun> WriteOpeningBookings(data::WorkArea& chart, data::WorkArea& journal,
                                        Date kbr_dat, const std::function<void(int)>& counted) {
  const int order = chart.order_number();
  const int journal_order = journal.order_number();
  // Taken from the whole chart before anything is changed, so a new number cannot meet one that an
  // account further on still has.
  Result<int64_t> highest = HighestBestNr(chart);
  if (!highest.ok()) return highest.status();
  OpeningRun run;
  int count = 0;
  VX_RETURN_IF_ERROR(chart.SetOrder(1));
  for (Status s = chart.GoTop(); !chart.Eof(); s = chart.Skip(1)) {
    VX_RETURN_IF_ERROR(s);
    // The callback may be empty. It gets 1, 2, 3 and so on, counting accounts without a balance
    // too.
    if (counted) counted(++count);
    VX_RETURN_IF_ERROR(BookAccount(chart, journal, kbr_dat, *highest, run));
  }
  VX_RETURN_IF_ERROR(chart.Flush());
  VX_RETURN_IF_ERROR(journal.SetOrder(journal_order));
  VX_RETURN_IF_ERROR(journal.Flush());
  VX_RETURN_IF_ERROR(chart.SetOrder(order));
  // The chart ends on the first record in the caller's order, not on the record it had before the
  // run.
  VX_RETURN_IF_ERROR(chart.GoTop());
  return run;
}

}  // namespace vx::booking
