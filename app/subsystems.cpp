#include "app/subsystems.h"

#include <memory>

#include "app/main_menu.h"
#include "booking/ui/booking_list.h"
#include "booking/ui/entry.h"
#include "master/ui/client_context.h"
#include "master/ui/client_list.h"
#include "master/ui/password.h"
#include "master/ui/settings.h"
#include "master/ui/tax_list.h"

namespace vx::app {
namespace {

using expr::Value;

// A procedure without arguments that runs `f` and returns 0.
template <typename F>
expr::Procedure Plain(F f) {
  return [f](std::span<const Value>, expr::Environment&) {
    f();
    return Value::Int(0);
  };
}

void RegisterMaster(Program& p) {
  auto c = std::make_shared<master::ui::Context>(
      master::ui::Context{p.g, p.s, p.dirs, p.session, {}, false});
  p.contexts.push_back(c);
  master::ui::Context& ctx = *c;
  ctx.berechtigt = [&p] { return Berechtigt(p); };
  master::ui::RegisterProcedures(p.registry, ctx);
  p.registry.Register("BERECHTIGT", Plain([&ctx] { master::ui::Berechtigt(ctx); }));
  p.registry.Register("STD_EINSTE", Plain([&ctx] { master::ui::StdEinste(ctx); }));
  p.registry.Register("ST_LISTE", Plain([&ctx] { master::ui::StListe(ctx); }));
}

// The booking lists work in the open year; each call gets a fresh context.
void RegisterBooking(Program& p) {
  p.registry.Register("B_LISTE", Plain([&p] {
                        booking::ui::BookingContext ctx{p.g, p.s, p.session, p.dirs, &p.registry};
                        booking::ui::BListe(ctx);
                      }));
}

}  // namespace

void RegisterSubsystems(Program& p) {
  RegisterMaster(p);
  RegisterBooking(p);
}

}  // namespace vx::app
