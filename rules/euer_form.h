// The Anlage EÜR as data: one table per form year (templates/forms/EUERyyyy.txt)
// with, for each line of the form, its box.Kennzahl ("20.112"), its kind,
// its label and, for sums, its formula over the lines of the same form year.
// A new form year is a new table; nothing is derived from another year.
//
// Table text (UTF-8; "#" starts a comment):
//   jahr 2025
//   15 | 20.112 | + | Umsatzsteuerpflichtige Betriebseinnahmen |
//   23 | 20.159 | = | Summe Betriebseinnahmen | Z12+Z14+Z15+...+Z22
// Kinds: + counts, - is subtracted, 0 a "davon" line (never counts),
// = a sum, ± either sign. A line may have two rows (the "nicht abziehbar"
// memo row and the counted one); the line's value is that of the row whose
// kind is not 0. Formula terms are Z<line> joined by + and -.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "base/status.h"

namespace vx::rules {

enum class FormKind { plus, minus, memo, sum, either };

struct FormTerm {
  int line = 0;
  bool negative = false;
};

struct FormRow {
  int line = 0;
  std::string kz;     // "20.112"; empty for lines without a Kennzahl
  FormKind kind = FormKind::plus;
  std::string label;  // cp437
  std::vector<FormTerm> formula;  // empty unless kind == sum (or a transfer)
};

struct FormTable {
  int year = 0;
  std::vector<FormRow> rows;  // in line order

  // The row that carries a line's value (not the memo row); nullptr when
  // the line does not exist.
  const FormRow* ValueRow(int line) const;
  const FormRow* FindKz(std::string_view kz) const;
};

// The terms of a formula, "Z12+Z14-Z15" (the "Z" also in small letters,
// line numbers of up to four digits); an empty text has none. nullopt when
// the text is no such formula.
std::optional<std::vector<FormTerm>> ParseFormula(std::string_view f);

// Parses a table text. Errors: invalid naming the text line for a row that
// does not parse, an unknown kind, a formula term that is not Z<n>, a
// formula naming a line the table lacks, a sum without a formula, a
// circular formula, or a missing "jahr".
Result<FormTable> ParseFormTable(std::string_view text);

// The values of every line of the form. `by_kz` gives the amounts of the
// lines with a Kennzahl, `by_line` those without one (transfers such as the
// reserves); a line with a formula is computed from the lines it names.
// Memo rows keep their own amount (from by_kz) but never enter a sum.
struct FormValues {
  std::map<int, Money> line;       // the value of each line
  std::map<std::string, Money> kz; // the value of each Kennzahl row
};
FormValues ComputeForm(const FormTable& form, const std::map<std::string, Money>& by_kz,
                       const std::map<int, Money>& by_line = {});

}  // namespace vx::rules
