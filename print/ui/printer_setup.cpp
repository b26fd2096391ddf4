/*
 * Shows, edits and exchanges the control sequences of the active printer. Sequenz draws the window
 * through DruFenste and waits for a key; during that wait F2 runs DruArbeit and F3 runs DruWahl,
 * found by the names Bind has set. They work on the same globals: DruFenste fills them from
 * PARAM01, Druget takes in what is typed, and TakeOver copies a model from DRUPARA. Druget and
 * DruWahl unbind F2 and F3 while they read keys and bind them again before they return.
 */
#include "print/ui/printer_setup.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/area_guard.h"
#include "data/files.h"
#include "print/printer_store.h"
#include "print/sequences.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/window.h"
#include "screen_data/work_area_list.h"

namespace vx::print::ui {
namespace {

using expr::Value;
using G = app::Globals;

// The labels are 27 characters wide and start in column 6, so the values follow directly in column
// 33. The 38 characters shown end in column 70, inside the frame, and match the "@S38" of the
// entry fields.
constexpr int kValueCol = 33;
constexpr size_t kShown = 38;

std::string KeyLine() {
  return Dos("<F1>=Hilfe  <F2>=Drucker bearbeiten  <F3>=Drucker wählen  <ESC>=Ende");
}

// A row of the window: its label and the sequence it shows (nullptr for
// the two margins).
struct WindowRow {
  int row;
  const char* label;  // UTF-8
  std::string G::*seq;
};

// Druget pairs entry i of this table with `values[i + 1]`. The rows without a sequence are told
// apart by number: 9 is `d_links`, otherwise it is `y`, so moving row 9 means changing ShowValues
// and Druget as well. Rows 7, 11 and 16 are left free for the dividers.
const WindowRow kRows[] = {
    {8, " Initialisieren .......... ", &G::d_init},
    {9, " Linker Rand ............. ", nullptr},
    {10, " Versatz Schmaldruck ..... ", nullptr},
    {12, " Fettdruck EIN ........... ", &G::d_fettein},
    {13, " Fettdruck AUS ........... ", &G::d_fettaus},
    {14, " Schmaldruck EIN ......... ", &G::d_schmalei},
    {15, " Schmaldruck AUS ......... ", &G::d_schmalau},
    {17, " Schönschrift EIN ........ ", &G::d_schoenei},
    {18, " Schönschrift AUS ........ ", &G::d_schoenau},
    {19, " Breitdruck EIN .......... ", &G::d_breitein},
    {20, " Breitdruck AUS .......... ", &G::d_breitaus},
};

std::string Margin(int n) { return PadRight(std::to_string(n), 2); }

// An empty name takes the binding away. The names must be those given in RegisterSetupProcedures.
void Bind(SetupContext& c, bool on) {
  (void)c.s.hot_keys().SetKey(screen::K_F2, on ? "DRU_ARBEIT" : "");
  (void)c.s.hot_keys().SetKey(screen::K_F3, on ? "DRU_WAHL" : "");
}

std::string ProgramFile(SetupContext& c, std::string_view name) {
  Result<std::string> p = c.print.dirs.FindInProgramDir(name);
  // A file that is not found still gets its path in the program directory, and the later load,
  // save or open deals with its absence.
  return p.ok() ? *p : data::JoinPath(c.print.dirs.program_dir(), name);
}

void Refuse(SetupContext& c, const Status& st) {
  c.print.screen().Fail(st.message() + " - beliebige Taste");
}

// The name and the values of the window in the current colour.
void ShowValues(SetupContext& c, bool name_too) {
  const G& g = c.print.g;
  screen::Screen& s = c.s;
  if (name_too) s.Say(6, kValueCol, Upper(Trim(g.d_dru_cker)) + " ");
  for (const WindowRow& r : kRows) {
    // Cut and padded to the same width, so that a short sequence also covers the rest of a longer
    // one shown before.
    std::string v = r.seq ? PadRight(std::string(g.*r.seq).substr(0, kShown), kShown)
                          : Margin(r.row == 9 ? g.d_links : g.y);
    s.Say(r.row, kValueCol, v);
  }
}

}  // namespace

bool DruFenste(SetupContext& c) {
  screen::Screen& s = c.s;
  // The status is kept until the window is complete. After a failed load the window shows what the
  // globals already held, and the message comes on top.
  Status st = LoadActivePrinter(c.print.dirs.fs(), ProgramFile(c, data::param01::kFile), c.print.g);
  s.SetColor(s.colors.f_hinterdu);
  s.Frame({5, 4, 21, 74}, screen::BoxStyle::double_line);
  s.Clear({6, 5, 20, 73});
  screen::Schatten(s, 5, 4, 21, 74);
  // The divider is 1 + 69 + 1 = 71 characters, from column 4 to 74, with ends that join the single
  // line to the double frame.
  for (int row : {7, 11, 16}) s.Say(row, 4, "\xC7" + std::string(69, '\xC4') + "\xB6");
  s.Say(6, 6, " Drucker-Steuersequenzen: ");
  s.SetColor(s.colors.f_hinterhe);
  s.Say(6, kValueCol, Upper(Trim(c.print.g.d_dru_cker)) + " ");
  s.SetColor(s.colors.f_silber);
  for (const WindowRow& r : kRows) s.Say(r.row, 6, Dos(r.label));
  s.SetColor(s.colors.f_hinterdu);
  // The name is left out because it has just been written in its own colour.
  ShowValues(c, false);
  if (!st.ok()) {
    Refuse(c, st);
    return false;
  }
  return true;
}

void Sequenz(SetupContext& c) {
  screen::Screen& s = c.s;
  screen::Nachricht(s, 24, "Drucker-Sequenzen einstellen");
  screen::SavedRegion bild = screen::Menusave(s);
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_hinterdu);
  screen::Nachricht(s, 1, KeyLine());
  bool anzeige = false;
  screen::Bildleer(s, anzeige);
  Bind(c, true);
  // F2 and F3 take effect during this wait. If the load failed, Refuse has already waited for a
  // key and the screen closes at once.
  if (DruFenste(c)) screen::Warte(s);
  screen::Menurest(s, bild);
  s.SetColor(colour);
  Bind(c, false);
}

void DruArbeit(SetupContext& c) {
  screen::Nachricht(c.s, 1, Dos("Änderungen bitte mit <RETURN> bestätigen"));
  Druget(c);
  screen::Nachricht(c.s, 1, KeyLine());
}

void Druget(SetupContext& c) {
  G& g = c.print.g;
  screen::Screen& s = c.s;
  Bind(c, false);
  const std::string drupara = ProgramFile(c, data::drupara::kFile);
  // Looked up under the old name, before the entry, so that a renamed printer is written over its
  // own model. It stays 0 if no model has the name; of several with the same name the last one
  // counts.
  uint32_t recno = 0;
  if (Result<std::vector<PrinterModel>> models = LoadModels(c.print.dirs.fs(), drupara); models.ok()) {
    for (const PrinterModel& m : *models) {
      if (Trim(m.name) == Trim(g.d_dru_cker)) recno = m.recno;
    }
  }
  // The fields below keep pointers into this vector, so it must be filled completely before the
  // first field is made; a later push_back could move the values.
  std::vector<screen::Value> values;
  values.push_back(screen::Value::Char(PadRight(g.d_dru_cker, 30)));
  for (const WindowRow& r : kRows) {
    values.push_back(r.seq ? screen::Value::Char(PadRight(g.*r.seq, 80))
                           : screen::Value::Int(r.row == 9 ? g.d_links : g.y, 2));
  }
  std::vector<screen::ReadField> fields;
  // Returning false keeps the user in the field. The hint is put back in row 1, as the message has
  // replaced it.
  auto refuse_empty_name = [&s, &values] {
    if (!IsBlank(values[0].str())) return true;
    screen::Nachricht(s, 1, "Der Druckername darf nicht leer sein - beliebige Taste");
    s.Brumm();
    screen::Warte(s);
    screen::Nachricht(s, 1, Dos("Änderungen bitte mit <RETURN> bestätigen"));
    return false;
  };
  fields.push_back({6, kValueCol, &values[0], screen::Picture::Parse("@S38"), {}, refuse_empty_name});
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const WindowRow& r = kRows[i];
    screen::Value* v = &values[i + 1];
    std::function<bool()> valid;
    // Just the sequences are checked: `27` is refused as a number, `chr(27)+chr(64)` is accepted.
    // The margins are limited by their two-digit picture.
    if (r.seq) {
      // The pointer `v` is captured by copy, because the check runs in Read, after this turn of
      // the loop has ended.
      valid = [&s, v] {
        Status st = CheckSequence(v->str());
        if (st.ok()) return true;
        screen::Nachricht(s, 1, st.message() + " - beliebige Taste");
        s.Brumm();
        screen::Warte(s);
        screen::Nachricht(s, 1, Dos("Änderungen bitte mit <RETURN> bestätigen"));
        return false;
      };
    }
    fields.push_back({r.row, kValueCol, v, screen::Picture::Parse(r.seq ? "@S38" : "@B 99"), {},
                      valid});
  }
  screen::ReadOptions options;
  options.edit.attr = screen::ParsePair(s.colors.neu_get_fa);
  options.inactive = s.color().normal;
  options.edit.escape = false;
  screen::Read(s, fields, options);
  // The globals take the entry before the question is asked. After a No it therefore stays in
  // effect until DruFenste next loads PARAM01, and the margins stay beyond that, as they are not
  // loaded there.
  g.d_dru_cker = values[0].str();
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const WindowRow& r = kRows[i];
    const screen::Value& v = values[i + 1];
    if (r.seq) {
      // Removes the blanks that filled the entry field up to 80.
      g.*r.seq = std::string(TrimRight(v.str()));
    } else {
      (r.row == 9 ? g.d_links : g.y) = static_cast<int>(v.number().Truncated());
    }
  }
  screen::Nachricht(s, 1, "Eingabe sichern ? (J/N)");
  s.Beep();
  if (screen::Antwort(s)) {
    screen::ColorSpec colour = s.color();
    s.SetColor(s.colors.f_hinterhe);
    s.Say(6, kValueCol, Upper(Trim(g.d_dru_cker)) + " ");
    Status st = SaveActivePrinter(c.print.dirs.fs(), ProgramFile(c, data::param01::kFile), g);
    // The model is written only when PARAM01 was, and `st` ends up with the first failure, so at
    // most one message appears.
    if (st.ok()) {
      std::string index = ProgramFile(c, data::drupara::kByDrucker.file);
      Result<uint32_t> saved = SaveModel(c.print.dirs.fs(), drupara, index, recno, g);
      if (!saved.ok()) st = saved.status();
    }
    s.SetColor(colour);
    if (!st.ok()) Refuse(c, st);
    s.SetColor(s.colors.f_silber);
  }
  Bind(c, true);
}

void DruWahl(SetupContext& c) {
  screen::Screen& s = c.s;
  screen::ColorSpec colour = s.color();
  screen::Nachricht(s, 1, Dos("<BUCHSTABE/PFEILTASTEN>=Drucker wählen  <RETURN>=Drucker übernehmen"));
  Bind(c, false);
  // Remembered so that the guard can be told which area was selected before the list opened its
  // own.
  int before = c.session.selected();
  int area = c.session.FreeArea();
  data::UseOptions use;
  use.alias = std::string(data::drupara::kAlias);
  use.exclusive = false;
  // The index on the name puts the list in order of name and is what the Seek in JumpToLetter
  // searches.
  use.indexes = {{ProgramFile(c, data::drupara::kByDrucker.file),
                  std::string(data::drupara::kByDrucker.key)}};
  Result<data::WorkArea*> opened =
      area > 0 ? c.session.UseIn(area, ProgramFile(c, data::drupara::kFile), use)
               : Result<data::WorkArea*>(Status::Io("keine freie Arbeitsfläche"));
  if (!opened.ok()) {
    Refuse(c, opened.status());
  } else {
    data::WorkArea& drupara = **opened;
    // The list only reads the printers: closing it has nothing to report.
    const data::AreaGuard drupara_area(c.session, area, before);
    (void)drupara.GoTop();
    // Made after the guard, so it is destroyed before the guard closes the area it reads from.
    screen_data::WorkAreaSource source(drupara, c.session.scope());
    screen::ListSpec spec;
    spec.yo = 11;
    spec.xo = 11;
    spec.yu = 18;
    spec.xu = 60;
    spec.line = [&drupara] { return " " + std::string(drupara.Raw("DRUCKER")) + " "; };
    spec.choice = [&c, &drupara](screen::ListState& l, int mode, int zeilen, int pfeil) {
      return DruWahl1(c, drupara, l, mode, zeilen, pfeil);
    };
    s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
    screen::Liste(s, source, spec);
  }
  screen::Nachricht(s, 1, Dos("<F2>=Drucker bearbeiten  <F3>=Drucker wählen  <ESC>=Ende"));
  Bind(c, true);
  s.SetColor(colour);
  // Draws the window anew over the list and loads PARAM01 again. An entry that was made with F2
  // but not saved is lost here, except for the margins.
  DruFenste(c);
}

namespace {

bool StartsWith(data::WorkArea& a, char letter) {
  std::string_view name = TrimLeft(a.Raw("DRUCKER"));
  // `letter` must be upper case already; only the name is converted.
  return !a.Eof() && !name.empty() && UpperChar(name.front()) == letter;
}

// The letter search of the printer list; true when the record changed.
bool JumpToLetter(data::WorkArea& a, char letter) {
  // While the next record has the same letter, the search steps to it; otherwise it seeks the
  // first one with the letter. In a list of three names with E, the third E typed from the first
  // of them leads back to it. If nothing is found, or the seek ends on the starting record, the
  // result is false and the list is not drawn again.
  uint32_t merk = a.RecNo();
  if (StartsWith(a, letter)) {
    (void)a.Skip(1);
    if (StartsWith(a, letter)) return true;
  }
  (void)a.Seek(Value::Char(std::string(1, letter)));
  if (!a.Found()) {
    (void)a.Goto(merk);
    return false;
  }
  return a.RecNo() != merk;
}

// Takes the current model over as the active printer.
void TakeOver(SetupContext& c, data::WorkArea& a) {
  G& g = c.print.g;
  g.d_dru_cker = std::string(a.Raw("DRUCKER"));
  // Only sequences are copied, so the margins in the globals survive the change of model and are
  // saved with it.
  for (const SequenceField& f : SequenceFields()) g.*f.text = std::string(a.Raw(f.drupara));
  Status st = SaveActivePrinter(c.print.dirs.fs(), ProgramFile(c, data::param01::kFile), g);
  c.s.SetColor(c.s.colors.f_hinterhe);
  ShowValues(c, true);
  if (!st.ok()) Refuse(c, st);
}

}  // namespace

screen::ListResult DruWahl1(SetupContext& c, data::WorkArea& drupara, screen::ListState& l,
                            int modus, int zeilen, int pfeil) {
  screen::Screen& s = c.s;
  // The list has its own colours set while it calls this, so the colour is put back before
  // returning.
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_hinterdu);
  screen::ListResult result = screen::kListGoOn;
  int key = s.input().LastKey();
  if (modus == screen::kListDraw) {
    s.Clear({11, 11, 11 + zeilen, 60});
    screen::Window(s, true, 11, 11, 19, 60, "Drucker-Auswahl");
  } else if (modus == screen::kListKey && key == screen::K_ESC) {
    result = screen::kListClose;
  } else if (modus == screen::kListKey && key == screen::K_RETURN) {
    TakeOver(c, drupara);
    result = screen::kListClose;
  } else if (modus == screen::kListKey && key > 32 && key < 256) {
    char letter = UpperChar(static_cast<char>(key));
    if (JumpToLetter(drupara, letter)) result = screen::kListRedraw;
  }
  screen::Pfeile(s, true, 11, 11, 19, 1, pfeil);
  s.SetColor(colour);
  (void)l;
  return result;
}

void RegisterSetupProcedures(expr::Registry& registry, SetupContext& c) {
  auto add = [&registry](const char* name, std::function<void()> f) {
    registry.RegisterAction(name, [f] { f(); });
  };
  add("SEQUENZ", [&c] { Sequenz(c); });
  add("DRU_ARBEIT", [&c] { DruArbeit(c); });
  add("DRU_WAHL", [&c] { DruWahl(c); });
}

}  // namespace vx::print::ui
