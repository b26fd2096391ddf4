// The open-item menu of the open-item list (OP_LISTE) and its actions: the
// change of text and document number (OP_AEND), the payment mask
// (OP_TEILSUM, O_MASKE, OBUCH_UF, TEILPRUEF, TEIL_WINDO), the deletion of a
// payment (TEIL_LOESC) and of an item (OP_LOESCHE), and the overview of
// the open totals (OP_TABELLE). The bookkeeping itself is
// booking/open_items.h; items taken over from VX-Auftrag are reported to
// ctx.op_peer.
#pragma once

#include "booking/ui/entry.h"
#include "screen/liste.h"

namespace vx::booking::ui {

// OP_LISTE: the choice function of the open-item list. `erster_sat`: the
// list was opened on an empty file (the first Return enters an item at
// once).
screen::ListResult OpListe(BookingContext& ctx, EntryState& st, bool& erster_sat, int mode);

// The menu actions, on the current record of ctx.journal (OFFPOST).
void OpAend(BookingContext& ctx);
void OpLoesche(BookingContext& ctx);
void OpTeilsum(BookingContext& ctx);
void TeilLoesc(BookingContext& ctx);
void OpTabelle(BookingContext& ctx);

}  // namespace vx::booking::ui
