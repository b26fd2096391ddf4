// The VAT advance return of a month, a quarter or the year: on the screen
// the totals of output and input tax (AKT_UST, AKT_USTQ with ANZEIGE), on
// paper the form by tax rate (PAKT_UST, PAKT_USTQ with DRUCK_UST) and, on a
// second page, the figures under the Kennzahlen of the current form.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "print/report.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

void AktUst(ReportContext& c, rules::Period p);
void PaktUst(ReportContext& c, rules::Period p);

// ANZEIGE: the screen window of the totals.
void Anzeige(ReportContext& c, std::string_view period_text, Money ust, Money vst);

// DRUCK_UST and the Kennzahlen page. `kennzahl_rules` is empty when the
// table is missing (the page says so). False when the report was not made
// or its output failed.
bool DruckUst(print::PrintContext& ctx, const std::vector<rules::TaxCodeStatistics>& codes,
              rules::Period p, std::string_view period_text,
              const std::optional<std::vector<rules::KennzahlRule>>& kennzahl_rules);

}  // namespace vx::reports::ui
