// The rebuild of every account balance and every VAT statistic of a year
// from its journal, as the balance correction does it.
#pragma once

#include <string>
#include <vector>

#include "base/money.h"
#include "rules/posting.h"

namespace vx::rules {

// One journal line (a main line, or the tax line that follows it).
struct JournalLine {
  int month = 0;                 // of DATUM, 1..12
  std::string account;           // KONTONR
  std::string money_account;     // GEGEN
  bool main_line = true;         // BELEG not blank
  bool opening_balance = false;  // BELEG "-- AB --" / "── AB ──"
  bool opening_text = false;     // TEXT "Anfangsbestands-Buchung"
  int tax_code = 0;              // VAL(STEUERSATZ)
  Money gross, tax, net;         // BETRAG, BETRAG_S, BETRAG_N
};

struct ChartAccount {
  std::string account;
  AccountKind kind;
};

// Whether a document number marks an opening-balance line.
bool IsOpeningBalanceDocument(std::string_view beleg);

// Rebuilds the ledger of `chart` from `journal`:
// * SALDOm of an account: the rounded net amounts of its lines of month m,
//   opening-balance lines excepted; a money account also receives the lines
//   that name it as money account, added for lines on income accounts and
//   subtracted otherwise (so a tax line counts by its tax account's kind);
// * AB1 the amount of the account's opening-balance line, AB(m+1) = ABm +
//   SALDOm, UMSATZ the sum of the months, EB = AB1 + UMSATZ;
// * statistics over the main lines: gross amounts of coded lines into sales
//   (income) or purchases; their tax into output or input tax; code 0 on the
//   input-tax account into the input tax of code 2.
// `input_tax_account` is the account of chart record 1. The GEBUCHT marks
// and the noted rates are not part of a rebuild and stay false / 0.
Ledger Rebuild(const std::vector<ChartAccount>& chart, const std::vector<JournalLine>& journal,
               const std::string& input_tax_account);

}  // namespace vx::rules
