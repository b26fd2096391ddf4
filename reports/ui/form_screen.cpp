/*
 * Shows a tax form on the screen, writes its Kennzahl list as CSV and prints it, all from the same
 * FormView. The screen rows and the printed rows both come from LineText, which takes the amount
 * from FormAmount, so the two agree in columns and figures. FormKey runs the paging: it draws a
 * page, lets Move handle the cursor keys and returns with other keys, while cursor and top stay
 * with the caller between calls. Wrap, Cut and ListWindow are text and window helpers that work
 * without a form.
 */
#include "reports/ui/form_screen.h"

#include <algorithm>
#include <memory>

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "reports/ui/report_support.h"
#include "rules/euer_accounts.h"
#include "rules/report_figures.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::reports::ui {
namespace {

// Page puts the form lines on rows 10 to 21, a rule on row 22 and the footer on row 23, the last
// row it clears. Changing kFirstRow or kRows means changing that cleared region as well.
constexpr int kFirstRow = 10;  // the first form line on the screen
constexpr int kRows = 12;      // form lines per page
constexpr int kLabelWidth = 44;

bool IsSum(const rules::FormRow& r) { return r.kind == rules::FormKind::sum; }

// "15  20.112  Umsatzsteuerpflichtige Betriebseinnahmen ...   1.234,56"; the
// amount column empty for a line without an amount, a sum always.
std::string LineText(const rules::FormValues& values, const rules::FormRow& r,
                     std::string_view label) {
  // The text is 72 columns wide: 3 + 2 + 6 + 2 + 44 + 2 + 13. A suppressed zero is replaced by 13
  // blanks, so the width stays the same and the cursor bar covers the full row.
  const Money m = FormAmount(values, r);
  return PadLeft(std::to_string(r.line), 3) + "  " + PadRight(r.kz, 6) + "  " +
         PadRight(label, kLabelWidth) + "  " +
         (m.IsZero() && !IsSum(r) ? std::string(13, ' ') : rules::Amount13(m));
}

// Ends in column 72 like LineText: 24 characters up to "Bezeichnung", 35 blanks, then 13 for the
// right-aligned "Betrag". The 9 taken off kLabelWidth is the 11 letters of the word less the 2
// blanks between label and amount.
std::string Heading() {
  return "Zl.  Kz      Bezeichnung" + std::string(kLabelWidth - 9, ' ') + "       Betrag";
}

// " (Vordruck 2025)" when the year is shown on an earlier year's form.
std::string FormYear(const FormView& v) {
  return v.form.year != v.year ? " (Vordruck " + std::to_string(v.form.year) + ")" : std::string();
}

// The form must have at least one line and cursor must be a valid index, because the footer reads
// rows[cursor] unconditionally.
void Page(ReportContext& c, const FormView& v, int top, int cursor) {
  screen::Screen& s = c.s;
  const std::vector<rules::FormRow>& rows = v.form.rows;
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({7, 0, 23, 79});
  s.Say(7, 2, std::string(v.name) + " " + std::to_string(v.year) + FormYear(v));
  s.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  s.SetColor(s.colors.f_hinterhe);
  s.Say(9, 2, Heading());
  for (int i = 0; i < kRows; ++i) {
    const int n = top + i;
    if (n >= static_cast<int>(rows.size())) break;
    const rules::FormRow& r = rows[static_cast<size_t>(n)];
    // The cursor bar takes precedence over the sum colour, so a selected sum looks like any other
    // selected line.
    if (n == cursor) {
      s.SetColor(s.colors.f_menubalk);
    } else {
      s.SetColor(IsSum(r) ? s.colors.f_hinterhe : s.colors.f_hinterdu);
    }
    s.Say(kFirstRow + i, 1, " " + LineText(v.values, r, r.label) + " ");
  }
  s.SetColor(s.colors.f_hinterdu);
  s.Say(kFirstRow + kRows, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  const rules::FormRow& at = rows[static_cast<size_t>(cursor)];
  // The footer gives the selected label 66 columns against 44 in its row. The position is
  // right-aligned to end in column 77.
  s.Say(kFirstRow + kRows + 1, 2, Cut(at.label, 66));
  const std::string pos = std::to_string(cursor + 1) + "/" + std::to_string(rows.size());
  s.Say(kFirstRow + kRows + 1, 78 - static_cast<int>(pos.size()), pos);
}

// The cursor keys of the form's pages; false for any other key.
bool Move(int key, int& cursor, int& top, int count) {
  // Only the page keys move top, which keeps the cursor on its screen row; for the others FormKey
  // adjusts top afterwards. With 30 lines, cursor 5 and top 0, PgDn gives 17 and 12, and a second
  // PgDn stops at 29 and 18.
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

std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

// Breaks at blanks, and runs of blanks collapse to one. The result has at least one entry, even
// for empty text, so callers may read element 0. With width 5, "ab cdefghijk" gives "ab", "cdefg",
// "hijk".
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
    // A word longer than the width has already forced out the pending line above, so its pieces
    // cannot overtake earlier text.
    while (word.size() > width) {
      out.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  if (!line.empty() || out.empty()) out.push_back(line);
  return out;
}

// Shows at most 12 lines and counts the rest: 15 lines give 12 and "... und 3 weitere", with the
// bottom at row 23. The key is returned after the screen is restored; acting on Esc is left to the
// caller.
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

// Memo lines are looked up by Kennzahl, the others by line number. A missing entry counts as zero.
Money FormAmount(const rules::FormValues& values, const rules::FormRow& row) {
  if (row.kind == rules::FormKind::memo) {
    auto v = values.kz.find(row.kz);
    return v == values.kz.end() ? Money() : v->second;
  }
  auto v = values.line.find(row.line);
  return v == values.line.end() ? Money() : v->second;
}

int FormKey(ReportContext& c, const FormView& v, std::string_view hint, int& cursor, int& top) {
  const int count = static_cast<int>(v.form.rows.size());
  for (;;) {
    screen::Nachricht(c.s, 1, std::string(hint));
    top = std::clamp(top, std::max(0, cursor - kRows + 1), cursor);
    Page(c, v, top, cursor);
    const int key = screen::Warte(c.s);
    if (key == screen::K_ESC || !Move(key, cursor, top, count)) return key;
  }
}

Result<std::string> WriteKennzahlList(ReportContext& c, const FormView& v) {
  const std::string stem = std::string(v.file) + std::to_string(v.year);
  const std::string name = stem + ".CSV";
  Result<std::string> path = c.dirs.NewFile(name);
  if (!path.ok()) return path.status();
  Result<std::string> temp = c.dirs.NewFile(stem + ".$$$");
  if (!temp.ok()) return temp.status();
  const std::string text = rules::KennzahlCsv(v.form, v.values);
  data::FileSystem& fs = c.session.fs();
  // The list is written under a temporary name, synced and closed before the rename, so a failed
  // write leaves an earlier list untouched.
  Status s = [&]() -> Status {
    Result<std::unique_ptr<data::File>> f = fs.Create(*temp);
    if (!f.ok()) return f.status();
    VX_RETURN_IF_ERROR((*f)->WriteAt(0, text.data(), text.size()));
    VX_RETURN_IF_ERROR((*f)->Sync());
    f->reset();
    return fs.Rename(*temp, *path);
  }();
  // The result of the removal is ignored so that the original error is the one reported.
  if (!s.ok()) {
    (void)fs.Remove(*temp);
    return Status::Io(name + Dos(" konnte nicht geschrieben werden: ") + s.message());
  }
  return c.dirs.current().empty() ? name : c.dirs.current() + "/" + name;
}

void SaveKennzahlList(ReportContext& c, const FormView& v) {
  Result<std::string> written = WriteKennzahlList(c, v);
  if (!written.ok()) {
    screen::Warnung(c.s, Dos("Kennzahlen-Liste nicht geschrieben:"), written.status().message());
  } else {
    screen::Nachricht(c.s, 24, Dos("Kennzahlen-Liste gespeichert: ") + *written);
  }
}

bool PrintForm(print::PrintContext& ctx, const FormView& v, const std::vector<std::string>& notes) {
  print::Report r(ctx, {.title = std::string(v.name) + " ",
                        .period = "--> Jahr: " + std::to_string(v.year) + FormYear(v),
                        .headings =
                            [](print::Report& r) {
                              r.FettEin();
                              r.Say(6, r.L(), Heading());
                              r.FettAus();
                              return 7;
                            },
                        .wait_text = Dos("Druck ") + std::string(v.name) + " " +
                                     std::to_string(v.year) + Dos(" läuft ...")});
  if (!r.Open()) return false;
  // A long label goes on in the lines below, the amount in its first line.
  for (const rules::FormRow& row : v.form.rows) {
    // The number of pieces decides the page break. With s_laenge 60, x at 58 and three pieces, 61
    // exceeds 60, so lines are fed until x reaches 60; two pieces would still fit.
    const std::vector<std::string> label = Wrap(row.label, kLabelWidth);
    // A line of the form stays on one page with its label.
    const int k = static_cast<int>(label.size());
    while (k > 1 && r.x() + k > r.g().s_laenge && r.x() < r.g().s_laenge) r.NextLine();
    if (IsSum(row)) r.FettEin();
    r.Say(r.NextLine(), r.L(), LineText(v.values, row, label[0]));
    // Column 13 is where the label starts in LineText (3 + 2 + 6 + 2); both must change together.
    for (size_t i = 1; i < label.size(); ++i) r.Say(r.NextLine(), r.L() + 13, label[i]);
    if (IsSum(row)) r.FettAus();
  }
  r.Rule(r.x(), r.g().b_graf1);
  r.Rule(r.x() + 1, r.g().b_graf2);
  if (!notes.empty()) {
    r.set_x(r.x() + 3);
    r.FettEin();
    r.Say(r.NextLine(), r.L(), "Hinweise:");
    r.FettAus();
    for (const std::string& p : notes) {
      // Continuation lines get two blanks in place of the dash, which aligns them with the first.
      const std::vector<std::string> lines = Wrap(p, 70);
      for (size_t i = 0; i < lines.size(); ++i) {
        r.Say(r.NextLine(), r.L(), (i == 0 ? "- " : "  ") + lines[i]);
      }
    }
  }
  return r.Close();
}

}  // namespace vx::reports::ui
