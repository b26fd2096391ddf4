// Context help: F1 shows the help text of the current topic, Ctrl+F1 the
// help index, Shift+Tab switches the edit mode in which the same viewer
// edits the texts. Inside the viewer a reference in square brackets on the
// cursor line opens that topic in place (F1), one in curly braces opens it
// in a smaller window on top, and every topic the viewer opens or creates is
// listed in the help index.
//
// The procedures keep the names the program calls them by (HILFE_AUF,
// HILFSTEXT, HILFSAUFRU, ...); RegisterHelpProcedures puts them into the
// program's table of procedures.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/dirs.h"
#include "data/expr/registry.h"
#include "data/locking.h"
#include "data/session.h"
#include "help/help_file.h"
#include "screen/memo_editor.h"
#include "screen/screen.h"

namespace vx::help::ui {

// The state of the help system (the M_ variables of HILFEINIT) and what it
// works with.
struct HelpContext {
  HelpContext(screen::Screen& s, data::Session& session, data::Dirs& dirs,
              std::function<bool()> network);

  screen::Screen& s;
  data::Session& session;
  data::Dirs& dirs;
  std::function<bool()> network;  // asked when the help file is opened

  std::string m_hilfe;   // the current topic
  bool m_hedit = false;  // edit mode
  std::string m_fhell, m_fdunkel;      // help window in edit / view mode
  std::string m_verweish, m_verweisd;  // additional-text window
  std::string m_fnachric;              // the help message row
  int m_merkzahl = 100;
  // Where the viewer was left in the record numbered n + 1 (n < m_merkzahl).
  std::vector<screen::MemoCursor> merk;
  bool m_hilfeneu = false;   // F1 inside the viewer
  bool m_indexauf = false;   // Ctrl+F1 inside the viewer
  screen::MemoCursor hcursor;  // M_HZEILE, M_HSPALTE, M_HREL of the editor

  std::unique_ptr<data::NetAccess> net;
  std::unique_ptr<HelpFile> file;
};

// HILFEINIT: the colours, the number of remembered positions, the keys.
void HilfeInit(HelpContext& c, std::string vorder, std::string hinter, std::string vorderve,
               std::string hinterve, std::string nachrich, int merkzahl);
// HILFE_AUF / HILFE_ZU: open the help file and bind the keys / close it and
// unbind them. Opening failures are thrown as fatal errors.
void HilfeAuf(HelpContext& c);
void HilfeZu(HelpContext& c);
// HILFSTEXT: sets the current topic, returns the previous one.
std::string Hilfstext(HelpContext& c, std::string topic);
// HILFSAUFRU: the viewer on `topic`.
void HilfsAufru(HelpContext& c, const std::string& topic);
// VERWEISHIL: the additional text named in curly braces on `line`.
void VerweisHil(HelpContext& c, const std::string& line);

// Registers HILFEINIT, HILFE_AUF, HILFE_ZU, HILFEAUF, HILFEZU, HILFSTEXT,
// HILFEF1, HILFSINDEX, HILFEEDIT, HILFSAUFRU, HILFENEU, HINDEX, HINDEXAKTU,
// VERWEISHIL and BAUE_HINDE. REQUIRES: `c` outlives the registry's use.
void RegisterHelpProcedures(expr::Registry& registry, HelpContext& c);

}  // namespace vx::help::ui
