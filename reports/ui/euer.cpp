#include "reports/ui/euer.h"

#include <algorithm>
#include <charconv>

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "reports/ui/euer_bookings.h"
#include "reports/ui/aveuer.h"
#include "reports/ui/report_support.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::reports::ui {
namespace {

constexpr int kFirstRow = 10;  // the first form line on the screen
constexpr int kRows = 12;      // form lines per page
constexpr int kLabelWidth = 44;

std::string Cut(std::string_view s, size_t n) {
  return std::string(s.substr(0, std::min(s.size(), n)));
}
std::string Pad(std::string_view s, size_t n) {
  std::string out = Cut(s, n);
  out.resize(n, ' ');
  return out;
}
std::string PadLeft(std::string_view s, size_t n) {
  std::string out = Cut(s, n);
  return std::string(n - out.size(), ' ') + out;
}

bool IsSum(const rules::FormRow& r) { return r.kind == rules::FormKind::sum; }

// The amount column: empty for a line without an amount, a sum always.
std::string AmountText(const EuerFigures& f, const rules::FormRow& r) {
  Money m = RowAmount(f, r);
  if (m.IsZero() && !IsSum(r)) return std::string(13, ' ');
  return rules::Amount13(m);
}

// `text` in lines of at most `width` characters, broken between words (a
// word longer than a line is cut).
std::vector<std::string> Wrap(std::string_view text, size_t width) {
  std::vector<std::string> out;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view word = text.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
    while (word.size() > width) {
      out.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  if (!line.empty() || out.empty()) out.push_back(line);
  return out;
}

// "15  20.112  Umsatzsteuerpflichtige Betriebseinnahmen ...   1.234,56"
std::string LineText(const EuerFigures& f, const rules::FormRow& r) {
  return PadLeft(std::to_string(r.line), 3) + "  " + Pad(r.kz, 6) + "  " +
         Pad(r.label, kLabelWidth) + "  " + AmountText(f, r);
}

// One window listing `lines` (at most what fits; the rest counted), until a
// key. Returns the key.
int ListWindow(ReportContext& c, std::string_view title, const std::vector<std::string>& lines) {
  screen::Screen& s = c.s;
  screen::SavedRegion saved = screen::Menusave(s);
  constexpr int kMax = 12;
  const int shown = std::min<int>(kMax, static_cast<int>(lines.size()));
  const bool more = static_cast<int>(lines.size()) > shown;
  const int top = 8;
  const int bottom = top + shown + (more ? 1 : 0) + 2;
  screen::Window(s, false, top, 6, bottom, 73, title);
  s.Clear({top, 6, bottom - 1, 73});
  for (int i = 0; i < shown; ++i) s.Say(top + i, 8, Cut(lines[static_cast<size_t>(i)], 64));
  if (more) {
    s.Say(top + shown, 8,
          "... und " + std::to_string(lines.size() - static_cast<size_t>(shown)) + " weitere");
  }
  s.Say(bottom - 1, 8, Dos("Weiter mit beliebiger Taste, <ESC> = Abbruch"));
  int key = screen::Warte(s);
  screen::Menurest(s, saved);
  return key;
}

// F3: the profit on the form against the statement's result, the
// difference by its causes.
void Abgleich(ReportContext& c, const EuerOfYear& e) {
  rules::Reconciliation r =
      rules::Reconcile(e.figures.form, e.chart, e.assignment, e.feed ? &*e.feed : nullptr);
  std::vector<std::string> lines = {
      Pad(Dos("Gewinn nach Umsatzsteuer (Überschuß-Rechnung)"), 50) + rules::Amount13(r.statement),
      Pad(Dos("Gewinn laut Anlage EÜR (Kennzahl 219)"), 50) + rules::Amount13(r.form),
      ""};
  for (const rules::Difference& d : r.causes) {
    lines.push_back(Pad(Cut(d.cause, 49), 50) + rules::Amount13(d.amount));
    std::string accounts = "  Konten:";
    for (const std::string& k : d.accounts) accounts += " " + k;
    lines.push_back(Cut(accounts, 64));
  }
  if (!r.rest.IsZero()) lines.push_back(Pad("Ohne erkannte Ursache", 50) + rules::Amount13(r.rest));
  if (r.causes.empty() && r.rest.IsZero()) lines.push_back(Dos("Beide Ergebnisse stimmen überein."));
  for (const rules::Difference& d : r.notes) {
    lines.push_back(Pad(Cut(d.cause, 49), 50) + rules::Amount13(d.amount));
  }
  ListWindow(c, Dos("Abgleich mit der Überschuß-Rechnung"), lines);
}

void Page(ReportContext& c, const EuerOfYear& e, int top, int cursor) {
  screen::Screen& s = c.s;
  const std::vector<rules::FormRow>& rows = e.figures.form.rows;
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({7, 0, 23, 79});
  s.Say(7, 2, Dos("Anlage EÜR ") + std::to_string(e.year) +
                  (e.figures.form.year != e.year
                       ? Dos(" (Vordruck ") + std::to_string(e.figures.form.year) + ")"
                       : std::string()));
  s.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  s.SetColor(s.colors.f_hinterhe);
  s.Say(9, 2, "Zl.  Kz      Bezeichnung" + std::string(kLabelWidth - 9, ' ') + "       Betrag");
  for (int i = 0; i < kRows; ++i) {
    const int n = top + i;
    if (n >= static_cast<int>(rows.size())) break;
    const rules::FormRow& r = rows[static_cast<size_t>(n)];
    if (n == cursor) {
      s.SetColor(s.colors.f_menubalk);
    } else {
      s.SetColor(IsSum(r) ? s.colors.f_hinterhe : s.colors.f_hinterdu);
    }
    s.Say(kFirstRow + i, 1, " " + LineText(e.figures, r) + " ");
  }
  s.SetColor(s.colors.f_hinterdu);
  s.Say(kFirstRow + kRows, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  const rules::FormRow& at = rows[static_cast<size_t>(cursor)];
  s.Say(kFirstRow + kRows + 1, 2, Cut(at.label, 66));
  const std::string pos = std::to_string(cursor + 1) + "/" + std::to_string(rows.size());
  s.Say(kFirstRow + kRows + 1, 78 - static_cast<int>(pos.size()), pos);
}

// The cursor keys of the form's pages; false for any other key.
bool Move(int key, int& cursor, int& top, int count) {
  switch (key) {
    case screen::K_UP: cursor = std::max(0, cursor - 1); return true;
    case screen::K_DOWN: cursor = std::min(count - 1, cursor + 1); return true;
    case screen::K_PGUP:
      cursor = std::max(0, cursor - kRows);
      top = std::max(0, top - kRows);
      return true;
    case screen::K_PGDN:
      cursor = std::min(count - 1, cursor + kRows);
      top = std::min(std::max(0, count - kRows), top + kRows);
      return true;
    case screen::K_HOME: cursor = 0; return true;
    case screen::K_END: cursor = count - 1; return true;
    default: return false;
  }
}

}  // namespace

Money RowAmount(const EuerFigures& f, const rules::FormRow& row) {
  if (row.kind == rules::FormKind::memo) {
    auto v = f.values.kz.find(row.kz);
    return v == f.values.kz.end() ? Money() : v->second;
  }
  auto v = f.values.line.find(row.line);
  return v == f.values.line.end() ? Money() : v->second;
}

std::optional<EuerOfYear> LoadEuer(ReportContext& c, std::string_view procedure) {
  const std::string fehlt = Dos("Anlage EÜR nicht möglich:");
  EuerOfYear e;
  std::string_view jahr = Trim(c.g.kal_jahr);
  auto [end, ec] = std::from_chars(jahr.data(), jahr.data() + jahr.size(), e.year);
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
  e.feed = EuerFeedOfYear(c, e.chart, e.year);
  e.figures = ComputeEuer(std::move(*form), e.chart, e.assignment, e.feed ? &*e.feed : nullptr);
  return e;
}

Result<std::string> WriteKennzahlList(ReportContext& c, const EuerOfYear& e) {
  const std::string name = "EUER" + std::to_string(e.year) + ".CSV";
  Result<std::string> path = c.dirs.NewFile(name);
  if (!path.ok()) return path.status();
  Result<std::string> temp = c.dirs.NewFile("EUER" + std::to_string(e.year) + ".$$$");
  if (!temp.ok()) return temp.status();
  const std::string text = rules::KennzahlCsv(e.figures.form, e.figures.values);
  data::FileSystem& fs = c.session.fs();
  Status s = [&]() -> Status {
    Result<std::unique_ptr<data::File>> f = fs.Create(*temp);
    if (!f.ok()) return f.status();
    VX_RETURN_IF_ERROR((*f)->WriteAt(0, text.data(), text.size()));
    VX_RETURN_IF_ERROR((*f)->Sync());
    f->reset();
    return fs.Rename(*temp, *path);
  }();
  if (!s.ok()) {
    (void)fs.Remove(*temp);
    return Status::Io(name + Dos(" konnte nicht geschrieben werden: ") + s.message());
  }
  return c.dirs.current().empty() ? name : c.dirs.current() + "/" + name;
}

void AktEuer(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 24, Dos("Anlage EÜR ") + std::string(Trim(c.g.kal_jahr)));
  std::optional<EuerOfYear> e = LoadEuer(c, "AKT_EUER");
  if (!e) return;
  if (!e->figures.inputs.unassigned.empty()) {
    std::vector<std::string> lines;
    for (const std::string& k : e->figures.inputs.unassigned) lines.push_back(rules::UnassignedText(k));
    if (ListWindow(c, Dos("Konten ohne Zeile der Anlage EÜR"), lines) == screen::K_ESC) return;
  }
  if (!RegisterNotice(c, *e)) return;
  const int count = static_cast<int>(e->figures.form.rows.size());
  if (count == 0) return;
  int cursor = 0, top = 0;
  for (;;) {
    screen::Nachricht(c.s, 1,
                      Dos("<ESC>=Ende  <RETURN>=Konten  <F2>=Kennzahlen-Liste  <F3>=Abgleich"));
    top = std::clamp(top, std::max(0, cursor - kRows + 1), cursor);
    Page(c, *e, top, cursor);
    const int key = screen::Warte(c.s);
    if (key == screen::K_ESC) return;
    if (Move(key, cursor, top, count)) continue;
    if (key == screen::K_RETURN) {
      LineAccounts(c, *e, e->figures.form.rows[static_cast<size_t>(cursor)]);
    } else if (key == screen::K_F3) {
      Abgleich(c, *e);
    } else if (key == screen::K_F2) {
      Result<std::string> written = WriteKennzahlList(c, *e);
      if (!written.ok()) {
        screen::Warnung(c.s, Dos("Kennzahlen-Liste nicht geschrieben:"), written.status().message());
      } else {
        screen::Nachricht(c.s, 24, Dos("Kennzahlen-Liste gespeichert: ") + *written);
      }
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
  const int count = static_cast<int>(rows.size());
  int cursor = 0, top = 0;
  for (const auto& [kz, accounts] : e->figures.inputs.accounts_of) {
    if (std::find(accounts.begin(), accounts.end(), kontonr) == accounts.end()) continue;
    for (int i = 0; i < count; ++i) {
      if (rows[static_cast<size_t>(i)].kz == kz) cursor = i;
    }
  }
  const screen::SavedRegion saved = screen::Menusave(c.s);
  for (;;) {
    screen::Nachricht(c.s, 1, "Konto " + kontonr +
                                  Dos(": <RETURN>=Zeile zuordnen  <ENTF>=keine Zeile  <ESC>=Abbruch"));
    top = std::clamp(top, std::max(0, cursor - kRows + 1), cursor);
    Page(c, *e, top, cursor);
    const int key = screen::Warte(c.s);
    if (key == screen::K_ESC) break;
    if (Move(key, cursor, top, count)) continue;
    if (key != screen::K_RETURN && key != screen::K_DEL) continue;
    const rules::FormRow& r = rows[static_cast<size_t>(cursor)];
    if (key == screen::K_RETURN && (r.kz.empty() || IsSum(r))) {
      screen::Warnung(c.s, Dos("Zeile ") + std::to_string(r.line) + Dos(" hat keine eigene Kennzahl"),
                      Dos("Bitte eine Zeile mit Kennzahl wählen"));
      continue;
    }
    const std::string kz = key == screen::K_DEL ? "-" : r.kz;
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
  const std::string title = Dos("Anlage EÜR ");
  const std::string period = "--> Jahr: " + std::to_string(year) +
                             (f.form.year != year ? " (Vordruck " + std::to_string(f.form.year) + ")"
                                                  : std::string());
  print::Report r(ctx, {.title = title,
                        .period = period,
                        .headings =
                            [](print::Report& r) {
                              r.FettEin();
                              r.Say(6, r.L(),
                                    "Zl.  Kz      Bezeichnung" + std::string(kLabelWidth - 9, ' ') +
                                        "       Betrag");
                              r.FettAus();
                              return 7;
                            },
                        .wait_text = Dos("Druck Anlage EÜR ") + std::to_string(year) +
                                     Dos(" läuft ...")});
  if (!r.Open()) return false;
  // A long label goes on in the lines below, the amount in its first line.
  for (const rules::FormRow& row : f.form.rows) {
    std::vector<std::string> label = Wrap(row.label, kLabelWidth);
    rules::FormRow first = row;
    first.label = label[0];
    // A line of the form stays on one page with its label.
    const int k = static_cast<int>(label.size());
    while (k > 1 && r.x() + k > r.g().s_laenge && r.x() < r.g().s_laenge) r.NextLine();
    if (IsSum(row)) r.FettEin();
    r.Say(r.NextLine(), r.L(), LineText(f, first));
    for (size_t i = 1; i < label.size(); ++i) r.Say(r.NextLine(), r.L() + 13, label[i]);
    if (IsSum(row)) r.FettAus();
  }
  r.Rule(r.x(), r.g().b_graf1);
  r.Rule(r.x() + 1, r.g().b_graf2);
  return r.Close();
}

void PaktEuer(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24, Dos("Anlage EÜR -> Drucker"));
  std::optional<EuerOfYear> e = LoadEuer(c, "PAKT_EUER");
  if (!e) return;
  if (!e->figures.inputs.unassigned.empty()) {
    std::vector<std::string> lines;
    for (const std::string& k : e->figures.inputs.unassigned) lines.push_back(rules::UnassignedText(k));
    if (ListWindow(c, Dos("Konten ohne Zeile der Anlage EÜR"), lines) == screen::K_ESC) return;
  }
  if (!RegisterNotice(c, *e)) return;
  screen::Nachricht(c.s, 1, Dos("Ausdruck läuft - Bitte warten"));
  PrintEuer(c.print, e->figures, e->year);
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
