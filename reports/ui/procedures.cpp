/*
 * Binds the procedure names used by the menus to the C++ functions of the evaluations. Most names
 * go through AddPeriodReport, which turns the first argument into a Period and calls the report
 * with it; the others are registered with lambdas that check their own arguments, if they take
 * one. An argument of the wrong kind is not an error: the call does nothing or falls back to a
 * default. The lambdas hold the context by reference, so they see the globals as they are at the
 * time of the call.
 */
#include "reports/ui/procedures.h"

#include <functional>

#include "reports/ui/account_sheet.h"
#include "reports/ui/balances.h"
#include "reports/ui/cash_book.h"
#include "reports/ui/aveuer.h"
#include "reports/ui/euer.h"
#include "reports/ui/journal.h"
#include "reports/ui/lists.h"
#include "reports/ui/period.h"
#include "reports/ui/statement.h"
#include "reports/ui/turnover.h"
#include "reports/ui/vat_return.h"

namespace vx::reports::ui {
namespace {

using expr::Value;

// A report procedure taking the period as its first argument; an argument
// that names no period does nothing.
void AddPeriodReport(expr::Registry& registry, ReportContext& c, const char* name,
                     void (*report)(ReportContext&, rules::Period)) {
  // `report` is captured by value because it is a parameter of this function, which has returned
  // long before the action runs; `c` refers to the caller's object.
  registry.RegisterAction(name, [&c, report](std::span<const Value> args, expr::Environment&) {
    if (std::optional<rules::Period> p = PeriodOfArgument(expr::Arg(args, 0))) report(c, *p);
  });
}

// The month journals take a month only.
void MonthOnly(ReportContext& c, rules::Period p, void (*report)(ReportContext&, rules::Period)) {
  if (p.is_month()) report(c, p);
}

}  // namespace

// No name here is longer than ten characters: the qpakt_veraend of the header's example is
// registered as QPAKT_VERA. A new procedure has to be entered under its shortened name too.
void RegisterReportProcedures(expr::Registry& registry, ReportContext& c) {
  registry.RegisterAction("MONAT_WAHL", [&c] { MonatWahl(c); });
  registry.RegisterAction("QUARTAL_WA", [&c] { QuartalWa(c); });
  // Both names of a pair run the same function, since the Period already tells a month from a
  // quarter or the year.
  for (const char* name : {"AKT_GUV", "AKT_GUVQ"}) AddPeriodReport(registry, c, name, AktGuv);
  for (const char* name : {"PAKT_GUV", "PAKT_GUVQ"}) AddPeriodReport(registry, c, name, PaktGuv);
  for (const char* name : {"AKT_UST", "AKT_USTQ"}) AddPeriodReport(registry, c, name, AktUst);
  for (const char* name : {"PAKT_UST", "PAKT_USTQ"}) AddPeriodReport(registry, c, name, PaktUst);
  for (const char* name : {"MAKT_VERAE", "QAKT_VERAE"}) {
    AddPeriodReport(registry, c, name, MaktVerae);
  }
  for (const char* name : {"MPAKT_VERA", "QPAKT_VERA"}) {
    AddPeriodReport(registry, c, name, MpaktVera);
  }
  // AddPeriodReport takes a plain function pointer, so this lambda must not capture anything; its
  // own parameter `c` hides the outer one.
  AddPeriodReport(registry, c, "MD_JOURNAL",
                  [](ReportContext& c, rules::Period p) { MonthOnly(c, p, MdJournal); });
  // The counterpart of MonthOnly: a date argument does nothing here, while 1 to 4 and 5 for the
  // year print.
  AddPeriodReport(registry, c, "QD_JOURNAL", [](ReportContext& c, rules::Period p) {
    if (!p.is_month()) QdJournal(c, p);
  });
  registry.RegisterAction("AKT_EINZEL", [&c] { AktEinzel(c); });
  registry.RegisterAction("PAKT_EINZE", [&c] { PaktEinze(c); });
  registry.RegisterAction("AKT_EUER", [&c] { AktEuer(c); });
  registry.RegisterAction("EUER_ZEILE", [&c](std::span<const Value> args, expr::Environment&) {
    const Value& kontonr = expr::Arg(args, 0);
    if (kontonr.is_character()) EuerZeile(c, kontonr.str());
  });
  registry.RegisterAction("PAKT_EUER", [&c] { PaktEuer(c); });
  registry.RegisterAction("AKT_AVEUR", [&c] { AktAveur(c); });
  registry.RegisterAction("PAKT_AVEUR", [&c] { PaktAveur(c); });
  registry.RegisterAction("KTO_PLAN", [&c](std::span<const Value> args, expr::Environment&) {
    const Value& spool = expr::Arg(args, 0);
    // Only a logical true selects the spool file; false or a value of another type means the
    // printer.
    KtoPlan(c, spool.is_logical() && spool.logical());
  });
  registry.RegisterAction("POP_JOURNA", [&c](std::span<const Value> args, expr::Environment&) {
    const Value& spool = expr::Arg(args, 0);
    PopJourna(c, spool.is_logical() && spool.logical());
  });
  AddPeriodReport(registry, c, "MKA_BUCH",
                  [](ReportContext& c, rules::Period p) { MonthOnly(c, p, MkaBuch); });
  AddPeriodReport(registry, c, "QKA_BUCH", [](ReportContext& c, rules::Period p) {
    if (!p.is_month()) QkaBuch(c, p);
  });
  AddPeriodReport(registry, c, "KTOM_JOURN",
                  [](ReportContext& c, rules::Period p) { MonthOnly(c, p, KtomJourn); });
  AddPeriodReport(registry, c, "M_JOURNAL",
                  [](ReportContext& c, rules::Period p) { MonthOnly(c, p, MJournal); });
  AddPeriodReport(registry, c, "KTOD_JOURN",
                  [](ReportContext& c, rules::Period p) { MonthOnly(c, p, KtodJourn); });
  AddPeriodReport(registry, c, "PKTO_JOURN", [](ReportContext& c, rules::Period p) {
    if (!p.is_month()) PktoJourn(c, p);
  });
  registry.RegisterAction("KTO_ALLES", [&c](std::span<const Value> args, expr::Environment&) {
    const Value& text = expr::Arg(args, 0);
    // Without a text argument the heading names the whole year, built from the kal_jahr current at
    // the call.
    KtoAlles(c, text.is_character() ? text.str()
                                    : rules::PeriodText(rules::Period::Year(), c.g.kal_jahr));
  });
}

}  // namespace vx::reports::ui
