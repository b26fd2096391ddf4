/*
 * Turns the chart of accounts into amounts per line of the form and explains why the form's profit
 * differs from the statement's. ParseAccountRanges and DefaultLine find a line for an account
 * number; InputsOf sums the yearly balances by line and puts the register's amounts in place of
 * the accounts a RegisterFeed names. Reconcile repeats that routing account by account, so a
 * change to the rules in InputsOf has to be made in both. RegisterDifferences uses what InputsOf
 * set aside.
 */
#include "rules/euer_accounts.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/text.h"
#include "rules/table_text.h"

namespace vx::rules {
namespace {

bool Digits(std::string_view s) {
  return !s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// a <= b for account numbers of the same number of digits.
bool NotAfter(std::string_view a, std::string_view b) { return a <= b; }

}  // namespace

Result<std::vector<AccountRange>> ParseAccountRanges(std::string_view text) {
  std::vector<AccountRange> out;
  for (const TextRow& row : TableRows(text)) {
    const int n = row.number;
    std::vector<std::string> f(row.cells.begin(), row.cells.end());
    // The size test comes first because f[2] is read right after it. A Kennzahl is six characters
    // with a dot in third place, such as 20.102; "-" marks accounts meant to have no line.
    bool kz_ok = f.size() >= 3 && (f[2] == "-" || (f[2].size() == 6 && f[2][2] == '.'));
    // Equal length makes the text comparison in NotAfter agree with numeric order; otherwise 1000
    // would come before 999.
    if (f.size() != 4 || !Digits(f[0]) || !Digits(f[1]) || f[0].size() != f[1].size() ||
        !NotAfter(f[0], f[1]) || !kz_ok) {
      return Status::Invalid("Kontenzuordnung, Zeile " + std::to_string(n) +
                             Dos(": erwartet von | bis | Kennzahl | Bemerkung"));
    }
    out.push_back({f[0], f[1], f[2], cp437::FromUtf8(f[3])});
  }
  return out;
}

std::string DefaultLine(const std::vector<AccountRange>& ranges, std::string_view kontonr) {
  std::string_view k = Trim(kontonr);
  // The first matching range wins. Accounts marked "-" and accounts in no range both come back as
  // an empty string.
  for (const AccountRange& r : ranges) {
    if (k.size() != r.from.size()) continue;
    if (NotAfter(r.from, k) && NotAfter(k, r.to)) return r.kz == "-" ? "" : r.kz;
  }
  return "";
}

namespace {

// The empty test keeps an account without a number from matching a feed whose account is unset.
bool Replaced(const RegisterFeed* feed, std::string_view kontonr) {
  return feed != nullptr && !kontonr.empty() &&
         (kontonr == feed->depreciation_account || kontonr == feed->residual_account);
}

}  // namespace

EuerInputs InputsOf(const std::vector<ChartAccount>& chart,
                    const std::map<std::string, std::string>& line_of, const RegisterFeed* feed) {
  EuerInputs in;
  for (const ChartAccount& a : chart) {
    Money amount = PeriodSum(a.balances.saldo, Period::Year());
    std::string kontonr(Trim(a.kontonr));
    std::string kz;
    if (a.recno == 1) {
      kz = "25.185";
    } else if (a.recno == 2) {
      kz = "20.140";
    } else if (a.art == 'E' || a.art == 'A') {
      if (Replaced(feed, kontonr)) {
        // Left out of by_kz even if line_of has a line, or the amount would count twice once the
        // register's is added; kept here for RegisterDifferences.
        in.replaced[kontonr] += amount;
        continue;
      }
      auto found = line_of.find(kontonr);
      kz = found == line_of.end() ? "" : found->second;
    } else {
      continue;
    }
    // "-" drops the account silently; an account without a line is reported, but only when it
    // carries an amount.
    if (kz == "-") continue;
    if (kz.empty()) {
      if (!amount.IsZero()) in.unassigned.push_back(kontonr);
      continue;
    }
    in.by_kz[kz] += amount;
    in.accounts_of[kz].push_back(kontonr);
  }
  if (feed != nullptr) {
    for (const auto& [kz, amount] : feed->by_kz) {
      if (amount.IsZero()) continue;
      in.by_kz[kz] += amount;
      in.from_register[kz] += amount;
    }
  }
  return in;
}

namespace {

// How one unit on Kennzahl `kz` moves the form's profit (+1, -1 or 0).
Money ProfitPerUnit(const FormTable& form, const std::string& kz) {
  // Fills in a single 1 and reads the resulting profit, so the sign of a line comes from the
  // form's own formulas and not from a second table.
  FormValues v = ComputeForm(form, {{kz, Money::FromInt(1)}});
  return v.kz[std::string(kProfitKz)];
}

enum Cause { kVat, kNoLine, kNoProfit, kOtherSign, kDepreciation, kResidual, kCauses };

const char* const kCauseTexts[kCauses] = {
    "Umsatzsteuer und Vorsteuer zählen in der Anlage EÜR mit",
    "Konten ohne Zeile der Anlage EÜR",
    "Beträge auf Zeilen ohne Wirkung auf den Gewinn (davon, nicht abziehbar)",
    "Konten auf Zeilen mit umgekehrtem Vorzeichen",
    "Abschreibungen laut Anlagenverzeichnis statt Abschreibungskonto",
    "Abgänge von Anlagen: Restbuchwerte laut Anlagenverzeichnis statt Konto",
};

// Amounts the reconciliation shows beside the causes: the lines of private
// use and withdrawals, and the disposals of assets.
enum Note { kPrivate, kDisposalValue, kProceeds, kNotes };

const char* const kNoteTexts[kNotes] = {
    "Darin: private Nutzung und Entnahmen",
    "Darin: Restbuchwerte der Anlagenabgänge",
    "Darin: Erlöse aus Anlagenverkäufen",
};

Note NoteOf(std::string_view kz) {
  if (kz == "20.106" || kz == "20.108") return kPrivate;
  if (kz == kResidualKz) return kDisposalValue;
  if (kz == "20.102") return kProceeds;
  return kNotes;
}

}  // namespace

// An account's difference is its effect on the form's profit minus its effect on the statement's,
// and it goes to exactly one cause. An 'E' account of 100 on a line that lowers the profit gives
// -100 - 100 = -200 under kOtherSign.
Reconciliation Reconcile(const FormTable& form, const std::vector<ChartAccount>& chart,
                         const std::map<std::string, std::string>& line_of,
                         const RegisterFeed* feed) {
  Reconciliation r;
  r.statement = StatementOf(chart, Period::Year()).diff_1;
  EuerInputs in = InputsOf(chart, line_of, feed);
  r.form = ComputeForm(form, in.by_kz).kz[std::string(kProfitKz)];
  std::vector<Difference> causes(kCauses);
  std::vector<Difference> notes(kNotes);
  // Caches the effect per line, so ComputeForm runs once for each line and not for each account.
  std::map<std::string, Money> per_unit;
  auto unit = [&](const std::string& kz) {
    if (!per_unit.count(kz)) per_unit[kz] = ProfitPerUnit(form, kz);
    return per_unit[kz].micros() / Money::kOne;  // +1, -1 or 0
  };
  for (const ChartAccount& a : chart) {
    if (a.art != 'E' && a.art != 'A') continue;
    Money amount = PeriodSum(a.balances.saldo, Period::Year());
    if (amount.IsZero()) continue;
    std::string kontonr(Trim(a.kontonr));
    Money in_statement = a.recno <= 2 ? Money() : (a.art == 'E' ? amount : -amount);
    const bool replaced = a.recno > 2 && Replaced(feed, kontonr);
    std::string kz = a.recno == 1 ? "25.185" : a.recno == 2 ? "20.140" : "";
    // A replaced account keeps an empty line, so its form effect is zero and its full statement
    // amount becomes the difference, to be offset by the register below.
    if (kz.empty() && !replaced) {
      auto found = line_of.find(kontonr);
      if (found != line_of.end() && found->second != "-") kz = found->second;
    }
    if (Note n = NoteOf(kz); n != kNotes) {
      notes[n].amount += amount;
      notes[n].accounts.push_back(kontonr);
    }
    Money in_form;
    if (!kz.empty()) {
      const int64_t sign = unit(kz);
      in_form = sign > 0 ? amount : sign < 0 ? -amount : Money();
    }
    Money diff = in_form - in_statement;
    if (diff.IsZero()) continue;
    // The order matters: replaced accounts also have no line, so they must be caught before
    // kNoLine.
    Cause c = a.recno <= 2                              ? kVat
              : replaced && kontonr == feed->depreciation_account ? kDepreciation
              : replaced                                ? kResidual
              : kz.empty()                              ? kNoLine
              : in_form.IsZero()                        ? kNoProfit
                                                        : kOtherSign;
    causes[c].amount += diff;
    causes[c].accounts.push_back(kontonr);
  }
  if (feed != nullptr) {
    for (const auto& [kz, amount] : feed->by_kz) {
      if (amount.IsZero()) continue;
      const Cause c = kz == kResidualKz ? kResidual : kDepreciation;
      const int64_t sign = unit(kz);
      // Meets the account's own difference in the same cause. An 'A' account booked with 1000 has
      // put in +1000; a register amount of 1200 on a line that lowers the profit adds -1200, which
      // leaves -200.
      causes[c].amount += sign > 0 ? amount : sign < 0 ? -amount : Money();
      if (kz == kResidualKz) notes[kDisposalValue].amount += amount;
    }
    for (Cause c : {kDepreciation, kResidual}) {
      if (!causes[c].amount.IsZero() && causes[c].accounts.empty()) {
        causes[c].accounts.push_back(Dos("Anlagenverzeichnis"));
      }
    }
  }
  Money explained;
  for (int c = 0; c < kCauses; ++c) {
    if (causes[c].amount.IsZero()) continue;
    causes[c].cause = Dos(kCauseTexts[c]);
    explained += causes[c].amount;
    r.causes.push_back(std::move(causes[c]));
  }
  // Notes stay out of explained, since they show amounts and not differences.
  for (int n = 0; n < kNotes; ++n) {
    if (notes[n].amount.IsZero()) continue;
    notes[n].cause = Dos(kNoteTexts[n]);
    r.notes.push_back(std::move(notes[n]));
  }
  r.rest = r.form - r.statement - explained;
  return r;
}

std::vector<std::string> RegisterDifferences(const EuerInputs& in, const RegisterFeed& feed) {
  Money depreciation, residual;
  for (const auto& [kz, amount] : feed.by_kz) (kz == kResidualKz ? residual : depreciation) += amount;
  // Keyed by account, so if one account serves both purposes the two amounts are added up before
  // the comparison.
  std::map<std::string, Money> from_register;
  if (!feed.depreciation_account.empty()) from_register[feed.depreciation_account] += depreciation;
  if (!feed.residual_account.empty()) from_register[feed.residual_account] += residual;
  std::vector<std::string> out;
  for (const auto& [kontonr, expected] : from_register) {
    auto booked = in.replaced.find(kontonr);
    // An account with nothing set aside counts as booked with zero and is reported if the register
    // expects an amount.
    const Money on_account = booked == in.replaced.end() ? Money() : booked->second;
    if (on_account == expected) continue;
    out.push_back("Konto " + kontonr + ": gebucht " + std::string(Trim(Amount13(on_account))) +
                  Dos(", laut Anlagenverzeichnis ") + std::string(Trim(Amount13(expected))) +
                  Dos("; die Anlage EÜR nimmt das Anlagenverzeichnis"));
  }
  return out;
}

std::string UnassignedText(std::string_view kontonr) {
  return "Konto " + std::string(kontonr) + Dos(" ist keiner Zeile der Anlage EÜR zugeordnet");
}

std::string KennzahlCsv(const FormTable& form, const FormValues& values) {
  std::string out = "Kennzahl;Betrag\r\n";
  // Rows come in form order; absent and zero values are left out. The amounts carry a decimal
  // comma, so the separator has to be a semicolon.
  for (const FormRow& r : form.rows) {
    if (r.kz.empty()) continue;
    auto v = values.kz.find(r.kz);
    if (v == values.kz.end() || v->second.IsZero()) continue;
    out += r.kz + ";" + v->second.ToString(2, ',') + "\r\n";
  }
  return out;
}

}  // namespace vx::rules
