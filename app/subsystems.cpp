#include "app/subsystems.h"

#include <memory>

#include "app/main_menu.h"
#include "master/ui/client_context.h"
#include "master/ui/client_list.h"
#include "master/ui/password.h"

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
  c->berechtigt = [&p] { return Berechtigt(p); };
  p.registry.Register("MAND_LISTE", Plain([c] { master::ui::MandListe(*c); }));
  p.registry.Register("BERECHTIGT", Plain([c] { master::ui::Berechtigt(*c); }));
}

}  // namespace

void RegisterSubsystems(Program& p) { RegisterMaster(p); }

}  // namespace vx::app
