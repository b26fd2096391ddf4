/*
 * Keeps procedures under normalised names and calls them. Register and Find both use Normalize, so
 * spelling variants meet at one entry; the RegisterAction forms wrap their function and go through
 * Register.
 */
#include "data/expr/registry.h"

#include <cassert>

#include "base/error.h"
#include "base/text.h"
#include "data/expr/builtins.h"

namespace vx::expr {

const Value& Arg(std::span<const Value> args, size_t i) {
  // Static, so the reference returned for an omitted trailing argument stays valid.
  static const Value kNil;
  return i < args.size() ? args[i] : kNil;
}

std::string Registry::Normalize(std::string_view name) {
  // Trimming comes before the cut, so leading blanks do not use up kNameLength.
  std::string_view t = Trim(name);
  std::string r(t.substr(0, kNameLength));
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

void Registry::Register(std::string_view name, Procedure p) {
  std::string key = Normalize(name);
  assert(!key.empty() && !IsBuiltinName(key));
  // Registering a key again replaces its procedure.
  table_[std::move(key)] = std::move(p);
}

void Registry::RegisterAction(std::string_view name, Action action) {
  Register(name, [action = std::move(action)](std::span<const Value> args, Environment& env) {
    action(args, env);
    // An action has no result, so its call yields 0.
    return Value::Int(0);
  });
}

void Registry::RegisterAction(std::string_view name, std::function<void()> action) {
  Register(name, [action = std::move(action)](std::span<const Value>, Environment&) {
    action();
    return Value::Int(0);
  });
}

const Procedure* Registry::Find(std::string_view name) const {
  auto it = table_.find(Normalize(name));
  return it == table_.end() ? nullptr : &it->second;
}

Value Registry::Call(std::string_view name, std::span<const Value> args, Environment& env) const {
  const Procedure* p = Find(name);
  if (p == nullptr)
    throw FatalError(ErrorKind::undefined, "Prozedur nicht definiert", Normalize(name));
  return (*p)(args, env);
}

}  // namespace vx::expr
