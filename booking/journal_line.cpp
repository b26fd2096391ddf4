/*
 * Turns the raw bytes of a journal record into the line the balance rules work on. JournalFieldsOf
 * finds the fields once per table; both ReadLine forms then decode record after record through
 * these views, the longer one also resolving the two accounts. The texts in the result point into
 * the record, so they hold only as long as its bytes do.
 */
#include "booking/journal_line.h"

#include <optional>

#include "base/text.h"
#include "data/files.h"
#include "rules/balance_rebuild.h"

namespace vx::booking {
namespace {

namespace bu = data::buchen;

// The tax code of a journal line: its whole number, 0 when there is none.
int TaxCode(std::string_view bytes) {
  if (bytes.size() == 2) {  // as the field is stored: "  ", " 1", "12"
    // A byte below '0', such as a blank, wraps round to a huge unsigned value, so the one test <=
    // 9 rejects bytes on both sides of the digits.
    const unsigned tens = static_cast<unsigned char>(bytes[0]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(bytes[1]) - unsigned{'0'};
    if (ones <= 9 && bytes[0] == ' ') return static_cast<int>(ones);
    if (ones <= 9 && tens <= 9) return static_cast<int>(tens * 10 + ones);
    if (bytes[0] == ' ' && bytes[1] == ' ') return 0;
  }
  int code = 0;
  bool digits = false;
  for (char c : bytes) {
    if (c >= '0' && c <= '9') {
      code = code * 10 + (c - '0');
      digits = true;
    } else if (c != ' ' || digits) {
      // "7 " ends up here: the blank after a digit hands the whole field to Money::Parse, which
      // gives 7.
      std::optional<Money> m = Money::Parse(bytes);
      return m ? static_cast<int>(m->Truncated()) : 0;
    }
  }
  return code;
}

}  // namespace

Result<JournalFields> JournalFieldsOf(const data::Table& t) {
  data::FieldLookup l(t);
  // The order must match the members of JournalFields: the three amounts share a type, so a swap
  // would still compile.
  JournalFields f{l.Text(bu::kKontonr),    l.Text(bu::kBeleg),     l.Text(bu::kText),
                  l.Text(bu::kSteuersatz), l.Text(bu::kGegen),     l.Day(bu::kDatum),
                  l.Number(bu::kBetrag),   l.Number(bu::kBetragN), l.Number(bu::kBetragS)};
  if (!l.status().ok()) return l.status();
  return f;
}

bool ReadLine(const JournalFields& f, const char* rec, rules::LineView* out) {
  // On false, `out` may be partly filled.
  if (!f.datum.Month(rec, &out->month)) return false;
  out->account = f.kontonr.Trimmed(rec);
  out->money_account = f.gegen.Trimmed(rec);
  out->main_line = !f.beleg.Blank(rec);
  out->opening_balance = out->main_line && rules::IsOpeningBalanceDocument(f.beleg.Raw(rec));
  out->opening_text = f.text.Holds(rec, bu::kOpeningBalanceText);
  out->tax_code = TaxCode(f.steuersatz.Raw(rec));
  return f.betrag.Read(rec, &out->gross) && f.betrag_s.Read(rec, &out->tax) &&
         f.betrag_n.Read(rec, &out->net);
}

bool ReadLine(const JournalFields& f, const char* rec, const rules::RebuildAccumulator& acc,
              rules::LineView* out, int* own, int* money) {
  if (!ReadLine(f, rec, out)) return false;
  *own = f.kontonr.Short() ? acc.FindWord(f.kontonr.Word(rec)) : acc.Find(out->account);
  *money = f.gegen.Short() ? acc.FindWord(f.gegen.Word(rec)) : acc.Find(out->money_account);
  return true;
}

}  // namespace vx::booking
