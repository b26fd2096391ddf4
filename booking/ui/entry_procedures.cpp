/*
 * Registers four booking dialogues under the names by which expressions call them, each tied to
 * one BookingContext, which must outlive the registry because only a reference is kept.
 */
#include "booking/ui/entry_procedures.h"

#include "booking/ui/booking_list.h"
#include "booking/ui/tax_split.h"

namespace vx::booking::ui {

void RegisterEntryProcedures(expr::Registry& registry, BookingContext& ctx) {
  auto add = [&](const char* name, void (*dialog)(BookingContext&)) {
    registry.RegisterAction(name, [&ctx, dialog] { dialog(ctx); });
  };
  add("B_LISTE", BListe);
  add("BRUT_UMSCH", BrutUmsch);
  add("NETT_UMSCH", NettUmsch);
  add("RUNDUNGSFE", [](BookingContext& c) { Rundungsfe(c.g, c.s); });
}

}  // namespace vx::booking::ui
