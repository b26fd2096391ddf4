// The data-safety notice of the first start (DATA_SAFE) and the screens of
// the master reorganisation: DIENST01 from the menu with its framed
// progress window, DIENST02 unattended at start-up with messages in row 1.
#pragma once

#include <string_view>

#include "app/program.h"
#include "data/reorg.h"
#include "screen/screen.h"

namespace vx::app {

// DATA_SAFE: the notice on a cleared screen, three tones, the keyboard
// buffer cleared, "Press any key to continue..." and one key. True when the
// key was J or j; otherwise the screen is cleared and shows "... dann eben
// nicht ...." and the caller ends the program.
bool DataSafe(screen::Screen& s);

// DIENST01: the master reorganisation with its progress window; the work
// area is restored afterwards.
void Dienst01(Program& p);

// DIENST02: the master reorganisation of the start-up, reporting in row 1.
void Dienst02(Program& p);

// Opens the help system: HILFE_AUF, HILFEINIT with the program's help
// colours and 100 remembered positions, then the topic "Allgemeine Hilfe".
// At start-up and after the master reorganisation rebuilt the help file.
void OpenHelp(Program& p);

// The screen of the year reorganisation: the panel before it starts, a
// line per finished part, the closing line shown for 3 seconds.
void ReorgaScreen(Program& p);
void ReorgaProgress(Program& p, data::YearStep done);
void ReorgaDone(Program& p);

// Which of the four parts of the master reorganisation a table belongs to:
// 0 the chart register and the charts, 1 the clients, 2 years, printers,
// transfer table and tax codes, 3 the help texts. Tables that end their
// part: MANDANT.DBF, STEUER.DBF and HILFE.DBF.
int MasterPart(std::string_view file);
bool EndsMasterPart(std::string_view file);

}  // namespace vx::app
