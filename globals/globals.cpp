/*
 * Keeps derived members of the shared state in step with their sources: the month name with the
 * working date, the year's file names with client, year and chart, the program files with the
 * program directory. Blank mnummer or kal_jahr means nothing is chosen, which is the state
 * ResetWorkingState returns to.
 */
#include "globals/globals.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/paths.h"

namespace vx::app {

bool GraphicsInColour(std::string_view start_word) { return !start_word.starts_with("sw"); }

bool Globals::ClientChosen() const { return !IsBlank(mnummer) && !IsBlank(kal_jahr); }

std::filesystem::path Globals::YearDir() const {
  return std::filesystem::path(std::string(Trim(mnummer))) / std::string(Trim(kal_jahr));
}

void Globals::SetWorkingDate(Date d) {
  kbr_dat = d;
  kbr_monat = GermanMonth(d.month());
}

Status Globals::DatVar(std::string_view jl_mand, std::string_view jl_jahr) {
  // This check and the one on the chart name both come before the first assignment, so a refused
  // call leaves the earlier paths whole.
  VX_RETURN_IF_ERROR(data::CheckClientYear(jl_mand, jl_jahr));
  std::string chart(Trim(k_rahmen));
  // "skr03.dbf" becomes "skr03". A bare ".dbf" is not longer than four characters and goes to the
  // check uncut.
  if (chart.size() > 4 && EqualsNoCase(chart.substr(chart.size() - 4), ".dbf"))
    chart.resize(chart.size() - 4);
  VX_RETURN_IF_ERROR(data::CheckChartName(chart));
  data::YearPaths p = data::Datvar(jl_mand, jl_jahr, chart);
  jl_pfad = data::YearDirRelative(jl_mand, jl_jahr);
  d_budbf = p.budbf;
  d_makrodbf = p.makrodbf;
  d_mstdbf = p.mstdbf;
  d_opdbf = p.opdbf;
  d_abdbf = p.abdbf;
  d_ktodbf = p.ktodbf;
  d_nummerdb = p.nummerdb;
  pfad = jl_pfad / "TEMP.DBF";
  return Status::Ok();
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
  // Must follow SetWorkingDate, which has just filled kbr_monat.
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
