#include "master/ui/year_list.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/expr/expr.h"
#include "data/files.h"
#include "data/paths.h"
#include "data/year_presence.h"
#include "master/carry_over.h"
#include "master/client.h"
#include "master/client_fields.h"
#include "master/ui/client_read.h"
#include "master/working.h"
#include "master/year.h"
#include "rules/chart.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/window.h"
#include "screen_data/field_values.h"
#include "screen_data/work_area_list.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using expr::Value;
namespace j = data::jahrgang;

const char* kYearMessage = "Bitte geben Sie den neuen Jahrgang ein - <ESC>=Ende";

// The state of one JAHR_LISTE run.
struct YearDialog {
  Context& c;
  data::WorkArea& jahrgang;
  std::string nummer;
  bool creation_mode = false;
  uint32_t new_record = 0;  // the blank record of the year being created
  std::string mjahr;
  ListResult wegmitlist = kListRedraw;

  Screen& s() { return c.s; }
  bool HasYears() { return !YearsOf(jahrgang, nummer).empty(); }
};

void Fatal(const Status& st, std::string_view name, const char* procedure) {
  Check(st, name, procedure);
}

void DropNewRecord(YearDialog& d) {
  Check(d.jahrgang.Goto(d.new_record), j::kFile, "JA_ANLEGEN");
  Check(d.jahrgang.Delete(), j::kFile, "JA_ANLEGEN");
  Check(d.jahrgang.Flush(), j::kFile, "JA_ANLEGEN");
}

// The year record of the created year; DATVAR's year paths follow it.
void WriteYearRecord(YearDialog& d, std::string_view chart) {
  d.c.g.k_rahmen = data::ChartFileName(chart);
  d.c.g.DatVar(d.nummer, d.mjahr);
  Check(d.jahrgang.Goto(d.new_record), j::kFile, "JA_ANLEGEN");
  PutText(d.jahrgang, j::kNummer, d.nummer);
  PutText(d.jahrgang, j::kJahr, d.mjahr);
  PutText(d.jahrgang, j::kRahmen, Trim(chart));
  Check(d.jahrgang.Flush(), j::kFile, "JA_ANLEGEN");
}

// A refused new year: the warning and the blank record removed.
void RefuseSuccessor(YearDialog& d, std::string_view line_1) {
  Warnung(d.s(), line_1, "Das neue Jahr wird deshalb nicht angelegt.");
  DropNewRecord(d);
}

// The year directory found holding year files when it was to be made
// (another workstation was quicker): refused like a year that exists.
bool RefusedAsExisting(YearDialog& d, const Status& st) {
  if (st.code() != Code::exists) return false;
  RefuseSuccessor(d, "Das Verzeichnis " + st.message() + Dos(" enthält schon Jahrgangsdateien."));
  return true;
}

// KONTWAHL: the fresh year with chart `chart`.
void Kontwahl(YearDialog& d, const std::string& chart) {
  Nachricht(d.s(), 1, Dos("Jahrgang " + d.mjahr + " wird angelegt - Kontenrahmen wird übernommen"));
  Status made = CreateFreshYear(d.c.dirs, d.nummer, d.mjahr, chart);
  if (RefusedAsExisting(d, made)) return;
  Fatal(made, data::ChartFileName(chart), "KONTWAHL");
  WriteYearRecord(d, chart);
}

// The accounts of a chart of the program directory.
int ChartAccounts(Context& c, const std::string& chart) {
  data::Session session(c.dirs.fs());
  std::string file = data::ChartFileName(chart);
  Result<std::string> path = c.dirs.FindInProgramDir(file);
  if (!path.ok()) throw TableError(path.status(), file, "K_RAHMEN");
  data::UseOptions use;
  use.alias = "CHART";
  use.read_only = true;
  use.exclusive = false;
  Result<data::WorkArea*> area = session.Use(*path, use);
  if (!area.ok()) throw TableError(area.status(), file, "K_RAHMEN");
  int n = 0;
  for (Check((*area)->GoTop(), file, "K_RAHMEN"); !(*area)->Eof();
       Check((*area)->Skip(1), file, "K_RAHMEN")) {
    ++n;
  }
  return n;
}

// K_RAHMEN: the choice function of the chart list. `done` tells whether a
// year was created.
ListResult KRahmen(YearDialog& d, data::WorkArea& kr, int mode, int zeilen, bool& done) {
  if (mode == kListDraw) {
    Window(d.s(), true, 9, 22, 9 + zeilen, 39, "Kontenrahmen");
    return kListGoOn;
  }
  if (mode != kListKey) return kListGoOn;
  int key = d.s().input().LastKey();
  if (key == K_ESC) {
    DropNewRecord(d);
    return kListClose;
  }
  if (key != K_ENTER || kr.Eof()) return kListGoOn;
  std::string chart = Trimmed(kr, data::kr::kRahmname);
  if (std::optional<rules::Refusal> r = rules::ChartForYearRefusal(ChartAccounts(d.c, chart))) {
    Warnung(d.s(), r->zeile_1, r->zeile_2);
    return kListGoOn;
  }
  Kontwahl(d, chart);
  done = true;
  return kListClose;
}

// RAHMEN: the choice of the chart of a fresh year.
void Rahmen(YearDialog& d) {
  Nachricht(d.s(), 1, Dos("Bitte wählen Sie einen Kontenrahmen  <ESC>=Ende"));
  data::WorkArea& kr = OpenMaster(d.c.session, d.c.dirs, data::TableId::kr, d.c.g.s_netz);
  ColorSpec before = d.s().color();
  d.s().SetColor(d.c.s.colors.f_menudunk + "," + d.c.s.colors.f_menubalk);
  screen_data::WorkAreaSource source(kr, d.c.session.scope());
  bool done = false;
  ListSpec spec;
  spec.yo = 9, spec.xo = 22, spec.yu = 11, spec.xu = 39;
  spec.whole_window = false;  // the window grows with the records
  spec.line = [&kr] { return "    " + Text(kr, data::kr::kRahmname) + "      "; };
  spec.choice = [&](ListState&, int mode, int zeilen, int) {
    return KRahmen(d, kr, mode, zeilen, done);
  };
  // The chart window goes again once a chart is chosen or the choice left.
  screen::SavedRegion under = d.s().grid().Save({6, 20, 12, 42});
  Liste(d.s(), source, spec);
  d.s().grid().Restore(under);
  Check(d.c.session.Close(kr.number()), data::kr::kFile, "RAHMEN");
  d.s().SetColor(before);
}

void CarryMessage(Screen& s, CarryStep step) {
  switch (step) {
    case CarryStep::open_items:
      Nachricht(s, 1, Dos("Die noch offenen Posten werden übernommen"));
      break;
    case CarryStep::assets:
      Nachricht(s, 1, Dos("Die Anlagegüter werden mit den Restwerten übertragen"));
      break;
    case CarryStep::balances:
      Nachricht(s, 1, Dos("Die Bestände der Bestandskonten werden übertragen"));
      break;
  }
  s.Flush();
}

// The year `jahr` of `client` held whole against the other workstations
// of a network installation (null in a single-user installation); locked
// while another workstation is in it, not_found for a year without files.
Result<std::unique_ptr<data::YearPresence>> Presence(Context& c, std::string_view client,
                                                     std::string_view jahr) {
  if (!c.g.s_netz) return std::unique_ptr<data::YearPresence>();
  Result<std::string> dir = YearDirPath(c.dirs, client, jahr);
  if (!dir.ok()) return dir.status();
  return data::YearPresence::Whole(c.dirs.fs(), *dir);
}

// JL_RAHMKOP: the successor of the previous year with the carry-over.
void JlRahmkop(YearDialog& d) {
  const int year = std::stoi(d.mjahr);
  const std::string previous = std::to_string(year - 1);
  std::optional<YearRecord> prev = FindYear(d.jahrgang, d.nummer, previous);
  // The previous year is read whole: no other workstation books in it or
  // changes it while its balances, items and assets go over.
  Result<std::unique_ptr<data::YearPresence>> reading = Presence(d.c, d.nummer, previous);
  if (!reading.ok() && reading.status().code() == Code::locked) {
    RefuseSuccessor(d, "Jahrgang " + previous + " wird an einem anderen Arbeitsplatz bearbeitet.");
    return;
  }
  Result<bool> unbooked = DepreciationUnbooked(d.c.dirs, d.nummer, year - 1);
  if (!prev || !unbooked.ok()) {
    RefuseSuccessor(d, "Der Jahrgang " + previous + " ist nicht vorhanden.");
    return;
  }
  if (*unbooked) {
    RefuseSuccessor(d, "Es sind noch nicht alle Abschreibungen gebucht!");
    return;
  }
  Nachricht(d.s(), 1, "Jahrgang " + d.mjahr + " wird angelegt - Kontenrahmen wird kopiert");
  d.s().Beep();
  d.s().Beep();
  Status carried = CarryOver(d.c.dirs, d.nummer, year, prev->rahmen,
                             [&d](CarryStep st) { CarryMessage(d.s(), st); });
  if (RefusedAsExisting(d, carried)) return;
  Fatal(carried, data::ChartFileName(prev->rahmen), "JL_RAHMKOP");
  WriteYearRecord(d, prev->rahmen);
}

// JAHRGET and JAHRGETEND: the entry of the new year; true when confirmed.
bool JahrGet(YearDialog& d, bool neuanlage) {
  Screen& s = d.s();
  s.SetColor(s.colors.f_hinterhe);
  s.Say(14, 16, " -> ");
  s.Say(14, 20, "Jahrgang:");
  s.SetColor(s.colors.neufarbe);
  Value value = Value::Char(d.mjahr);
  Picture picture = Picture::Parse("9999");
  if (!neuanlage) s.input().Keyboard(KeySeq{K_ENTER});
  FieldEditOptions options;
  options.attr = s.color().enhanced;
  options.escape = true;
  s.SetCursorShape(CursorShape::normal);
  for (;;) {
    FieldEditResult r = screen_data::EditField(s, 14, 30, value, picture, options);
    std::string typed(Trim(value.str()));
    int y = 0;
    if (r.exit_key == K_ENTER && !typed.empty()) {
      if (ParseYear(typed, &y)) {
        d.mjahr = typed;
        s.SetCursorShape(CursorShape::off);
        return true;
      }
      FieldMessage(s, "Bitte geben Sie das Jahr vierstellig ein - beliebige Taste");
      continue;
    }
    if (r.exit_key != K_ENTER && r.exit_key != K_ESC) continue;
    Nachricht(s, 1, "Wollen Sie die Bearbeitung beenden (J/N)");
    s.Brumm();
    if (Antwort(s)) break;
    Nachricht(s, 1, kYearMessage);
  }
  s.SetCursorShape(CursorShape::off);
  return false;
}

// Whether the client of the client list is gone (deleted here or at
// another workstation); says so when it is.
bool Gone(Context& c) {
  data::WorkArea* mandant = c.session.Find("MANDANT");
  if (!mandant || !ClientGone(*mandant)) return false;
  SavedRegion line = Nachricht(c.s, 1, "Der Mandant ist nicht mehr vorhanden - beliebige Taste");
  c.s.Brumm();
  Warte(c.s);
  Nachricht(c.s, line);
  return true;
}

// The context frame of the creation of the year being entered.
std::string CreatingYear(const YearDialog& d) { return "beim Anlegen des Jahres " + d.mjahr; }

// JA_ANLEGEN
void JaAnlegen(YearDialog& d) {
  Screen& s = d.s();
  Nachricht(s, 24, "Jahrgang neu anlegen");
  std::vector<int> years;
  for (const YearRecord& y : YearsOf(d.jahrgang, d.nummer)) years.push_back(std::stoi(y.jahr));
  Check(d.jahrgang.AppendBlank(), j::kFile, "JA_ANLEGEN");
  // The record names its client from the start, so the client counts as
  // having a year while it is created and cannot be deleted meanwhile.
  PutText(d.jahrgang, j::kNummer, d.nummer);
  Check(d.jahrgang.Flush(), j::kFile, "JA_ANLEGEN");
  d.new_record = d.jahrgang.RecNo();
  if (Gone(d.c)) {
    DropNewRecord(d);
    return;
  }
  Nachricht(s, 1, kYearMessage);
  const bool neuanlage = years.empty();
  d.mjahr = std::to_string(ProposedYear(years, d.c.g.kbr_dat));
  ColorSpec before = s.color();
  std::string refusal;
  if (!JahrGet(d, neuanlage)) {
    DropNewRecord(d);
  } else if (refusal = NewYearRefusal(d.jahrgang, d.c.dirs, d.nummer, d.mjahr); !refusal.empty()) {
    RefuseSuccessor(d, refusal);
  } else if (neuanlage) {
    InContext(CreatingYear(d), [&] { Rahmen(d); });
  } else {
    Nachricht(s, 1, Dos("Wollen Sie den Kontenrahmen mit den Beständen übernehmen (J/N) ?"));
    s.Beep();
    const bool carry = Antwort(s);
    InContext(CreatingYear(d), [&] { carry ? JlRahmkop(d) : Rahmen(d); });
  }
  ResetClient(d.c.g);
  s.SetColor(before);
  s.Clear({14, 16, 14, 78});
  Nachricht(s, 24, Dos("Jahrgänge bearbeiten"));
  Nachricht(s, 1, d.c.g.std_nr2);
}

// The warning window of a year deletion.
void DeletionWarning(Screen& s) {
  s.SetColor(s.colors.f_warnung);
  s.Clear({5, 8, 12, 71});
  s.Frame({5, 8, 12, 71}, BoxStyle::double_line);
  s.Say(7, 34, "ACHTUNG !");
  s.Say(9, 16, Dos("     Sämtliche Buchungen in diesem Jahrgang"));
  s.Say(10, 16, Dos("              werden gelöscht !"));
  Schatten(s, 5, 8, 12, 71);
}

// The deletion of year `y` once confirmed.
void DeleteYear(YearDialog& d, const YearRecord& y) {
  Screen& s = d.s();
  Result<std::unique_ptr<data::YearPresence>> whole = Presence(d.c, y.nummer, y.jahr);
  if (!whole.ok() && whole.status().code() == Code::locked) {
    // Another workstation is in the year: nothing is removed under it.
    SavedRegion line = Nachricht(s, 1, whole.status().message());
    s.Brumm();
    Warte(s);
    Nachricht(s, line);
    return;
  }
  if (!whole.ok() && whole.status().code() != Code::not_found) {
    Fatal(whole.status(), y.jahr, "JA_LOESCHE");
  }
  Nachricht(s, 1, Dos("Jahrgang - " + y.jahr + " - wird gelöscht"));
  // The record goes first: a workstation that chose the year before finds
  // it gone instead of a directory half removed.
  Check(d.jahrgang.Goto(y.recno), j::kFile, "JA_LOESCHE");
  Check(d.jahrgang.Delete(), j::kFile, "JA_LOESCHE");
  Check(d.jahrgang.Flush(), j::kFile, "JA_LOESCHE");
  Result<std::vector<std::string>> removed = DeleteYearFiles(d.c.dirs, y.nummer, y.jahr, y.rahmen);
  Fatal(removed.status(), y.jahr, "JA_LOESCHE");
  // The list goes on from the next year (the one before after the last):
  // the deleted record is left at once.
  Check(d.jahrgang.Skip(1), j::kFile, "JA_LOESCHE");
  if (d.jahrgang.Eof()) Check(d.jahrgang.GoBottom(), j::kFile, "JA_LOESCHE");
  d.c.g.kal_jahr = "    ";
  d.wegmitlist = d.HasYears() ? kListRedraw : kListClose;
}

// JA_LOESCHE
void JaLoesche(YearDialog& d) {
  Screen& s = d.s();
  d.wegmitlist = kListRedraw;
  Nachricht(s, 24, Dos("Aktuellen Jahrgang löschen"));
  if (!IsBlank(d.c.g.p_pass) && d.c.berechtigt && !d.c.berechtigt()) return;
  YearRecord y{Trimmed(d.jahrgang, j::kNummer), Trimmed(d.jahrgang, j::kJahr),
               Trimmed(d.jahrgang, j::kRahmen), d.jahrgang.RecNo()};
  SavedRegion under = s.grid().Save({5, 8, 13, 72});
  ColorSpec before = s.color();
  DeletionWarning(s);
  Nachricht(s, 1, "Wollen Sie den Jahrgang - " + y.jahr + Dos(" - wirklich löschen (J/N) ?"));
  s.Brumm();
  if (Antwort(s)) DeleteYear(d, y);
  s.grid().Restore(under);
  s.SetColor(before);
  Nachricht(s, 24, Dos("Jahrgänge bearbeiten"));
  Nachricht(s, 1, d.c.g.std_nr2);
}

bool AnyChart(Context& c) {
  data::WorkArea& kr = OpenMaster(c.session, c.dirs, data::TableId::kr, c.g.s_netz);
  bool any = !kr.Eof();
  Check(c.session.Close(kr.number()), data::kr::kFile, "JAHRWAHL");
  return any;
}

// JAHRWAHL
ListResult JahrWahl(YearDialog& d, int mode, int zeilen, int pfeil) {
  if (mode == kListDraw) {
    Window(d.s(), true, 6, 4, 6 + zeilen, 22, Dos("Jahrgänge"));
    // An empty list has no side line for arrows: the title's tee and the
    // bottom corner stay as drawn.
    if (zeilen > 0) Pfeile(d.s(), true, 6, 4, 6 + zeilen, 1, pfeil);
    return kListGoOn;
  }
  if (mode != kListKey) return kListGoOn;
  int key = d.s().input().LastKey();
  if (key == K_ESC) return kListClose;
  if (key != K_ENTER) return kListGoOn;
  int choice = 1;
  if (d.creation_mode) {
    d.creation_mode = false;
  } else {
    choice =
        Auswahl(d.s(), {"Jahrgang #neu anlegen", Dos("Aktuellen Jahrgang #löschen")}, true, 6, 15);
  }
  ColorSpec colour = d.s().color();
  ListResult result = kListGoOn;
  if (choice == 1) {
    if (!AnyChart(d.c)) {
      Warnung(d.s(), Dos("Sie können jetzt noch keine Jahrgänge anlegen."),
              "Definieren Sie bitte zuerst einen Kontenrahmen");
      return kListClose;
    }
    JaAnlegen(d);
    result = d.HasYears() ? kListRedraw : kListClose;
  } else if (choice == 2 && !d.jahrgang.Eof()) {
    JaLoesche(d);
    result = d.wegmitlist;
  }
  d.s().SetColor(colour);
  return result;
}

}  // namespace

void JahrListe(Context& c, std::string_view nummer) {
  Screen& s = c.s;
  std::string client(Trim(nummer));
  if (!data::CheckClientYear(client, "2000").ok() || Gone(c)) return;
  Nachricht(s, 24, Dos("Jahrgänge bearbeiten"));
  data::WorkArea& jahrgang = OpenYears(c.session, c.dirs, c.g.s_netz);
  DropUnfinished(jahrgang, j::kJahr);
  Check(jahrgang.SetFilter("NUMMER=" + expr::TextLiteral(client)), j::kFile, "JAHR_LISTE");
  Check(jahrgang.SetOrder(2), j::kFile, "JAHR_LISTE");
  Check(jahrgang.GoTop(), j::kFile, "JAHR_LISTE");
  YearDialog d{c, jahrgang, client, false, 0, {}, kListRedraw};
  // The caller's key line comes back when the years are left (the question
  // below is answered by then).
  const SavedRegion key_line = s.grid().Save({1, 0, 1, 79});
  bool go = true;
  if (jahrgang.Eof()) {
    Nachricht(s, 1, Dos("Noch keine Jahrgänge vorhanden - Anlegen (J/N) ?"));
    go = Antwort(s);
    d.creation_mode = go;
    if (go) s.input().Keyboard(KeySeq{K_ENTER});
  }
  if (go) {
    ColorSpec before = s.color();
    s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
    screen_data::WorkAreaSource source(jahrgang, c.session.scope());
    ListSpec spec;
    spec.yo = 6, spec.xo = 4, spec.yu = 9, spec.xu = 22;
    spec.whole_window = false;  // the window grows with the records
    spec.line = [&jahrgang] {
      return Text(jahrgang, j::kJahr) + " -> " + Text(jahrgang, j::kRahmen);
    };
    spec.choice = [&d](ListState&, int mode, int zeilen, int pfeil) {
      return JahrWahl(d, mode, zeilen, pfeil);
    };
    // The year window stands over the client list's title rows, which that
    // list does not redraw: they come back when the year list is left.
    screen::SavedRegion under = s.grid().Save({3, 2, 12, 25});
    Liste(s, source, spec);
    s.grid().Restore(under);
    s.SetColor(before);
  }
  Check(jahrgang.SetFilter(""), j::kFile, "JAHR_LISTE");
  Check(c.session.Close(jahrgang.number()), j::kFile, "JAHR_LISTE");
  Nachricht(s, key_line);
  Nachricht(s, 24, "Mandanten bearbeiten");
}

}  // namespace vx::master::ui
