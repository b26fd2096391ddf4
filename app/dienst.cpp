/*
 * Draws the data-safety notice and the screens of the two reorganisations, master data and client
 * year. For the master data, RunMaster turns the file names reported by data::ReorganiseMaster
 * into four part-finished calls, which Dienst01 shows as panel lines and Dienst02 as messages in
 * row 1; both then open the help again. For a year the work is done elsewhere and these functions
 * only draw: ReorgaScreen first, ReorgaProgress after each step, ReorgaDone last.
 */
#include "app/dienst.h"

#include <functional>
#include <utility>

#include "app/error_text.h"
#include "app/main_menu.h"
#include "base/cp437.h"
#include "base/text.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/window.h"

namespace vx::app {
namespace {

// Each entry takes one screen row from row 0 on, so the nine lines put the key prompt in row 9. A
// longer notice moves it down.
const char* const kNotice[] = {
    "ACHTUNG!  Wichtiger Hinweis:",
    "",
    "Sie sind verpflichtet, REGELMÄSSIG  eine Sicherung Ihrer Daten-",
    "dateien (*.DBF und *.DBT) vorzunehmen !!! Wir machen Sie darauf",
    "aufmerksam, daß wir  KEINE Haftung für eventuelle Datenverluste",
    "übernehmen!",
    "",
    "Sie erkennen diese Vereinbarung an und wollen das Programm",
    "trotzdem installieren?  <J> - Abbruch mit beliebiger Taste",
};

// The texts of the progress window of DIENST01 (row 12, 14, 16, 18) and
// the row-1 messages of DIENST02 shown before each step.
struct StepText {
  const char* done;
  const char* before;
};
// Indexed by the part number of MasterPart, so the order of the entries must match it.
const StepText kSteps[4] = {
    {"          Kontendatei wurde reorganisiert              ",
     "Kontenrahmen werden neu aufgebaut"},
    {"         Mandantendatei wurde reorganisiert            ",
     "Mandanten-Datei wird reorganisiert"},
    {"           Jahrgänge wurden reorganisiert              ",
     "Jahrgänge und Steuersätze werden reorganisiert"},
    {"          Hilfssystem wurde reorganisiert              ", "Hilfssystem wird reorganisiert"},
};

// The bytes are already cp437 and need no Dos: a left tee, 59 horizontal lines and a right tee.
// These 61 columns run from 9 to 69 and join the sides of the panel's frame.
void Separator(screen::Screen& s, int row) {
  s.Say(row, 9, "\xC3" + std::string(59, '\xC4') + "\xB4");
}

}  // namespace

void OpenHelp(Program& p) {
  CallIfPresent(p, "HILFE_AUF");
  const screen::ColorSet& c = p.s.colors;
  const expr::Value init[] = {expr::Value::Char(c.f_hilfehel), expr::Value::Char(c.f_hilfedun),
                              expr::Value::Char(c.f_menuhell), expr::Value::Char(c.f_menudunk),
                              expr::Value::Char(c.f_menudunk), expr::Value::Int(100)};
  CallIfPresent(p, "HILFEINIT", init);
  p.Hilfstext("Allgemeine Hilfe");
}

// Unlisted names fall to part 0, because the charts, such as DATEV-03.DBF, have names that cannot
// be listed here.
int MasterPart(std::string_view file) {
  if (EqualsNoCase(file, "MANDANT.DBF")) return 1;
  for (const char* f : {"JAHRGANG.DBF", "DRUPARA.DBF", "VXAUF.DBF", "STEUER.DBF"}) {
    if (EqualsNoCase(file, f)) return 2;
  }
  if (EqualsNoCase(file, "HILFE.DBF")) return 3;
  return 0;
}

// Part 0 has no closing table; RunMaster sees its end when a file of a later part is reported.
bool EndsMasterPart(std::string_view file) {
  return EqualsNoCase(file, "MANDANT.DBF") || EqualsNoCase(file, "STEUER.DBF") ||
         EqualsNoCase(file, "HILFE.DBF");
}

namespace {

// Runs the master reorganisation; `part_done(i)` is called once for each
// of the four parts when it has finished, in order.
void RunMaster(Program& p, const std::function<void(int)>& part_done) {
  p.session.CloseAll();
  // The number of parts reported so far, and so also the index of the next one.
  int done = 0;
  auto progress = [&](std::string_view file) {
    // Trace: a chart is part 0 and reports nothing. MANDANT.DBF is part 1, so the loop reports
    // part 0 and, as the file ends its part, part 1 follows; done is now 2. STEUER.DBF then
    // reports part 2 and HILFE.DBF part 3.
    int part = MasterPart(file);
    while (done < part) part_done(done++);
    // The comparison with done keeps a part from being reported twice when its closing table is
    // named again.
    if (EndsMasterPart(file) && done == part) part_done(done++);
  };
  Status s = data::ReorganiseMaster(p.dirs, progress);
  // The exception also skips the callers' success messages. Without an error the loop below
  // reports whatever parts are left, so part_done has then been called for 0 to 3.
  if (!s.ok()) throw StatusError(s, "", "DIENST01").AddContext("bei der Reorganisation der Stammdaten");
  while (done < 4) part_done(done++);
}

// The framed progress panel of both reorganisations.
void Panel(Program& p, const char* headline) {
  screen::Screen& s = p.s;
  s.Frame({8, 9, 22, 69}, screen::BoxStyle::single);
  Separator(s, 10);
  s.SetColor(s.colors.f_hilfehel);
  s.Say(9, 11, Dos(headline));
  // This colour stays set for the step lines, which Dienst01 and ReorgaProgress draw without
  // choosing one.
  s.SetColor(s.colors.f_hinterdu);
  // Shows the panel before the long work starts.
  s.Flush();
}

void PanelEnd(Program& p, const char* text) {
  screen::Screen& s = p.s;
  // Row 20 lies below the last step line, which is in row 18.
  Separator(s, 20);
  s.SetColor(s.colors.f_hilfehel);
  s.Say(21, 11, Dos(text));
  s.Beep();
  s.input().NextKeyFor(3);  // a key typed meanwhile ends the pause and stays
  s.SetColor(s.colors.f_hinterdu);
}

}  // namespace

void Dienst01(Program& p) {
  screen::Screen& s = p.s;
  // Covers the whole panel, rows 8 to 22. Row 1 with the message is not part of it.
  screen::SavedRegion work = s.grid().Save({3, 0, 22, 79});
  s.SetColor(s.colors.f_hinterdu);
  screen::Bildleer(s, p.g.anzeige);
  screen::Nachricht(s, 1, "Datenreorganisation-Stammdaten");
  s.Beep();
  s.Brumm();
  Panel(p, "    Stammdaten werden reorganisiert - Bitte warten     ");
  RunMaster(p, [&](int part) {
    s.Say(12 + 2 * part, 11, Dos(kSteps[part].done));
    s.Flush();
  });
  PanelEnd(p, "  Alle Stammdateien wurden erfolgreich reorganisiert    ");
  OpenHelp(p);
  s.grid().Restore(work);
}

void Dienst02(Program& p) {
  screen::Screen& s = p.s;
  s.SetColor("W/N");
  s.Clear({0, 0, 24, 79});
  screen::AttrRect(s.grid(), 1, 0, 1, 79, s.colors.f_kopffuss);
  screen::Nachricht(s, 1, Dos(kSteps[0].before));
  s.Beep();
  s.Brumm();
  s.Flush();
  RunMaster(p, [&](int part) {
    // Row 1 names the work now running, so a finished part brings up the text of the next. The
    // last part has none.
    if (part + 1 < 4) screen::Nachricht(s, 1, Dos(kSteps[part + 1].before));
    s.Flush();
  });
  screen::Nachricht(s, 1, "Alle Stammdateien wurden erfolgreich reorganisiert");
  s.Beep();
  s.Flush();
  s.input().NextKeyFor(3);  // a key typed meanwhile ends the pause and stays
  OpenHelp(p);
  s.SetColor(s.colors.f_hinterdu);
}

void ReorgaScreen(Program& p) {
  screen::Screen& s = p.s;
  screen::Nachricht(s, 1, "Datenreorganisation-Mandant");
  s.Beep();
  s.Brumm();
  s.SetColor(s.colors.f_hinterdu);
  p.Mandohne();
  s.Clear({7, 1, 22, 78});
  Panel(p, "  Mandanten-Dateien werden reorganisiert - Bitte warten  ");
}

void ReorgaProgress(Program& p, data::YearStep done) {
  static const char* const kLines[] = {
      "          Kontenrahmen wurde reorganisiert               ",
      "      Geschäfts-Buchhaltung wurde reorganisiert          ",
      "    Offene Posten-Buchhaltung wurde reorganisiert        ",
      "       Anlagen-Buchhaltung wurde reorganisiert           ",
  };
  int i = static_cast<int>(done);
  // Steps from 4 on have no line in the panel; 0 to 3 go to rows 12, 14, 16 and 18.
  if (i >= 4) return;
  p.s.Say(12 + 2 * i, 11, Dos(kLines[i]));
  p.s.Flush();
}

void ReorgaDone(Program& p) {
  PanelEnd(p, "  Alle Mandant-Dateien wurden erfolgreich reorganisiert  ");
  p.s.Clear({7, 1, 22, 78});
  screen::Nachricht(p.s, 1, p.g.std_nr1);
}

bool DataSafe(screen::Screen& s) {
  s.SetColor("W/N");
  s.Clear({0, 0, 24, 79});
  int row = 0;
  for (const char* line : kNotice) s.Say(row++, 0, Dos(line));
  // The lengths are timer ticks of 18.2 per second, turned into milliseconds. Multiplying before
  // the integer division keeps the precision: 5 ticks give 50000 / 182 = 274, 3 ticks give 164.
  for (auto [hertz, ticks] : {std::pair{1800, 5}, {1400, 5}, {2400, 3}})
    s.terminal().Tone(hertz, ticks * 1000 * 10 / 182);
  // Drops keys typed during the notice and the tones, so that none of them answers the question
  // unread.
  s.input().Keyboard(screen::KeySeq{});
  s.Say(row, 0, "Press any key to continue...");
  int key = s.input().ReadKey();
  if (key == 'J' || key == 'j') return true;
  s.Clear({0, 0, 24, 79});
  s.Say(0, 0, "... dann eben nicht ....");
  s.Flush();
  return false;
}

}  // namespace vx::app
