// Turns expression text into its tree (internal to the expression library).
#pragma once

#include <string_view>

#include "data/expr/expr.h"
#include "data/expr/node.h"

namespace vx::expr {

// The tree of `text`. Throws FatalError(syntax, ..., text) for text that is
// not an expression, FatalError(argument, ..., NAME) for a built-in given
// the wrong number of arguments, and in pure mode FatalError(undefined,
// ..., NAME) for a call of anything but a built-in.
NodePtr Parse(std::string_view text, Mode mode);

// The most deeply nested operators and parentheses a text may hold, and the
// greatest height of its tree (a chain "1+1+...+1" is as high as it is
// long), so that neither parsing nor evaluation can exhaust the stack.
constexpr int kMaxDepth = 200;
constexpr int kMaxHeight = 1000;

}  // namespace vx::expr
