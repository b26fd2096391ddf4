/*
 * Fills the shared state of the program: colours, working date and file paths. Both colour sets
 * come from kColourTable, which BuildSet copies through member pointers and SetzeFarbe puts into
 * Globals. DatVar and SetProgramDir derive paths once from their arguments, so they have to be
 * called again when the directory changes. ResetWorkingState blanks the client and year, after
 * which ClientChosen is false.
 */
#include "app/globals/globals.h"

#include "base/cp437.h"
#include "base/text.h"

namespace vx::app {

// A colour member without a row here keeps its default, apart from neu_get_fa, which BuildSet
// composes.
const ColourRow kColourTable[16] = {
    {"F_KOPFFUSS", &ColourVars::f_kopffuss, "N/W", "N/W"},
    {"F_HINTERDU", &ColourVars::f_hinterdu, "W/B+", "W/N"},
    {"F_HINTERHE", &ColourVars::f_hinterhe, "GR/B+", "W/N+"},
    {"F_GETAKTIV", &ColourVars::f_getaktiv, "W/R+", "N/W"},
    {"F_HOTOBEN", &ColourVars::f_hotoben, "R/B+", "N/W"},
    {"F_HOTUNTEN", &ColourVars::f_hotunten, "R/W", "N/W"},
    {"F_HILFEHEL", &ColourVars::f_hilfehel, "W/BG+", "N/W"},
    {"F_HILFEDUN", &ColourVars::f_hilfedun, "N/BG", "N/W"},
    {"F_SILBER", &ColourVars::f_silber, "W/B", "W/N"},
    {"F_MENUHELL", &ColourVars::f_menuhell, "W/W+", "W/N+"},
    {"F_MENUDUNK", &ColourVars::f_menudunk, "N/W", "W/N"},
    {"F_MENUBALK", &ColourVars::f_menubalk, "W/R+", "N/W"},
    {"F_PASSFARB", &ColourVars::f_passfarb, "R/R,R/R,,,R/R", "N/N,N/N,,,N/N"},
    {"F_WARNUNG", &ColourVars::f_warnung, "W/R+", "N/W"},
    {"NEUFARBE", &ColourVars::neufarbe, "W/B+,W/R+,,,GR/B+", "W/N,N/W,,,W/N+"},
    {"MENUFARBE", &ColourVars::menufarbe, "W/W+,W/R+,,,N/W", "W/N+,N/W,,,W/N"},
};

namespace {

ColourVars BuildSet(bool mono) {
  ColourVars v;
  for (const ColourRow& row : kColourTable) v.*row.member = mono ? row.mono : row.colour;
  // Needs the loop to have run, as it joins two of the copied values: "W/B+,W/R+,,,W/B+" in colour
  // and "W/N,N/W,,,W/N" in mono.
  v.neu_get_fa = v.f_hinterdu + "," + v.f_getaktiv + ",,," + v.f_hinterdu;
  return v;
}

}  // namespace

ColourVars ColourSet() { return BuildSet(false); }
ColourVars MonoSet() { return BuildSet(true); }

// Finds the letters in any case and at any position.
bool WantsMono(std::string_view start_word) {
  return Upper(start_word).find("SW") != std::string::npos;
}

// Case matters here and only the beginning counts, so "SW" gives true.
bool GraphicsInColour(std::string_view start_word) { return !start_word.starts_with("sw"); }

bool Globals::ClientChosen() const { return !IsBlank(mnummer) && !IsBlank(kal_jahr); }

std::filesystem::path Globals::YearDir() const {
  // Number "01" and year "2026" give the relative path 01/2026; padding blanks are trimmed off.
  return std::filesystem::path(std::string(Trim(mnummer))) / std::string(Trim(kal_jahr));
}

// Sets date and month name together so that they cannot disagree.
void Globals::SetWorkingDate(Date d) {
  kbr_dat = d;
  kbr_monat = GermanMonth(d.month());
}

void Globals::SetzeFarbe(bool mono_set) {
  mono = mono_set;
  // Assigning through the base replaces the colours only and leaves the other globals as they are.
  static_cast<ColourVars&>(*this) = BuildSet(mono_set);
}

void Globals::DatVar(std::string_view jl_mand, std::string_view jl_jahr) {
  jl_pfad = std::filesystem::path(std::string(Trim(jl_mand))) / std::string(Trim(jl_jahr));
  d_budbf = jl_pfad / "BUCHEN.DBF";
  d_makrodbf = jl_pfad / "MAKRO.DBF";
  d_mstdbf = jl_pfad / "MAND_ST.DBF";
  d_opdbf = jl_pfad / "OFFPOST.DBF";
  d_abdbf = jl_pfad / "ANLAGEN.DBF";
  // The file name comes from k_rahmen, which therefore has to be set before this call.
  d_ktodbf = jl_pfad / Upper(Trim(k_rahmen));
  d_nummerdb = jl_pfad / "NUMMER.DBF";
  pfad = jl_pfad / "TEMP.DBF";
}

void Globals::SetProgramDir(const std::filesystem::path& dir) {
  s_pfad = dir;
  s_param = dir / "PARAM01.DBF";
  s_schnitt = dir / "VXAUF.DBF";
  s_ind = dir / "AUF_NR.NTX";
  s_hilfe = dir / "HILFE.DBF";
  s_hilfe_nt = dir / "HILFE.NTX";
  s_grafik = dir / "grafik";
}

void Globals::ResetWorkingState(Date today) {
  mnummer = "  ";
  kal_jahr = "    ";
  p_zeigeobe = true;
  anzeige = false;
  makro = false;
  l_buch = false;
  zugriff = true;
  SetWorkingDate(today);
  neu_datum = today;
  // Must follow SetWorkingDate, or it would copy the month of the previous date.
  gb_datum = kbr_monat;
  anpassung = false;
  xyz_aender = true;
  std_nr1 = Dos("<PFEILTASTEN>=Auswahl  <RETURN>=Auswahl bestätigen  <F1>=Hilfe  <ESC>=Ende");
  std_nr2 = Dos("<PFEILTASTEN>=Auswahl  <RETURN>=Weitere Bearbeitung  <F1>=Hilfe  <ESC>=Ende");
  std_nr3 = "Arbeitsbereich -> Buchen";
  std_nr4 = "Arbeitsbereich -> Auswerten";
  std_nr5 = Dos("Hauptmenü");
}

}  // namespace vx::app
