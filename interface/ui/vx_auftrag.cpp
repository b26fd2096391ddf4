/*
 * Provides the two dialogs of the interface to VX-Auftrag. Vxauf edits the settings in ctx.g and
 * stores them in PARAM01.DBF, creating the transfer file when the interface is first switched on.
 * Schnittste lists the waiting items, and its key handlers mark items, change the account or the
 * document number, and start VxCopy. The handlers share a ListRun on the stack of Schnittste, so
 * their keys must be released before it returns. ctx.g.vx_nr is the last number used outside the
 * list, but the next number to give while the list is open.
 */
#include "interface/ui/vx_auftrag.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "base/yes_no.h"
#include "booking/posting_store.h"
#include "booking/ui/macro.h"
#include "data/files.h"
#include "data/fs.h"
#include "interface/transfer.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/mask.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/screen_guard.h"
#include "screen/window.h"
#include "screen_data/mask_variables.h"
#include "screen_data/work_area_list.h"

namespace vx::interface::ui {
namespace {

using booking::ui::BookingContext;
using expr::Value;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;
namespace pa = data::param01;
namespace ko = data::konten;
namespace vxf = data::vxauf;

// Callers dereference their results right after this call, so they rely on control not coming back
// here with a failed status.
void Check(const Status& s, std::string_view name, std::string_view procedure) {
  CheckIo(s, name, procedure);
}

// --- the settings dialog ----------------------------------------------------

// The switch is edited as its "J"/"N" text: a typed letter that is neither
// stays in the field (and the switch as it was) until the check refuses it.
class SettingsVariables : public screen_data::MaskVariables {
 public:
  explicit SettingsVariables(app::Globals& g) : g_(g), aktiv_(JaNein(g.aktiv)) {}
  const std::string& aktiv_text() const { return aktiv_; }
  // Values are padded to the full field width, so that the mask has room to type in; Set trims
  // them again. The path is 60 characters wide although its picture shows 20. A name that matches
  // none of the three is answered with the document number.
  Value Get(std::string_view name) override {
    if (name == "AKTIV") return Value::Char(PadRight(aktiv_, 1));
    if (name == "VX_PFAD") return Value::Char(PadRight(g_.vx_pfad, 60));
    if (name == "ERLOESE") return Value::Char(PadRight(g_.erloese, 6));
    return Value::Number(Money::FromInt(g_.vx_nr), 0);
  }
  // Writes straight into the globals while the mask is still open. Vxauf therefore keeps a copy to
  // go back to when the user declines to save.
  void Set(std::string_view name, const Value& v) override {
    if (name == "AKTIV") {
      aktiv_ = std::string(Trim(v.str()));
      g_.aktiv = ReadJaNein(aktiv_, g_.aktiv);
    }
    if (name == "VX_PFAD") g_.vx_pfad = std::string(Trim(v.str()));
    if (name == "ERLOESE") g_.erloese = std::string(Trim(v.str()));
    if (name == "VX_NR") g_.vx_nr = v.number().Truncated();
  }

 private:
  app::Globals& g_;
  std::string aktiv_;
};

// Opens PARAM01 in an area of its own and closes it again, so the take-over can open it later.
// LFDAUFNR is the same counter that VxCopy advances, so a number typed in the dialog decides where
// the next take-over goes on.
void SaveSettings(BookingContext& ctx) {
  Result<std::string> path = ctx.dirs.FindInProgramDir(pa::kFile);
  Check(path.status(), pa::kFile, "VXAUF");
  ctx.session.Select(ctx.session.FreeArea());
  Result<data::WorkArea*> a = ctx.session.Use(*path);
  Check(a.status(), pa::kFile, "VXAUF");
  data::WorkArea& p = **a;
  Check(p.Goto(1), pa::kFile, "VXAUF");
  Check(p.Put(pa::kAktiviert, Value::Char(JaNein(ctx.g.aktiv))), pa::kFile, "VXAUF");
  Check(p.Put(pa::kPfad, Value::Char(ctx.g.vx_pfad)), pa::kFile, "VXAUF");
  Check(p.Put(pa::kErlKto, Value::Char(ctx.g.erloese)), pa::kFile, "VXAUF");
  Check(p.Put(pa::kLfdaufnr, Value::Int(ctx.g.vx_nr)), pa::kFile, "VXAUF");
  Check(p.Flush(), pa::kFile, "VXAUF");
  Check(ctx.session.Close(p.number()), pa::kFile, "VXAUF");
}

// The interface switched on: VX-Auftrag must be found in its directory.
void Activate(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  if (!VxAuftragPresent(ctx.dirs.fs(), ctx.g.vx_pfad)) {
    screen::Warnung(s, Dos("Ich kann die VX-Auftragsbearbeitung nicht finden!"),
                    Dos("Stimmt die Pfad-Angabe vielleicht nicht?"));
    // The switch is set back before Vxauf saves, so a wrong path is stored with the interface off.
    ctx.g.aktiv = false;
    return;
  }
  // An existing transfer file is left alone, as it may hold items that still wait.
  if (ctx.g.vorhanden) {
    screen::Nachricht(s, 1, Dos("Die Schnittstelle ist bereits aktiviert - beliebige Taste"));
    s.Brumm();
    screen::Warte(s);
    return;
  }
  screen::Nachricht(s, 1, Dos("Verbindungsdatei für die Schnittstelle wird angelegt"));
  s.Beep();
  s.Brumm();
  Check(CreateTransferFile(ctx.session, ctx.dirs), vxf::kFile, "VXAUF");
  // Set after the creation has been checked, so that a failed one is not remembered as done.
  ctx.g.vorhanden = true;
  screen::Nachricht(s, 1, Dos("Die Schnittstelle ist jetzt aktiviert - beliebige Taste"));
  s.Beep();
  screen::Warte(s);
}

// --- the transfer list --------------------------------------------------------

struct ListRun {
  BookingContext& ctx;
  data::WorkArea& vxauf;
  int64_t akt_beleg = 0;  // the number shown when the list opened
};

void ShowNumber(BookingContext& ctx, int col, int64_t n) {
  const screen::ColorSpec before = ctx.s.color();
  ctx.s.SetColor(ctx.s.colors.f_hinterdu);
  // The blanks after the bracket wipe out the rest of a longer number: going from 1000 to 999,
  // "[999]" is one column shorter than "[1000]".
  ctx.s.Say(15, col, "[" + std::to_string(n) + "]    ");
  ctx.s.SetColor(before);
}

std::string ListMessage() {
  return Dos("<LEER>=markieren <RETURN>=bearbeiten <F4>=Konto ändern  <F8>/<F9>=Beleg ändern");
}

// The chart account `konto` and its kind, or nullopt.
std::optional<std::string> KindOf(BookingContext& ctx, std::string_view konto) {
  data::WorkArea* chart = ctx.session.Find(ko::kYearAlias);
  if (chart == nullptr) return std::nullopt;
  const uint32_t recno = chart->RecNo();
  Result<bool> found = booking::SeekAccount(*chart, konto);
  Check(found.status(), "RAHMEN", "SCHNITT_1");
  std::optional<std::string> kind;
  // A blank account counts as missing even if the search reports a hit.
  if (*found && !IsBlank(konto)) kind = std::string(Trim(chart->Raw(ko::kArt)));
  chart->Goto(recno);
  return kind;
}

// F4: another income account.
void ChangeAccount(ListRun& run) {
  BookingContext& ctx = run.ctx;
  screen::Screen& s = ctx.s;
  screen::Nachricht(s, 1, Dos("Bitte ändern Sie das Erlöskonto - <RETURN>=speichern"));
  struct Var : screen_data::MaskVariables {
    std::string konto;
    Value Get(std::string_view) override { return Value::Char(PadRight(konto, 6)); }
    void Set(std::string_view, const Value& v) override { konto = std::string(Trim(v.str())); }
  } var;
  // The mask edits a copy, so the account in ctx.g changes only after the new one was found in the
  // chart and has the income kind.
  var.konto = ctx.g.erloese;
  screen::MaskSpec spec;
  spec.text = {""};
  spec.fields = {{1, 0, "ERLOESE", "999999", true}};
  // Six columns, 15 to 20, which lie between the brackets Header draws at 14 and 21.
  spec.yo = 15, spec.xo = 15, spec.yu = 15, spec.xu = 20;
  spec.check = [](screen::MaskState&, int status, const std::string&) {
    const bool esc = status == screen::kCheckEsc || status == screen::kCheckEscChanged;
    return esc ? screen::kMaskRestore : screen::kMaskGoOn;
  };
  screen::MaskKeysOff keys_off(s);
  screen::Getmaske(s, var, spec);
  // Leaving with Esc skips the tests and keeps the old account. The lines after this block run in
  // either case, because the field and the message line have to be redrawn.
  if (s.input().LastKey() != K_ESC) {
    const std::optional<std::string> kind = KindOf(ctx, var.konto);
    if (!kind) {
      screen::Nachricht(s, 1, Dos("Dieses Konto ist nicht vorhanden - beliebige Taste"));
      s.Brumm();
      screen::Warte(s);
    } else if (*kind != ko::kIncome) {
      screen::Nachricht(s, 1, Dos("Diese Konto ist kein Erlöskonto - beliebige Taste"));
      s.Brumm();
      screen::Warte(s);
    } else {
      ctx.g.erloese = var.konto;
    }
  }
  const screen::ColorSpec before = s.color();
  s.SetColor(s.colors.f_hinterdu);
  s.Say(15, 14, "[" + PadRight(ctx.g.erloese, 6) + "]");
  s.SetColor(before);
  screen::Nachricht(s, 1, ListMessage());
}

// Both paths are looked up before a file is opened, so a missing PARAM01 does not leave STEUER
// open. A free area is selected before each Use to keep the two tables apart. STEUER is opened
// without an index and is thus read in record order, which decides the tax code when two codes
// have the same rate.
Status OpenForCopy(BookingContext& ctx, data::WorkArea*& steuer, data::WorkArea*& param) {
  Result<std::string> sp = ctx.dirs.FindInProgramDir(data::steuer::kFile);
  if (!sp.ok()) return sp.status();
  Result<std::string> pp = ctx.dirs.FindInProgramDir(pa::kFile);
  if (!pp.ok()) return pp.status();
  ctx.session.Select(ctx.session.FreeArea());
  Result<data::WorkArea*> st = ctx.session.Use(*sp);
  if (!st.ok()) return st.status();
  steuer = *st;
  ctx.session.Select(ctx.session.FreeArea());
  Result<data::WorkArea*> p = ctx.session.Use(*pp);
  if (!p.ok()) return p.status();
  param = *p;
  return Status::Ok();
}

// VXCOPY with its notices.
void Vxcopy(ListRun& run, bool all) {
  BookingContext& ctx = run.ctx;
  screen::Screen& s = ctx.s;
  screen::Bittewarte(s, Dos("OP aus VX-Auftrag werden übernommen ..."));
  screen::Nachricht(s, 1, Dos("Die offen Posten aus VX-Auftrag werden übernommen - Bitte warten"));
  s.Beep();
  data::WorkArea* steuer = nullptr;
  data::WorkArea* param = nullptr;
  Status opened = OpenForCopy(ctx, steuer, param);
  Check(opened, data::steuer::kFile, "VXCOPY");
  TransferFiles files{run.vxauf, *ctx.journal, *steuer, *param};
  // While the list is open, vx_nr is the number the first item shall get, but VxCopy wants the
  // last one used. With 41 used the list shows 42 and 41 is passed, so two items get 42 and 43.
  CopyRequest req{all, ctx.g.erloese, ctx.g.vx_nr - 1, ctx.g.kbr_dat.year()};
  // VxCopy works on the journal's own work area and moves its record pointer, so the position is
  // kept and set again below.
  const uint32_t recno = ctx.journal->RecNo();
  Result<CopyResult> r = VxCopy(files, req);
  // Both tables are closed before the result is checked, so a failed take-over does not leave them
  // open.
  ctx.session.Close(steuer->number());
  ctx.session.Close(param->number());
  Check(r.status(), vxf::kFile, "VXCOPY");
  ctx.journal->Goto(recno);
  // From here on vx_nr is the last number used again, which is what the next opening of the list
  // counts up from.
  ctx.g.vx_nr = r->vx_nr;
  // The take-over stopped at this rate, but the items before it are complete, so this is a notice
  // and not an error.
  if (r->unknown_rate) {
    screen::Warnung(
        s,
        Dos("Es wurde ein OP aus VX-Auftrag mit ") + r->unknown_rate->Format(5, 2) + Dos(" % MwSt"),
        Dos("übergeben. Dieser Steuersatz ist in VX-KBR nicht definiert."));
  }
  if (r->other_year > 0) {
    screen::Warnung(s, Dos("Es wurden Aufträge aus anderen Jahrgängen gefunden!"),
                    Dos("Diese wurden nicht übernommen!"));
  }
}

// The account is looked up once more here, since it may come from the settings dialog, which does
// not compare it with the chart. The menu returns 0 when nothing was chosen, 1 for the marked
// items and 2 for all of them. After a take-over the list closes, even if items remain.
screen::ListResult Enter(ListRun& run) {
  BookingContext& ctx = run.ctx;
  const std::optional<std::string> kind = KindOf(ctx, ctx.g.erloese);
  if (!kind) {
    screen::Warnung(
        ctx.s, Dos("Das Erlöskonto ") + ctx.g.erloese + Dos(" ist in Ihrem Kontenrahmen nicht"),
        Dos("vorhanden. Mit <F4> können Sie ein anderes Konto wählen!"));
    return screen::kListGoOn;
  }
  const int choice = screen::Auswahl(
      ctx.s, {Dos("Übernahme - #markierte offene Posten"), Dos("          - #alle offene Posten")},
      true, 16, 5);
  if (choice == 0) return screen::kListGoOn;
  Vxcopy(run, choice == 2);
  return screen::kListClose;
}

// An empty handler takes the place of the old one, which drops its references to the list.
void Unbind(BookingContext& ctx, std::initializer_list<int> keys) {
  for (int k : keys) ctx.s.hot_keys().BindDirect(k, {});
}

// SCHNITT_1: the list function.
screen::ListResult Schnitt1(ListRun& run, int mode) {
  BookingContext& ctx = run.ctx;
  ctx.s.hot_keys().BindDirect(screen::K_F8, [&run] { ShowNumber(run.ctx, 65, --run.ctx.g.vx_nr); });
  ctx.s.hot_keys().BindDirect(screen::K_F9, [&run] { ShowNumber(run.ctx, 65, ++run.ctx.g.vx_nr); });
  if (mode != screen::kListKey) return screen::kListGoOn;
  const int key = ctx.s.input().LastKey();
  if (key == K_ESC) {
    ctx.g.vx_nr = run.akt_beleg;
    Unbind(ctx, {screen::K_F8, screen::K_F9});
    return screen::kListClose;
  }
  if (key == ' ') {
    Result<TransferItem> item = ReadTransferItem(run.vxauf);
    Check(item.status(), vxf::kFile, "SCHNITT_1");
    // The space bar toggles the mark and the flush writes it out at once, because VxCopy picks the
    // items by the mark in the table. The K_DOWN put into the keyboard buffer moves on to the next
    // item, so several can be marked by repeated presses.
    Check(run.vxauf.Put(vxf::kMarkiert, Value::Char(item->marked ? " " : std::string(1, kMark))),
          vxf::kFile, "SCHNITT_1");
    Check(run.vxauf.Flush(), vxf::kFile, "SCHNITT_1");
    ctx.s.input().Keyboard(KeySeq{screen::K_DOWN});
    return screen::kListRedraw;
  }
  if (key == K_ENTER) {
    const screen::ListResult r = Enter(run);
    if (r == screen::kListClose) Unbind(ctx, {screen::K_F8, screen::K_F9});
    // If the list stays open it is redrawn, since Enter may have put a warning or a menu on the
    // screen.
    return r == screen::kListClose ? r : screen::kListRedraw;
  }
  return screen::kListGoOn;
}

// Raw keeps the fields at their full width, which lines up the columns without further padding. A
// missing date is shown as points between blanks, and an amount that cannot be read as a default
// Money, so one bad field does not stop the list.
std::string LineOf(data::WorkArea& a) {
  Result<Value> d = a.Get(vxf::kAufdatum);
  Result<Value> p = a.Get(vxf::kPreis);
  const std::string datum = d.ok() && !d->date().empty() ? d->date().Dtoc() : "  .  .  ";
  const Money preis = p.ok() ? p->number() : Money();
  return std::string(a.Raw(vxf::kMarkiert)) + datum + " " + std::string(a.Raw(vxf::kStatus)) + " " +
         std::string(a.Raw(vxf::kAufnr)) + " " + std::string(a.Raw(vxf::kKundnr)) + " " +
         std::string(a.Raw(vxf::kRecnr)) + " " + preis.Round(2).Format(10, 2);
}

// The transfer file of the program directory, or the message why not.
Result<data::WorkArea*> OpenTransferFile(BookingContext& ctx) {
  Result<std::string> path = ctx.dirs.FindInProgramDir(vxf::kFile);
  if (!path.ok()) return path.status();
  Result<std::string> index = ctx.dirs.NewFileInProgramDir(vxf::kByAufnr.file);
  if (!index.ok()) return index.status();
  data::UseOptions use;
  use.alias = "VXAUF";
  use.indexes.push_back({*index, std::string(vxf::kByAufnr.key)});
  ctx.session.Select(ctx.session.FreeArea());
  return ctx.session.Use(*path, use);
}

void Header(ListRun& run) {
  BookingContext& ctx = run.ctx;
  screen::Screen& s = ctx.s;
  // 1 + 78 + 1 characters, the full 80 columns of the screen. The two rules at rows 13 and 16
  // enclose the header, and the list starts below at row 17.
  const std::string rule = "\xC6" + std::string(78, '\xCD') + "\xB5";
  s.Say(13, 0, rule);
  s.Clear({14, 1, 15, 78});
  const screen::ColorSpec before = s.color();
  s.SetColor(s.colors.f_hinterhe);
  s.Say(14, 2, "Vorhandene Offene Posten aus VX-Auftrag:");
  s.Say(15, 2, Dos("Erlöskonto: "));
  s.Say(15, 24, "Aktueller Beleg: ");
  s.Say(15, 50, Dos("Belegänderung: "));
  s.SetColor(s.colors.f_hinterdu);
  s.Say(15, 14, "[" + ctx.g.erloese + "]");
  s.SetColor(before);
  ShowNumber(ctx, 41, run.akt_beleg);
  ShowNumber(ctx, 65, run.akt_beleg);
  s.Say(16, 0, rule);
}

// Runs on both ways out of Schnittste, also when the transfer file could not be opened. It makes
// the journal the selected area again, on its former record, and gives F2 and F3 back their
// handlers. F4, F8 and F9 must be released here, while the ListRun they refer to still exists.
void AfterList(BookingContext& ctx, uint32_t recno) {
  ctx.session.Select(ctx.journal->number());
  Check(ctx.journal->Goto(recno), data::offpost::kFile, "SCHNITTSTE");
  booking::ui::BuchWindo(ctx);
  screen::Nachricht(ctx.s, 1,
                    Dos("<RETURN>=Auswahlliste  <F2>=Buchungstexte  <F3>=OP-Übernahme aus "
                        "VX-Auftrag"));
  ctx.s.hot_keys().BindDirect(screen::K_F2, [&ctx] { booking::ui::Makrotext(ctx); });
  ctx.s.hot_keys().BindDirect(screen::K_F3, [&ctx] { Schnittste(ctx); });
  Unbind(ctx, {screen::K_F4, screen::K_F8, screen::K_F9});
}

}  // namespace

void Vxauf(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  const screen::ColorSpec before = s.color();
  screen::Nachricht(s, 24, "Schnittstelle zu VX-Auftrag");
  screen::Nachricht(s, 1, Dos("Bitte jede Änderung mit <RETURN> bestätigen  <ESC>=Ende"));
  s.Clear({6, 6, 17, 73});
  s.Frame({6, 6, 17, 73}, screen::BoxStyle::single);
  screen::Schatten(s, 6, 6, 17, 73);
  s.Say(6, 9, Dos(" Parameter-Einstellungen zur Datenübernahme aus VX-Auftrag: "));
  s.SetColor(s.colors.f_silber);
  s.Say(9, 9, " Schnittstelle aktivieren (J/N) ");
  s.Say(11, 9, Dos(" Pfadangabe für VX-Auftrag ....."));
  s.Say(13, 9, Dos(" Kontonummer für das Erlöskonto "));
  s.Say(15, 9, Dos(" Startbeleg für die Übernahme .."));
  s.SetColor(before);
  SettingsVariables vars(ctx.g);
  screen::MaskSpec spec;
  spec.text = {"", "", "", "", "", "", ""};
  // Row 1 of the mask is screen row 9, so the field rows 1, 3, 5 and 7 fall on the labels at 9,
  // 11, 13 and 15.
  spec.fields = {{1, 0, "AKTIV", "!", true},
                 {3, 0, "VX_PFAD", "@S20", true},
                 {5, 0, "ERLOESE", "999999", true},
                 {7, 0, "VX_NR", "@B 99999", true}};
  spec.yo = 9, spec.xo = 44, spec.yu = 15, spec.xu = 70;
  spec.colour = s.colors.neufarbe;
  spec.check = [&vars](screen::MaskState&, int status, const std::string& name) {
    if (status == screen::kCheckEsc || status == screen::kCheckEscChanged) {
      return screen::kMaskRestore;
    }
    // Tests the typed text and not ctx.g.aktiv, which keeps its old value for an invalid letter
    // and would look correct.
    if (status == screen::kCheckAfter && name == "AKTIV" && vars.aktiv_text() != "J" &&
        vars.aktiv_text() != "N") {
      return screen::kMaskStayHere;
    }
    // Return in the last field ends the dialog.
    if (status == screen::kCheckAfter && name == "VX_NR") return screen::kMaskEnd;
    return screen::kMaskGoOn;
  };
  // Taken before the mask runs, because SettingsVariables changes ctx.g field by field. The
  // question about saving comes after Esc as well.
  const app::Globals kept = ctx.g;
  screen::Getmaske(s, vars, spec);
  screen::Nachricht(s, 1, "Eingabe sichern ? (J/N)");
  s.Beep();
  if (screen::Antwort(s)) {
    // Comes before SaveSettings because it can switch the interface off again; the path, account
    // and number are stored as typed even then.
    if (ctx.g.aktiv) Activate(ctx);
    SaveSettings(ctx);
  } else {
    // The four fields of the dialog are put back one by one, so the rest of the globals stays as
    // it is.
    ctx.g.aktiv = kept.aktiv;
    ctx.g.vx_pfad = kept.vx_pfad;
    ctx.g.erloese = kept.erloese;
    ctx.g.vx_nr = kept.vx_nr;
  }
  s.SetColor(before);
  s.grid().Restore(saved);
}

TransferList Schnittste(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  // Noted before anything can move the journal, since each way out passes it to AfterList.
  const uint32_t recno = ctx.journal->RecNo();
  // The entry mask the list is shown over comes back as it was, with the
  // cursor in its field.
  const screen::ScreenGuard back(s, screen::ScreenGuard::kWholeScreen,
                                 {.colour = false, .cursor = true});
  // F3 calls this function, so it is released to keep the list from being opened a second time
  // from within itself.
  Unbind(ctx, {screen::K_F2, screen::K_F3, screen::K_F10});
  Result<data::WorkArea*> opened = OpenTransferFile(ctx);
  if (!opened.ok()) {
    if (opened.status().code() == Code::not_found) {
      screen::Warnung(s, Dos("Die Übergabedatei VXAUF.DBF fehlt -"),
                      Dos("bitte die Schnittstelle neu aktivieren."));
    } else {
      screen::Warnung(s, Dos("Die Übergabedatei VXAUF.DBF kann nicht gelesen werden:"),
                      opened.status().message());
    }
    AfterList(ctx, recno);
    return TransferList::nothing_to_show;
  }
  data::WorkArea& vxauf = **opened;
  ListRun run{ctx, vxauf};
  TransferList result = TransferList::shown;
  Check(vxauf.GoTop(), vxf::kFile, "SCHNITTSTE");
  if (vxauf.Eof()) {
    screen::Warnung(s, Dos("Es sind keine offenen Posten aus der"),
                    Dos("VX-Auftragsbearbeitung vorhanden."));
    result = TransferList::nothing_to_show;
  } else {
    screen::Nachricht(s, 1, ListMessage());
    ctx.s.hot_keys().BindDirect(screen::K_F4, [&run] { ChangeAccount(run); });
    // Turns the last number used into the next one to give, for example 41 into 42. This happens
    // only when there is something to list, so an empty transfer file leaves the counter alone.
    run.akt_beleg = ++ctx.g.vx_nr;
    Header(run);
    screen::MaskKeysOff keys_off(s);
    const screen::ColorSpec before = s.color();
    s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
    // The source reads from vxauf and ends with this block, before the table is closed below.
    screen_data::WorkAreaSource source(vxauf, ctx.session.scope());
    screen::ListSpec spec;
    spec.yo = 17, spec.xo = 1, spec.yu = 22, spec.xu = 78;
    spec.line = [&vxauf] { return LineOf(vxauf); };
    spec.choice = [&run](screen::ListState&, int mode, int, int) { return Schnitt1(run, mode); };
    screen::Liste(s, source, spec);
    s.SetColor(before);
  }
  // The table is closed before AfterList selects the journal, and the next call opens it afresh
  // with its index.
  Check(ctx.session.Close(vxauf.number()), vxf::kFile, "SCHNITTSTE");
  AfterList(ctx, recno);
  return result;
}

// Both entries keep a reference to ctx, which must outlive the registry's use of them. SCHNITTSTE
// returns its TransferList as a number, so the values of that enumeration are visible to the
// calling expressions and cannot be reordered freely.
void RegisterInterfaceProcedures(expr::Registry& registry, BookingContext& ctx) {
  registry.RegisterAction("VXAUF", [&ctx] { Vxauf(ctx); });
  registry.Register("SCHNITTSTE", [&ctx](std::span<const Value>, expr::Environment&) {
    return Value::Int(static_cast<int>(Schnittste(ctx)));
  });
}

}  // namespace vx::interface::ui
