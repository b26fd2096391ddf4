/*
 * Edits the numbering settings kept in the first record of their table. The table kFields drives
 * the whole dialog: labels, entry positions, database fields, pictures and checks. MandVorei
 * builds one Get per row in the same order, lets Read edit them and asks whether to save. The
 * globals are filled from the stored values before the entry and again after a save, so they match
 * the record on both ways.
 */
#include "master/ui/client_settings.h"

#include "base/cp437.h"
#include "base/text.h"
#include "base/yes_no.h"
#include "data/files.h"
#include "master/client_fields.h"
#include "master/ui/client_read.h"
#include "rules/numbering.h"
#include "screen/keys.h"
#include "screen/message.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using expr::Value;
namespace n = data::nummer;

enum class FieldCheck { none, yes_no, not_negative };

// The label and the entry have positions of their own; `field` is the database field that is both
// read and written.
struct SettingField {
  int label_row, label_col;
  const char* label;
  int row, col;
  std::string_view field;
  const char* picture;
  FieldCheck check;
};

// The order is the entry order and also the index ToGlobals uses: a row inserted in the middle
// would shift every later value into the wrong global.
const SettingField kFields[] = {
    {9, 3, " Vorgabe der Kontonummer - Konto Kasse .................. ", 9, 61, n::kKasse, "999999",
     FieldCheck::none},
    {10, 3, " Automatische Vergabe der Belegnummer (J/N) ............. ", 10, 61, n::kAutomatik,
     "!", FieldCheck::yes_no},
    {11, 3, " Automatik mit Trennung nach Kontoart (J/N) ............. ", 11, 61, n::kTrennung, "!",
     FieldCheck::yes_no},
    {12, 3, " Belegnummer mit führenden Nullen (J/N) ................. ", 12, 61, n::kNullen, "!",
     FieldCheck::yes_no},
    {16, 3, " Kürzel für Eingangsrechng.:", 16, 36, n::kAbeleg, "", FieldCheck::none},
    {17, 3, " Start bei laufender Nummer:", 17, 32, n::kAbelegNr, "", FieldCheck::not_negative},
    {18, 3, " Kürzel für Ausgangsrechng.:", 18, 36, n::kEbeleg, "", FieldCheck::none},
    {19, 3, " Start bei laufender Nummer:", 19, 32, n::kEbelegNr, "", FieldCheck::not_negative},
    {20, 3, " Kürzel für Geldbuchungen .:", 20, 36, n::kGbeleg, "", FieldCheck::none},
    {21, 3, " Start bei laufender Nummer:", 21, 32, n::kGbelegNr, "", FieldCheck::not_negative},
    {16, 42, " Start bei laufender Nummer:", 16, 70, n::kZaehler, "", FieldCheck::not_negative},
};

// Only the capital letters J and N pass a yes_no field. A refused value shows its message and
// keeps the cursor in the field.
bool Valid(Screen& s, const SettingField& f, const Value& v) {
  if (f.check == FieldCheck::yes_no && v.str() != "J" && v.str() != "N") {
    FieldMessage(s, "Bitte geben Sie J oder N ein - beliebige Taste");
    return false;
  }
  if (f.check == FieldCheck::not_negative && !rules::IsCounterStart(v.number())) {
    FieldMessage(s, "Die laufende Nummer darf nicht negativ sein - beliebige Taste");
    return false;
  }
  return true;
}

// Centres the title on the top edge: in columns 2 to 39 the width is 38, so a title of 24
// characters starts 7 columns in, at column 9. The length is counted in bytes, which fits plain
// ASCII titles.
void Frame(Screen& s, const Rect& r, std::string_view title) {
  s.Frame(r, BoxStyle::single);
  int width = r.right - r.left + 1;
  s.Say(r.top, r.left + (width - static_cast<int>(title.size())) / 2, title);
}

void DrawScreen(Screen& s) {
  s.SetColor(s.colors.f_silber);
  Frame(s, {7, 2, 13, 77}, " Allgemeine Mandanten-Einstellungen ");
  Frame(s, {14, 2, 22, 39}, " Automatik mit Trennung ");
  Frame(s, {14, 41, 17, 77}, " Automatik ohne Trennung ");
  for (const SettingField& f : kFields) s.Say(f.label_row, f.label_col, Dos(f.label));
}

// The numbering globals from the record's values (in kFields order).
void ToGlobals(app::YearNumbering& y, const std::vector<Get>& gets) {
  auto text = [&](int i) { return gets[static_cast<size_t>(i)].value.str(); };
  // Counters are taken over as whole numbers, any decimals being cut off.
  auto number = [&](int i) { return gets[static_cast<size_t>(i)].value.number().Truncated(); };
  y.kassenkto = text(0);
  y.automatik = ReadJaNein(text(1), false);
  y.trenn = ReadJaNein(text(2), false);
  y.null = ReadJaNein(text(3), false);
  y.abel = text(4);
  y.abel_nr = number(5);
  y.ebel = text(6);
  y.ebel_nr = number(7);
  y.gbel = text(8);
  y.gbel_nr = number(9);
  y.allgemein = number(10);
}

data::WorkArea& OpenNumbering(Context& c) {
  const std::string file(n::kFile);
  Result<std::string> path = c.dirs.Find(file);
  if (!path.ok()) throw TableError(path.status(), file, "MAND_VOREI");
  // A free area is selected first, so opening the table does not take the place of one already
  // open.
  c.session.Select(c.session.FreeArea());
  data::UseOptions use;
  // Without a network the table is held exclusively; in a network it is shared with the other
  // workstations.
  use.exclusive = !c.g.s_netz;
  Result<data::WorkArea*> area = c.session.Use(*path, use);
  if (!area.ok()) throw TableError(area.status(), file, "MAND_VOREI");
  master::Check((*area)->GoTop(), file, "MAND_VOREI");
  // The dialog edits an existing record and creates none, so an empty table is an error here.
  if ((*area)->Eof())
    throw FatalError(ErrorKind::corrupt, "Datei ohne Datensatz", file, "MAND_VOREI");
  return **area;
}

}  // namespace

void MandVorei(Context& c) {
  Screen& s = c.s;
  data::WorkArea& nummer = OpenNumbering(c);
  std::vector<Get> gets;
  for (const SettingField& f : kFields) {
    Get g;
    g.row = f.row;
    g.col = f.col;
    g.value = Field(nummer, f.field);
    g.picture = Picture::Parse(f.picture);
    // The reference to the row stays valid because kFields is static, and `s` belongs to the
    // context, which outlives the entry.
    g.valid = [&s, &f](Get& me) { return Valid(s, f, me.value); };
    gets.push_back(std::move(g));
  }
  // Done before the entry, so the globals carry the stored settings even when the user declines to
  // save.
  ToGlobals(c.g.nummer, gets);
  ColorSpec before = s.color();
  SavedRegion message = Nachricht(s, 1, Dos("Bitte jedes Eingabefeld mit <RETURN> bestätigen"));
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({7, 1, 22, 78});
  DrawScreen(s);
  s.SetColor(s.colors.neufarbe);
  Attr attr = s.color().enhanced;
  ShowGets(s, gets, attr, false);
  s.SetCursorShape(CursorShape::normal);
  // With the default options Esc ends the entry too. How it ended is not looked at: the saving
  // question follows in each case, and fields finished before the Esc keep their new values.
  Read(s, gets, 0, attr, ReadOptions{});
  s.SetCursorShape(CursorShape::off);
  Nachricht(s, 1, "Eingabe sichern ? (J/N)");
  s.Beep();
  // Any answer but yes leaves the record and the globals as they were before the entry.
  if (Antwort(s)) {
    // The vector and kFields run in parallel, so one index gives both the value and its database
    // field.
    for (size_t i = 0; i < gets.size(); ++i) Put(nummer, kFields[i].field, gets[i].value);
    master::Check(nummer.Flush(), n::kFile, "MAND_VOREI");
    ToGlobals(c.g.nummer, gets);
  }
  master::Check(c.session.Close(nummer.number()), n::kFile, "MAND_VOREI");
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({7, 1, 22, 78});
  s.SetColor(before);
  Nachricht(s, message);
}

}  // namespace vx::master::ui
