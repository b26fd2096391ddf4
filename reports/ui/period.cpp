/*
 * Lets the user pick a month or a quarter, stores the choice in the globals, and later turns that
 * stored value, passed as a procedure argument, into a Period. Esc in the month menu leaves an
 * empty date, which PeriodOfArgument rejects, so the report that follows does nothing.
 */
#include "reports/ui/period.h"

#include <charconv>

#include "base/cp437.h"
#include "base/text.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::reports::ui {
namespace {

// In calendar order, as the menu result is used as the month number. The letter after # differs in
// all twelve entries.
const char* const kMonths[] = {"#Januar", "#Februar", "#März",    "A#pril",
                               "Ma#i",    "Ju#ni",    "Ju#li",    "Au#gust",
                               "S#eptember", "#Oktober", "No#vember", "#Dezember"};

void Prelude(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_menudunk);
  c.s.Frame({8, 3, 17, 33}, screen::BoxStyle::single);
  screen::Nachricht(c.s, 1, "<PFEILTASTEN>=Auswahl  <RETURN>= Abschluss  <ESC>=Abbruch");
}

}  // namespace

void CallByName(ReportContext& c, std::string_view name) {
  if (c.registry == nullptr || !c.registry->Contains(name)) return;
  c.registry->Call(name, {}, c.session.scope());
}

void Mandohne(ReportContext& c) {
  if (c.mandohne) c.mandohne();
}

void MandLeer(ReportContext& c) { screen::MandLeer(c.s); }

// The whole trimmed text must be a number from 1 to 9999; "2026x" or "0" falls back to the working
// date, and an empty working date to today.
int FiscalYear(const app::Globals& g) {
  std::string_view y = Trim(g.kal_jahr);
  int year = 0;
  auto [p, ec] = std::from_chars(y.data(), y.data() + y.size(), year);
  if (ec == std::errc() && p == y.data() + y.size() && year >= 1 && year <= 9999) return year;
  return g.kbr_dat.empty() ? Date::Today().year() : g.kbr_dat.year();
}

void MonatWahl(ReportContext& c) {
  Prelude(c);
  screen::MenuEntries entries;
  for (const char* m : kMonths) entries.push_back(Dos(m));
  int n = screen::Auswahl(c.s, entries, false, 8, 37);
  c.g.wahl_datum = n == 0 ? Date() : Date::Ymd(FiscalYear(c.g), n, 1);
}

void QuartalWa(ReportContext& c) {
  Prelude(c);
  screen::MenuEntries entries = {"#1. Quartal", "-", "#2. Quartal", "-", "#3. Quartal", "-",
                                 "#4. Quartal", "-", "#Jahresauswertung"};
  int n = screen::Auswahl(c.s, entries, false, 10, 37);
  if (n == 0) return;
  // The separators count as entries, so the choices sit at 1, 3, 5, 7 and 9: 3 becomes quarter 2,
  // and 9 becomes 5, the year.
  c.g.quartal = (n + 1) / 2;
  c.s.SetColor(c.s.colors.f_menudunk);
  c.s.Frame({10, 37, 20, 56}, screen::BoxStyle::single);
  CallByName(c, "MONITOR");
}

std::optional<rules::Period> PeriodOfArgument(const expr::Value& v) {
  if (v.is_date() && !v.date().empty()) return rules::Period::Month(v.date().month());
  if (v.is_numeric()) {
    // Fractions are cut off, so 2.9 means quarter 2. The range is checked before the narrowing to
    // int.
    int64_t q = v.number().Truncated();
    if (q >= 1 && q <= 5) return rules::Period::OfQuartal(static_cast<int>(q));
  }
  return std::nullopt;
}

}  // namespace vx::reports::ui
