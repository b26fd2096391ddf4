// The Anlage EÜR of the working year: the form table of its form year, the
// year's assignment of accounts to the form's lines (EUERZUO.DBF of the
// year directory, kept beside the chart so the chart's structure stays as
// other tools read it) and the figures of the form from the chart.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "rules/euer_accounts.h"
#include "rules/euer_form.h"
#include "rules/report_figures.h"

namespace vx::reports {

// The form table for fiscal year `year` from `forms_dir` (EUERyyyy.txt): the
// table of that year, else the newest earlier one. not_found when there is
// none; invalid (naming the file) when it does not parse.
Result<rules::FormTable> LoadForm(data::FileSystem& fs, const std::string& forms_dir, int year);
// The default assignment (EUERKTO.txt of `forms_dir`).
Result<std::vector<rules::AccountRange>> LoadDefaults(data::FileSystem& fs,
                                                      const std::string& forms_dir);

// The assignment of the year in the current (year) directory, account ->
// box.Kz ("-" none). Made on first use from `defaults`; an account of the
// chart without a record gets its default line and a record. The table is
// opened in a free work area and closed again.
Result<std::map<std::string, std::string>> YearAssignment(
    data::Session& session, const data::Dirs& dirs, const std::vector<rules::ChartAccount>& chart,
    const std::vector<rules::AccountRange>& defaults);
// Assigns `kontonr` the line `kz` (box.Kz, or "-" for none) in the year's
// table. Invalid when `kz` is no line of `form` (and not "-").
Status SetAssignment(data::Session& session, const data::Dirs& dirs, const std::string& kontonr,
                     const std::string& kz, const rules::FormTable& form);

// The form of the year from its chart and assignment; with `feed` the lines
// the asset register gives (see rules::InputsOf).
struct EuerFigures {
  rules::FormTable form;
  rules::EuerInputs inputs;
  rules::FormValues values;
};
EuerFigures ComputeEuer(rules::FormTable form, const std::vector<rules::ChartAccount>& chart,
                        const std::map<std::string, std::string>& assignment,
                        const rules::RegisterFeed* feed = nullptr);

}  // namespace vx::reports
