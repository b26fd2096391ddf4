// Expression texts (index keys, list lines, filters and conditions, report
// actions, printer sequences) compiled once into a small tree and evaluated
// against an Environment.
//
// The language: field names, alias->field, memory variables, M->name;
// literals 'text', "text", [text], numbers (12, 1.5, .5), .T. .F. (.Y. .N.);
// arr[i] on array variables; operators by
// precedence from low to high:
//   .OR.   .AND.   .NOT. (!)   = == <> # != < > <= >= $   + -   * /   unary - +
// and calls of the built-in functions (builtins.h lists them) or of the
// procedures of the environment's registry.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/expr/environment.h"
#include "data/expr/value.h"

namespace vx::expr {

// full: everything above. pure: the text may call only built-in functions;
// a procedure name is refused when the text is compiled, so a text the user
// can edit (a printer sequence) never reaches a procedure, a file or a
// command. Names are still read from the environment given; printer
// sequences are evaluated against an EmptyEnvironment.
enum class Mode { full, pure };

struct Node;

// A compiled expression. Immutable: one Expression may be evaluated by
// several threads at once, each with its own Environment.
class Expression {
 public:
  Expression(std::string text, Mode mode, std::unique_ptr<const Node> root);
  ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  const std::string& text() const { return text_; }
  Mode mode() const { return mode_; }

  // Evaluates the expression. Throws FatalError: undefined (a variable,
  // field, alias or procedure; name() is the name), type (operands that do
  // not fit an operator), argument (a function given an argument of the
  // wrong type or out of range, division by zero, a numeric overflow). The
  // caller adds procedure and line.
  Value Eval(Environment& env) const;
  // The same into `out`, reusing its buffer (index builds, list lines).
  void Eval(Environment& env, Value& out) const;

 private:
  std::string text_;
  Mode mode_;
  std::unique_ptr<const Node> root_;
};

using ExpressionPtr = std::shared_ptr<const Expression>;

// Compiles `text`, taking it from the process-wide cache when it was
// compiled before (the cache is safe to use from several threads). Throws
// FatalError(syntax, ..., text) for a syntax error, FatalError(undefined,
// ..., name) for a call of a procedure in pure mode and FatalError(argument)
// for a built-in called with the wrong number of arguments.
ExpressionPtr Compile(std::string_view text, Mode mode = Mode::full);

// The same without throwing, for texts the user typed: the message says in
// German what is wrong ("Syntaxfehler an Stelle 9: Ausdruck unvollständig").
Result<ExpressionPtr> TryCompile(std::string_view text, Mode mode = Mode::full);

// Compile(text, mode)->Eval(env).
Value Evaluate(std::string_view text, Environment& env, Mode mode = Mode::full);

// The same without throwing, for checking a text the user typed (a printer
// sequence is tried once when it is entered): the message names what is
// wrong ("Falsches Argument: Code außerhalb von 0 bis 255: CHR").
Result<Value> TryEvaluate(std::string_view text, Environment& env, Mode mode = Mode::full);

// An expression whose value is exactly `text`, for building a filter or a
// search from a value such as an account number: the text in the first of
// '...', "..." or [...] whose delimiters it does not hold, and a text that
// holds them all as a sum of such pieces. A value never changes the
// expression it is put into.
std::string TextLiteral(std::string_view text);

// Compiles without the cache (for the fuzzer and tests).
ExpressionPtr CompileUncached(std::string_view text, Mode mode = Mode::full);

}  // namespace vx::expr
