/*
 * Works out the Anlage AVEÜR of a year from the asset register and shows it, prints it or feeds it
 * to the Anlage EÜR. Screen and printer go through LoadAveur, the EÜR through EuerFeedOfYear; both
 * read the register and leave the form table, the asset groups and the figures to Compute. A
 * failure there becomes a warning on the screen and an empty result, which is what callers have to
 * test for.
 */
#include "reports/ui/aveuer.h"

#include <algorithm>
#include <charconv>

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "reports/ui/form_screen.h"
#include "reports/ui/report_support.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::reports::ui {
namespace {

// The problems, each wrapped to the window.
std::vector<std::string> ProblemLines(const AveurOfYear& a) {
  std::vector<std::string> lines;
  for (const std::string& p : a.figures.problems) {
    for (const std::string& l : Wrap(p, 62)) lines.push_back(l);
  }
  return lines;
}

// The group a Kennzahl belongs to (b+0 .. b+6 of its base); nullptr for the
// pools and sums.
const rules::AveurGroup* GroupOfKz(const rules::AveurTable& t, std::string_view kz) {
  if (kz.size() != 6) return nullptr;
  for (const rules::AveurGroup& g : t.groups) {
    // The first three characters only narrow the search; if no quantity of this group fits, the
    // next group is tried.
    if (g.kz.substr(0, 3) != kz.substr(0, 3)) continue;
    // `end` is itself one of the quantities and not a mark behind the last, hence the `<=`.
    for (int q = 0; q <= static_cast<int>(rules::Quantity::end); ++q) {
      if (rules::QuantityKz(g.kz, static_cast<rules::Quantity>(q)) == kz) return &g;
    }
  }
  return nullptr;
}

// Return on a line of a group: its movement in the year.
void Movement(ReportContext& c, const AveurOfYear& a, const rules::FormRow& r) {
  const rules::AveurGroup* g = GroupOfKz(a.table, r.kz);
  if (g == nullptr) {
    screen::Warnung(c.s, Dos("Zeile ") + std::to_string(r.line) + Dos(" gehört zu keiner Gruppe"),
                    Dos("des Anlagevermögens (Sammelposten oder Summe)"));
    return;
  }
  const auto found = a.figures.groups.find(g->kz);
  // A group without an entry in the figures shows zeros.
  const rules::AveurMovement m = found == a.figures.groups.end() ? rules::AveurMovement{}
                                                                 : found->second;
  auto line = [](std::string_view label, Money v) {
    // Dos has to come before PadRight, so that an umlaut counts as one byte: "+ Zugänge" has 9
    // bytes then, but 10 in UTF-8, and the amounts would shift.
    return PadRight(Dos(label), 50) + rules::Amount13(v);
  };
  // The rows read as a sum, but the last value comes from the figures and is not added up here. A
  // desk bought for 2000.00 with 400.00 special and 200.00 regular depreciation reads 0 + 2000 -
  // 400 - 200 - 0 = 1400.00. The cost below stands outside that sum.
  const std::vector<std::string> lines = {
      line("  Buchwert zu Beginn des Jahres", m.start),
      line("+ Zugänge", m.additions),
      line("- Sonderabschreibungen", m.special),
      line("- AfA", m.depreciation),
      line("- Abgänge (Restbuchwert)", m.disposals),
      PadRight("", 50) + std::string(13, '-'),
      line("= Buchwert am Ende des Jahres", m.end),
      "",
      line("  AK/HK der Anlagen am Ende des Jahres", m.cost),
  };
  ListWindow(c, Cut(g->name, 60), lines);
}

// The working year, 0 when none is chosen.
int WorkingYear(ReportContext& c) {
  int year = 0;
  std::string_view jahr = Trim(c.g.kal_jahr);
  auto [end, ec] = std::from_chars(jahr.data(), jahr.data() + jahr.size(), year);
  // The whole text must be a number from 1900 up: "2026" gives 2026, while an empty field, "2026a"
  // and "26" give 0.
  if (ec != std::errc() || end != jahr.data() + jahr.size() || year < 1900) return 0;
  return year;
}

// The AVEÜR from the register read for it.
Result<AveurOfYear> Compute(ReportContext& c, const std::vector<rules::ChartAccount>& chart,
                            int year, const YearRegister& reg) {
  // The first step that fails passes its status on, and its message ends up in the caller's
  // warning.
  Result<rules::AveurTable> table = LoadAveurTable(c.session.fs(), c.forms_dir, year);
  if (!table.ok()) return table.status();
  Result<std::vector<rules::AccountRange>> groups = LoadAssetGroups(c.session.fs(), c.forms_dir);
  if (!groups.ok()) return groups.status();
  return ComputeAveurOfYear(std::move(*table), *groups, reg, year);
}

}  // namespace

FormView AveurView(const AveurOfYear& a) {
  // Static, so the name stays valid after the return even if the view only refers to it.
  static const std::string name = Dos("Anlage AVEÜR");
  return {.name = name, .file = "AVEUR", .year = a.year, .form = a.table.form,
          .values = a.figures.values};
}

std::optional<AveurOfYear> LoadAveur(ReportContext& c,
                                     const std::vector<rules::ChartAccount>& chart, int year) {
  const std::string fehlt = Dos("Anlage AVEÜR nicht möglich:");
  // Year and forms directory are checked before the register is read, so a missing one is named as
  // the cause and no table is opened for nothing.
  if (year == 0) {
    screen::Warnung(c.s, fehlt, Dos("Kein Wirtschaftsjahr gewählt"));
    return std::nullopt;
  }
  if (c.forms_dir.empty()) {
    screen::Warnung(c.s, fehlt, Dos("Die Vordrucke (templates/forms) wurden nicht gefunden"));
    return std::nullopt;
  }
  Result<YearRegister> reg = ReadYearRegister(c.session, c.dirs, chart, c.g.nummer.v_konto, year,
                                              c.g.s_netz);
  if (!reg.ok()) {
    screen::Warnung(c.s, std::vector<std::string>{fehlt, reg.status().message()});
    return std::nullopt;
  }
  Result<AveurOfYear> a = Compute(c, chart, year, *reg);
  if (!a.ok()) {
    screen::Warnung(c.s, std::vector<std::string>{fehlt, a.status().message()});
    return std::nullopt;
  }
  return std::move(*a);
}

std::optional<rules::RegisterFeed> EuerFeedOfYear(ReportContext& c,
                                                  const std::vector<rules::ChartAccount>& chart,
                                                  int year) {
  Result<YearRegister> reg = ReadYearRegister(c.session, c.dirs, chart, c.g.nummer.v_konto, year,
                                              c.g.s_netz);
  // An empty register gives an empty AVEÜR without loading the forms, so a year without a form
  // table causes no warning here when there are no assets.
  Result<AveurOfYear> a = reg.ok() ? (reg->empty() ? Result<AveurOfYear>(AveurOfYear{})
                                                   : Compute(c, chart, year, *reg))
                                   : Result<AveurOfYear>(reg.status());
  if (!a.ok()) {
    screen::Warnung(c.s, std::vector<std::string>{
                             Dos("Das Anlagenverzeichnis ist nicht lesbar, die Anlage EÜR nimmt "
                                 "die Abschreibungen laut Konten:"),
                             a.status().message()});
    return std::nullopt;
  }
  return EuerFeed(*a, chart, c.g.nummer.anlage_kto);
}

// False only when the user leaves the list with Esc. Without a feed or without differences no
// window opens and the answer is true.
bool RegisterNotice(ReportContext& c, const EuerOfYear& e) {
  if (!e.feed) return true;
  std::vector<std::string> lines;
  for (const std::string& m : rules::RegisterDifferences(e.figures.inputs, *e.feed)) {
    for (const std::string& l : Wrap(m, 62)) lines.push_back(l);
  }
  return lines.empty() ||
         ListWindow(c, Dos("Anlagenverzeichnis und Konten weichen ab"), lines) != screen::K_ESC;
}

void AktAveur(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 24, Dos("Anlage AVEÜR ") + std::string(Trim(c.g.kal_jahr)));
  std::optional<AveurOfYear> a = LoadAveur(c, Chart(c, "AKT_AVEUR"), WorkingYear(c));
  if (!a) return;
  // Esc in the list of problems ends the procedure; another key goes on to the form.
  if (!a->figures.problems.empty() &&
      ListWindow(c, Dos("Hinweise zur Anlage AVEÜR"), ProblemLines(*a)) == screen::K_ESC) {
    return;
  }
  // Return uses the cursor as an index into the rows, and an empty form has no row 0.
  if (a->table.form.rows.empty()) return;
  const FormView view = AveurView(*a);
  const std::string hint = Dos("<ESC>=Ende  <RETURN>=Gruppe  <F2>=Kennzahlen-Liste");
  // Declared outside the loop so that the position in the form survives the movement window and
  // the saving of the list.
  int cursor = 0, top = 0;
  for (;;) {
    const int key = FormKey(c, view, hint, cursor, top);
    if (key == screen::K_ESC) return;
    if (key == screen::K_RETURN) {
      Movement(c, *a, a->table.form.rows[static_cast<size_t>(cursor)]);
    } else if (key == screen::K_F2) {
      SaveKennzahlList(c, view);
    }
  }
}

// The problems go to the print together with the form, as PaktAveur opens no window for them.
bool PrintAveur(print::PrintContext& ctx, const AveurOfYear& a) {
  return PrintForm(ctx, AveurView(a), a.figures.problems);
}

void PaktAveur(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24, Dos("Anlage AVEÜR -> Drucker"));
  std::optional<AveurOfYear> a = LoadAveur(c, Chart(c, "PAKT_AVEUR"), WorkingYear(c));
  if (!a) return;
  screen::Nachricht(c.s, 1, Dos("Ausdruck läuft - Bitte warten"));
  PrintAveur(c.print, *a);
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
