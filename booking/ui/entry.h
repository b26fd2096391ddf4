// The booking entry: JL_BUCHEN starts one new booking in the journal,
// B_MASKE runs the seven-field booking mask, BUCH_UF checks each field
// against the chart, the fiscal year and the account rules, KONTOPRUEF
// looks accounts up and offers the account list, and the hot keys F8/F9
// (document number down/up) and F10 (repeat the last booking) work inside
// the mask. Saving splits and posts the booking (tax_split.h), writes its
// tax line and the numbering record.
#pragma once

#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "booking/open_items.h"
#include "booking/undo_log.h"
#include "booking/year_lock.h"
#include "data/dirs.h"
#include "data/expr/registry.h"
#include "data/session.h"
#include "data/work_area.h"
#include "globals/globals.h"
#include "rules/tax_rate.h"
#include "screen/mask.h"
#include "screen/screen.h"

namespace vx::booking::ui {

// What the booking dialogues work with: the program's state and screen,
// the work areas, the current directory (the year directory while booking)
// and the procedures named by strings (the correction and deletion of
// bookings, the booking texts of F2).
struct BookingContext {
  app::Globals& g;
  screen::Screen& s;
  data::Session& session;
  data::Dirs& dirs;
  const expr::Registry* registry = nullptr;
  // Set while a booking list runs.
  data::WorkArea* journal = nullptr;  // the kind's area: BUCHEN, OFFPOST or ANLAGE
  YearLock* lock = nullptr;           // holds NUMMER.DBF
  UndoLog* undo = nullptr;            // BUCHEN.LOG of the year
  // Told of payments and deletions of items taken over from VX-Auftrag.
  OpenItemPeer* op_peer = nullptr;
};

// The working values of the entry that outlive one field check (ST_ART,
// STELLE, ST_BETRAG, ERLAUBT, IST_GEGEN, ST_BERECHN, ST_MATCH).
struct EntryState {
  rules::AccountKind st_art = rules::AccountKind::expense;
  int stelle = 0;       // chart record of the booking account
  Money st_betrag;      // the amount entered
  bool erlaubt = true;  // the last check allowed the booking
  bool ist_gegen = false;
  Money st_berechn;      // the rate in percent
  std::string st_match;  // the tax code
  std::string programm = "buchen";
  Money i_betragn;  // the old net amount of a booking being changed
  // What the booking being changed did to its money account i_gegen (the
  // gross amount, plus for income, minus otherwise); the overdraft check
  // of that account undoes it first.
  std::string i_gegen;
  Money i_gegen_effect;
  bool aend_afa = false;  // the tax of an asset booking was changed by hand
  // The values that passed their field checks; saving needs them unchanged
  // (a field left with cursor-up is not checked).
  struct Checked {
    std::string konto;
    Date datum;
    Money betrag;
  } checked;
};

// JL_BUCHEN: appends a new journal line, runs the mask on it and keeps or
// removes it. REQUIRES: ctx.journal and ctx.lock set, the chart
// open as RAHMEN.
void JlBuchen(BookingContext& ctx, EntryState& st);

// B_MASKE for a new booking (programm "buchen") or to show a booking
// (miteingabe false).
void BMaske(BookingContext& ctx, EntryState& st, bool miteingabe, std::string_view programm);

// BUCH_UF: the field-check function of the booking mask.
screen::MaskResult BuchUf(BookingContext& ctx, EntryState& st, screen::MaskState& mask, int status,
                          const std::string& varname);

// KONTOPRUEF: go on when the account number was found as typed, stay on
// the field when the account list was shown (the choice is typed into it).
screen::MaskResult Kontopruef(BookingContext& ctx, EntryState& st, screen::MaskState& mask,
                              const std::string& kontonr, const std::string& varname);

// BUCH_WINDO: the double frame of the booking mask with its shadow.
void BuchWindo(BookingContext& ctx);

// L_BUCH_MER: remembers the last saved booking (F10 offers it again).
void LBuchMer(app::Globals& g, const app::LastBooking& last);

// The help line of the account field for the current state.
std::string AccountHelpLine(const app::Globals& g);

}  // namespace vx::booking::ui
