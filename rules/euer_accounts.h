// Which account feeds which line of the Anlage EÜR, and the amounts of the
// form's Kennzahlen from the accounts of a year (cash basis: the year's
// postings). Values in, values out.
//
// The default assignment of a chart is a table of account ranges
// (templates/forms/EUERKTO.txt): von | bis | Feld.Kennzahl | Bemerkung; account
// numbers compare as numbers of the same number of digits, the first
// matching range wins, "-" assigns deliberately no line.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "base/status.h"
#include "rules/euer_form.h"
#include "rules/report_figures.h"

namespace vx::rules {

struct AccountRange {
  std::string from, to;  // account numbers, digits
  std::string kz;        // "25.150"; "-" for none
  std::string note;      // cp437
};

// Errors: invalid naming the text line for a row that does not parse.
Result<std::vector<AccountRange>> ParseAccountRanges(std::string_view text);

// The line (box.Kz) `ranges` give the account `kontonr`; "" when none.
std::string DefaultLine(const std::vector<AccountRange>& ranges, std::string_view kontonr);

// The inputs of the form from the accounts of the year. The input-tax
// account (record 1) always gives 25.185, the output-tax account (record 2)
// 20.140; money and asset accounts give no line. Every other income and
// expense account adds its year's postings to the Kennzahl `line_of`
// assigns it; one with postings but without a line is listed in
// `unassigned` ("Konto 4711 ist keiner Zeile der Anlage EÜR zugeordnet").
struct EuerInputs {
  std::map<std::string, Money> by_kz;
  std::vector<std::string> unassigned;  // account numbers (trimmed), chart order
  std::map<std::string, std::vector<std::string>> accounts_of;  // Kz -> accounts
};
EuerInputs InputsOf(const std::vector<ChartAccount>& chart,
                    const std::map<std::string, std::string>& line_of);

// The Kennzahl of the form's profit (Steuerpflichtiger Gewinn/Verlust).
inline constexpr std::string_view kProfitKz = "25.219";

// The profit on the form against the result of the income-surplus
// statement for the year ("Gewinn nach Umsatzsteuer": income less expenses,
// both without the tax accounts), the difference split by its causes:
// the VAT the form counts as income and expense, accounts without a line,
// amounts on lines that do not enter the profit (the "davon" and "nicht
// abziehbar" lines), and accounts on lines of the other sign. `rest` is what
// no cause explains (zero when the form table's sums are linear, as the
// shipped ones are).
struct Difference {
  std::string cause;                  // cp437
  Money amount;                       // form minus statement
  std::vector<std::string> accounts;  // the accounts behind it
};
struct Reconciliation {
  Money statement, form;
  std::vector<Difference> causes;  // those with an amount, in the order above
  Money rest;
};
Reconciliation Reconcile(const FormTable& form, const std::vector<ChartAccount>& chart,
                         const std::map<std::string, std::string>& line_of);

// The message for an account without a line (cp437).
std::string UnassignedText(std::string_view kontonr);

// The plain list of the form for the tax office's portal or a tax adviser:
// "Kennzahl;Betrag" and one line per Kennzahl with an amount (amounts with
// a decimal comma, CR LF), UTF-8. Memo rows count: they are fields of the
// form too.
std::string KennzahlCsv(const FormTable& form, const FormValues& values);

}  // namespace vx::rules
