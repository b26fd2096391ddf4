// The general booking journal: on paper for a month (MD_JOURNAL), a quarter
// (QD_JOURNAL) or the year (ALLES), with JOUR_1 (first page head), JOUR_2
// (end footer) and the continuation of the page model; on the screen for a
// month (M_JOURNAL with the list function JOUR_LISTE).
#pragma once

#include "print/report.h"
#include "reports/sources.h"
#include "reports/ui/context.h"
#include "rules/report_figures.h"

namespace vx::reports::ui {

// MD_JOURNAL (a month), QD_JOURNAL (quarter; 5 runs ALLES). REQUIRES: the
// year open, the chart as RAHMEN.
void MdJournal(ReportContext& c, rules::Period month);
void QdJournal(ReportContext& c, rules::Period p);
// M_JOURNAL: the journal of a month in a list on the screen.
void MJournal(ReportContext& c, rules::Period month);
// KTOM_JOURN: the lines of one account in a month on the screen, with the
// month's sum of its net amounts.
void KtomJourn(ReportContext& c, rules::Period month);

// What a printed journal found.
enum class JournalPrinted { nothing, printed, failed };

// The printed journal of `p` from the journal `cursor` stands at (the
// month's first line, or the first line of the file). `year` is the fiscal
// year. Prints nothing and says `nothing` when a month or the year has no
// line (the caller warns); a quarter without lines prints head and
// headings only.
JournalPrinted PrintJournal(print::PrintContext& ctx, JournalCursor& cursor, rules::Period p,
                            std::string_view period_text);

// One journal line (condensed): date, document, account, text, remark,
// net, tax, gross, money account.
std::string JournalLine(const JournalRecord& r, std::string_view remark);

}  // namespace vx::reports::ui
