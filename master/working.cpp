/*
 * Finds a client's year records by walking that client's stretch of the year table, and copies
 * client, year and chart values into the shared globals. Both lookups use the same walk, which
 * puts order and record pointer back, so callers can use them in the middle of a scan of their
 * own. The refusal check joins such a lookup with a look at the year directory. The date decision
 * works on plain values and changes nothing; its caller applies the result.
 */
#include "master/working.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "data/paths.h"
#include "master/client_fields.h"
#include "master/year.h"

namespace vx::master {
namespace {

namespace j = data::jahrgang;

YearRecord ReadYear(data::WorkArea& a) {
  return {Trimmed(a, j::kNummer), Trimmed(a, j::kJahr), Trimmed(a, j::kRahmen), a.RecNo()};
}

// Calls `each` for every visible record of client `nummer` (order 1 from
// its first record) until it returns false; order and pointer restored.
template <typename F>
void ForClient(data::WorkArea& a, std::string_view nummer, F each) {
  const uint32_t back = a.RecNo();
  const int order = a.order_number();
  Check(a.SetOrder(1), j::kFile, "WAEHLEN");
  // The key keeps the width of two characters: a client "7" is sought as "7 ", not as "07".
  Check(a.Seek(expr::Value::Char(PadRight(Trim(nummer), 2))), j::kFile, "WAEHLEN");
  // The seek tells only whether the client has a first record; every skip
  // clears FOUND(), so the walk goes on while the records are the client's.
  if (a.Found()) {
    for (; !a.Eof() && Trimmed(a, j::kNummer) == Trim(nummer);
         Check(a.Skip(1), j::kFile, "WAEHLEN")) {
      if (!each(ReadYear(a))) break;
    }
  }
  // The order goes back before the pointer, so the last step settles which record the caller
  // finds.
  Check(a.SetOrder(order), j::kFile, "WAEHLEN");
  Check(a.Goto(back), j::kFile, "WAEHLEN");
}

}  // namespace

std::optional<YearRecord> FindYear(data::WorkArea& jahrgang, std::string_view nummer,
                                   std::string_view jahr) {
  std::optional<YearRecord> found;
  ForClient(jahrgang, nummer, [&](const YearRecord& y) {
    // The first match ends the walk; of two records for one year the earlier in order 1 is
    // returned.
    if (y.jahr == Trim(jahr)) found = y;
    return !found;
  });
  return found;
}

std::vector<YearRecord> YearsOf(data::WorkArea& jahrgang, std::string_view nummer) {
  std::vector<YearRecord> years;
  ForClient(jahrgang, nummer, [&](const YearRecord& y) {
    if (!y.jahr.empty()) years.push_back(y);
    return true;
  });
  // Comparing as text gives the order of the numbers because the years have four digits.
  std::sort(years.begin(), years.end(),
            [](const YearRecord& a, const YearRecord& b) { return a.jahr < b.jahr; });
  return years;
}

std::string NewYearRefusal(data::WorkArea& jahrgang, data::Dirs& dirs, std::string_view nummer,
                           std::string_view jahr) {
  const std::string y(Trim(jahr));
  if (FindYear(jahrgang, nummer, y)) return "Der Jahrgang " + y + " ist bereits vorhanden.";
  Result<std::string> dir = YearDirPath(dirs, nummer, y);
  // A client or year that gives no path is not refused here; MakeYearDir returns that error on
  // creation.
  if (dir.ok() && HoldsYearFiles(dirs.fs(), *dir)) {
    return "Das Verzeichnis " + data::YearDirRelative(Trim(nummer), y).string() +
           Dos(" enthält schon Jahrgangsdateien.");
  }
  return "";
}

void TakeClient(app::Globals& g, const Client& c) {
  // NEU_DATUM must be set before the call. MJAHR and the chart keep their old values until
  // TakeYear runs.
  g.kal_jahr = std::to_string(g.neu_datum.year());
  g.mnummer = c.nummer;
  g.mname = c.name;
  g.mstrasse = c.strasse;
  g.mplz = c.plz;
  g.mort = c.ort;
}

void SetChart(app::Globals& g, std::string_view chart) {
  g.mrahmen = std::string(Trim(chart));
  std::array<std::string, 4> files = data::ChartIndexFiles(g.mrahmen);
  g.nr1_dat = files[0];
  g.ko1_dat = files[1];
  g.ar1_dat = files[2];
  g.be1_dat = files[3];
}

void TakeYear(app::Globals& g, const YearRecord& y) {
  g.mnummer = y.nummer;
  g.mjahr = y.jahr;
  SetChart(g, y.rahmen);
}

void ResetClient(app::Globals& g) {
  // Blanks of full width stand for "none chosen"; name, address and chart names are left as they
  // were.
  g.mnummer = "  ";
  g.kal_jahr = "    ";
}

DateChange DecideDateChange(const DateChangeCase& c) {
  // An open year is tested first and outweighs the other flags. Going from 2026 to 2027 with that
  // year on record gives other_year when a year is open, but take_and_reset after the client
  // choice.
  if (c.year_open) {
    return c.new_year == c.working_year ? DateChange::take : DateChange::other_year;
  }
  if (!c.p_zeigeobe) return c.year_exists ? DateChange::take_and_reset : DateChange::not_created;
  if (c.client_chosen && c.new_year != c.working_year) return DateChange::take_and_reset;
  return DateChange::take;
}

}  // namespace vx::master
