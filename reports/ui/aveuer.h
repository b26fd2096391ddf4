// The Anlage AVEÜR of the working year on the screen and on paper: the
// lines of its form year with box.Kennzahl, label and amount from the
// year's asset register, what the form cannot show listed first, the
// movement of a group, and the list of Kennzahlen (AVEURyyyy.CSV) beside
// the EÜR's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/report.h"
#include "reports/aveuer.h"
#include "reports/ui/context.h"
#include "reports/ui/euer.h"

namespace vx::reports::ui {

// The AVEÜR of the working year (KAL_JAHR) from the chart `chart`; nullopt
// after telling the user why it cannot be made (no year, no form table, a
// damaged table or register).
std::optional<AveurOfYear> LoadAveur(ReportContext& c,
                                     const std::vector<rules::ChartAccount>& chart, int year);

// What the register gives the Anlage EÜR of `year`: nullopt when the year
// has no assets and no sales (the depreciation account then stands on the
// form as booked), or after telling the user that the register could not
// be read and the form takes the accounts.
std::optional<rules::RegisterFeed> EuerFeedOfYear(ReportContext& c,
                                                  const std::vector<rules::ChartAccount>& chart,
                                                  int year);

// Before the EÜR of a year with assets: the accounts the register replaces
// whose own bookings differ from it, in a window. False when the user ends
// there with Esc.
bool RegisterNotice(ReportContext& c, const EuerOfYear& e);

// The AVEÜR as the screen, the printout and the Kennzahl list
// (AVEURyyyy.CSV) show it.
FormView AveurView(const AveurOfYear& a);

// AKT_AVEUR: the notes on what the form cannot show, then the form page by
// page (arrows, PgUp/PgDn, Home/End; Return shows the movement of the
// group of the line, F2 writes the Kennzahl list, Esc ends).
void AktAveur(ReportContext& c);
// PAKT_AVEUR: the form on paper or into the spool file.
void PaktAveur(ReportContext& c);
// The printed form, the notes at its end; false when the report was not
// made or its output failed (the user has been told).
bool PrintAveur(print::PrintContext& ctx, const AveurOfYear& a);

}  // namespace vx::reports::ui
