/*
 * Shows a work area as a scrolling list and turns texts of the expression language into the
 * functions the list calls. WorkAreaSource moves the record pointer and throws when a move fails.
 * Liste fills a ListSpec using LineOf, ConditionOf and ChoiceByName, whose functions keep a
 * reference to the environment, so it must live as long as they do.
 */
#include "screen_data/work_area_list.h"

#include <utility>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/expr/expr.h"

namespace vx::screen_data {
namespace {

void Check(const Status& s) {
  if (!s.ok()) throw IoFatal(s);
}

}  // namespace

void WorkAreaSource::GoTop() { Check(area_.GoTop()); }
void WorkAreaSource::GoBottom() { Check(area_.GoBottom()); }
void WorkAreaSource::Go(uint32_t recno) { Check(area_.Goto(recno)); }
void WorkAreaSource::Skip(int n) { Check(area_.Skip(n)); }

bool WorkAreaSource::Seek(std::string_view key, bool soft) {
  Status s = area_.Seek(expr::Value::Char(key), soft);
  if (s.code() == Code::invalid) {  // a text sought in an index of numbers or dates
    // Record numbers start at 1, so 0 leaves the area on no record, and the search ends as not
    // found instead of as a fatal error.
    Check(area_.Goto(0));
    return false;
  }
  Check(s);
  return area_.Found();
}

std::string WorkAreaSource::Key() {
  data::Order* order = area_.controlling();
  // Without a controlling index there is no key to build, and the result is empty.
  if (!order) return {};
  return order->KeyOf(area_.RecordBytes(), area_.RecNo());
}

bool Liste(screen::Screen& screen, WorkAreaSource& source, int yo, int xo, int yu, int xu,
           std::string_view inhalt, std::string_view ufunct, std::string_view indexbed,
           std::string_view zusatzbe, bool ganzzeig, bool uvoreing,
           const expr::Registry& registry) {
  screen::ListSpec spec;
  spec.yo = yo, spec.xo = xo, spec.yu = yu, spec.xu = xu;
  // The texts are compiled here, before the list is shown; evaluation follows when the functions
  // are called.
  spec.line = LineOf(inhalt, source.env());
  spec.choice = ChoiceByName(registry, std::string(ufunct), source.env());
  spec.prefix = std::string(indexbed);
  spec.condition = ConditionOf(zusatzbe, source.env());
  spec.whole_window = ganzzeig;
  spec.notify_moves = uvoreing;
  return screen::Liste(screen, source, spec);
}

std::function<std::string()> LineOf(std::string_view text, expr::Environment& env) {
  expr::ExpressionPtr e = expr::Compile(text);
  // The function holds the compiled expression itself, so it is parsed once and evaluated anew
  // against the record current at each call.
  return [e, &env] {
    expr::Value v = e->Eval(env);
    return v.is_character() ? v.str() : expr::DisplayText(v);
  };
}

std::function<bool()> ConditionOf(std::string_view text, expr::Environment& env) {
  std::string_view t = Trim(text);
  // An empty text or .T. gives an empty std::function, which saves evaluating a condition that
  // always holds. It has to be tested before a call, because calling it would throw.
  if (t.empty() || EqualsNoCase(t, ".T.")) return {};
  expr::ExpressionPtr e = expr::Compile(t);
  return [e, &env] {
    expr::Value v = e->Eval(env);
    // The type is known only after evaluation, so a text such as "1 + 1" compiles and fails here
    // at the first call.
    if (!v.is_logical()) {
      throw FatalError(ErrorKind::type, Dos("Bedingung ergibt keinen logischen Wert"), e->text());
    }
    return v.logical();
  };
}

screen::ChoiceFunction ChoiceByName(const expr::Registry& registry, std::string name,
                                    expr::Environment& env) {
  return [&registry, name = std::move(name), &env](screen::ListState& st, int mode, int zeilen,
                                                   int pfeil) {
    // The procedure receives its arguments by position: mode, zeilen, pfeil, then the corners yo,
    // xo, yu, xu. The corners are read from st at each call, so they are the list's present ones.
    const expr::Value args[] = {expr::Value::Int(mode),  expr::Value::Int(zeilen),
                                expr::Value::Int(pfeil), expr::Value::Int(st.yo),
                                expr::Value::Int(st.xo), expr::Value::Int(st.yu),
                                expr::Value::Int(st.xu)};
    expr::Value r = registry.Call(name, args, env);
    if (!r.is_numeric()) {
      throw FatalError(ErrorKind::type, Dos("Auswahlfunktion liefert keine Zahl"), name);
    }
    return screen::ListResultOf(static_cast<int>(r.number().Truncated()));
  };
}

}  // namespace vx::screen_data
