// The built-in functions of the expression language, one table of name,
// argument counts and body. None of them reaches a file, a procedure or a
// command, so all may run in pure mode.
//
//   upper lower left right substr str strzero round val dtoc ctod dtos day
//   month year cmonth chr asc empty recno trim rtrim ltrim alltrim space
//   replicate len int abs dat_index str_index date at  (iif and if are
//   operators of the tree, since they evaluate only one branch)
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "data/expr/environment.h"
#include "data/expr/value.h"

namespace vx::expr {

// A body: reads its evaluated arguments (it may move out of them) and
// writes the result to `out`. Throws FatalError(argument, ..., NAME) for
// arguments of the wrong type or out of range.
using BuiltinBody = void (*)(std::span<Value> args, Environment& env, Value& out);

struct Builtin {
  const char* name;  // upper case, as Registry::Normalize gives it
  uint8_t min_args;
  uint8_t max_args;
  BuiltinBody body;
};

// The most arguments a built-in takes.
constexpr size_t kMaxBuiltinArgs = 3;

// The built-in of a normalised name (upper case, ten characters), or
// nullptr.
const Builtin* FindBuiltin(std::string_view normalized_name);
// True for the names of the table and IIF / IF.
bool IsBuiltinName(std::string_view normalized_name);

}  // namespace vx::expr
