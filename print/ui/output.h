// The dialogs of printed output: the choice of the destination (MONITOR),
// the dispatch of an evaluation to its screen, printer or spool action
// (AUSDRUCK), the notices DRUCKNICHT and NURAUFDRUC, the printing of the
// spool file (SPOOLDRUCK and its menu entry) and its deletion, and the
// screen side of printing (wait window, new-sheet pause, failures).
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "globals/globals.h"
#include "data/expr/registry.h"
#include "print/report.h"
#include "screen/screen.h"

namespace vx::print::ui {

// The screen side of a print job.
class ScreenPrintUi : public PrintUi {
 public:
  ScreenPrintUi(app::Globals& g, screen::Screen& s) : g_(g), s_(s) {}
  void Wait(std::string_view text) override;
  void NewSheet() override;
  void Fail(std::string_view text) override;
  void Note(std::string_view line1, std::string_view line2) override;
  bool Escape() override;

 private:
  app::Globals& g_;
  screen::Screen& s_;
};

// What the output dialogs work with. `mandohne` redraws the client status
// line (MANDOHNE); `rundungsfe` is the rounding notice before screen
// evaluations; either may be empty.
struct OutputContext {
  PrintContext& print;
  screen::Screen& s;
  std::function<void()> mandohne;
  std::function<void()> rundungsfe;
};

// The destination entries of MONITOR, in order: screen, printer, spool, PDF.
const std::vector<std::string>& MonitorEntries();

// MONITOR: the choice of the destination; sets WOHIN ("monitor",
// "printer", "spool", "pdf", "n_druck", "zurueck") and D_EINHEIT.
void Monitor(OutputContext& c);

// AUSDRUCK: runs the action of `wohin` (expression texts naming report
// procedures, evaluated in `env`); "pdf" runs the printer action with its
// output rendered into a PDF of the year directory.
void Ausdruck(OutputContext& c, std::string_view wohin, std::string_view screen_action,
              std::string_view printer_action, std::string_view spool_action,
              expr::Environment& env);

void Drucknicht(OutputContext& c);
void Nuraufdruc(OutputContext& c);

// SPOOLDRUCK: prints "vxkbr.prn" of the current directory on D_EINHEIT,
// block by block; Escape stops it after the block; then asks whether the
// spool file is to be deleted (not after a failed print).
void Spooldruck(OutputContext& c);
// The menu entry "Spooldatei VXKBR.PRN ausdrucken": D_EINHEIT = D_DRUCK,
// the readiness test, the wait window, SPOOLDRUCK.
void SpoolAusdrucken(OutputContext& c);
// The menu entry "Löschen der Spooldatei VXKBR.PRN".
void SpoolLoeschen(OutputContext& c);

// Registers MONITOR, AUSDRUCK, DRUCKNICHT, NURAUFDRUC, SPOOLDRUCK,
// SPOOLAUSDR (spool menu entry 8) and SPOOLLOESC (entry 9). `c` must
// outlive the registry's use.
void RegisterOutputProcedures(expr::Registry& registry, OutputContext& c);

}  // namespace vx::print::ui
