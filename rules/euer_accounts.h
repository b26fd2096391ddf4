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
//
// With the asset register the lines of depreciation, special depreciation,
// low-value assets, the pool and the residual book values of disposals take
// the register's figures (`feed`), and the accounts the register posted to
// (the depreciation account, the account of the residual book values) are
// left out, so nothing is counted twice; their amounts are kept in
// `replaced`.
struct RegisterFeed {
  std::map<std::string, Money> by_kz;  // Kennzahl -> amount from the register
  std::string depreciation_account;    // trimmed; "" none
  std::string residual_account;        // trimmed; "" none
};
struct EuerInputs {
  std::map<std::string, Money> by_kz;
  std::vector<std::string> unassigned;  // account numbers (trimmed), chart order
  std::map<std::string, std::vector<std::string>> accounts_of;  // Kz -> accounts
  std::map<std::string, Money> from_register;  // Kz -> the register's part of it
  std::map<std::string, Money> replaced;       // account -> amount left out
};
EuerInputs InputsOf(const std::vector<ChartAccount>& chart,
                    const std::map<std::string, std::string>& line_of,
                    const RegisterFeed* feed = nullptr);

// The Kennzahl of the residual book values of disposed assets.
inline constexpr std::string_view kResidualKz = "25.135";

// The accounts the register replaces whose own amount differs from what the
// register gives in their place (the depreciation account against the
// register's depreciation of every kind, the account of the residual book
// values against the disposals), one message each (cp437): bookings on them
// made by hand do not reach the form.
std::vector<std::string> RegisterDifferences(const EuerInputs& in, const RegisterFeed& feed);

// The Kennzahl of the form's profit (Steuerpflichtiger Gewinn/Verlust).
inline constexpr std::string_view kProfitKz = "25.219";

// The profit on the form against the result of the income-surplus
// statement for the year ("Gewinn nach Umsatzsteuer": income less expenses,
// both without the tax accounts), the difference split by its causes:
// the VAT the form counts as income and expense, accounts without a line,
// amounts on lines that do not enter the profit (the "davon" and "nicht
// abziehbar" lines), and accounts on lines of the other sign; with the
// asset register, the depreciation and the residual book values of
// disposals as the register gives them against the accounts they replace.
// `rest` is what no cause explains (zero when the form table's sums are
// linear, as the shipped ones are). `notes` are amounts contained in both
// results that a reader of the reconciliation asks for: private use and
// withdrawals, and the disposals of assets (residual book values against
// the sale proceeds).
struct Difference {
  std::string cause;                  // cp437
  Money amount;                       // form minus statement
  std::vector<std::string> accounts;  // the accounts behind it
};
struct Reconciliation {
  Money statement, form;
  std::vector<Difference> causes;  // those with an amount, in the order above
  Money rest;
  std::vector<Difference> notes;   // those with an amount
};
Reconciliation Reconcile(const FormTable& form, const std::vector<ChartAccount>& chart,
                         const std::map<std::string, std::string>& line_of,
                         const RegisterFeed* feed = nullptr);

// The message for an account without a line (cp437).
std::string UnassignedText(std::string_view kontonr);

// The plain list of the form for the tax office's portal or a tax adviser:
// "Kennzahl;Betrag" and one line per Kennzahl with an amount (amounts with
// a decimal comma, CR LF), UTF-8. Memo rows count: they are fields of the
// form too.
std::string KennzahlCsv(const FormTable& form, const FormValues& values);

}  // namespace vx::rules
