/*
 * Reads the text of a form table into rows and computes the value of every line of the form.
 * ParseFormTable ends with a check that each formula names existing lines and that none leads back
 * to itself. ComputeForm depends on this: it follows the formulas recursively, without a test for
 * a missing line or a circle. A FormTable built in another way has to keep the same rules.
 */
#include "rules/euer_form.h"

#include <functional>
#include <set>

#include "base/cp437.h"
#include "base/text.h"
#include "rules/table_text.h"

namespace vx::rules {
namespace {

// Digits only, without sign or blank. The limit of four digits also keeps std::stoi from throwing
// on a number too large for an int.
std::optional<int> Number(std::string_view s) {
  if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoi(std::string(s));
}

std::optional<FormKind> KindOf(std::string_view s) {
  if (s == "+") return FormKind::plus;
  if (s == "-") return FormKind::minus;
  if (s == "0") return FormKind::memo;
  if (s == "=") return FormKind::sum;
  // Accepts the sign as written in this source and as the single byte F1 it has in cp437.
  if (s == "±" || s == "\xF1") return FormKind::either;
  return std::nullopt;
}

Status Bad(int text_line, std::string_view what) {
  return Status::Invalid("Formulartabelle, Zeile " + std::to_string(text_line) + ": " +
                         std::string(what));
}

// Every formula names lines that exist, and no line depends on itself.
Status CheckFormulas(const FormTable& t) {
  for (const FormRow& r : t.rows) {
    if (r.kind == FormKind::sum && r.formula.empty()) {
      return Status::Invalid("Formulartabelle " + std::to_string(t.year) + ": Summe in Zeile " +
                             std::to_string(r.line) + " ohne Formel");
    }
    for (const FormTerm& term : r.formula) {
      if (t.ValueRow(term.line) == nullptr) {
        return Status::Invalid("Formulartabelle " + std::to_string(t.year) + ": Zeile " +
                               std::to_string(r.line) + " nennt die fehlende Zeile " +
                               std::to_string(term.line));
      }
    }
  }
  std::set<int> done, busy;
  std::function<bool(int)> acyclic = [&](int line) {
    if (done.count(line)) return true;
    if (!busy.insert(line).second) return false;
    // ValueRow cannot give nullptr here, because the loop above has already refused every formula
    // that names a missing line. The two checks must stay in this order.
    for (const FormTerm& term : t.ValueRow(line)->formula) {
      if (!acyclic(term.line)) return false;
    }
    busy.erase(line);
    done.insert(line);
    return true;
  };
  for (const FormRow& r : t.rows) {
    if (!acyclic(r.line)) {
      return Status::Invalid("Formulartabelle " + std::to_string(t.year) +
                             ": Zeile " + std::to_string(r.line) + Dos(" hängt von sich selbst ab"));
    }
  }
  return Status::Ok();
}

}  // namespace

std::optional<std::vector<FormTerm>> ParseFormula(std::string_view f) {
  std::vector<FormTerm> terms;
  size_t i = 0;
  while (i < f.size()) {
    FormTerm t;
    if (f[i] == '+' || f[i] == '-') {
      t.negative = f[i] == '-';
      ++i;
    } else if (!terms.empty()) {
      return std::nullopt;
    }
    // A sign at the end, as in "Z12+", is refused here.
    if (i >= f.size() || (f[i] != 'Z' && f[i] != 'z')) return std::nullopt;
    size_t end = f.find_first_of("+-", i + 1);
    // The number reaches to the next sign or the end of the text. In "Z12-Z14" the sign is at
    // index 3, so "12" is read and the next round begins at the minus. A blank inside, as in "Z12
    // + Z14", makes Number refuse the term.
    std::optional<int> line = Number(f.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
    if (!line) return std::nullopt;
    t.line = *line;
    terms.push_back(t);
    i = end == std::string_view::npos ? f.size() : end;
  }
  return terms;
}

// The first row that is not a memo row wins, wherever it stands; a memo row is returned only when
// the line has no other.
const FormRow* FormTable::ValueRow(int line) const {
  const FormRow* found = nullptr;
  for (const FormRow& r : rows) {
    if (r.line != line) continue;
    if (r.kind != FormKind::memo) return &r;
    found = &r;
  }
  return found;
}

// An empty `kz` finds the first row without a Kennzahl, if there is one, and not nullptr.
const FormRow* FormTable::FindKz(std::string_view kz) const {
  for (const FormRow& r : rows) {
    if (r.kz == kz) return &r;
  }
  return nullptr;
}

Result<FormTable> ParseFormTable(std::string_view text) {
  FormTable t;
  for (const TextRow& row : TableRows(text)) {
    const int n = row.number;
    std::string_view line = row.line;
    // Handled before the cells are counted, since this line does not have the five columns of a
    // form row. If it occurs twice, the later year holds.
    if (line.starts_with("jahr ")) {
      std::optional<int> year = Number(Trim(line.substr(5)));
      if (!year) return Bad(n, "kein Jahr");
      t.year = *year;
      continue;
    }
    const std::vector<std::string_view>& f = row.cells;
    if (f.size() != 5) return Bad(n, Dos("fünf Spalten erwartet"));
    FormRow r;
    std::optional<int> number = Number(f[0]);
    std::optional<FormKind> kind = KindOf(f[2]);
    std::optional<std::vector<FormTerm>> formula = ParseFormula(f[4]);
    if (!number) return Bad(n, "keine Zeilennummer");
    if (!kind) return Bad(n, "unbekannte Art " + std::string(f[2]));
    if (!formula) return Bad(n, "unlesbare Formel " + std::string(f[4]));
    r.line = *number;
    r.kz = std::string(f[1]);
    r.kind = *kind;
    r.label = cp437::FromUtf8(f[3]);
    r.formula = std::move(*formula);
    t.rows.push_back(std::move(r));
  }
  if (t.year == 0) return Status::Invalid("Formulartabelle ohne Angabe \"jahr\"");
  // Possible only after the last row, because a formula may name lines further down the table.
  VX_RETURN_IF_ERROR(CheckFormulas(t));
  return t;
}

FormValues ComputeForm(const FormTable& form, const std::map<std::string, Money>& by_kz,
                       const std::map<int, Money>& by_line) {
  FormValues v;
  // A formula takes precedence over an amount given for the row in `by_kz` or `by_line`. A plus or
  // minus kind is not applied to the amount; the sign in a sum comes from the formula alone, so
  // 100 and 30 under Z12-Z15 give 70.
  std::function<Money(const FormRow&)> value = [&](const FormRow& r) -> Money {
    if (!r.formula.empty()) {
      Money sum;
      for (const FormTerm& term : r.formula) {
        auto known = v.line.find(term.line);
        // Lines further up are already stored; one further down is computed on the spot, so
        // formulas may point either way.
        Money m = known != v.line.end() ? known->second : value(*form.ValueRow(term.line));
        sum += term.negative ? -m : m;
      }
      return sum;
    }
    if (!r.kz.empty()) {
      auto k = by_kz.find(r.kz);
      return k == by_kz.end() ? Money() : k->second;
    }
    auto l = by_line.find(r.line);
    return l == by_line.end() ? Money() : l->second;
  };
  for (const FormRow& r : form.rows) {
    Money m = value(r);
    if (!r.kz.empty()) v.kz[r.kz] = m;
    // Compares addresses, so of two rows with the same line number only the one carrying the value
    // is stored under the line. The memo row's amount goes to `kz` alone.
    if (form.ValueRow(r.line) == &r) v.line[r.line] = m;
  }
  return v;
}

}  // namespace vx::rules
