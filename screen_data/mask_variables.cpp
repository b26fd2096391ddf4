/*
 * Lets masks read and write expression variables by name, and lets them call registered procedures
 * as check functions. GetValue and PutValue convert and pass on to Get and Set.
 * EnvironmentVariables splits the name there and chooses between table field and memory variable,
 * and field writes go through the FieldWriter that SessionFieldWriter builds over the work areas.
 */
#include "screen_data/mask_variables.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/work_area.h"
#include "screen_data/field_values.h"

namespace vx::screen_data {

screen::Value MaskVariables::GetValue(std::string_view name) { return ToScreen(Get(name)); }

void MaskVariables::PutValue(std::string_view name, const screen::Value& value) {
  Set(name, ToExpr(value));
}

screen::CheckFunction CheckByName(const expr::Registry& registry, std::string name,
                                  expr::Environment& env) {
  return [&registry, name = std::move(name), &env](screen::MaskState&, int status,
                                                   const std::string& varname) {
    const expr::Value args[] = {expr::Value::Int(status), expr::Value::Char(varname)};
    expr::Value r = registry.Call(name, args, env);
    if (!r.is_numeric()) {
      throw FatalError(ErrorKind::type, Dos("Prüffunktion liefert keine Zahl"), name);
    }
    // The fraction is cut off before the number is mapped to an answer, so 1.9 counts as 1.
    return screen::MaskResultOf(static_cast<int>(r.number().Truncated()));
  };
}

namespace {

// A variable name as the masks compare it: trimmed, ASCII letters in capitals.
std::string VarName(std::string_view name) {
  std::string n(Trim(name));
  // Only a-z are moved, by 32 ('a' 97 becomes 'A' 65); other bytes, such as code page 437 umlauts,
  // stay as they are.
  for (char& c : n) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return n;
}

struct VarRef {
  std::string alias;  // "" = the current work area
  std::string name;
  bool memvar = false;  // M-> or MEMVAR->
  bool qualified = false;
};

// " kunden->name " becomes alias KUNDEN and name NAME, qualified; "m->wahl" becomes a memory
// variable WAHL; "ort" is just the name ORT.
VarRef Split(std::string_view text) {
  VarRef r;
  std::string up = VarName(text);
  size_t arrow = up.find("->");
  if (arrow == std::string::npos) {
    r.name = up;
    return r;
  }
  r.qualified = true;
  r.alias = up.substr(0, arrow);
  r.name = up.substr(arrow + 2);
  r.memvar = r.alias == "M" || r.alias == "MEMVAR";
  // The alias becomes empty, which means the current area, but qualified stays true, so the name
  // cannot fall back to a memory variable.
  if (r.alias == "FIELD") r.alias.clear();
  return r;
}

[[noreturn]] void Undefined(std::string_view name) {
  throw FatalError(ErrorKind::undefined, Dos("Variable nicht vorhanden"), std::string(name));
}

}  // namespace

expr::Value EnvironmentVariables::Get(std::string_view name) {
  VarRef r = Split(name);
  expr::Value v;
  // A field hides a memory variable of the same name; only M-> or MEMVAR-> gets past it.
  if (!r.memvar && env_.ReadField(r.alias, r.name, v) == expr::FieldLookup::found) return v;
  if (!r.qualified || r.memvar) {
    if (env_.ReadVariable(r.name, v)) return v;
  }
  Undefined(name);
}

void EnvironmentVariables::Set(std::string_view name, const expr::Value& value) {
  VarRef r = Split(name);
  expr::Value probe;
  // A plain name is probed first so that Set reaches the same variable Get would read. With an
  // alias there is no probe; the writer decides whether the field exists.
  bool field =
      !r.memvar && (r.qualified || env_.ReadField("", r.name, probe) == expr::FieldLookup::found);
  // An empty write_field_ counts as a failed write, so setting a field then ends in Undefined.
  bool ok = field ? write_field_ && write_field_(r.alias, r.name, value)
                  : env_.WriteVariable(r.name, value);
  if (!ok) Undefined(name);
}

EnvironmentVariables::FieldWriter SessionFieldWriter(data::Session& session) {
  return [&session](std::string_view alias, std::string_view field, const expr::Value& v) {
    // The area is looked up at each write, so a change of the current area takes effect at once.
    data::WorkArea* area = alias.empty() ? session.current() : session.Find(alias);
    if (!area || area->FieldIndex(field) < 0) return false;
    Status s = area->Put(field, v);
    // A refused value throws here, because returning false would make Set report an undefined
    // variable.
    if (!s.ok()) throw FatalError(ErrorKind::argument, s.message(), std::string(field));
    return true;
  };
}

}  // namespace vx::screen_data
