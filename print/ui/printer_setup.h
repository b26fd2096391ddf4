// The printer set-up screen: the sequences and margins of the active
// printer (SEQUENZ, DRU_FENSTE), their entry with F2 (DRU_ARBEIT, DRUGET)
// and the choice of another printer model with F3 (DRU_WAHL, DRU_WAHL1).
// A sequence is refused at entry, with a message, when it does not compile
// in the pure expression mode or does not give a character string.
#pragma once

#include "data/expr/registry.h"
#include "data/session.h"
#include "print/report.h"
#include "screen/liste.h"
#include "screen/screen.h"

namespace vx::print::ui {

struct SetupContext {
  PrintContext& print;
  screen::Screen& s;
  data::Session& session;
};

void Sequenz(SetupContext& c);
// Loads the active printer from PARAM01 (not the margins) and draws the
// window. False when PARAM01 could not be read (the user was told).
bool DruFenste(SetupContext& c);
void DruArbeit(SetupContext& c);
void Druget(SetupContext& c);
void DruWahl(SetupContext& c);
screen::ListResult DruWahl1(SetupContext& c, data::WorkArea& drupara, screen::ListState& l,
                            int modus, int zeilen, int pfeil);

// Registers SEQUENZ, DRU_ARBEIT and DRU_WAHL (F2 and F3 of the screen are
// bound to the last two by name). `c` must outlive the registry's use.
void RegisterSetupProcedures(expr::Registry& registry, SetupContext& c);

}  // namespace vx::print::ui
