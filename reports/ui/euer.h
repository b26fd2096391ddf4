// The Anlage EÜR of the working year on the screen and on paper: the form's
// lines with box.Kennzahl, label and amount from the year's chart and its
// assignment of accounts to lines (EUERZUO.DBF), the accounts of a line,
// and the list of Kennzahlen (EUERyyyy.CSV) for the tax office's portal.
#pragma once

#include <map>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/report.h"
#include "reports/euer.h"
#include "reports/ui/context.h"
#include "reports/ui/form_screen.h"

namespace vx::reports::ui {

// The form of the working year (KAL_JAHR) with the chart it was made from;
// nullopt after telling the user why it cannot be made (no form table for
// the year, a damaged table, no forms directory).
struct EuerOfYear {
  int year = 0;
  std::vector<rules::ChartAccount> chart;
  std::map<std::string, std::string> assignment;  // account -> box.Kz
  std::optional<rules::RegisterFeed> feed;        // the asset register's lines
  EuerFigures figures;
};
std::optional<EuerOfYear> LoadEuer(ReportContext& c, std::string_view procedure);

// The form of `year` as the screen, the printout and the Kennzahl list
// (EUERyyyy.CSV) show it.
FormView EuerView(const EuerFigures& f, int year);

// AKT_EUER: the accounts with postings but without a line, then the form
// page by page (arrows, PgUp/PgDn, Home/End; Return lists the accounts of
// the line, F2 writes the Kennzahl list, Esc ends).
void AktEuer(ReportContext& c);
// EUER_ZEILE: the line of the Anlage EÜR for account `kontonr` of the
// year's chart, chosen on the form's pages (Return a line with a Kennzahl,
// Del none) and kept in the year's assignment.
void EuerZeile(ReportContext& c, std::string_view kontonr);
// PAKT_EUER: the form on paper or into the spool file.
void PaktEuer(ReportContext& c);
// The printed form; false when the report was not made or its output failed
// (the user has been told).
bool PrintEuer(print::PrintContext& ctx, const EuerFigures& f, int year);

}  // namespace vx::reports::ui
