/*
 * Binds the dialogs to names in the expression registry, so that they can be started by a string.
 * Each entry holds a reference to the shared Context and turns its arguments into plain C++ values
 * first; only ST_1 passes a result of its dialog back.
 */
#include "master/ui/chart_procedures.h"

#include "base/text.h"
#include "master/ui/account_list.h"
#include "master/ui/chart_list.h"
#include "master/ui/password.h"
#include "master/ui/settings.h"
#include "master/ui/statistik.h"
#include "master/ui/tax_list.h"

namespace vx::master::ui {
namespace {

// Blanks around the name are dropped; an argument that is not character gives an empty string.
std::string TextArg(std::span<const expr::Value> args, size_t i) {
  const expr::Value& v = expr::Arg(args, i);
  return v.is_character() ? std::string(Trim(v.str())) : std::string();
}

// Fractions are cut off, so 2.9 gives 2; an argument that is not numeric gives 0.
int IntArg(std::span<const expr::Value> args, size_t i) {
  const expr::Value& v = expr::Arg(args, i);
  return v.is_numeric() ? static_cast<int>(v.number().Truncated()) : 0;
}

}  // namespace

void RegisterChartProcedures(expr::Registry& registry, Context& c) {
  auto add = [&](const char* name, void (*dialog)(Context&)) {
    registry.RegisterAction(name, [&c, dialog] { dialog(c); });
  };
  auto add_chart = [&](const char* name, void (*dialog)(Context&, std::string_view)) {
    registry.RegisterAction(name,
                            [&c, dialog](std::span<const expr::Value> args, expr::Environment&) {
                              // The temporary string lives until the dialog returns, which keeps
                              // the view passed to it valid.
                              dialog(c, TextArg(args, 0));
                            });
  };
  add("RAHMEN_LIS", RahmenLis);
  add_chart("KONTO_LIST", KontoList);
  add_chart("STATISTIK", Statistik);
  add("KTO_MAND", KtoMand);
  add("KTO_VORGAB", KtoVorgab);
  add("ST_LISTE", StListe);
  add("STD_EINSTE", StdEinste);
  // Wrapped because its result has to be dropped to fit the void signature `add` takes.
  add("BERECHTIGT", [](Context& ctx) { Berechtigt(ctx); });
  registry.Register("ST_1", [&c](std::span<const expr::Value> args, expr::Environment&) {
    return expr::Value::Int(St1(c, IntArg(args, 0), IntArg(args, 1)));
  });
}

}  // namespace vx::master::ui
