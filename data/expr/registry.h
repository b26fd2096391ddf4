// The procedures named by strings: list choice functions, mask check
// functions, hot-key procedures and report actions. A name counts without
// regard to case and only by its first ten characters, so "waehl_liste"
// and "WAEHL_LIST" name the same procedure.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "data/expr/value.h"

namespace vx::expr {

class Environment;

// A procedure: positional arguments (fewer than it declares is allowed; a
// missing one reads as nil, see Arg()), the scope it was called from, one
// result. It may throw FatalError.
using Procedure = std::function<Value(std::span<const Value> args, Environment& env)>;
// A procedure that returns nothing (a dialogue, a hot-key action): called
// from an expression it answers 0, as the procedures without a result of
// the menus and hot keys always have.
using Action = std::function<void(std::span<const Value> args, Environment& env)>;

// Argument i, or nil when the caller passed fewer.
const Value& Arg(std::span<const Value> args, size_t i);

// The table from normalised names to procedures. Not thread-safe for
// registration; lookups and calls on a registry no longer changed are.
class Registry {
 public:
  static constexpr size_t kNameLength = 10;

  // The name as the table keys it: blanks around dropped, ASCII upper case,
  // cut to ten characters ("waehl_liste" -> "WAEHL_LIST").
  static std::string Normalize(std::string_view name);

  // Binds `name` to `p`, replacing an earlier binding of the same
  // normalised name. REQUIRES: the name is not empty and is not a built-in
  // function of the expression language (those always win; asserted).
  void Register(std::string_view name, Procedure p);
  // Binds an action, with or without arguments; the same REQUIRES.
  void RegisterAction(std::string_view name, Action action);
  void RegisterAction(std::string_view name, std::function<void()> action);
  // nullptr when the name is not bound.
  const Procedure* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // Calls the procedure. Throws FatalError(undefined, ..., normalised name)
  // when the name is not bound.
  Value Call(std::string_view name, std::span<const Value> args, Environment& env) const;

 private:
  std::map<std::string, Procedure, std::less<>> table_;
};

}  // namespace vx::expr
