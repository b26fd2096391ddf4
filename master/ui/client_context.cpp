/*
 * Binds the names used by menus and hot keys to four dialog functions, each wrapped in an action
 * that runs it on the one shared Context.
 */
#include "master/ui/client_context.h"

#include "master/ui/client_list.h"
#include "master/ui/client_settings.h"
#include "master/ui/date_change.h"
#include "master/ui/waehlen.h"

namespace vx::master::ui {

void RegisterProcedures(expr::Registry& registry, Context& c) {
  auto add = [&](const char* name, void (*dialog)(Context&)) {
    registry.RegisterAction(name, [&c, dialog] { dialog(c); });
  };
  add("MAND_LISTE", MandListe);
  add("WAEHLEN", Waehlen);
  add("DAT_AENDER", DatAender);
  add("MAND_VOREI", MandVorei);
}

}  // namespace vx::master::ui
