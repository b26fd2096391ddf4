// The tax split of a booking at entry: STEUERPRUE looks the tax code up in
// STEUER.DBF (offering the code list) and chooses the rate valid on the
// booking date; ST_RECHNEN splits the amount, shows the calculation window
// (where F3 changes the tax amount by hand), stores the three amounts and
// posts the booking. BRUT_UMSCH / NETT_UMSCH switch between gross and net
// entry; RUNDUNGSFE is the rounding notice before screen evaluations.
#pragma once

#include <string>

#include "booking/ui/entry.h"
#include "rules/vat_split.h"

namespace vx::booking::ui {

// STEUERPRUE: go on when the code was found, stay on the field when the
// code list was shown; an open item's mask ends with its code. Sets
// st.st_berechn and st.st_match and stores the code in the booking.
screen::MaskResult Steuerpruef(BookingContext& ctx, EntryState& st, screen::MaskState& mask,
                               const std::string& code);

// The amounts of ST_RECHNEN after the calculation window: the split as
// stored, and whether the tax was changed by hand.
struct SplitResult {
  rules::VatSplit stored;
  bool changed_by_hand = false;
};

// ST_RECHNEN, first part: splits `amount` at `rate` for an account of
// `kind`, shows the calculation when B_BERE is "J" (F3 changes the tax)
// and stores the amounts in the current journal line.
SplitResult StRechnen(BookingContext& ctx, Money rate, Money amount, rules::AccountKind kind);

// The posting of the current journal line (ST_RECHNEN, second part): the
// plan of the stored booking applied to the chart and the statistics.
// Throws FatalError when a table cannot be written.
void PostCurrentLine(BookingContext& ctx, const EntryState& st, const SplitResult& split);

// BRUT_UMSCH / NETT_UMSCH: B_BUCH := "J" / "N" and the status line.
void BrutUmsch(BookingContext& ctx);
void NettUmsch(BookingContext& ctx);
// The status line of the booking kind for the entry mode.
std::string StatusLine(app::BookingKind kind, bool gross);

// RUNDUNGSFE: the rounding notice (unless hint windows are switched off).
void Rundungsfe(app::Globals& g, screen::Screen& s);

}  // namespace vx::booking::ui
