/*
 * Runs the client list: MandListe opens the client table, draws the window below the list and
 * hands control to Liste, which calls MandWahl back for the current record. MandWahl refreshes the
 * window and, on Return, leads through the menu to creating, changing, deleting or the fiscal
 * years. An entry works on copies in ClientDialog::gets, which reach the record only after the
 * user has agreed to save. Esc during an entry is a hot key that sets a flag and queues PgUp, so
 * Read stops and MandGetend can ask its question.
 */
#include "master/ui/client_list.h"

#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "data/locking.h"
#include "globals/net_prompts.h"
#include "master/client.h"
#include "master/client_fields.h"
#include "master/ui/client_read.h"
#include "master/ui/year_list.h"
#include "master/working.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/window.h"
#include "screen_data/work_area_list.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using expr::Value;

// The entry fields of the client window in entry order.
enum ClientGet {
  kNummer,
  kName,
  kStrasse,
  kPlz,
  kOrt,
  kTelefon,
  kPostfach,
  kTelefax,
  kBank,
  kBlz,
  kKtonr,
  kGetCount
};

// Ties a screen position to a member of Client, so LoadCopies and CopiesToClient walk the same
// table in opposite directions.
struct GetPlace {
  int row, col;
  std::string Client::*member;
  const char* picture;
};
// Indexed by ClientGet: a row moved here without its enumerator would put values into the wrong
// member.
const GetPlace kPlaces[kGetCount] = {
    {14, 14, &Client::nummer, "99"}, {17, 14, &Client::name, ""},
    {18, 14, &Client::strasse, ""},  {19, 14, &Client::plz, "999999"},
    {20, 14, &Client::ort, ""},      {21, 14, &Client::telefon, ""},
    {17, 53, &Client::postfach, ""}, {18, 53, &Client::telefax, ""},
    {19, 53, &Client::bank, ""},     {20, 53, &Client::blz, ""},
    {21, 53, &Client::ktonr, ""},
};

const char* kNewMessage = "Geben Sie die Daten des neuen Mandanten ein - <ESC>=Ende";
const char* kChangeMessage = "Die Mandantendaten können geändert werden - <ESC>=Ende";

// The state of one MAND_LISTE run (the dialog's private variables).
struct ClientDialog {
  Context& c;
  data::WorkArea& mandant;
  bool creation_mode = false;  // the list was opened to create the first client
  std::vector<Get> gets;
  // Record number of the client being entered. The checks for a taken number or name receive it,
  // and the record is gone back to before it is written or deleted.
  uint32_t msatz = 0;
  // mandneu makes the number editable and numeric, mandok holds the answer to the saving question,
  // and mandende is set while the end handler asks.
  bool mandneu = false, mandok = false, mandende = false;
  bool esc = false;  // Esc was pressed during the entry

  Screen& s() { return c.s; }
};

// MAND_WINDO: the labels of the client window.
void MandWindo(Screen& s) {
  s.Say(14, 2, "Mandant-Nr:");
  s.Say(15, 0, Dos("├") + std::string(78, '\xC4') + Dos("┤"));
  const char* left[] = {"Name .....:", "Straße ...:", "PLZ ......:", "Ort ......:", "Telefon ..:"};
  const char* right[] = {"Postfach:", "Telefax.:", "Bank ...:", "BLZ ....:", "Konto-Nr:"};
  for (int i = 0; i < 5; ++i) s.Say(17 + i, 2, PadRight(Dos(left[i]), 41) + right[i]);
}

// The memory copies of a client (the number numeric while creating).
void LoadCopies(ClientDialog& d, const Client& client) {
  // The assignment also drops the validators, so Entry has to set them again after each load.
  d.gets.assign(kGetCount, Get{});
  for (int i = 0; i < kGetCount; ++i) {
    Get& g = d.gets[static_cast<size_t>(i)];
    g.row = kPlaces[i].row;
    g.col = kPlaces[i].col;
    g.value = Value::Char(client.*kPlaces[i].member);
  }
  // The number of an existing client stays fixed, since the client's directory is found by it.
  d.gets[kNummer].editable = d.mandneu;
  if (d.mandneu) {
    d.gets[kNummer].value = Value::Int(0, 2);
    d.gets[kNummer].picture = Picture::Parse("99");
  }
  d.gets[kPlz].picture = Picture::Parse("999999");
}

// The way back from LoadCopies. While creating, the number is numeric, so the loop leaves it empty
// and it is formatted afterwards: an entered 7 becomes "07".
Client CopiesToClient(const ClientDialog& d) {
  Client client;
  for (int i = 0; i < kGetCount; ++i) {
    const Value& v = d.gets[static_cast<size_t>(i)].value;
    client.*kPlaces[i].member = v.is_character() ? v.str() : std::string();
  }
  if (d.mandneu) {
    client.nummer = ClientNumberText(d.gets[kNummer].value.number().Truncated()).value_or("");
  }
  return client;
}

// MANDGET without READ: the copies shown in the client window.
void MandGet(ClientDialog& d) { ShowGets(d.s(), d.gets, d.s().color().enhanced, false); }

// A refused field: the message, unless the end handler is asking.
void Refuse(ClientDialog& d, const char* message) {
  if (d.mandende) return;
  HotKeys& keys = d.s().hot_keys();
  // Esc is unbound while the message waits for a key. Otherwise an Esc meant to dismiss the
  // message would also end the entry.
  keys.BindDirect(K_ESC, {});
  FieldMessage(d.s(), Dos(message));
  keys.BindDirect(K_ESC, [&d] {
    d.esc = true;
    // PgUp is bound to an empty action during the entry. It has to be released first, or the
    // queued key would be swallowed and the field editor would not return.
    d.s().hot_keys().BindDirect(K_PGUP, {});
    d.s().input().Keyboard(KeySeq{K_PGUP});
  });
}

// A number that ClientNumberText cannot turn into text is refused like one that is taken.
bool NumberValid(ClientDialog& d) {
  std::optional<std::string> n = ClientNumberText(d.gets[kNummer].value.number().Truncated());
  return n && !ClientNumberTaken(d.mandant, *n, d.msatz);
}

bool NameValid(ClientDialog& d) {
  const std::string& name = d.gets[kName].value.str();
  return !IsBlank(name) && !ClientNameTaken(d.mandant, name, d.msatz);
}

// MANDVALID of field `i`.
bool MandValid(ClientDialog& d, int i) {
  d.s().SetCursorShape(CursorShape::normal);
  bool ok = true;
  // The number is checked only while creating; on a change the field cannot be reached and its
  // value is text, not a number.
  if (i == kNummer && d.mandneu && !NumberValid(d)) {
    ok = false;
    Refuse(d, "Mandantennummer ist bereits vergeben oder leer - beliebige Taste");
  } else if (i == kName && !NameValid(d)) {
    ok = false;
    Refuse(d, "Mandant ist bereits angelegt oder Feld ist leer - beliebige Taste");
  }
  return ok;
}

// Gives PgDn, PgUp and Ctrl+W empty actions, so they cannot end the entry, and makes Esc the way
// out. It is called before every Read because the Esc action releases PgUp and leaves the flag
// set.
void BindEntryKeys(ClientDialog& d) {
  HotKeys& keys = d.s().hot_keys();
  for (int k : {K_PGDN, K_PGUP, K_CTRL_W}) keys.BindDirect(k, [] {});
  d.esc = false;
  keys.BindDirect(K_ESC, [&d] {
    d.esc = true;
    d.s().hot_keys().BindDirect(K_PGUP, {});
    d.s().input().Keyboard(KeySeq{K_PGUP});
  });
}

// Gives the four keys back before a question is asked or the list goes on.
void UnbindEntryKeys(Screen& s) {
  for (int k : {K_PGDN, K_PGUP, K_CTRL_W, K_ESC}) s.hot_keys().BindDirect(k, {});
}

// MANDGETEND: true when the entry ends (MANDOK says whether to save).
bool MandGetend(ClientDialog& d, const char* message) {
  d.mandende = true;
  // The fields are judged here once more because Esc leaves Read without validation, so an empty
  // or taken name can still stand in the copies.
  bool complete = NameValid(d) && (!d.mandneu || NumberValid(d));
  bool ends = true;
  // With complete data both answers end the entry and only mandok differs. With faulty data J
  // abandons it, mandok staying false, and N goes back to the field that was left.
  if (complete) {
    Nachricht(d.s(), 1, "Eingaben sichern? (J/N)");
    d.s().Beep();
    d.mandok = Antwort(d.s());
  } else {
    Nachricht(d.s(), 1, Dos("Eingaben fehlerhaft oder unvollständig - Abbruch (J/N)"));
    d.s().Brumm();
    ends = Antwort(d.s());
  }
  d.mandende = false;
  Nachricht(d.s(), 1, Dos(message));
  return ends;
}

// The entry of the client window until the end handler ends it.
void Entry(ClientDialog& d, const char* message) {
  Nachricht(d.s(), 1, Dos(message));
  d.s().SetColor(d.c.s.colors.neufarbe);
  Attr attr = d.s().color().enhanced;
  ShowGets(d.s(), d.gets, attr, false);
  d.mandok = false;
  d.mandende = false;
  for (int i = 0; i < kGetCount; ++i) {
    d.gets[static_cast<size_t>(i)].valid = [&d, i](Get&) { return MandValid(d, i); };
  }
  ReadOptions options;
  // Read itself ignores Esc; the hot key takes it, and the stop function reports it before the
  // field's validation could hold the cursor.
  options.escape = false;
  options.stop = [&d] { return d.esc; };
  int start = d.mandneu ? kNummer : kName;
  d.s().SetCursorShape(CursorShape::normal);
  for (;;) {
    BindEntryKeys(d);
    ReadEnd end = Read(d.s(), d.gets, start, attr, options);
    UnbindEntryKeys(d.s());
    // Read also ends with Return past the last field. That does not finish the entry: it starts
    // again at the first editable field, the number for a new client and the name otherwise.
    if (!end.stopped) {
      start = d.mandneu ? kNummer : kName;
      continue;
    }
    if (MandGetend(d, message)) break;
    start = end.field;
  }
  d.s().SetCursorShape(CursorShape::off);
}

void StandardMessages(ClientDialog& d) {
  Nachricht(d.s(), 1, d.c.g.std_nr2);
  Nachricht(d.s(), 24, "Mandanten bearbeiten");
}

// The blank record of a new client (ADD_REC: while another workstation
// appends, tried again, then asked); false when the user gave up.
bool AddClientRecord(ClientDialog& d) {
  if (!d.c.g.s_netz) {
    Check(d.mandant.AppendBlank(), data::mandant::kFile, "MA_ANLEGEN");
    return true;
  }
  // NetAccess is not told which table to extend, so the client area must be the selected one.
  d.c.session.Select(d.mandant.number());
  data::NetAccess net(d.c.session, d.c.dirs, true, app::ScreenNetCallbacks(d.s()));
  Result<bool> added = net.AddRec();
  if (!added.ok()) throw TableError(added.status(), data::mandant::kFile, "MA_ANLEGEN");
  if (*added) Check(d.mandant.Flush(), data::mandant::kFile, "MA_ANLEGEN");
  return *added;
}

// MA_ANLEGEN
void MaAnlegen(ClientDialog& d) {
  Nachricht(d.s(), 24, "Mandant neu anlegen");
  if (!AddClientRecord(d)) {
    StandardMessages(d);
    return;
  }
  // The blank record exists before the entry starts, so its number can be kept here and the record
  // deleted again if the entry is abandoned.
  d.msatz = d.mandant.RecNo();
  d.mandneu = true;
  LoadCopies(d, ReadClient(d.mandant));
  Entry(d, kNewMessage);
  // The work area is put back on the new record, wherever the checks during the entry have left
  // it.
  Check(d.mandant.Goto(d.msatz), data::mandant::kFile, "MA_ANLEGEN");
  if (!d.mandok) {
    Check(d.mandant.Delete(), data::mandant::kFile, "MA_ANLEGEN");
    Check(d.mandant.Flush(), data::mandant::kFile, "MA_ANLEGEN");
    // Without any client left there is nothing to browse: the queued Esc reaches MandWahl as the
    // next key and closes the list.
    if (CountClients(d.mandant) == 0) d.s().input().Keyboard(KeySeq{K_ESC});
  } else {
    Client client = CopiesToClient(d);
    MakeClientDir(d.c.dirs, client.nummer);
    WriteClient(d.mandant, client, true);
    d.c.g.kal_jahr = "    ";
  }
  d.mandneu = false;
  StandardMessages(d);
}

// MA_AENDERN
void MaAendern(ClientDialog& d) {
  Nachricht(d.s(), 24, Dos("Aktuellen Mandanten ändern"));
  d.msatz = d.mandant.RecNo();
  d.mandneu = false;
  LoadCopies(d, ReadClient(d.mandant));
  Entry(d, kChangeMessage);
  Check(d.mandant.Goto(d.msatz), data::mandant::kFile, "MA_AENDERN");
  // The number is still the text that was loaded, so CopiesToClient returns it unchanged.
  if (d.mandok) WriteClient(d.mandant, CopiesToClient(d), false);
  StandardMessages(d);
}

// MA_LOESCHE
void MaLoesche(ClientDialog& d) {
  Nachricht(d.s(), 24, Dos("Mandanten löschen"));
  d.s().SetColor(d.c.s.colors.f_menubalk);
  Nachricht(d.s(), 1, Dos("Wollen Sie den aktuellen Mandanten wirklich löschen (J/N) ?"));
  d.s().Beep();
  d.s().Brumm();
  if (Antwort(d.s())) {
    Client client = ReadClient(d.mandant);
    data::WorkArea& years = OpenYears(d.c.session, d.c.dirs, d.c.g.s_netz);
    // The answer is kept and the year table closed before branching, so it is closed on both ways.
    bool has_years = ClientHasYears(years, client.nummer);
    Check(d.c.session.Close(years.number()), data::jahrgang::kFile, "MA_LOESCHE");
    if (has_years) {
      Warnung(d.s(), Dos("Bitte löschen Sie zuerst die Jahrgänge"), "");
    } else {
      Nachricht(d.s(), 1, "Mandant - " + std::string(Trim(client.name)) + Dos(" - wird gelöscht"));
      // Only a client without fiscal years gets here, so removing the directory takes no
      // registered year with it.
      RemoveClientDir(d.c.dirs, client.nummer);
      Check(d.mandant.Delete(), data::mandant::kFile, "MA_LOESCHE");
      Check(d.mandant.Flush(), data::mandant::kFile, "MA_LOESCHE");
      // The list and the client window go on from the next client (the
      // previous one after the last): the deleted record is left at once.
      Check(d.mandant.Skip(1), data::mandant::kFile, "MA_LOESCHE");
      if (d.mandant.Eof()) Check(d.mandant.GoBottom(), data::mandant::kFile, "MA_LOESCHE");
    }
  }
  StandardMessages(d);
}

int Menu(ClientDialog& d) {
  // When the first client is created, the Return queued by MandListe leads here and is answered
  // with "neu anlegen" without showing the menu. The flag is cleared so that the next Return shows
  // it.
  if (d.creation_mode) {
    d.creation_mode = false;
    return 1;
  }
  // The separator counts as choice 4, so the fiscal years answer 5.
  return Auswahl(d.s(),
                 {"Mandant #neu anlegen", Dos("Daten des aktuellen Mandanten #ändern"),
                  Dos("Aktuellen Mandanten #löschen"), "-", Dos("#Jahrgänge bearbeiten")},
                 true, 3, 3);
}

// MANDWAHL
ListResult MandWahl(ClientDialog& d, ListState& st, int mode) {
  // The copies are loaded on every call, so the window follows the list; without a current record
  // it shows empty fields.
  d.mandneu = false;
  LoadCopies(d, d.mandant.Eof() ? Client{} : ReadClient(d.mandant));
  MandGet(d);
  // Calls for other reasons than a key only refresh the window.
  if (mode != kListKey) return kListGoOn;
  int key = d.s().input().LastKey();
  if (key == K_ESC) return kListClose;
  if (key != K_ENTER) return kListGoOn;
  // The actions set colours of their own, so the list's colour is kept and put back after them.
  ColorSpec colour = d.s().color();
  ListResult result = kListGoOn;
  switch (Menu(d)) {
    case 1:
      MaAnlegen(d);
      result = kListRedraw;
      break;
    case 2:
      if (!d.mandant.Eof()) MaAendern(d);
      result = kListRedraw;
      break;
    case 3:
      if (!d.mandant.Eof()) MaLoesche(d);
      // Deleting the last client closes the list at once; otherwise it is redrawn from the record
      // MaLoesche moved to.
      result = CountClients(d.mandant) == 0 ? kListClose : kListRedraw;
      break;
    case 5:
      if (!d.mandant.Eof()) JahrListe(d.c, Text(d.mandant, data::mandant::kNummer));
      result = kListRedraw;
      break;
    default:
      break;
  }
  d.s().SetColor(colour);
  return result;
}

// Builds fixed columns: a two-digit number, three fields padded to 25, 20 and 22 and three gaps of
// two come to 75 characters, within the list's 78 columns.
std::string ClientLine(data::WorkArea& a) {
  namespace m = data::mandant;
  return Text(a, m::kNummer) + "  " + PadRight(Text(a, m::kName), 25) + "  " +
         PadRight(Text(a, m::kStrasse), 20) + "  " + PadRight(Text(a, m::kOrt), 22);
}

void RunList(ClientDialog& d) {
  screen_data::WorkAreaSource source(d.mandant, d.c.session.scope());
  ListSpec spec;
  spec.yo = 5, spec.xo = 1, spec.yu = 12, spec.xu = 78;
  // The line is built from the work area's current record, not from an argument, so the area has
  // to stand on the record being drawn.
  spec.line = [&d] { return ClientLine(d.mandant); };
  spec.choice = [&d](ListState& st, int mode, int, int) { return MandWahl(d, st, mode); };
  Liste(d.s(), source, spec);
}

}  // namespace

// Looks up the procedure bound to the key and puts a blank name in its place. If the key has none,
// nothing is changed and the destructor does nothing either.
HotKeyOff::HotKeyOff(Screen& s, int key) : s_(s), key_(key) {
  for (const HotKeys::Slot& slot : s.hot_keys().slots()) {
    if (slot.key == key) procedure_ = slot.procedure;
  }
  if (!procedure_.empty()) s.hot_keys().SetKey(key, " ");
}

// Runs on an exception too, so the key does not stay dead when a dialog breaks off.
HotKeyOff::~HotKeyOff() {
  if (!procedure_.empty()) s_.hot_keys().SetKey(key_, procedure_);
}

void MandListe(Context& c) {
  Screen& s = c.s;
  SavedRegion work = Menusave(s);
  Nachricht(s, 24, "Mandanten bearbeiten");
  HotKeyOff date_key(s, K_ALT_S);
  data::WorkArea& mandant = OpenClients(c.session, c.dirs, c.g.s_netz);
  // Records left without a number by an entry that broke off are dropped before counting, so they
  // do not hide that there is no client yet.
  DropUnfinished(mandant, data::mandant::kNummer);
  ClientDialog d{c, mandant, false, {}};
  bool go = true;
  if (CountClients(mandant) == 0) {
    Nachricht(s, 1, "Es sind noch keine Mandanten vorhanden - Anlegen (J/N) ?");
    go = Antwort(s);
    d.creation_mode = go;
    // The queued Return makes the list call MandWahl as if the user had opened the menu; with
    // creation_mode set this goes straight to the entry.
    if (go) s.input().Keyboard(KeySeq{K_ENTER});
  }
  if (go) {
    s.Say(4, 0, Dos("├") + std::string(78, '\xC4') + Dos("┤"));
    s.Say(13, 0, Dos("╞") + std::string(78, '\xCD') + Dos("╡"));
    MandWindo(s);
    s.Say(3, 2, "Mandanten-Liste");
    RunList(d);
  }
  // Reached after a declined question as well, so the table is closed and the screen restored on
  // both ways.
  Check(c.session.Close(mandant.number()), data::mandant::kFile, "MAND_LISTE");
  Menurest(s, work);
  Nachricht(s, 1, c.g.std_nr1);
}

}  // namespace vx::master::ui
