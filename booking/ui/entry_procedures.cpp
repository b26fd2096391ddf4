#include "booking/ui/entry_procedures.h"

#include "booking/ui/booking_list.h"
#include "booking/ui/tax_split.h"

namespace vx::booking::ui {

void RegisterEntryProcedures(expr::Registry& registry, BookingContext& ctx) {
  auto add = [&](const char* name, void (*dialog)(BookingContext&)) {
    registry.Register(name, [&ctx, dialog](std::span<const expr::Value>, expr::Environment&) {
      dialog(ctx);
      return expr::Value::Int(0);
    });
  };
  add("B_LISTE", [](BookingContext& c) { BListe(c); });
  add("BRUT_UMSCH", BrutUmsch);
  add("NETT_UMSCH", NettUmsch);
  add("RUNDUNGSFE", [](BookingContext& c) { Rundungsfe(c.g, c.s); });
}

}  // namespace vx::booking::ui
