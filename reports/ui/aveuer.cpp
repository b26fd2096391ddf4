#include "reports/ui/aveuer.h"

#include <algorithm>
#include <charconv>

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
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

Money AmountOf(const AveurOfYear& a, const rules::FormRow& r) {
  if (r.kind == rules::FormKind::memo) {
    auto v = a.figures.values.kz.find(r.kz);
    return v == a.figures.values.kz.end() ? Money() : v->second;
  }
  auto v = a.figures.values.line.find(r.line);
  return v == a.figures.values.line.end() ? Money() : v->second;
}

// "41  40.401  Kfz: Buchwert zu Beginn ...   12.000,00"; the amount column
// empty for a line without an amount, a sum always.
std::string LineText(const AveurOfYear& a, const rules::FormRow& r, std::string_view label) {
  const Money m = AmountOf(a, r);
  return PadLeft(std::to_string(r.line), 3) + "  " + Pad(r.kz, 6) + "  " + Pad(label, kLabelWidth) +
         "  " + (m.IsZero() && !IsSum(r) ? std::string(13, ' ') : rules::Amount13(m));
}

// `text` in lines of at most `width` characters, broken between words.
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

std::string Title(const AveurOfYear& a) {
  return Dos("Anlage AVEÜR ") + std::to_string(a.year) +
         (a.table.form.year != a.year ? " (Vordruck " + std::to_string(a.table.form.year) + ")"
                                      : std::string());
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
  const int key = screen::Warte(s);
  screen::Menurest(s, saved);
  return key;
}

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
    if (g.kz.substr(0, 3) != kz.substr(0, 3)) continue;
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
  const rules::AveurMovement m = found == a.figures.groups.end() ? rules::AveurMovement{}
                                                                 : found->second;
  auto line = [](std::string_view label, Money v) {
    return Pad(Dos(label), 50) + rules::Amount13(v);
  };
  const std::vector<std::string> lines = {
      line("  Buchwert zu Beginn des Jahres", m.start),
      line("+ Zugänge", m.additions),
      line("- Sonderabschreibungen", m.special),
      line("- AfA", m.depreciation),
      line("- Abgänge (Restbuchwert)", m.disposals),
      Pad("", 50) + std::string(13, '-'),
      line("= Buchwert am Ende des Jahres", m.end),
      "",
      line("  AK/HK der Anlagen am Ende des Jahres", m.cost),
  };
  ListWindow(c, Cut(g->name, 60), lines);
}

void Page(ReportContext& c, const AveurOfYear& a, int top, int cursor) {
  screen::Screen& s = c.s;
  const std::vector<rules::FormRow>& rows = a.table.form.rows;
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({7, 0, 23, 79});
  s.Say(7, 2, Title(a));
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
    s.Say(kFirstRow + i, 1, " " + LineText(a, r, r.label) + " ");
  }
  s.SetColor(s.colors.f_hinterdu);
  s.Say(kFirstRow + kRows, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  const rules::FormRow& at = rows[static_cast<size_t>(cursor)];
  s.Say(kFirstRow + kRows + 1, 2, Cut(at.label, 66));
  const std::string pos = std::to_string(cursor + 1) + "/" + std::to_string(rows.size());
  s.Say(kFirstRow + kRows + 1, 78 - static_cast<int>(pos.size()), pos);
}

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

// The working year, 0 when none is chosen.
int WorkingYear(ReportContext& c) {
  int year = 0;
  std::string_view jahr = Trim(c.g.kal_jahr);
  auto [end, ec] = std::from_chars(jahr.data(), jahr.data() + jahr.size(), year);
  if (ec != std::errc() || end != jahr.data() + jahr.size() || year < 1900) return 0;
  return year;
}

// The AVEÜR from the register read for it.
Result<AveurOfYear> Compute(ReportContext& c, const std::vector<rules::ChartAccount>& chart,
                            int year, const YearRegister& reg) {
  Result<rules::AveurTable> table = LoadAveurTable(c.session.fs(), c.forms_dir, year);
  if (!table.ok()) return table.status();
  Result<std::vector<rules::AccountRange>> groups = LoadAssetGroups(c.session.fs(), c.forms_dir);
  if (!groups.ok()) return groups.status();
  return ComputeAveurOfYear(std::move(*table), *groups, reg, year);
}

}  // namespace

std::optional<AveurOfYear> LoadAveur(ReportContext& c,
                                     const std::vector<rules::ChartAccount>& chart, int year) {
  const std::string fehlt = Dos("Anlage AVEÜR nicht möglich:");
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

bool RegisterNotice(ReportContext& c, const EuerOfYear& e) {
  if (!e.feed) return true;
  std::vector<std::string> lines;
  for (const std::string& m : rules::RegisterDifferences(e.figures.inputs, *e.feed)) {
    for (const std::string& l : Wrap(m, 62)) lines.push_back(l);
  }
  return lines.empty() ||
         ListWindow(c, Dos("Anlagenverzeichnis und Konten weichen ab"), lines) != screen::K_ESC;
}

Result<std::string> WriteAveurList(ReportContext& c, const AveurOfYear& a) {
  const std::string name = "AVEUR" + std::to_string(a.year) + ".CSV";
  Result<std::string> path = c.dirs.NewFile(name);
  if (!path.ok()) return path.status();
  Result<std::string> temp = c.dirs.NewFile("AVEUR" + std::to_string(a.year) + ".$$$");
  if (!temp.ok()) return temp.status();
  const std::string text = rules::AveurCsv(a.table, a.figures);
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

void AktAveur(ReportContext& c) {
  c.s.SetColor(c.s.colors.f_hinterdu);
  Mandohne(c);
  screen::Nachricht(c.s, 24, Dos("Anlage AVEÜR ") + std::string(Trim(c.g.kal_jahr)));
  std::optional<AveurOfYear> a = LoadAveur(c, Chart(c, "AKT_AVEUR"), WorkingYear(c));
  if (!a) return;
  if (!a->figures.problems.empty() &&
      ListWindow(c, Dos("Hinweise zur Anlage AVEÜR"), ProblemLines(*a)) == screen::K_ESC) {
    return;
  }
  const int count = static_cast<int>(a->table.form.rows.size());
  if (count == 0) return;
  int cursor = 0, top = 0;
  for (;;) {
    screen::Nachricht(c.s, 1, Dos("<ESC>=Ende  <RETURN>=Gruppe  <F2>=Kennzahlen-Liste"));
    top = std::clamp(top, std::max(0, cursor - kRows + 1), cursor);
    Page(c, *a, top, cursor);
    const int key = screen::Warte(c.s);
    if (key == screen::K_ESC) return;
    if (Move(key, cursor, top, count)) continue;
    if (key == screen::K_RETURN) {
      Movement(c, *a, a->table.form.rows[static_cast<size_t>(cursor)]);
    } else if (key == screen::K_F2) {
      Result<std::string> written = WriteAveurList(c, *a);
      if (!written.ok()) {
        screen::Warnung(c.s, Dos("Kennzahlen-Liste nicht geschrieben:"), written.status().message());
      } else {
        screen::Nachricht(c.s, 24, Dos("Kennzahlen-Liste gespeichert: ") + *written);
      }
    }
  }
}

bool PrintAveur(print::PrintContext& ctx, const AveurOfYear& a) {
  const std::string period =
      "--> Jahr: " + std::to_string(a.year) +
      (a.table.form.year != a.year ? " (Vordruck " + std::to_string(a.table.form.year) + ")"
                                   : std::string());
  print::Report r(ctx, {.title = Dos("Anlage AVEÜR "),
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
                        .wait_text = Dos("Druck Anlage AVEÜR ") + std::to_string(a.year) +
                                     Dos(" läuft ...")});
  if (!r.Open()) return false;
  for (const rules::FormRow& row : a.table.form.rows) {
    const std::vector<std::string> label = Wrap(row.label, kLabelWidth);
    const int k = static_cast<int>(label.size());
    while (k > 1 && r.x() + k > r.g().s_laenge && r.x() < r.g().s_laenge) r.NextLine();
    if (IsSum(row)) r.FettEin();
    r.Say(r.NextLine(), r.L(), LineText(a, row, label[0]));
    for (size_t i = 1; i < label.size(); ++i) r.Say(r.NextLine(), r.L() + 13, label[i]);
    if (IsSum(row)) r.FettAus();
  }
  r.Rule(r.x(), r.g().b_graf1);
  r.Rule(r.x() + 1, r.g().b_graf2);
  if (!a.figures.problems.empty()) {
    r.set_x(r.x() + 3);
    r.FettEin();
    r.Say(r.NextLine(), r.L(), "Hinweise:");
    r.FettAus();
    for (const std::string& p : a.figures.problems) {
      const std::vector<std::string> lines = Wrap(p, 70);
      for (size_t i = 0; i < lines.size(); ++i) {
        r.Say(r.NextLine(), r.L(), (i == 0 ? "- " : "  ") + lines[i]);
      }
    }
  }
  return r.Close();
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
