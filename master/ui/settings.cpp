#include "master/ui/settings.h"

#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "base/yes_no.h"
#include "data/area_guard.h"
#include "data/files.h"
#include "data/locking.h"
#include "globals/net_prompts.h"
#include "master/settings.h"
#include "master/ui/chart_screen.h"
#include "rules/chart.h"
#include "screen/message.h"
#include "screen/screen_guard.h"

namespace vx::master::ui {
namespace {

using screen::Picture;

constexpr const char* kFile = "PARAM01.DBF";
constexpr const char* kProc = "STD_EINSTE";
constexpr std::string_view kJaNein = "Geben Sie bitte J (=Ja) oder N (=Nein) ein - beliebige Taste";
constexpr std::string_view kPort =
    "Erlaubt sind nur LPT1, LPT2, COM1, COM2 oder COM3 - beliebige Taste";

struct Label {
  int row, col;
  const char* text;
};

constexpr Label kLabels[] = {
    {6, 3, " Brutto-Buchen (J/N) ............"},
    {7, 3, " Steuerberechnung anzeigen (J/N) "},
    {8, 3, " Komma als Dezimaltrennung (J/N) "},
    {9, 3, " Hinweisfenster aus (J/N) ......."},
    {10, 3, " Sound ein (J/N) ................"},
    {11, 3, " Passwort ................"},
    {6, 42, " Währung des Landes ......... "},
    {7, 42, " Betragsgrenze GWG's .."},
    {8, 42, " Kennz. für Umsatzsteuer .... "},
    {9, 42, " Kennz. für Vorsteuer ....... "},
    {17, 3, " 1. Grafikzeichen Ausdruck ......      Drucker-Schnittstelle .......    "},
    {18, 3, " 2. Grafikzeichen Ausdruck ......      Kopf in Schönschrift (J/N) ..... "},
    {19, 3, " Zeilen pro Druckseite .........       Warteschleife je Seite (J/N) ... "},
    {20, 3, " Druckerprüfung aus (J/N) .......                                       "},
};

// The text fields in entry order with their globals, a text or a yes/no
// switch (entered as "J" or "N"); the password, the amount and the line
// count are placed among them by index.
struct TextGet {
  int row, col;
  std::string app::Globals::*text;
  bool app::Globals::*ja_nein;
  int width;
  const char* picture;
};

constexpr TextGet kTextGets[] = {
    {6, 37, nullptr, &app::Globals::b_buch, 1, "!"},
    {7, 37, nullptr, &app::Globals::b_bere, 1, "!"},
    {8, 37, nullptr, &app::Globals::strich, 1, "!"},
    {9, 37, nullptr, &app::Globals::d_info, 1, "!"},
    {10, 37, nullptr, &app::Globals::d_sound, 1, "!"},
    {6, 73, &app::Globals::b_waehrung, nullptr, 4, ""},
    {8, 72, &app::Globals::b_ust, nullptr, 5, ""},
    {9, 72, &app::Globals::b_vst, nullptr, 5, ""},
    {17, 37, &app::Globals::b_graf1, nullptr, 1, ""},
    {17, 72, &app::Globals::d_einheit, nullptr, 4, "!!!9"},
    {18, 37, &app::Globals::b_graf2, nullptr, 1, ""},
    {18, 75, nullptr, &app::Globals::d_brief, 1, "!"},
    {20, 37, nullptr, &app::Globals::druck_prue, 1, "!"},
    {19, 75, nullptr, &app::Globals::d_warten, 1, "!"},
};

// Entry order of the dialog: indexes into kTextGets, or one of these.
constexpr int kPass = -1, kGwg = -2, kLaenge = -3;
constexpr int kOrder[] = {0, 1, 2, 3, 4, kPass, 5, kGwg, 6, 7, 8, 9, 10, 11, kLaenge, 13, 12};

struct Dialog {
  Context& c;
  std::vector<EntryField> gets;
  std::vector<int> slot;  // kOrder value of each get
};

void DrawFrames(screen::Screen& s) {
  s.Frame({4, 2, 13, 39}, screen::BoxStyle::single);
  s.Frame({4, 41, 11, 77}, screen::BoxStyle::single);
  s.Frame({15, 2, 22, 77}, screen::BoxStyle::single);
  s.Say(4, 3, " Allgemeine Einstellungen ");
  s.Say(4, 42, Dos(" Länder-Einstellungen "));
  s.Say(15, 3, " Drucker-Einstellungen ");
  for (const Label& l : kLabels) SayIn(s, l.row, l.col, Dos(l.text), s.colors.f_silber);
}

EntryField TextField(const app::Globals& g, const TextGet& t) {
  EntryField get;
  get.row = t.row;
  get.col = t.col;
  const std::string text = t.ja_nein ? std::string(JaNein(g.*t.ja_nein)) : g.*t.text;
  get.value = expr::Value::Char(PadRight(text, static_cast<size_t>(t.width)));
  get.picture = Picture::Parse(t.picture);
  return get;
}

EntryField MakeGet(Dialog& d, int slot) {
  app::Globals& g = d.c.g;
  screen::Screen& s = d.c.s;
  if (slot >= 0) {
    EntryField get = TextField(g, kTextGets[slot]);
    if (kTextGets[slot].ja_nein) {
      get.valid = [&s](EntryField& x) {
        if (rules::IsJaNein(x.value.str())) return true;
        FieldRefusal(s, kJaNein);
        return false;
      };
    } else if (kTextGets[slot].text == &app::Globals::d_einheit) {
      get.valid = [&s](EntryField& x) {
        if (IsPrinterPort(x.value.str())) return true;
        FieldRefusal(s, kPort);
        return false;
      };
    }
    return get;
  }
  EntryField get;
  if (slot == kPass) {
    get.row = 11;
    get.col = 30;
    get.value = expr::Value::Char(PasswordPlaceholder(g.p_pass));
    get.picture = Picture::Parse("@K XXXXXXXX");
  } else if (slot == kGwg) {
    get.row = 7;
    get.col = 66;
    get.value = expr::Value::Number(g.d_gwg, 2, 10);
    get.picture = Picture::Parse(g.strich ? "@E 9999999.99" : "9999999.99");
  } else {
    get.row = 19;
    get.col = 36;
    get.value = expr::Value::Int(g.s_laenge, 2);
    get.picture = Picture::Parse("99");
  }
  return get;
}

// The entry colours, the password field in the password colour (its text
// cannot be read, as typed or as stored).
void Colour(Dialog& d) {
  const screen::Screen& s = d.c.s;
  UseEntryColours(s, d.gets);
  screen::Attr pass = screen::ParseColor(s.colors.f_passfarb).normal;
  for (size_t i = 0; i < d.gets.size(); ++i) {
    if (d.slot[i] != kPass) continue;
    d.gets[i].edit_attr = pass;
    d.gets[i].shown_attr = pass;
  }
}

// Takes the entered values into the globals. False when a new password
// could not be hashed (the stored one is kept then).
bool TakeValues(Dialog& d) {
  app::Globals& g = d.c.g;
  bool ok = true;
  for (size_t i = 0; i < d.gets.size(); ++i) {
    const expr::Value& v = d.gets[i].value;
    int slot = d.slot[i];
    if (slot >= 0) {
      const TextGet& t = kTextGets[slot];
      if (t.ja_nein) {
        g.*t.ja_nein = ReadJaNein(v.str(), g.*t.ja_nein);
      } else {
        g.*t.text = std::string(TrimRight(v.str()));
      }
    } else if (slot == kGwg) {
      g.d_gwg = v.number();
    } else if (slot == kLaenge) {
      g.s_laenge = static_cast<int>(v.number().Truncated());
    } else {
      Result<std::string> stored = PasswordToStore(g.p_pass, v.str());
      if (stored.ok())
        g.p_pass = *stored;
      else
        ok = false;
    }
  }
  return ok;
}

void Save(Context& c, data::WorkArea& param) {
  Status st = SaveSettings(param, c.g);
  if (st.code() == Code::invalid) {
    Refuse(c.s, "Die Einstellungen werden nicht gespeichert: " + cp437::ToUtf8(st.message()));
    return;
  }
  Check(st, kFile, kProc);
  c.g.d_druck = c.g.d_einheit;
  c.g.mitkomma = c.g.strich;
}

// Runs the entry over the open settings record.
void Edit(Context& c, data::WorkArea& param) {
  screen::Screen& s = c.s;
  Check(LoadSettings(param, c.g), kFile, kProc);
  screen::Nachricht(s, 1, Dos("Bitte jedes Eingabefeld mit <RETURN> bestätigen"));
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({4, 1, 22, 78});  // the work area below the menu bar and its frame line
  DrawFrames(s);
  Dialog d{c, {}, {}};
  for (int slot : kOrder) {
    d.gets.push_back(MakeGet(d, slot));
    d.slot.push_back(slot);
  }
  Colour(d);
  ShowEntry(s, d.gets);
  s.SetCursorShape(screen::CursorShape::normal);
  ReadEntry(s, d.gets, 0, c.g.kbr_dat);
  s.SetCursorShape(screen::CursorShape::off);
  bool hashed = TakeValues(d);
  if (!hashed) Refuse(s, "Das Passwort kann nicht verschlüsselt werden - es bleibt unverändert");
  if (Ask(s, "Eingabe sichern ? (J/N)", Sound::beep)) Save(c, param);
}

}  // namespace

namespace {

// The dialogue on the settings record. The record is closed again and the
// screen and colours come back as they were however the dialogue ends.
void EditSettings(Context& c) {
  screen::Screen& s = c.s;
  const screen::ScreenGuard screen_before(s, screen::ScreenGuard::kWholeScreen,
                                          {.colour = true, .cursor = false});
  screen::Nachricht(s, 24, "Standardeinstellungen");
  Result<std::string> path = c.dirs.FindInProgramDir(kFile);
  Check(path.status(), kFile, kProc);
  const int area = c.session.FreeArea();
  data::UseOptions use;
  use.alias = "PARAM01";
  use.exclusive = false;
  const int selected = c.session.selected();
  data::WorkArea* param = Check(c.session.UseIn(area, *path, use), kFile, kProc);
  data::AreaGuard param_area(c.session, area, selected);
  Check(param->GoTop(), kFile, kProc);
  if (param->Eof()) Check(Status::Corrupt("PARAM01.DBF ohne Datensatz"), kFile, kProc);
  // At a network installation the record is locked before it is read
  // for the entry: what is saved is the record as it was under the lock,
  // never values another workstation changed meanwhile.
  if (c.g.s_netz) {
    c.session.Select(area);
    data::NetAccess net(c.session, c.dirs, true, app::ScreenNetCallbacks(s));
    Result<bool> locked = net.RecLock();
    Check(locked.status(), kFile, kProc);
    if (!*locked) return;
  }
  Edit(c, *param);
  Check(param_area.Close(), kFile, kProc);
}

}  // namespace

void StdEinste(Context& c) {
  EditSettings(c);
  screen::Nachricht(c.s, 24, c.g.std_nr5);
}

}  // namespace vx::master::ui
