/*
 * Turns failed table operations into a FatalError naming the procedure, and supplies the chart and
 * the small text pieces the reports are built from.
 */
#include "reports/ui/report_support.h"

#include "base/error.h"
#include "base/text.h"
#include "reports/sources.h"

namespace vx::reports::ui {

void Fatal(const Status& s, std::string_view procedure) {
  // Any code other than corrupt or not_found is reported as an I/O error.
  ErrorKind kind = s.code() == Code::corrupt     ? ErrorKind::corrupt
                   : s.code() == Code::not_found ? ErrorKind::missing_file
                                                 : ErrorKind::io;
  FatalError e(kind, s.message(), "", std::string(procedure));
  e.AddContext(s);
  throw e;
}

std::vector<rules::ChartAccount> Chart(ReportContext& c, std::string_view procedure) {
  data::WorkArea& chart = data::AreaOf(c.session, "RAHMEN", procedure);
  Result<std::vector<rules::ChartAccount>> accounts = ReadChart(chart);
  if (!accounts.ok()) Fatal(accounts.status(), procedure);
  return std::move(accounts).value();
}

std::string Currency(const app::Globals& g) { return " " + std::string(Trim(g.b_waehrung)); }

std::string WithCurrency(const app::Globals& g, Money m) {
  return rules::Amount13(m) + Currency(g);
}

// Copies a single byte, so a line-drawing character must be converted with Dos first. `n` must not
// be negative.
std::string Repeat(std::string_view graf, int n) {
  return std::string(static_cast<size_t>(n), graf.empty() ? ' ' : graf.front());
}

}  // namespace vx::reports::ui
