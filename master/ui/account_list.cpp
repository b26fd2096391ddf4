/*
 * Shows charts of accounts as lists and edits them: a chart file opened by name, or the year's
 * chart that the session already has open. RunList drives both lists and hands keys to a choice
 * function, whose menu starts adding, changing, deleting or searching on the chart's current
 * record. Adding and changing share AccountEntry, which RunEntry reads and checks until its end
 * handler agrees to stop. ClearMarks and KtoMark switch to another order and set the number order
 * again at the end. The last part edits the two accounts used for asset sales.
 */
#include "master/ui/account_list.h"

#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "data/area_guard.h"
#include "data/files.h"
#include "data/paths.h"
#include "master/account.h"
#include "master/chart.h"
#include "master/ui/chart_screen.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen_data/work_area_list.h"

namespace vx::master::ui {
namespace {

namespace ko = data::konten;
using screen::Picture;

constexpr const char* kNewMessage = "Geben Sie die Daten des neuen Kontos ein - <ESC>=Ende";
constexpr const char* kChangeMessage = "Die Kontendaten können geändert werden - <ESC>=Ende";
constexpr char kMark = rules::kAccountMark;  // CHR(16)

// These values index the fields of an entry, so their order must match the name arrays in
// AccountFields and WriteAccount.
enum Field { kNumber, kName, kKind, kNegativ };

// The state of one account entry (KTO_ANLEGE / KTO_AENDER).
struct AccountEntry {
  Context& c;
  data::WorkArea& chart;
  // The checks for a taken number or name leave this record out; otherwise an account left
  // unchanged would clash with itself.
  uint32_t self;        // MSATZ: the record being edited
  std::string message;  // the entry's own message in row 1
  // True only while Kontgetend runs its check, which asks a question of its own in place of the
  // refusal message.
  bool ending = false;  // KONTENDE: the end handler is checking
  std::vector<EntryField> fields;
};

std::string FileOf(data::WorkArea& chart) { return data::BaseName(chart.table().path()); }

// Ends the program through the table error when the operation failed; `proc` is the procedure
// named in that error.
void Fail(const Status& st, data::WorkArea& chart, const char* proc) {
  Check(st, FileOf(chart), proc);
}

// KONT_WINDO: the account window in rows 18 to 22.
void KontWindo(screen::Screen& s, bool alles) {
  s.Clear({19, 1, 22, 78});
  s.Say(18, 0, FrameLine('\xC3', '\xC4', '\xB4'));
  if (!alles) return;
  s.Say(20, 2, "Konto-Nr:                                       Kontoart (E/A/G/V) ..:");
  s.Say(21, 2, "Konto ..:                                       Negativ-Bestand (J/N):");
}

// The end of an entry puts the list frame's side lines back in row 18.
void FrameBack(screen::Screen& s) {
  s.Say(18, 0, "\xB3");
  s.Say(18, 79, "\xB3");
}

// Entry values are padded to the width of their field, so they are trimmed before being checked or
// stored.
std::string Text(const EntryField& f) { return std::string(TrimRight(f.value.str())); }

// KONTENVALI for one field. A refusal is explained unless the end handler
// is checking.
bool Kontenvali(AccountEntry& e, int field) {
  const std::string v = Text(e.fields[static_cast<size_t>(field)]);
  bool taken = false;
  rules::AccountField which = rules::AccountField::negativ;
  switch (field) {
    case kNumber:
      which = rules::AccountField::number;
      taken = Check(NumberTaken(e.chart, v, e.self), FileOf(e.chart), "KONTENVALI");
      break;
    case kName:
      which = rules::AccountField::name;
      taken = Check(NameTaken(e.chart, v, e.self), FileOf(e.chart), "KONTENVALI");
      break;
    case kKind:
      which = rules::AccountField::kind;
      break;
    default:
      break;
  }
  const rules::AccountFieldRefusal refusal = rules::CheckAccountField(which, v, taken);
  if (refusal == rules::AccountFieldRefusal::none) return true;
  if (!e.ending) Refuse(e.c.s, rules::AccountFieldMessage(refusal), e.message);
  return false;
}

std::vector<EntryField> AccountFields(const screen::Screen& s, data::WorkArea& chart, bool blank,
                                      const rules::AccountEditable& editable) {
  // One index runs through all the arrays below, so a field's name, place and edit right must
  // stand at the same position in each.
  std::vector<EntryField> f(4);
  const std::string_view names[] = {ko::kKontonr, ko::kKonto, ko::kArt, ko::kNegativ};
  const int rows[] = {20, 21, 20, 21};
  const int cols[] = {12, 12, 73, 73};
  const bool edit[] = {editable.number, editable.name, editable.kind, editable.negativ};
  UseEntryColours(s, f);
  for (size_t i = 0; i < f.size(); ++i) {
    // The width comes from the table, so the input can never be longer than what the field holds.
    // A new account starts with blanks of that width.
    int width = chart.field(chart.FieldIndex(names[i])).length;
    std::string v = blank ? std::string() : std::string(chart.Raw(names[i]));
    f[i].value = expr::Value::Char(PadRight(v, static_cast<size_t>(width)));
    f[i].row = rows[i];
    f[i].col = cols[i];
    f[i].editable = edit[i];
    // Locked fields appear in the normal colour, so they do not look like input.
    if (!edit[i]) f[i].shown_attr = s.normal();
  }
  f[kNumber].picture = Picture::Parse("999999");
  f[kKind].picture = f[kNegativ].picture = Picture::Parse("!");
  return f;
}

// KONTGETEND: true when the entry ends; *save says whether it is saved.
bool Kontgetend(AccountEntry& e, int field, bool* save) {
  e.ending = true;
  bool valid = Kontenvali(e, field);
  e.ending = false;
  bool complete = true;
  // Locked fields count here too: an account with a blank field is not offered for saving.
  for (const EntryField& f : e.fields) complete = complete && !IsBlank(f.value.str());
  if (valid && complete) {
    *save = Ask(e.c.s, "Eingaben sichern? (J/N)", Sound::beep);
    return true;
  }
  if (Ask(e.c.s, "Eingaben fehlerhaft oder unvollständig - Abbruch (J/N)", Sound::brumm)) {
    *save = false;
    return true;
  }
  screen::Nachricht(e.c.s, 1,
                    Dos("Geben Sie bitte die Daten des neuen Kontos ein - beliebige Taste"));
  return false;
}

// The entry until the end handler ends it; true when it is to be saved.
bool RunEntry(AccountEntry& e) {
  screen::Screen& s = e.c.s;
  for (size_t i = 0; i < e.fields.size(); ++i) {
    EntryField& f = e.fields[i];
    // The check captures the entry by reference and the field by its index, so it is usable only
    // as long as `e` lives. Locked fields get no check, since the user could not correct them.
    if (f.editable) f.valid = [&e, i](EntryField&) { return Kontenvali(e, static_cast<int>(i)); };
  }
  screen::Nachricht(s, 1, Dos(e.message));
  ShowEntry(s, e.fields);
  s.SetCursorShape(screen::CursorShape::normal);
  int field = 0;
  bool save = false;
  // Esc is the only way out, and only when Kontgetend agrees. After a refused Esc, Page Up, Page
  // Down or Ctrl-W the entry goes on in the same field; any other ending key starts it again at
  // the first field.
  for (;;) {
    EntryEnd end = ReadEntry(s, e.fields, field, e.c.g.kbr_dat);
    if (end.key == screen::K_ESC && Kontgetend(e, end.field, &save)) break;
    field = end.key == screen::K_ESC || end.key == screen::K_PGUP || end.key == screen::K_PGDN ||
                    end.key == screen::K_CTRL_W
                ? end.field
                : 0;
  }
  s.SetCursorShape(screen::CursorShape::off);
  FrameBack(s);
  return save;
}

void WriteAccount(AccountEntry& e, const char* proc) {
  const std::string_view names[] = {ko::kKontonr, ko::kKonto, ko::kArt, ko::kNegativ};
  // All four fields are written, locked ones with the value they were loaded with, and one flush
  // follows for the whole record.
  for (size_t i = 0; i < 4; ++i) Fail(e.chart.PutRaw(names[i], Text(e.fields[i])), e.chart, proc);
  Fail(e.chart.Flush(), e.chart, proc);
}

// The number order controls while an editor is open; it is restored
// between the steps that use other orders.
void NumberOrder(data::WorkArea& chart) { Fail(chart.SetOrder(1), chart, "KONTO_LIST"); }

// Marks every account blank (through the mark order), the list's Esc.
void ClearMarks(data::WorkArea& chart) {
  Fail(chart.SetOrder(3), chart, "KONTENWAHL");
  for (;;) {
    // Clearing a mark takes the record out of the keys searched for, so each pass seeks afresh
    // instead of skipping on from a place that has moved. The loop ends when no marked account is
    // found.
    Fail(chart.Seek(expr::Value::Char(std::string(1, kMark))), chart, "KONTENWAHL");
    if (!chart.Found()) break;
    Fail(chart.PutRaw(ko::kMarkiert, " "), chart, "KONTENWAHL");
    Fail(chart.Commit(), chart, "KONTENWAHL");
  }
  Fail(chart.Flush(), chart, "KONTENWAHL");
  NumberOrder(chart);
}

void ToggleMark(data::WorkArea& chart) {
  if (chart.Eof()) return;
  // The length is tested before the first character is read.
  bool marked = !chart.Raw(ko::kMarkiert).empty() && chart.Raw(ko::kMarkiert)[0] == kMark;
  Fail(chart.PutRaw(ko::kMarkiert, marked ? " " : std::string(1, kMark)), chart, "KONTENWAHL");
  Fail(chart.Flush(), chart, "KONTENWAHL");
  // The list moves on to the next account, so repeated presses mark a run of them. On the last
  // account the pointer returns from the end of file to the bottom record.
  Fail(chart.Skip(1), chart, "KONTENWAHL");
  if (chart.Eof()) Fail(chart.GoBottom(), chart, "KONTENWAHL");
}

// Runs one entry of an editor's menu under its header in row 24.
void WithHeader(Context& c, const char* header, const char* list_header,
                const std::function<void()>& f) {
  // The second call puts the list's own header back after the step.
  screen::Nachricht(c.s, 24, Dos(header));
  f();
  screen::Nachricht(c.s, 24, Dos(list_header));
}

// Only keys matter here; the other calls of the list change nothing. The result tells the list to
// go on, to redraw because records or their order may have changed, or to close.
screen::ListResult Kontenwahl(Context& c, data::WorkArea& chart, screen::ListState& l, int mode) {
  if (mode != screen::kListKey) return screen::kListGoOn;
  const int key = l.screen.input().LastKey();
  if (key == screen::K_SPACE) {
    ToggleMark(chart);
    return screen::kListRedraw;
  }
  // Leaving with Esc removes every mark, so marks do not carry over to the next time the chart is
  // opened.
  if (key == screen::K_ESC) {
    ClearMarks(chart);
    return screen::kListClose;
  }
  if (key != screen::K_ENTER) return screen::kListGoOn;
  const screen::MenuEntries menu = {"Konto #neu eingeben",
                                    Dos("Daten des aktuelles Kontos #ändern"),
                                    Dos("Aktuelles Konto #löschen"),
                                    "-",
                                    Dos("#Markierte Konten löschen"),
                                    Dos("#Nicht-markierte Konten löschen"),
                                    "-",
                                    "Konten-#Suchfunktion"};
  const char* kList = "Aktiven Kontenrahmen bearbeiten";
  constexpr auto M = ChartEditor::master;
  // The steps write their own messages into the key line, so it is kept here and put back after
  // the menu.
  const screen::SavedRegion key_line = KeyLine(c.s);
  // Separators count as entries: the "-" lines are 4 and 7, which is why the cases run 1, 2, 3, 5,
  // 6, 8.
  switch (screen::Auswahl(l.screen, menu, true, 9, 6)) {
    case 1:
      WithHeader(c, "Konto neu anlegen", kList, [&] { KtoAnlege(c, chart, M); });
      break;
    case 2:
      WithHeader(c, "Aktuelles Konto ändern", kList, [&] { KtoAender(c, chart, M); });
      break;
    case 3:
      WithHeader(c, "Aktuelles Konto löschen", kList, [&] { KtoLoesch(c, chart, M); });
      break;
    case 5:
      KtoMark(c, chart, true);
      break;
    case 6:
      KtoMark(c, chart, false);
      break;
    case 8:
      SuchEinkt(c, chart);
      break;
    default:
      break;
  }
  screen::Nachricht(c.s, key_line);
  return screen::kListRedraw;
}

// The year's chart has no marking, so the space key does nothing special and Esc closes at once
// without clearing marks.
screen::ListResult MandktoWahl(Context& c, data::WorkArea& chart, screen::ListState& l, int mode) {
  if (mode != screen::kListKey) return screen::kListGoOn;
  const int key = l.screen.input().LastKey();
  if (key == screen::K_ESC) return screen::kListClose;
  if (key != screen::K_ENTER) return screen::kListGoOn;
  screen::MenuEntries menu = {"Konto #neu eingeben", Dos("Daten des aktuellen Kontos #ändern"),
                              Dos("Aktuelles Konto #löschen"), "-", "Konten-#Suchfunktion"};
  // The extra separator and entry become numbers 6 and 7, so case 7 can occur only when the
  // callback is set.
  if (c.euer_line) {
    menu.push_back("-");
    menu.push_back(Dos("Zeile der Anlage #EÜR zuordnen"));
  }
  const char* kList = "Kontenrahmen bearbeiten";
  constexpr auto Y = ChartEditor::year;
  const screen::SavedRegion key_line = KeyLine(c.s);
  switch (screen::Auswahl(l.screen, menu, true, 10, 7)) {
    case 1:
      WithHeader(c, "Konto neu anlegen", kList, [&] { KtoAnlege(c, chart, Y); });
      break;
    case 2:
      WithHeader(c, "Aktuelles Konto ändern", kList, [&] { KtoAender(c, chart, Y); });
      break;
    case 3:
      WithHeader(c, "Aktuelles Konto löschen", kList, [&] { KtoLoesch(c, chart, Y); });
      break;
    case 5:
      SuchEinkt(c, chart);
      break;
    case 7:
      if (chart.RecCount() > 0 && !chart.Eof()) {
        // The form reads the whole chart: the list stays on its account.
        const uint32_t recno = chart.RecNo();
        // Order and record are both noted, and the order is set again before the move to the
        // record. The account number is passed as a string of its own, so it does not depend on
        // where the area stands later.
        const int order = chart.order_number();
        c.euer_line(std::string(Trim(chart.Raw(ko::kKontonr))));
        Fail(chart.SetOrder(order), chart, "KTO_MAND");
        Fail(chart.Goto(recno), chart, "KTO_MAND");
      }
      break;
    default:
      break;
  }
  screen::Nachricht(c.s, key_line);
  return screen::kListRedraw;
}

// The list of an editor over `chart` (selected meanwhile) in rows `top`
// to 22.
void RunList(Context& c, data::WorkArea& chart, int top, std::function<std::string()> line,
             screen::ChoiceFunction choice) {
  screen::Screen& s = c.s;
  // The chart is selected while the list runs, because the line expression names its fields
  // without an alias. The area selected before is chosen again at the end.
  int before = c.session.selected();
  Fail(c.session.Select(chart.number()), chart, "LISTE");
  screen_data::WorkAreaSource source(chart, c.session.scope());
  screen::ListSpec spec;
  spec.yo = top;
  spec.xo = 1;
  spec.yu = 22;
  spec.xu = 78;
  spec.line = std::move(line);
  spec.choice = std::move(choice);
  screen::ColorSpec colour = s.color();
  // The list takes two colours, the normal one and the one after the comma for its bar; the
  // caller's colours return afterwards.
  s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
  screen::Liste(s, source, spec);
  s.SetColor(colour);
  c.session.Select(before);
}

void KontoListOpen(Context& c, data::WorkArea& chart, std::string_view datei) {
  screen::Screen& s = c.s;
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({3, 1, 22, 78});
  SayIn(s, 3, 2,
        "Liste der Konten im " + std::string(Trim(datei)) + "-Kontenrahmen:", s.colors.f_hinterhe);
  s.Say(4, 0, FrameLine('\xC3', '\xC4', '\xB4'));
  s.Say(5, 2, "Kontonummer    Konto-Bezeichnung               Kontoart        Negativ");
  s.Say(6, 0, FrameLine('\xC3', '\xC4', '\xB4'));
  screen::Nachricht(s, 1,
                    "<LEERTASTE>=Markieren  <RETURN>=Weitere Bearbeitung  <F1>=Hilfe  <ESC>=Ende");
  // An expression evaluated for each account shown. The blanks between the fields set the columns
  // under the headings of row 5, so a change to one needs a change to the other.
  std::string text = std::string("markiert+' '+kontonr+'       '+konto+'           '+") +
                     "art+'               '+negativ";
  RunList(c, chart, 7, screen_data::LineOf(text, c.session.scope()),
          [&c, &chart](screen::ListState& l, int mode, int, int) {
            return Kontenwahl(c, chart, l, mode);
          });
}

}  // namespace

// The blank record is appended before the input starts, so the checks have a record number to
// leave out. If the entry is not saved, that record is deleted again and the list returns to the
// account it stood on.
void KtoAnlege(Context& c, data::WorkArea& chart, ChartEditor editor) {
  screen::Screen& s = c.s;
  const uint32_t before = chart.RecNo();
  KontWindo(s, true);
  Fail(chart.AppendBlank(), chart, "KTO_ANLEGE");
  AccountEntry e{c, chart, chart.RecNo(), kNewMessage, false, {}};
  // A new account has all four fields open, without a message about locked ones.
  e.fields = AccountFields(s, chart, true, {true, true, true, true, ""});
  if (!RunEntry(e)) {
    Fail(chart.Delete(), chart, "KTO_ANLEGE");
    Fail(chart.Flush(), chart, "KTO_ANLEGE");
    Fail(chart.Goto(before), chart, "KTO_ANLEGE");
    return;
  }
  screen::Nachricht(s, 1, "Konto wird angelegt - einen Moment bitte");
  s.Beep();
  WriteAccount(e, "KTO_ANLEGE");
}

void KtoAender(Context& c, data::WorkArea& chart, ChartEditor editor) {
  screen::Screen& s = c.s;
  if (chart.Eof()) return;
  // Bookings are looked up only for the year's chart; in the other editor the account counts as
  // not booked.
  bool booked = false;
  if (editor == ChartEditor::year)
    booked = Check(CheckBooked(chart, rules::BookedFor::change), FileOf(chart), "KTO_AENDER");
  // The rule decides from the editor, the record number and the booked state which fields are
  // open. When some restriction applies it may bring its own message, which then replaces the
  // usual one.
  const rules::AccountEditable editable = rules::EditableFields(editor, chart.RecNo(), booked);
  KontWindo(s, true);
  AccountEntry e{c,
                 chart,
                 chart.RecNo(),
                 editable.message.empty() ? kChangeMessage : std::string(editable.message),
                 false,
                 {}};
  e.fields = AccountFields(s, chart, false, editable);
  // The entry works on copies of the fields, so without saving the record is simply left as it
  // was.
  if (RunEntry(e)) WriteAccount(e, "KTO_AENDER");
}

// Asks the rule first and the user second: a booked or built-in account is refused before any
// question appears, and nothing is changed until the answer is yes.
void KtoLoesch(Context& c, data::WorkArea& chart, ChartEditor editor) {
  screen::Screen& s = c.s;
  if (chart.Eof()) return;
  // The booked state (and the clearing of a stale mark) counts in the
  // year chart only.
  const bool booked =
      editor == ChartEditor::year &&
      Check(CheckBooked(chart, rules::BookedFor::deletion), FileOf(chart), "KTO_LOESCH");
  switch (rules::JudgeAccountDeletion(editor, chart.RecNo(), booked)) {
    case rules::AccountDeletion::booked:
      screen::Warnung(s, "Auf diesem Konto wurde schon gebucht.",
                      Dos("Es kann deshalb nicht gelöscht werden."));
      return;
    case rules::AccountDeletion::built_in:
      Refuse(s, "Dieses Konto darf nicht gelöscht werden - Weiter mit beliebiger Taste");
      return;
    case rules::AccountDeletion::allowed:
      break;
  }
  screen::Nachricht(s, 1, Dos("Wollen Sie das aktuelle Konto wirklich löschen? (J/N)"));
  s.Beep();
  s.Brumm();
  if (!screen::Antwort(s)) return;
  // The name is read for the message while the record is still the current one.
  screen::Nachricht(
      s, 1, "Konto - " + std::string(Trim(chart.Raw(ko::kKonto))) + " - wird " + Dos("gelöscht"));
  Fail(chart.Delete(), chart, "KTO_LOESCH");
  Fail(chart.Flush(), chart, "KTO_LOESCH");
  // The list must not stay on the deleted account, so it goes to the next one, or to the bottom
  // record when the last was deleted.
  Fail(chart.Skip(1), chart, "KTO_LOESCH");
  if (chart.Eof()) Fail(chart.GoBottom(), chart, "KTO_LOESCH");
}

// Deletes either the marked or the unmarked accounts, as `mark` says, and ends in number order on
// the first account.
void KtoMark(Context& c, data::WorkArea& chart, bool mark) {
  screen::Screen& s = c.s;
  // The value that spares a record from this run: a blank when marked accounts go, the mark when
  // unmarked ones go. Records 1 to 3 receive it before the question is asked, so they keep it
  // after a "no" as well.
  const std::string keep = mark ? " " : std::string(1, kMark);
  // The second condition stops the loop in a chart with fewer than three records.
  for (uint32_t r = 1; r <= 3 && r <= chart.RecCount(); ++r) {
    Fail(chart.Goto(r), chart, "KTO_MARK");
    Fail(chart.PutRaw(ko::kMarkiert, keep), chart, "KTO_MARK");
  }
  Fail(chart.Flush(), chart, "KTO_MARK");
  const char* question = mark ? "Wollen Sie die markierten Konten wirklich löschen? (J/N)"
                              : "Wollen Sie die nicht-markierten Konten wirklich löschen? (J/N)";
  if (Ask(s, question, Sound::brumm)) {
    screen::Nachricht(s, 1,
                      Dos(mark ? "Die markierten Konten werden gelöscht"
                               : "Die nicht-markierten Konten werden gelöscht"));
    s.Beep();
    // Order 0 walks the table by record number, independent of any index key.
    Fail(chart.SetOrder(0), chart, "KTO_MARK");
    Fail(chart.GoTop(), chart, "KTO_MARK");
    while (!chart.Eof()) {
      std::string_view m = chart.Raw(ko::kMarkiert);
      // An empty field counts as unmarked. The rule gets the record number as well as the mark, so
      // it can judge by position too.
      if (rules::BulkDeletes(chart.RecNo(), m.empty() ? ' ' : m[0], mark))
        Fail(chart.Delete(), chart, "KTO_MARK");
      Fail(chart.Skip(1), chart, "KTO_MARK");
    }
    Fail(chart.Flush(), chart, "KTO_MARK");
  }
  NumberOrder(chart);
  Fail(chart.GoTop(), chart, "KTO_MARK");
}

void SuchEinkt(Context& c, data::WorkArea& chart) {
  screen::Screen& s = c.s;
  // The saved area is one row and one column larger than the box, because the shadow falls outside
  // its lower and right edges.
  screen::SavedRegion under = s.grid().Save({17, 30, 20, 53});
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menuhell);
  s.Clear({17, 30, 19, 52});
  s.Frame({17, 30, 19, 52}, screen::BoxStyle::double_line);
  screen::Schatten(s, 17, 30, 19, 52);
  s.Say(18, 30, Dos("║ Kontonummer:        ║"));
  screen::Nachricht(s, 1, "Bitte geben Sie die gesuchte Kontonummer ein ! <RETURN>=Such beginnen");
  std::vector<EntryField> f(1);
  f[0].row = 18;
  f[0].col = 45;
  f[0].value = expr::Value::Char(std::string(6, ' '));
  UseEntryColours(s, f);
  s.SetCursorShape(screen::CursorShape::normal);
  EntryEnd end = ReadEntry(s, f, 0, c.g.kbr_dat);
  s.SetCursorShape(screen::CursorShape::off);
  // Esc skips the search. Otherwise a found account becomes the current record, and the list shows
  // it when it is redrawn.
  if (end.key != screen::K_ESC &&
      !Check(SeekAccount(chart, f[0].value.str()), FileOf(chart), "SUCH_EINKT"))
    Refuse(s, "Dieses Konto ist nicht vorhanden! <ESC>=Abbruch");
  s.SetColor(colour);
  s.grid().Restore(under);
}

void KontoList(Context& c, std::string_view datei) {
  screen::Screen& s = c.s;
  const screen::SavedRegion key_line = KeyLine(s);
  ScreenGuard chart_list(s);  // the chart list it was called from comes back as it was
  screen::Nachricht(s, 24, "Aktiven Kontenrahmen bearbeiten");
  // Without access nothing has been opened yet, and the guard above brings the screen back.
  if (!Access(c)) return;
  const int before = c.session.selected();
  data::WorkArea* chart = Check(OpenChart(c.session, c.dirs, datei, "KONTEN"),
                                data::ChartFileName(datei), "KONTO_LIST");
  // The guard is given the new area and the one selected before, so both are dealt with even when
  // an error leaves the function early.
  data::AreaGuard chart_area(c.session, chart->number(), before);
  KontoListOpen(c, *chart, datei);
  // Closed by hand, because the result of the close can be checked here and not in a destructor.
  Check(chart_area.Close(), data::ChartFileName(datei), "KONTO_LIST");
  screen::Nachricht(s, key_line);
}

// Works on the year's chart that is already open, so it closes nothing at the end, and it does
// nothing when no such chart is found.
void KtoMand(Context& c) {
  screen::Screen& s = c.s;
  data::WorkArea* chart = c.session.Find(ko::kYearAlias);
  if (chart == nullptr) return;
  ScreenGuard screen_before(s);
  screen::Nachricht(s, 24, "Kontenrahmen bearbeiten");
  s.SetColor(s.colors.f_hinterdu);
  s.Say(7, 1, " Kontonummer  Konto                          Art                  Saldo");
  s.Say(8, 0, FrameLine('\xC3', '\xC4', '\xB4'));
  // The order may have been left differently by earlier work; the list needs the number order and
  // starts at its top.
  NumberOrder(*chart);
  Fail(chart->GoTop(), *chart, "KTO_MAND");
  auto first = screen_data::LineOf(
      "'   '+kontonr+'    '+konto+'       '+art+'          '+str(round(eb,2))", c.session.scope());
  // The currency is added behind each evaluated line and is not part of the expression. The line
  // function holds its own copies of both parts.
  std::string currency = c.g.b_waehrung;
  RunList(
      c, *chart, 9, [first, currency] { return first() + " " + currency; },
      [&c, chart](screen::ListState& l, int mode, int, int) {
        return MandktoWahl(c, *chart, l, mode);
      });
}

namespace {

void DrawVorgab(screen::Screen& s) {
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({9, 1, 22, 78});
  s.Frame({11, 3, 17, 75}, screen::BoxStyle::single);
  const std::string title = Dos(" Kontendefinition für Anlagenverkäufe ");
  // Centres the title in the 73 columns of the frame. It is converted first, so each umlaut counts
  // as one character: 38 characters leave 35, half of that is 17, and the title starts in column
  // 20.
  s.Say(11, 3 + (73 - static_cast<int>(title.size())) / 2, title);
  s.Say(13, 6, Dos("Ausgabekonto für die Verbuchung des Restbuchwertes ........ "));
  s.Say(15, 6, Dos("Verrechnungskonto für die Neutralisierung des Buchwertes .. "));
}

void StoreVorgab(Context& c, const std::string& anlage, const std::string& verrech) {
  const std::string file(data::nummer::kFile);
  Result<std::string> path = c.dirs.Find(file);
  Check(path.status(), file, "KTO_VORGAB");
  data::UseOptions use;
  // An alias of its own and shared use let the file be opened here in a free area while it is in
  // use elsewhere.
  use.alias = "NUMMER_VG";
  use.exclusive = false;
  int area = c.session.FreeArea();
  data::WorkArea* nummer = Check(c.session.UseIn(area, *path, use), file, "KTO_VORGAB");
  // Each step runs only if the ones before it succeeded, so `st` keeps the first error.
  Status st = nummer->GoTop();
  if (st.ok() && nummer->Eof()) st = Status::Corrupt(file + " ohne Datensatz");
  if (st.ok()) st = nummer->PutRaw(data::nummer::kAnlage, anlage);
  if (st.ok()) st = nummer->PutRaw(data::nummer::kVerrech, verrech);
  if (st.ok()) st = nummer->Flush();
  // The area is closed before the status is checked, since the check may leave the function. An
  // error from reading or writing takes precedence over one from closing.
  Status closed = c.session.Close(area);
  Check(st.ok() ? closed : st, file, "KTO_VORGAB");
}

}  // namespace

void KtoVorgab(Context& c) {
  screen::Screen& s = c.s;
  data::WorkArea* chart = c.session.Find(ko::kYearAlias);
  if (chart == nullptr) return;
  const int before = c.session.selected();
  screen::ColorSpec colour = s.color();
  DrawVorgab(s);
  std::vector<EntryField> f(2);
  f[0].row = 13;
  f[1].row = 15;
  // The input starts with the accounts now in the globals, padded to the six places of the
  // picture.
  f[0].value = expr::Value::Char(PadRight(c.g.nummer.anlage_kto, 6));
  f[1].value = expr::Value::Char(PadRight(c.g.nummer.v_konto, 6));
  for (EntryField& x : f) {
    x.col = 67;
    x.picture = Picture::Parse("999999");
  }
  UseEntryColours(s, f);
  ShowEntry(s, f);
  s.SetCursorShape(screen::CursorShape::normal);
  // The ending key is not looked at: even after Esc the question below decides whether the input
  // is saved.
  ReadEntry(s, f, 0, c.g.kbr_dat);
  s.SetCursorShape(screen::CursorShape::off);
  if (Ask(s, "Eingaben sichern (J/N) ?", Sound::none)) {
    const std::string anlage(Trim(f[0].value.str()));
    const std::string verrech(Trim(f[1].value.str()));
    // Both accounts are checked against the year's chart before anything is written; a refusal
    // shows its message and leaves file and globals unchanged.
    const rules::AssetSaleCheck ok =
        Check(CheckAssetSaleAccounts(*chart, anlage, verrech), FileOf(*chart), "KTO_VORGAB");
    if (ok == rules::AssetSaleCheck::ok) {
      // The file is written first. A failure there does not return, so the globals never hold
      // accounts that were not stored.
      StoreVorgab(c, anlage, verrech);
      c.g.nummer.anlage_kto = anlage;
      c.g.nummer.v_konto = verrech;
    } else {
      Refuse(s, rules::AssetSaleMessage(ok));
    }
  }
  s.SetColor(colour);
  c.session.Select(before);
}

}  // namespace vx::master::ui
