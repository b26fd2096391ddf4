/*
 * Makes the Anlage EÜR of the working year and offers it for viewing, for printing and for
 * assigning an account to a line. These three dialogs start with LoadEuer, which reads the form
 * table, the chart, the assignment and the asset register's part and computes the figures from
 * them; on failure it has already shown a warning, so the callers just return. The loaded
 * EuerOfYear stays unchanged while a dialog runs, and the view handed to the form pages is built
 * from it. A new assignment is stored and shows in the figures with the next load.
 */
#include "reports/ui/euer.h"

#include <algorithm>
#include <charconv>

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "reports/ui/aveuer.h"
#include "reports/ui/euer_bookings.h"
#include "reports/ui/form_screen.h"
#include "reports/ui/report_support.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::reports::ui {
namespace {

// F3: the profit on the form against the statement's result, the
// difference by its causes.
void Abgleich(ReportContext& c, const EuerOfYear& e) {
  // The register's part is optional; a null pointer tells Reconcile that there is none. Below,
  // cutting each cause to 49 characters and padding it to 50 keeps one blank before the amount.
  rules::Reconciliation r =
      rules::Reconcile(e.figures.form, e.chart, e.assignment, e.feed ? &*e.feed : nullptr);
  std::vector<std::string> lines = {
      PadRight(Dos("Gewinn nach Umsatzsteuer (Überschuß-Rechnung)"), 50) + rules::Amount13(r.statement),
      PadRight(Dos("Gewinn laut Anlage EÜR (Kennzahl 219)"), 50) + rules::Amount13(r.form),
      ""};
  for (const rules::Difference& d : r.causes) {
    lines.push_back(PadRight(Cut(d.cause, 49), 50) + rules::Amount13(d.amount));
    std::string accounts = "  Konten:";
    for (const std::string& k : d.accounts) accounts += " " + k;
    lines.push_back(Cut(accounts, 64));
  }
  if (!r.rest.IsZero()) lines.push_back(PadRight("Ohne erkannte Ursache", 50) + rules::Amount13(r.rest));
  // Agreement is stated only without causes and without a rest; the notes below are listed in
  // either case.
  if (r.causes.empty() && r.rest.IsZero()) lines.push_back(Dos("Beide Ergebnisse stimmen überein."));
  for (const rules::Difference& d : r.notes) {
    lines.push_back(PadRight(Cut(d.cause, 49), 50) + rules::Amount13(d.amount));
  }
  ListWindow(c, Dos("Abgleich mit der Überschuß-Rechnung"), lines);
}

// Before the form: the accounts with postings but without a line, then the
// register's differences from the accounts. False when the user ends there
// with Esc.
bool Notices(ReportContext& c, const EuerOfYear& e) {
  // Esc at the first list skips the register's notice as well and makes the caller give up the
  // form.
  if (!e.figures.inputs.unassigned.empty()) {
    std::vector<std::string> lines;
    for (const std::string& k : e.figures.inputs.unassigned) lines.push_back(rules::UnassignedText(k));
    if (ListWindow(c, Dos("Konten ohne Zeile der Anlage EÜR"), lines) == screen::K_ESC) return false;
  }
  return RegisterNotice(c, e);
}

}  // namespace

FormView EuerView(const EuerFigures& f, int year) {
  // Static, so the text outlives the returned view.
  static const std::string name = Dos("Anlage EÜR");
  return {.name = name, .file = "EUER", .year = year, .form = f.form, .values = f.values};
}

std::optional<EuerOfYear> LoadEuer(ReportContext& c, std::string_view procedure) {
  const std::string fehlt = Dos("Anlage EÜR nicht möglich:");
  EuerOfYear e;
  std::string_view jahr = Trim(c.g.kal_jahr);
  auto [end, ec] = std::from_chars(jahr.data(), jahr.data() + jahr.size(), e.year);
  // The whole trimmed text has to be a number from 1900 on: "2026" passes, "26" is too small,
  // "2026a" leaves a rest and an empty year fails in from_chars.
  if (ec != std::errc() || end != jahr.data() + jahr.size() || e.year < 1900) {
    screen::Warnung(c.s, fehlt, Dos("Kein Wirtschaftsjahr gewählt"));
    return std::nullopt;
  }
  if (c.forms_dir.empty()) {
    screen::Warnung(c.s, fehlt, Dos("Die Vordrucke (templates/forms) wurden nicht gefunden"));
    return std::nullopt;
  }
  Result<rules::FormTable> form = LoadForm(c.session.fs(), c.forms_dir, e.year);
  if (!form.ok()) {
    screen::Warnung(c.s, fehlt, form.status().message());
    return std::nullopt;
  }
  Result<std::vector<rules::AccountRange>> defaults = LoadDefaults(c.session.fs(), c.forms_dir);
  if (!defaults.ok()) {
    screen::Warnung(c.s, fehlt, defaults.status().message());
    return std::nullopt;
  }
  e.chart = Chart(c, procedure);
  Result<std::map<std::string, std::string>> assignment =
      YearAssignment(c.session, c.dirs, e.chart, *defaults);
  if (!assignment.ok()) {
    screen::Warnung(c.s, fehlt, assignment.status().message());
    return std::nullopt;
  }
  e.assignment = *assignment;
  // The register's part comes before the figures, which take it in. The form table is moved into
  // ComputeEuer and must not be used after that.
  e.feed = EuerFeedOfYear(c, e.chart, e.year);
  e.figures = ComputeEuer(std::move(*form), e.chart, e.assignment, e.feed ? &*e.feed : nullptr);
  return e;
}

void AktEuer(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 24, Dos("Anlage EÜR ") + std::string(Trim(c.g.kal_jahr)));
  std::optional<EuerOfYear> e = LoadEuer(c, "AKT_EUER");
  if (!e) return;
  if (!Notices(c, *e)) return;
  // The cursor indexes the rows, so a form without rows ends here.
  if (e->figures.form.rows.empty()) return;
  const FormView view = EuerView(e->figures, e->year);
  const std::string hint = Dos("<ESC>=Ende  <RETURN>=Konten  <F2>=Kennzahlen-Liste  <F3>=Abgleich");
  // Kept outside the loop so that page and line are the same again after the accounts, the list or
  // the reconciliation.
  int cursor = 0, top = 0;
  for (;;) {
    const int key = FormKey(c, view, hint, cursor, top);
    if (key == screen::K_ESC) return;
    if (key == screen::K_RETURN) {
      LineAccounts(c, *e, e->figures.form.rows[static_cast<size_t>(cursor)]);
    } else if (key == screen::K_F3) {
      Abgleich(c, *e);
    } else if (key == screen::K_F2) {
      SaveKennzahlList(c, view);
    }
  }
}

void EuerZeile(ReportContext& c, std::string_view kontonr_in) {
  const std::string kontonr(Trim(kontonr_in));
  std::optional<EuerOfYear> e = LoadEuer(c, "EUER_ZEILE");
  if (!e) return;
  const rules::ChartAccount* account = nullptr;
  for (const rules::ChartAccount& a : e->chart) {
    if (Trim(a.kontonr) == kontonr) account = &a;
  }
  if (account == nullptr) {
    screen::Warnung(c.s, "Konto " + kontonr, Dos("ist im Kontenrahmen des Jahres nicht vorhanden"));
    return;
  }
  // The two tax accounts are recognised by their record number in the chart, whatever account
  // number they carry, and have fixed lines: record 1 belongs to 25.185, record 2 to 20.140.
  if (account->recno <= 2) {
    screen::Warnung(c.s, "Konto " + kontonr + Dos(" gehört immer zur Kennzahl ") +
                             (account->recno == 1 ? "25.185" : "20.140"),
                    Dos("Die Zuordnung ist nicht änderbar"));
    return;
  }
  if (account->art != 'E' && account->art != 'A') {
    screen::Warnung(c.s, "Konto " + kontonr + Dos(" ist kein Einnahme- oder Ausgabekonto"),
                    Dos("und gehört zu keiner Zeile der Anlage EÜR"));
    return;
  }
  const std::vector<rules::FormRow>& rows = e->figures.form.rows;
  if (rows.empty()) return;  // a form without lines has none to choose
  const int count = static_cast<int>(rows.size());
  const FormView view = EuerView(e->figures, e->year);
  int cursor = 0, top = 0;
  // Looks up the line the account counts in now and starts the cursor there; an account without a
  // line leaves it on the first row.
  for (const auto& [kz, accounts] : e->figures.inputs.accounts_of) {
    if (std::find(accounts.begin(), accounts.end(), kontonr) == accounts.end()) continue;
    for (int i = 0; i < count; ++i) {
      if (rows[static_cast<size_t>(i)].kz == kz) cursor = i;
    }
  }
  const screen::SavedRegion saved = screen::Menusave(c.s);
  for (;;) {
    const int key = FormKey(
        c, view,
        "Konto " + kontonr + Dos(": <RETURN>=Zeile zuordnen  <ENTF>=keine Zeile  <ESC>=Abbruch"),
        cursor, top);
    if (key == screen::K_ESC) break;
    if (key != screen::K_RETURN && key != screen::K_DEL) continue;
    const rules::FormRow& r = rows[static_cast<size_t>(cursor)];
    // Only Return needs a row with its own Kennzahl; Del works on any row, since it stores "-"
    // whatever row the cursor is on.
    if (key == screen::K_RETURN && (r.kz.empty() || r.kind == rules::FormKind::sum)) {
      screen::Warnung(c.s, Dos("Zeile ") + std::to_string(r.line) + Dos(" hat keine eigene Kennzahl"),
                      Dos("Bitte eine Zeile mit Kennzahl wählen"));
      continue;
    }
    const std::string kz = key == screen::K_DEL ? "-" : r.kz;
    // A failed save keeps the dialog open, so the user can try again or leave with Esc.
    Status s = SetAssignment(c.session, c.dirs, kontonr, kz, e->figures.form);
    if (!s.ok()) {
      screen::Warnung(c.s, Dos("Zuordnung nicht gespeichert:"), s.message());
      continue;
    }
    screen::Menurest(c.s, saved);
    screen::Nachricht(c.s, 1,
                      kz == "-" ? "Konto " + kontonr + Dos(" gehört zu keiner Zeile der Anlage EÜR")
                                : "Konto " + kontonr + Dos(" gehört zu Zeile ") +
                                      std::to_string(r.line) + " (" + kz + ")");
    return;
  }
  screen::Menurest(c.s, saved);
}

bool PrintEuer(print::PrintContext& ctx, const EuerFigures& f, int year) {
  return PrintForm(ctx, EuerView(f, year), {});
}

void PaktEuer(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24, Dos("Anlage EÜR -> Drucker"));
  std::optional<EuerOfYear> e = LoadEuer(c, "PAKT_EUER");
  if (!e) return;
  if (!Notices(c, *e)) return;
  screen::Nachricht(c.s, 1, Dos("Ausdruck läuft - Bitte warten"));
  PrintEuer(c.print, e->figures, e->year);
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
