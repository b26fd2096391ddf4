// SALDO_KORR, the balance correction ("Salden-Reorganisation") of the
// working year with its screens: the warning and the two questions, the
// messages of the journal clean-up and the safety copies, the per-account
// screen KORREKTUR_ with the stored and the recomputed monthly sums and
// their marks, the phase window STATUS_FEN of the rewrite, the abort
// ABBRUCH (Esc during the account phase) and the closing dialogue that
// offers to delete the safety copies. The file steps are
// booking/balance_correction.h.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "base/money.h"
#include "booking/balance_correction.h"
#include "data/dirs.h"
#include "data/session.h"
#include "globals/globals.h"
#include "screen/screen.h"

namespace vx::booking::ui {

// What the run works with. The current directory of `dirs` is the year
// directory; the chart of the year is open as RAHMEN in `session` (it is
// closed for the run and reopened afterwards in the same work area).
struct CorrectionContext {
  app::Globals& g;
  screen::Screen& s;
  data::Session& session;
  data::Dirs& dirs;
  // HILFE_ZU / HILFE_AUF: the help file closed for the run and reopened
  // afterwards (empty when there is no help system).
  std::function<void()> hilfe_zu;
  std::function<void()> hilfe_auf;
  // BEENDEN: set when the run was aborted.
  bool beenden = false;
};

// SALDO_KORR: the whole run. A table another workstation uses
// ends the run with a message before anything changed; other file errors
// are fatal (FatalError).
void SaldoKorr(CorrectionContext& ctx);

// KORREKTUR_: the screen of one account (rows 7 to 22).
void Korrektur(screen::Screen& s, const AccountCheck& account);

// STATUS_FEN: the phase window of the rewrite.
void StatusFen(screen::Screen& s);

}  // namespace vx::booking::ui
