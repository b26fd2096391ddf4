// The tree a compiled expression is made of (internal to the expression
// library).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/expr/value.h"

namespace vx::expr {

struct Builtin;

enum class Op : uint8_t {
  literal,    // value
  name,       // a field of the current area, else a memory variable: name
  field,      // a field of the current area only (FIELD->name): name
  variable,   // a memory variable only (M->name): name
  alias,      // alias->name: alias, name
  subscript,  // kids[0][kids[1]]
  builtin,    // builtin(kids...)
  procedure,  // name(kids...) looked up in the environment's registry
  iif,        // kids[0] ? kids[1] : kids[2], only one branch evaluated
  negate,
  logical_not,
  logical_and,
  logical_or,
  add,
  subtract,
  multiply,
  divide,
  equal,        // =
  exact_equal,  // ==
  not_equal,    // <> # !=
  less,
  greater,
  less_equal,
  greater_equal,
  contains,  // $
};

// Invariant: kids has the operand count of op (two for binary operators,
// the argument count for calls); builtin is set exactly for Op::builtin.
struct Node {
  Op op = Op::literal;
  Value value;
  std::string name;
  std::string alias;
  const Builtin* builtin = nullptr;
  int height = 1;  // 1 + the greatest height of the kids
  std::vector<std::unique_ptr<const Node>> kids;
};

using NodePtr = std::unique_ptr<const Node>;

}  // namespace vx::expr
