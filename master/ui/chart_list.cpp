/*
 * Runs the chart selection: the records of KR.DBF are offered in a list, and the chosen chart is
 * edited, shown in statistics, copied or deleted, or a new one is made. RahmenLis opens KR in a
 * work area, sees to a first chart when there is none, then runs the list, whose callback
 * Rahmenwahl hands the chosen name to the actions. Their ListResult has the list redrawn or
 * closed. A chart exists both as files and as a KR record; the files are made or deleted first, so
 * a failure there leaves KR as it was.
 */
#include "master/ui/chart_list.h"

#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "data/area_guard.h"
#include "data/files.h"
#include "data/paths.h"
#include "master/chart.h"
#include "master/chart_rules.h"
#include "master/ui/account_list.h"
#include "master/ui/chart_screen.h"
#include "master/ui/statistik.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/window.h"
#include "screen_data/work_area_list.h"

namespace vx::master::ui {
namespace {

constexpr const char* kFile = "KR.DBF";
constexpr const char* kHeader = "Kontenrahmen definieren";

// Moves to the top to find out, then puts kr back on its former record, so the list keeps its
// place. On an empty KR it stays at the end of file.
bool Empty(data::WorkArea& kr) {
  uint32_t at = kr.RecNo();
  Check(kr.GoTop(), kFile, "RAHMEN_LIS");
  bool empty = kr.Eof();
  if (!empty) Check(kr.Goto(at), kFile, "RAHMEN_LIS");
  return empty;
}

std::vector<std::string> Names(data::WorkArea& kr) {
  return Check(ChartNames(kr), kFile, "RAHMENVALI");
}

// RAHMENGET with R_GETENDE: the name entry until it is confirmed (the name)
// or abandoned (""). The typed name is checked by RAHMENVALI.
std::string RahmenGet(Context& c, data::WorkArea& kr, bool neu) {
  screen::Screen& s = c.s;
  const std::string first = "Geben Sie den Namen des neuen Kontenrahmens ein";
  screen::Nachricht(s, 1, first);
  if (neu)
    s.Say(3, 2, "Neuanlage ..:");
  else
    s.Say(3, 43, "Kopie in: ");
  std::vector<EntryField> f(1);
  f[0].row = 3;
  f[0].col = neu ? 16 : 53;
  f[0].value = expr::Value::Char(std::string(kChartNameWidth, ' '));
  f[0].picture = screen::Picture::Parse("XXXXXXXX");
  UseEntryColours(s, f);
  // The field value outlives each round, so after a refused name answered with N the typed text is
  // still there to correct.
  for (;;) {
    s.SetCursorShape(screen::CursorShape::normal);
    EntryEnd end = ReadEntry(s, f, 0, c.g.kbr_dat);
    s.SetCursorShape(screen::CursorShape::off);
    // Esc and Enter both go on to the check, so Esc on a valid name still asks whether to save it.
    // Other keys that end the read just open the entry again.
    if (end.key != screen::K_ESC && end.key != screen::K_ENTER) continue;
    Result<std::string> name = NewChartName(f[0].value.str(), Names(kr));
    if (name.ok()) {
      // N abandons the whole entry here, while N to the question further down returns to the
      // field.
      if (!Ask(s, "Eingabe sichern (J/N) ?", Sound::beep)) return "";
      screen::Nachricht(s, 1, "Kontenrahmen wird angelegt - Bitte warten");
      return *name;
    }
    if (Ask(s, "Kontenrahmen schon vorhanden oder unzulässige Eingabe - Abbruch (J/N) ?",
            Sound::brumm))
      return "";
    screen::Nachricht(s, 1, first);
  }
}

void Register(data::WorkArea& kr, const std::string& name) {
  Check(kr.AppendBlank(), kFile, "R_COPY");
  Check(kr.PutRaw(data::kr::kRahmname, name), kFile, "R_COPY");
  Check(kr.Flush(), kFile, "R_COPY");
}

// A chart file that cannot be made (a file of that name is in the way) is
// explained; other failures are fatal.
bool Made(Context& c, const Status& st, const std::string& name) {
  // False makes RCopy skip Register, so a refused chart gets no KR record.
  if (st.ok()) return true;
  if (st.code() != Code::exists && st.code() != Code::invalid)
    Check(st, data::ChartFileName(name), "R_COPY");
  Refuse(c.s, cp437::ToUtf8(st.message()) + " - beliebige Taste");  // Refuse takes UTF-8
  return false;
}

// The list calls this both to draw and for keys. `zeilen` sets the frame's height: with 3 it runs
// from row 8 to row 11. The chosen name is read from kr's current record, so Enter at the end of
// file does nothing.
screen::ListResult Rahmenwahl(Context& c, data::WorkArea& kr, screen::ListState& l, int mode,
                              int zeilen) {
  screen::Screen& s = c.s;
  if (mode == screen::kListDraw) {
    screen::Window(s, true, 8, 3, 8 + zeilen, 27, "Vorhandene Kontenrahmen");
    return screen::kListGoOn;
  }
  if (mode != screen::kListKey) return screen::kListGoOn;
  const int key = l.screen.input().LastKey();
  if (key == screen::K_ESC) return screen::kListClose;
  if (key != screen::K_ENTER || kr.Eof()) return screen::kListGoOn;
  // Held as a string of its own, because the actions append to KR, delete in it or move it while
  // the name is still needed.
  const std::string datei(Trim(kr.Raw(data::kr::kRahmname)));
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_hinterdu);
  s.Say(3, 2, "Aktiv ......:");
  SayIn(s, 3, 16, datei + "-Kontenrahmen", s.colors.f_hinterhe);
  const screen::MenuEntries menu = {"#Aktiven Kontenrahmen bearbeiten",
                                    "#Statistik des aktiven Kontenrahmens",
                                    "-",
                                    "Inhalt des Kontenrahmen #kopieren",
                                    "Kontenrahmen #neu anlegen",
                                    Dos("Gesamten Kontenrahmen #löschen")};
  screen::ListResult result = screen::kListRedraw;
  // The separator counts as an entry, so copying is 4 and no case answers to 3.
  switch (screen::Auswahl(s, menu, true, 8, 20)) {
    case 1:
      KontoList(c, datei);
      break;
    case 2:
      Statistik(c, datei);
      break;
    case 4:
      screen::Nachricht(s, 24, "Inhalt des Kontenrahmen kopieren");
      // The result can be dropped: the source chart has a record, so KR is not empty and the
      // answer would be kListRedraw, which `result` already holds.
      RCopy(c, kr, datei, false);
      break;
    case 5:
      screen::Nachricht(s, 24, "Kontenrahmen neu anlegen");
      result = RCopy(c, kr, datei, true);
      break;
    case 6:
      result = RLoeschen(c, kr, datei);
      break;
    default:
      break;
  }
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({3, 1, 3, 78});
  s.SetColor(colour);
  screen::Nachricht(s, 24, kHeader);
  return result;
}

data::WorkArea* OpenKr(Context& c) {
  Result<std::string> path = c.dirs.FindInProgramDir(data::kr::kFile);
  Check(path.status(), kFile, "RAHMEN_LIS");
  Result<std::string> index = c.dirs.NewFileInProgramDir(data::kr::kByName.file);
  Check(index.status(), data::kr::kByName.file, "RAHMEN_LIS");
  data::UseOptions use;
  use.alias = "KR";
  use.exclusive = !c.g.s_netz;
  use.indexes = {{*index, std::string(data::kr::kByName.key)}};
  // A free area keeps the tables already open in place. kr is the selected area on return, and the
  // caller has to close it.
  int area = c.session.FreeArea();
  data::WorkArea* kr = Check(c.session.UseIn(area, *path, use), kFile, "RAHMEN_LIS");
  Check(c.session.Select(area), kFile, "RAHMEN_LIS");
  Check(kr->GoTop(), kFile, "RAHMEN_LIS");
  return kr;
}

// The list closes with Esc, or when deleting left no chart.
void RunList(Context& c, data::WorkArea& kr) {
  screen::Screen& s = c.s;
  s.SetColor(s.colors.f_hinterdu);
  s.Clear({5, 1, 22, 78});  // nothing of the screen below shows beside the list
  s.Say(4, 0, FrameLine('\xC3', '\xC4', '\xB4'));
  Check(c.session.Select(kr.number()), kFile, "RAHMEN_LIS");
  screen_data::WorkAreaSource source(kr, c.session.scope());
  screen::ListSpec spec;
  spec.yo = 8;
  spec.xo = 3;
  spec.yu = 11;
  spec.xu = 27;
  spec.whole_window = false;  // the window grows with the records
  // Seven blanks put an eight-character name in the middle of the 23 columns between the frame's
  // sides at 3 and 27.
  spec.line = screen_data::LineOf("'       '+rahmname", c.session.scope());
  // Capturing the local reference kr is sound because Liste runs to its end before RunList
  // returns.
  spec.choice = [&c, &kr](screen::ListState& l, int mode, int zeilen, int) {
    return Rahmenwahl(c, kr, l, mode, zeilen);
  };
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
  screen::Liste(s, source, spec);
  s.SetColor(colour);
}

}  // namespace

// `datei` is the source of a copy and is not read for a new chart, hence the "" from RahmenLis. An
// abandoned entry and a refused file reach the same end as success, where only an empty KR gives
// kListClose.
screen::ListResult RCopy(Context& c, data::WorkArea& kr, std::string_view datei, bool neu) {
  screen::Screen& s = c.s;
  // Row 3 may already show the active chart, and the entry writes into the same row, at column 43
  // for a copy.
  screen::SavedRegion row3 = s.grid().Save({3, 1, 3, 78});
  std::string name = RahmenGet(c, kr, neu);
  if (!name.empty()) {
    if (neu) {
      if (Made(c, CreateChart(c.session, c.dirs, name), name)) Register(kr, name);
    } else {
      SayIn(s, 3, 53, name, s.colors.f_hinterhe);
      screen::Nachricht(s, 1, "Kontorahmen wird kopiert - Bitte warten !");
      if (Made(c, CopyChart(c.session, c.dirs, datei, name), name)) Register(kr, name);
    }
  }
  s.grid().Restore(row3);
  screen::Nachricht(s, 1, c.g.std_nr2);
  return Empty(kr) ? screen::kListClose : screen::kListRedraw;
}

screen::ListResult RLoeschen(Context& c, data::WorkArea& kr, std::string_view datei) {
  screen::Screen& s = c.s;
  screen::Nachricht(s, 24, Dos("Aktiven Kontenrahmen löschen"));
  if (!Access(c)) return screen::kListRedraw;
  const std::string name(Trim(datei));
  const bool yes =
      Ask(s, "Kontenrahmen - " + name + Dos(" - wirklich löschen (J/N) ?"), Sound::brumm);
  if (yes) {
    screen::Nachricht(s, 1, "Kontenrahmen - " + name + Dos(" - wird gelöscht!"));
    Check(DeleteChartFiles(c.dirs, name), data::ChartFileName(name), "R_LOESCHEN");
    Check(kr.Delete(), kFile, "R_LOESCHEN");
    Check(kr.Flush(), kFile, "R_LOESCHEN");
    // Leaves the deleted record, so that the redrawn list starts from the first chart.
    Check(kr.GoTop(), kFile, "R_LOESCHEN");
  }
  screen::Nachricht(s, 1, c.g.std_nr2);
  return yes && Empty(kr) ? screen::kListClose : screen::kListRedraw;
}

void RahmenLis(Context& c) {
  screen::Screen& s = c.s;
  // Taken before OpenKr, which selects KR's area; the guard needs the former one.
  const int before = c.session.selected();
  ScreenGuard screen_before(s);
  screen::Nachricht(s, 24, kHeader);
  data::WorkArea* kr = OpenKr(c);
  data::AreaGuard kr_area(c.session, kr->number(), before);
  bool go_on = true;
  if (Empty(*kr)) {
    go_on = Ask(s, "Es sind noch keine Kontenrahmen vorhanden - Anlegen (J/N) ?", Sound::none);
    if (go_on) {
      screen::Nachricht(s, 24, "Kontenrahmen neu anlegen");
      // If the first entry is abandoned, KR is still empty, RCopy answers kListClose and the list
      // is not run.
      go_on = RCopy(c, *kr, "", true) != screen::kListClose;
      screen::Nachricht(s, 24, kHeader);
    }
  }
  if (go_on) RunList(c, *kr);
  // Closing by hand lets Check report a failed close.
  Check(kr_area.Close(), kFile, "RAHMEN_LIS");
}

}  // namespace vx::master::ui
