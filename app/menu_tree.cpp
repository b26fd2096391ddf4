/*
 * Holds the main menu and the report lists as tables, and turns them into the forms the screen
 * code takes. The menu is built once and then shared; titles, columns and entry texts are drawn
 * from it in the same order, so a position on the screen is also a position in the table. EntryOf
 * uses this to lead a pull-down result back to its entry. Texts are kept as UTF-8 and converted to
 * cp437 when they are handed out.
 */
#include "app/menu_tree.h"

#include "base/cp437.h"

namespace vx::app {
namespace {

using A = MenuAction;

// A separator is an entry like the others and takes up a number, so adding or removing one shifts
// the codes of the entries below it.
MenuEntry Sep() { return {"-", A::none, "", "", "", false}; }
// Work entries carry no help topic of their own; the topic of the title is used for them.
MenuEntry Work(const char* text, const char* welch, const char* zeit = " ") {
  return {text, A::work, welch, zeit, "", false};
}
// Leaving help empty falls back to the topic of the title; pass puts the password check before the
// call.
MenuEntry Proc(const char* text, const char* name, const char* help = "", bool pass = false) {
  return {text, A::procedure, name, "", help, pass};
}

// Order is meaning here: with its separators counted, the last entry of the first list is number
// 12 and has the code 112. Because the code leaves two digits for the entry, a list must stay
// below 100 entries. The "#" may stand inside a word, which lets entries of one list have
// different hot letters.
std::vector<MenuTitle> BuildMenu() {
  return {
      {"#Buchen",
       2,
       "Buchen",
       {Work("#Geschäftsbuchungen", "m_geschaeft"), Work("#Offene-Posten-Buchungen", "m_opos"),
        Work("#Anlagebuchungen", "m_anlage"), Sep(), Work("Anfangs#bestände erfassen", "m_bestand"),
        Work("Mandanten#einstellungen", "m_system"), Work("#Kontenrahmen bearbeiten", "m_rahmen"),
        Sep(), Work("Stan#dardbuchungen erfassen", "m_makro"), Sep(),
        Work("Mandant #reorganisieren", "m_reorga"),
        Work("Salden-Reorgan#isationslauf", "m_saldo")}},
      {"#Auswerten",
       12,
       "Auswertungen",
       {Work("Allgemeine #Auswertungen", "a_auswerten", "allgemein"),
        Work("Auswertungen #Monat", "b_auswerten", "monat"),
        Work("Auswertungen #Quartal/Jahr", "b_auswerten", "quartal"), Sep(),
        Work("#Grafik und Statistik", "grafik", "jahr")}},
      {"#Mandanten/Jahrgänge",
       24,
       "Firmen/Jahrgänge",
       {{"#Mandanten wählen", A::waehlen, "", "", "", false},
        Proc("Mandanten #bearbeiten", "MAND_LISTE")}},
      {"#Dienstprogramme",
       46,
       "Allgemeine Hilfe",
       {{"Daten#reorganisation", A::dienst01, "", "", "", false},
        Proc("Standard#einstellungen", "STD_EINSTE", "Einstellungen", true),
        Proc("Drucker-Se#quenzen", "SEQUENZ", "Drucker"),
        Sep(),
        Proc("#Dokumentation ausdrucken", "DRUCKTEXT"),
        Sep(),
        Proc("Schnittstelle zu VX-#Auftrag", "VXAUF", "Schnittstelle VX-KBR -> VX-AUFTRAG"),
        Sep(),
        {"DOS-#Shell     <F5>", A::shell, "", "", "", false}}},
      {"#Einstellungen",
       64,
       "Allgemeine Hilfe",
       {Proc("#Kontenrahmen definieren", "RAHMEN_LIS", "Kontenrahmen definieren"),
        Proc("#Steuersätze eingeben", "ST_LISTE", "Steuersätze definieren")}},
  };
}

// Keeps one text for each entry, separators included, so that a chosen position can be used on the
// list itself.
std::vector<std::string> Cp437Texts(const std::vector<ReportEntry>& list) {
  std::vector<std::string> out;
  for (const ReportEntry& e : list) out.push_back(Dos(e.text));
  return out;
}

}  // namespace

const std::vector<MenuTitle>& MainMenu() {
  // Built at the first call and kept until the program ends, so references to it and the pointers
  // from EntryOf stay valid.
  static const std::vector<MenuTitle> menu = BuildMenu();
  return menu;
}

std::vector<std::string> MenuTitles() {
  std::vector<std::string> out;
  for (const MenuTitle& t : MainMenu()) out.push_back(Dos(t.text));
  return out;
}

std::vector<int> MenuColumns() {
  std::vector<int> out;
  for (const MenuTitle& t : MainMenu()) out.push_back(t.column);
  return out;
}

// The outer order matches MenuTitles and MenuColumns; the three are handed to the pull-down
// together and must keep the same length.
std::vector<std::vector<std::string>> MenuEntries() {
  std::vector<std::vector<std::string>> out;
  for (const MenuTitle& t : MainMenu()) {
    std::vector<std::string> list;
    for (const MenuEntry& e : t.entries) list.push_back(Dos(e.text));
    out.push_back(std::move(list));
  }
  return out;
}

const MenuEntry* EntryOf(int code) {
  // 403 gives title 4 and entry 3, the printer sequences. A code of 0 gives title 0 and 400 gives
  // entry 0, and both end in nullptr.
  int title = code / 100;
  int entry = code % 100;
  const auto& menu = MainMenu();
  if (title < 1 || title > static_cast<int>(menu.size())) return nullptr;
  const auto& entries = menu[title - 1].entries;
  if (entry < 1 || entry > static_cast<int>(entries.size())) return nullptr;
  // Codes count from 1, the vectors from 0.
  return &entries[entry - 1];
}

// The first reports use one procedure for printer and spool file and tell them apart by the
// argument, .F. or .T.; the later ones have the same text in both places. The two spool file rows
// have no actions at all and are recognised by position in SpoolAction.
const std::vector<ReportEntry>& GeneralReports() {
  static const std::vector<ReportEntry> list = {
      {"#Offene-Posten-Journal ausdrucken", "nuraufdruck()", "pop_journal(.F.)",
       "pop_journal(.T.)"},
      {"#Mandanten-Kontenplan ausdrucken", "nuraufdruck()", "kto_plan(.F.)", "kto_plan(.T.)"},
      {"-", "", "", ""},
      {"#Jahres-Abschreibungsliste drucken", "nuraufdruck()", "afa_plan(.F.)", "afa_plan(.T.)"},
      {"#Einzelabschreibungs-Liste drucken", "nuraufdruck()", "einzel_afa(.F.)", "einzel_afa(.T.)"},
      {"Jahres#umsätze der einzelnen Konten", "akt_einzel()", "pakt_einzel()", "pakt_einzel()"},
      {"-", "", "", ""},
      {"Spool#datei VXKBR.PRN ausdrucken", "", "", ""},
      {"#Löschen der Spooldatei VXKBR.PRN", "", "", ""},
      {"#Formular Anlage EÜR", "akt_euer()", "pakt_euer()", "pakt_euer()"},
      {"Formular Anlage A#VEÜR", "akt_aveur()", "pakt_aveur()", "pakt_aveur()"},
  };
  return list;
}

SpoolEntry SpoolAction(int entry) {
  // Numbers count from 1 with separators: the two spool file rows of GeneralReports are 8 and 9.
  // Moving rows in that list means changing these numbers too.
  if (entry == 8) return SpoolEntry::print;
  if (entry == 9) return SpoolEntry::erase;
  return SpoolEntry::none;
}

// The actions name wahl_datum, so that variable must be visible where they are evaluated.
const std::vector<ReportEntry>& MonthReports() {
  static const std::vector<ReportEntry> list = {
      {"Su#mmen - und Saldenliste", "makt_veraend(wahl_datum)", "mpakt_veraend(wahl_datum)",
       "mpakt_veraend(wahl_datum)"},
      {"Kassen#buch ausdrucken", "nuraufdruck()", "mka_buch(wahl_datum)", "mka_buch(wahl_datum)"},
      {"-", "", "", ""},
      {"#Überschuss-Rechnung", "akt_guv(wahl_datum)", "pakt_guv(wahl_datum)",
       "pakt_guv(wahl_datum)"},
      {"Umsatzsteuer-#Voranmeldung", "akt_ust(wahl_datum)", "pakt_ust(wahl_datum)",
       "pakt_ust(wahl_datum)"},
      {"-", "", "", ""},
      {"#Allgemeines Buchungsjournal", "m_journal(wahl_datum)", "md_journal(wahl_datum)",
       "md_journal(wahl_datum)"},
      {"#Konto-Auszug (Kontenblatt)", "ktom_journal(wahl_datum)", "ktod_journal(wahl_datum)",
       "ktod_journal(wahl_datum)"},
  };
  return list;
}

// Rows match MonthReports in text and order, but the actions take quartal instead of wahl_datum.
// The journal and the account sheet have nuraufdruck() in the screen column here, where the month
// list names a report.
const std::vector<ReportEntry>& QuarterReports() {
  static const std::vector<ReportEntry> list = {
      {"Su#mmen - und Saldenliste", "qakt_veraend(quartal)", "qpakt_veraend(quartal)",
       "qpakt_veraend(quartal)"},
      {"Kassen#buch ausdrucken", "nuraufdruck()", "qka_buch(quartal)", "qka_buch(quartal)"},
      {"-", "", "", ""},
      {"#Überschuss-Rechnung", "akt_guvq(quartal)", "pakt_guvq(quartal)", "pakt_guvq(quartal)"},
      {"Umsatzsteuer-#Voranmeldung", "akt_ustq(quartal,.F.)", "pakt_ustq(quartal,.T.)",
       "pakt_ustq(quartal,.T.)"},
      {"-", "", "", ""},
      {"#Allgemeines Buchungsjournal", "nuraufdruck()", "qd_journal(quartal)",
       "qd_journal(quartal)"},
      {"#Konto-Auszug (Kontenblatt)", "nuraufdruck()", "pkto_journal(quartal)",
       "pkto_journal(quartal)"},
  };
  return list;
}

std::vector<std::string> ReportTexts(const std::vector<ReportEntry>& list) {
  return Cp437Texts(list);
}

}  // namespace vx::app
