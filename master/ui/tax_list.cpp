/*
 * Shows the tax table as a list with a detail window below it and edits one half of a record at a
 * time. StListe opens the table and runs the list, which calls StWahl for drawing, moves and keys;
 * Return there leads through a small menu to StAendern. An edit works on copies: TaxGets turns a
 * TaxRecord into four entry fields, Entry lets the user change them, and TakeGets copies them back
 * for writing. St1 serves another list over the same table and hands the chosen code on as
 * keystrokes. The file's functions share the work area's current record, which decides what is
 * shown and edited.
 */
#include "master/ui/tax_list.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/area_guard.h"
#include "data/files.h"
#include "master/tax.h"
#include "master/ui/chart_screen.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/window.h"
#include "screen_data/work_area_list.h"

namespace vx::master::ui {
namespace {

using screen::Picture;
namespace st = data::steuer;

// Only names the table in error reports; the file itself is opened through st::kFile.
constexpr const char* kFile = "STEUER.DBF";
constexpr const char* kProc = "ST_LISTE";
// This is expression text, not output: LineOf evaluates it for the list rows in the session's
// scope, so its names must be fields found there. The blanks between the parts match the column
// headings that StListe writes on row 3.
constexpr const char* kLine =
    "' '+match+'     '+str(a_satz)+'   '+bemerkung+'  '+dtoc(datum)+'                 '+"
    "str(n_satz)";

// STEUER_WIN: the labels of the window below the list, on rows cleared of
// what stood there before.
void SteuerWin(screen::Screen& s) {
  s.Clear({20, 1, 22, 78});
  s.Say(19, 0, Dos("╞") + std::string(78, '\xCD') + Dos("╡"));
  s.Say(20, 2, Dos("Schlüssel ...:"));
  s.Say(21, 2, Dos("Steuersatz ..:                              Steueränderung ....:"));
  s.Say(22, 2, Dos("Bemerkung ...:                              Neuer Steuersatz ..:"));
}

// The editing copies as entry fields: current rate, remark, change date,
// new rate.
std::vector<EntryField> TaxGets(const screen::Screen& s, const TaxRecord& r, bool aktuell) {
  // The order of the four entries is fixed: the position tables below, the choice of the editable
  // half and TakeGets all rely on the index.
  std::vector<EntryField> gets(4);
  gets[0].value = expr::Value::Number(r.a_satz, 2, 5);
  gets[1].value = expr::Value::Char(PadRight(r.bemerkung, 25));
  gets[2].value = expr::Value::FromDate(r.datum);
  gets[3].value = expr::Value::Number(r.n_satz, 2, 5);
  const int rows[] = {21, 22, 21, 22};
  const int cols[] = {17, 17, 67, 67};
  UseEntryColours(s, gets);
  for (size_t i = 0; i < gets.size(); ++i) {
    gets[i].row = rows[i];
    gets[i].col = cols[i];
    // With `aktuell` true, entries 0 and 1 (rate, remark) can be edited; with false, entries 2 and
    // 3 (date, new rate). The other pair gets the normal colour and so looks like plain text.
    gets[i].editable = (i < 2) == aktuell;
    if (!gets[i].editable) gets[i].shown_attr = s.normal();
  }
  gets[0].picture = gets[3].picture = Picture::Parse("99.99");
  return gets;
}

// Reverses TaxGets index by index and drops the blanks that padded the remark to 25 characters.
// All four values are copied; the locked ones come back as they were put in.
void TakeGets(const std::vector<EntryField>& gets, TaxRecord& r) {
  r.a_satz = gets[0].value.number();
  r.bemerkung = std::string(TrimRight(gets[1].value.str()));
  r.datum = gets[2].value.date();
  r.n_satz = gets[3].value.number();
}

// ST_GET: the code in the highlight colour, the fields of the chosen half
// as entry fields, the others as plain text.
void StGet(Context& c, const std::vector<EntryField>& gets, const TaxRecord& r) {
  SayIn(c.s, 20, 17, r.match, c.s.colors.f_hinterhe);
  ShowEntry(c.s, gets);
}

// Reads the record the area stands on, so the caller must have positioned it; a failed read ends
// in Check.
TaxRecord Current(data::WorkArea& match) { return Check(ReadTaxRecord(match), kFile, kProc); }

// The entry until Esc and the answer to "Eingabe sichern (J/N)?".
bool Entry(Context& c, std::vector<EntryField>& gets) {
  screen::Screen& s = c.s;
  int field = 0;
  s.SetCursorShape(screen::CursorShape::normal);
  for (;;) {
    EntryEnd end = ReadEntry(s, gets, field, c.g.kbr_dat);
    if (end.key == screen::K_ESC) break;
    // PgDn, Ctrl+R and Ctrl+W do not end this entry; past the last field it
    // starts again at the first.
    field = end.key == screen::K_ENTER || end.key == screen::K_DOWN || end.key == 0 ? 0 : end.field;
  }
  s.SetCursorShape(screen::CursorShape::off);
  // The answer only tells the caller whether to store; the changed values stay in `gets` either
  // way.
  return Ask(s, "Eingabe sichern (J/N)?", Sound::beep);
}

// Every call first refreshes the detail window, so it follows the bar even when no key is to be
// handled. Only Esc and Return act in key mode. Leaving the menu without a choice edits nothing,
// but the list is still redrawn because the menu covered part of it.
screen::ListResult StWahl(Context& c, data::WorkArea& match, screen::ListState& l, int mode) {
  TaxRecord r = Current(match);
  StGet(c, TaxGets(c.s, r, true), r);
  if (mode != screen::kListKey) return screen::kListGoOn;
  int key = l.screen.input().LastKey();
  if (key == screen::K_ESC) return screen::kListClose;
  if (key != screen::K_ENTER) return screen::kListGoOn;
  int choice = screen::Auswahl(
      l.screen, {Dos("Aktuellen Steuersatz #ändern"), Dos("#Steueränderung eintragen")}, true, 12,
      25);
  if (choice == 1) StAendern(c, match, true);
  if (choice == 2) StAendern(c, match, false);
  return screen::kListRedraw;
}

// Leaves the area open and selected; the caller has to close it. The table is opened exclusively
// unless this is a network installation, where other workstations need it too.
data::WorkArea* OpenSteuer(Context& c) {
  Result<std::string> path = c.dirs.FindInProgramDir(st::kFile);
  Check(path.status(), kFile, kProc);
  Result<std::string> index = c.dirs.NewFileInProgramDir(st::kByMatch.file);
  Check(index.status(), st::kByMatch.file, kProc);
  data::UseOptions use;
  use.alias = "MATCH";
  use.exclusive = !c.g.s_netz;
  use.indexes = {{*index, std::string(st::kByMatch.key)}};
  int area = c.session.FreeArea();
  data::WorkArea* match = Check(c.session.UseIn(area, *path, use), kFile, kProc);
  Check(c.session.Select(area), kFile, kProc);
  Check(match->GoTop(), kFile, kProc);
  return match;
}

}  // namespace

void StAendern(Context& c, data::WorkArea& match, bool aktuell) {
  screen::Screen& s = c.s;
  if (!Access(c)) return;
  // The test goes by record number, not by code, so it holds whatever code the record carries.
  if (rules::IsFixedTaxRecord(match.RecNo())) {
    Refuse(s, "Dieser Steuersatz kann nicht geändert werden - beliebige Taste");
    return;
  }
  // Keys typed ahead are taken out of the buffer here so that they do not land in the entry
  // fields. They go back in front of the buffer once the edit is over.
  screen::KeySeq pending = s.input().Tpuffer();
  TaxRecord r = Current(match);
  std::vector<EntryField> gets = TaxGets(s, r, aktuell);
  screen::Nachricht(s, 1, Dos("Die Steuerdaten können geändert werden - <ESC>=Ende"));
  StGet(c, gets, r);
  if (Entry(c, gets)) {
    TakeGets(gets, r);
    Check(WriteTaxRecord(match, r, aktuell), kFile, "ST_AENDERN");
  }
  // Read again instead of reusing `r`, so the window shows what the table holds: the new values
  // after a save, the old ones after a refusal.
  TaxRecord shown = Current(match);
  StGet(c, TaxGets(s, shown, true), shown);
  s.input().Prepend(pending);
  screen::Nachricht(s, 1, c.g.std_nr1);
}

void StListe(Context& c) {
  screen::Screen& s = c.s;
  int before = c.session.selected();
  // Puts the screen back when the function is left, also when an exception ends the list.
  ScreenGuard screen_before(s);
  screen::Nachricht(s, 24, Dos("Steuersätze definieren"));
  screen::Nachricht(s, 1, c.g.std_nr2);
  data::WorkArea* match = OpenSteuer(c);
  // Covers an exit by exception, with `before` as the area to return to. The normal path closes
  // explicitly below so that an error in closing is reported.
  data::AreaGuard match_area(c.session, match->number(), before);
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({3, 1, 3, 78});
  s.Say(4, 0, FrameLine('\xC3', '\xC4', '\xB4'));
  SteuerWin(s);
  s.Say(3, 2, Dos("Code   %-Satz   Bemerkung                 Änderung am           %-Satz (neu)"));
  screen_data::WorkAreaSource source(*match, c.session.scope());
  screen::ListSpec spec;
  spec.yo = 5;
  spec.xo = 1;
  spec.yu = 18;
  spec.xu = 78;
  spec.line = screen_data::LineOf(kLine, c.session.scope());
  spec.choice = [&c, match](screen::ListState& l, int mode, int, int) {
    return StWahl(c, *match, l, mode);
  };
  s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
  screen::Liste(s, source, spec);
  s.SetColor(colour);
  Check(match_area.Close(), kFile, kProc);
  screen::Nachricht(s, 24, c.g.std_nr5);
}

screen::ListResult St1(Context& c, int mode, int zeilen) {
  screen::Screen& s = c.s;
  if (mode == screen::kListDraw) {
    screen::Window(s, true, 14, 36, 14 + zeilen, 75, "Steuersatz-Liste");
    return screen::kListGoOn;
  }
  if (mode != screen::kListKey) return screen::kListGoOn;
  const int key = s.input().LastKey();
  if (key == screen::K_ESC) return screen::kListClose;
  if (key != screen::K_ENTER) return screen::kListGoOn;
  data::WorkArea* match = c.session.current();
  const bool entry =
      c.g.uebergabe == app::BookingKind::gbuch || c.g.uebergabe == app::BookingKind::abuch;
  if (entry && match != nullptr && !match->Eof()) {
    // The two Del keys clear the old code before the new one is typed. With code " 2" chosen and
    // "x" typed ahead, the buffer becomes Del, Del, "2", Return, "x". The pending keys are fetched
    // before Keyboard is called and appended, so they stay behind the code.
    screen::KeySeq keys = {screen::K_DEL, screen::K_DEL};
    // Through unsigned char, so that a character above 127 does not turn into a negative key code.
    for (char ch : Trim(match->Raw(st::kMatch))) keys.push_back(static_cast<unsigned char>(ch));
    keys.push_back(screen::K_ENTER);
    screen::KeySeq pending = s.input().Tpuffer();
    keys.insert(keys.end(), pending.begin(), pending.end());
    s.input().Keyboard(keys);
  }
  // Reached for bookings of other kinds too, and at end of file: the list closes without typing
  // anything.
  return screen::kListClose;
}

}  // namespace vx::master::ui
