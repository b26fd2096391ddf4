// The main menu as data: the five titles of the bar with their columns,
// every pull-down entry with its hot letter and what choosing it does, and
// the two evaluation choice lists of the work area with their report
// actions. The menu code, the dispatch and the tests all read these tables.
#pragma once

#include <string>
#include <vector>

namespace vx::app {

// What a main-menu entry does.
enum class MenuAction {
  none,       // separator or an entry without action
  work,       // PRG_WAHL(welchmenu, zeitraum) inside the working year
  waehlen,    // choice of the working client
  procedure,  // a procedure of a subsystem, by name
  dienst01,   // master reorganisation with its screen
  shell,      // the user's shell
};

struct MenuEntry {
  const char* text;  // UTF-8; "#" marks the hot letter, "-" is a separator
  MenuAction action;
  const char* arg1;  // work: welchmenu; procedure: its name
  const char* arg2;  // work: zeitraum
  const char* help;  // help topic switched to before the action ("" = the title's)
  bool password;     // the password check runs first
};

struct MenuTitle {
  const char* text;  // UTF-8 with "#"
  int column;
  const char* help;  // help topic of the title
  std::vector<MenuEntry> entries;
};

// The five titles, in bar order.
const std::vector<MenuTitle>& MainMenu();

// The bar texts and columns and each title's entries as cp437 texts, in the
// form the pull-down takes.
std::vector<std::string> MenuTitles();
std::vector<int> MenuColumns();
std::vector<std::vector<std::string>> MenuEntries();

// The entry of a pull-down result (100 x title + entry); nullptr when the
// code names no entry.
const MenuEntry* EntryOf(int code);

// One entry of an evaluation choice list: its text and the three report
// actions (expression texts naming a report procedure) for screen, printer
// and spool file. Entries without actions are separators or act by
// themselves (the spool file entries).
struct ReportEntry {
  const char* text;  // UTF-8 with "#"
  const char* screen;
  const char* printer;
  const char* spool;
};

enum class SpoolEntry { none, print, erase };

// "Allgemeine Auswertungen".
const std::vector<ReportEntry>& GeneralReports();
// What an entry of the general list does with the spool file.
SpoolEntry SpoolAction(int entry);
// "Auswertungen Monat" and "Auswertungen Quartal/Jahr": the same texts,
// their own actions.
const std::vector<ReportEntry>& MonthReports();
const std::vector<ReportEntry>& QuarterReports();
// The entries of a list as cp437 texts.
std::vector<std::string> ReportTexts(const std::vector<ReportEntry>& list);

}  // namespace vx::app
