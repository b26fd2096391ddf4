// The one table of process-wide state: the public memory variables every
// part of the program reads (paths, the settings record, the working client
// and year, the numbering state of the open year, the evaluation choices).
// The colour variables live in the screen's colour set (screen/colors.h).
//
// Texts are code page 437 bytes. Yes/no settings stay one-character texts
// "J" / "N" as the settings record stores them. Member names are the names
// of the memory variables in lower case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"

namespace vx::app {

// Which kind of booking the booking list edits.
enum class BookingKind {
  gbuch,  // business bookings, BUCHEN.DBF
  obuch,  // open items, OFFPOST.DBF
  abuch,  // asset bookings, ANLAGEN.DBF (alias ANLAGE)
};

// The graphics program runs in colour unless the start word begins with
// lower-case "sw". (Which colour set the screen uses is
// screen::WantsMonochrome; the sets are screen::ColorSet.)
bool GraphicsInColour(std::string_view start_word);

// The numbering record NUMMER.DBF of the open year, as memory variables.
// Counters hold the last number used.
struct YearNumbering {
  // The yes/no switches are "J"/"N" in the record (base/yes_no.h).
  bool automatik = false;       // AUTOMATIK (AUTO): document numbers assigned automatically
  bool trenn = false;           // TRENNUNG: separate counters by account kind
  bool null = false;            // NULLEN: numbers padded with zeros
  int64_t allgemein = 0;        // common counter
  std::string abel;             // prefix of expense and asset bookings
  int64_t abel_nr = 0;
  std::string ebel;  // prefix of income bookings
  int64_t ebel_nr = 0;
  std::string gbel;  // prefix of money transfers
  int64_t gbel_nr = 0;
  std::string kassenkto;   // default money account
  std::string anlage_kto;  // expense account for residual book values
  std::string v_konto;     // clearing money account for asset sales
  int64_t jlop_nr = 0;     // last open-item number (OPOS)
  Date mmerk_dat;          // booking date offered next
};

// The last saved business booking of the run (ELL_*), offered again by the
// repeat-last-booking mode. Absent before the first one.
struct LastBooking {
  std::string ell_kon;
  Date ell_dat;
  std::string ell_bel;
  std::string ell_tex;
  Money ell_bet;
  std::string ell_ste;
  std::string ell_geg;
};

// The process-wide state. One instance lives for the whole run and is
// handed by reference to whoever needs it. The colour variables are the
// screen's colour set (screen::Screen::colors), filled at start-up.
struct Globals {
  // Start-up and paths.
  std::string sw;                    // the command-line word ("" when absent)
  std::string schwarz_we;            // the display mode word ("FARBE" without a word)
  bool graf_farbe = true;            // graphics program in colour
  bool mono = false;                 // the monochrome set is active
  std::filesystem::path s_pfad;      // program directory (absolute)
  std::filesystem::path s_param;     // PARAM01.DBF
  std::filesystem::path s_schnitt;   // VXAUF.DBF
  std::filesystem::path s_ind;       // AUF_NR.NTX
  std::filesystem::path s_hilfe;     // HILFE.DBF
  std::filesystem::path s_hilfe_nt;  // HILFE.NTX
  std::filesystem::path s_grafik;    // the external graphics program
  bool vorhanden = false;            // VXAUF.DBF present
  bool modul = false;                // graphics program present: its menu entry works
  bool s_netz = false;               // network installation: tables opened shared

  // The settings record PARAM01.DBF.
  std::string p_pass;  // the stored access password (BELEG_NR, see master/password.h), blank = none
  bool aktiv = false;  // AKTIVIERT: order-processing interface switched on
  std::string vx_pfad;      // directory of VX-Auftrag
  std::string erloese;      // revenue account for transferred open items
  int64_t vx_nr = 0;        // last transferred order number
  std::string d_init, d_fettein, d_fettaus, d_schmalei, d_schmalau;  // printer
  std::string d_schoenei, d_schoenau, d_breitein, d_breitaus;        // sequences (expressions)
  // The yes/no switches are "J"/"N" in the record (base/yes_no.h).
  bool b_buch = false;             // BRUTTO: amounts entered gross
  bool b_bere = false;             // BERECHNEN: tax split shown during entry
  std::string b_graf1;             // rule character of printed lists
  std::string b_graf2;             // closing rule character
  std::string b_waehrung;          // currency text
  std::string b_ust;               // label of output tax
  std::string b_vst;               // label of input tax
  bool druck_prue = false;         // PR_PRUEF: printer-ready test off
  bool strich = true;              // TRENNZ: decimal comma
  bool mitkomma = true;            // follows strich (the masks' decimal-comma switch)
  int s_laenge = 58;               // printed lines per page
  std::string d_einheit = "LPT1";  // current output unit
  std::string d_druck = "LPT1";    // configured printer port
  Money d_gwg;                     // limit of low-value assets
  bool d_brief = false;            // BRIEFKOPF: page headers in letter quality
  bool d_info = false;             // INFO: hint windows off
  bool d_sound = true;             // SOUND: sounds on
  std::string d_dru_cker;          // printer model name
  int d_links = 0;                 // left print margin
  int y = 0;                       // extra left margin for condensed lines
  bool d_warten = false;           // WARTEN: pause after each printed page

  // Working state.
  std::string mnummer = "  ";     // working client, blank = none
  std::string kal_jahr = "    ";  // working year as four digits, blank = none
  bool p_zeigeobe = true;         // show the client/year header line
  bool anzeige = false;           // the client header block is on screen
  bool makro = false;             // a booking macro is being applied
  bool l_buch = false;            // repeat-last-booking mode
  bool zugriff = true;            // password access granted
  Date kbr_dat;                   // working date shown in the header
  std::string kbr_monat;          // month name of kbr_dat
  Date neu_datum;                 // default date of new bookings
  std::string gb_datum;           // month name in the client header
  bool anpassung = false;         // asset register being adjusted
  bool xyz_aender = true;         // tax amounts may be changed in masks
  std::string std_nr1, std_nr2, std_nr3, std_nr4, std_nr5;  // standard lines

  // The working client and year (chosen by the client choice).
  std::string mname, mstrasse, mplz, mort;         // from the client record
  std::string mjahr;                               // year as stored in the year record
  std::string mrahmen;                             // chart of accounts of the year
  std::string nr1_dat, ko1_dat, ar1_dat, be1_dat;  // its four index files
  bool durchlauf = false;                          // the last choice succeeded

  // Per-year file names relative to the program directory (DatVar).
  std::string k_rahmen;  // chart file name of the year being set up (ends in ".dbf")
  std::filesystem::path jl_pfad, d_budbf, d_makrodbf, d_mstdbf, d_opdbf, d_abdbf, d_ktodbf,
      d_nummerdb, pfad;

  // The open year.
  BookingKind uebergabe = BookingKind::gbuch;
  YearNumbering nummer;
  std::optional<LastBooking> letzte_buchung;

  // The evaluation choices: the chosen month (first day; empty after Esc),
  // the quarter (1-4, 5 = year) and the output destination ("monitor",
  // "printer", "spool", "n_druck", "zurueck").
  Date wahl_datum;
  int quartal = 0;
  std::string wohin;

  // True when a working client and year are chosen.
  bool ClientChosen() const;
  // The directory of the working year relative to the program directory
  // ("01/1994"). REQUIRES: ClientChosen().
  std::filesystem::path YearDir() const;
  // Sets kbr_dat and the month names that follow it.
  void SetWorkingDate(Date d);
  // The per-year file names for client jl_mand and year jl_jahr (DATVAR);
  // k_rahmen names the chart file. Errors: invalid when the client, year or
  // chart name could not name a file inside the program directory (nothing
  // changes then).
  Status DatVar(std::string_view jl_mand, std::string_view jl_jahr);
  // Program-directory paths derived from s_pfad.
  void SetProgramDir(const std::filesystem::path& dir);
  // The working-state variables at their start values (today's date).
  void ResetWorkingState(Date today);
};

}  // namespace vx::app
