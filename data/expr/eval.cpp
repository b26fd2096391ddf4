// Evaluation of the tree: names, calls and the operators with their xBase
// meaning for each type.
#include <algorithm>
#include <array>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/expr/builtins.h"
#include "data/expr/expr.h"
#include "data/expr/node.h"
#include "data/expr/registry.h"

namespace vx::expr {
namespace {

// Division shows two decimals (SET DECIMALS TO 2); the value keeps six.
constexpr int kDivisionDecimals = 2;

// The text goes into the message and is also the name() of the FatalError, which the tests compare
// exactly. Node kinds that are not operators, such as literals, names and calls, fall through to
// "?".
const char* OpText(Op op) {
  switch (op) {
    case Op::add:
      return "+";
    case Op::subtract:
      return "-";
    case Op::multiply:
      return "*";
    case Op::divide:
      return "/";
    case Op::negate:
      return "-";
    case Op::logical_not:
      return ".NOT.";
    case Op::logical_and:
      return ".AND.";
    case Op::logical_or:
      return ".OR.";
    case Op::contains:
      return "$";
    case Op::subscript:
      return "[]";
    case Op::iif:
      return "IIF";
    case Op::equal:
      return "=";
    case Op::exact_equal:
      return "==";
    case Op::not_equal:
      return "<>";
    case Op::less:
      return "<";
    case Op::greater:
      return ">";
    case Op::less_equal:
      return "<=";
    case Op::greater_equal:
      return ">=";
    default:
      return "?";
  }
}

[[noreturn]] void TypeError(Op op, const Value& a) {
  throw FatalError(ErrorKind::type, Dos("Typfehler: ") + OpText(op) + " " + TypeName(a.type()),
                   OpText(op));
}

[[noreturn]] void TypeError(Op op, const Value& a, const Value& b) {
  throw FatalError(
      ErrorKind::type,
      Dos("Typfehler: ") + TypeName(a.type()) + " " + OpText(op) + " " + TypeName(b.type()),
      OpText(op));
}

// An overflow is reported as an argument error, not a type error, with the operator as its name:
// 999999999999*9999 gives name() "*".
[[noreturn]] void Overflow(Op op) {
  throw FatalError(ErrorKind::argument, Dos("Zahlenüberlauf"), OpText(op));
}

[[noreturn]] void Undefined(const char* what, const std::string& name) {
  throw FatalError(ErrorKind::undefined, what, name);
}

// Callers do their sum, product or scaled dividend in 128 bits, where two 64-bit operands cannot
// wrap, and this check comes before the narrowing cast.
int64_t CheckedMicros(__int128 v, Op op) {
  if (v > INT64_MAX || v < INT64_MIN) Overflow(op);
  return static_cast<int64_t>(v);
}

Money Add(Money a, Money b, Op op) {
  return Money::FromMicros(CheckedMicros(__int128{a.micros()} + b.micros(), op));
}

// The raw product carries the factor kOne twice, hence the division. `p` serves only as a range
// test; the value returned comes from Money's own operator, which runs only when the result is
// known to fit.
Money Multiply(Money a, Money b) {
  __int128 p = __int128{a.micros()} * b.micros() / Money::kOne;
  CheckedMicros(p, Op::multiply);
  return a * b;
}

Money Divide(Money a, Money b) {
  // This test has to come first, since the range check on the next line already divides by
  // b.micros().
  if (b.IsZero()) throw FatalError(ErrorKind::argument, "Division durch Null", "/");
  CheckedMicros(__int128{a.micros()} * Money::kOne / b.micros(), Op::divide);
  return a / b;
}

// date + days; the empty date stays empty.
Date AddDays(Date d, Money days, Op op) {
  if (d.empty()) return d;
  const int64_t lo = Date::Ymd(1, 1, 1).julian(), hi = Date::Ymd(9999, 12, 31).julian();
  // The sum is taken and tested in 64 bits before the cast to int32_t. Adding 99999999 days to a
  // date of 2024 would still fit an int32_t but lies beyond the year 9999, so it is refused.
  int64_t j = d.julian() + days.Truncated();
  if (j < lo || j > hi) Overflow(op);
  return Date::FromJulian(static_cast<int32_t>(j));
}

// "ab  " - "cd" = "abcd  ": the blanks at the end of the left side go to
// the end of the result.
void SubtractText(std::string& a, const std::string& b) {
  // Only the length of the trimmed text is kept, so nothing refers to the old contents once `a` is
  // resized. For "ab  " kept is 2 and blanks is 2. Blanks at the end of `b` stay where they are:
  // "ab" - "cd  " is "abcd  ".
  size_t kept = TrimRight(a).size();
  size_t blanks = a.size() - kept;
  a.resize(kept);
  a += b;
  a.append(blanks, ' ');
}

// Walks the tree recursively, each method leaving its result in `out`. The nodes are only read and
// the evaluator holds nothing but the environment, so several evaluators can work on one tree at
// the same time.
class Evaluator {
 public:
  explicit Evaluator(Environment& env) : env_(env) {}

  void Eval(const Node& n, Value& out) {
    switch (n.op) {
      case Op::literal:
        out = n.value;
        return;
      case Op::name:
        return ReadName(n, out);
      case Op::field:
        return ReadField("", n.name, out);
      case Op::variable:
        return ReadVariable(n.name, out);
      case Op::alias:
        return ReadField(n.alias, n.name, out);
      case Op::subscript:
        return Subscript(n, out);
      case Op::builtin:
        return CallBuiltin(n, out);
      case Op::procedure:
        return CallProcedure(n, out);
      case Op::iif:
        // Kid 0 is the condition, kid 1 the value for true, kid 2 the value for false. Only the
        // chosen kid is evaluated, so iif(1<2, 'a', nosuchvar) gives 'a' without an error.
        return Eval(*n.kids[Condition(*n.kids[0], n.op) ? 1 : 2], out);
      case Op::negate:
        return Negate(n, out);
      case Op::logical_not:
        return out.SetLogical(!Condition(*n.kids[0], n.op));
      case Op::logical_and:
        // The C++ && leaves the right side unevaluated when the left is false, so it is not
        // type-checked either: .F. .AND. nosuchvar is .F.
        return out.SetLogical(Condition(*n.kids[0], n.op) && Condition(*n.kids[1], n.op));
      case Op::logical_or:
        return out.SetLogical(Condition(*n.kids[0], n.op) || Condition(*n.kids[1], n.op));
      default:
        return Binary(n, out);
    }
  }

 private:
  // The order gives a field precedence over a variable of the same name. Any answer but `found`
  // moves on to the variables.
  void ReadName(const Node& n, Value& out) {
    if (env_.ReadField("", n.name, out) == FieldLookup::found) return;
    if (env_.ReadVariable(n.name, out)) return;
    Undefined("Variable nicht definiert", n.name);
  }

  // Used for names that say where they belong, so there is no fallback to a variable. Undefined()
  // does not return, which is why the cases after it need no break.
  void ReadField(const std::string& alias, const std::string& name, Value& out) {
    switch (env_.ReadField(alias, name, out)) {
      case FieldLookup::found:
        return;
      case FieldLookup::no_alias:
        Undefined("Alias nicht definiert", alias);
      case FieldLookup::no_field:
        Undefined("Feld nicht definiert", alias.empty() ? name : alias + "->" + name);
    }
  }

  void ReadVariable(const std::string& name, Value& out) {
    if (!env_.ReadVariable(name, out)) Undefined("Variable nicht definiert", name);
  }

  void Subscript(const Node& n, Value& out) {
    Eval(*n.kids[0], out);
    Value index;
    Eval(*n.kids[1], index);
    if (!out.is_array()) TypeError(n.op, out);
    if (!index.is_numeric()) TypeError(n.op, out, index);
    // The fraction of the index is dropped before the range test. Indexes count from 1, hence the
    // i - 1 below.
    int64_t i = index.number().Truncated();
    const Array& a = out.array();
    if (i < 1 || i > static_cast<int64_t>(a.size()))
      throw FatalError(ErrorKind::argument, Dos("Feldindex außerhalb der Grenzen"),
                       std::to_string(i));
    // The element belongs to the array held by `out`, so it is copied out first; assigning it
    // directly would overwrite its own source.
    Value element = a[i - 1];
    out = std::move(element);
  }

  // The argument count is not tested here: Compile refuses a wrong one, and `args` has room for
  // kMaxBuiltinArgs values only. The body learns from the length of the span which optional
  // arguments were given.
  void CallBuiltin(const Node& n, Value& out) {
    std::array<Value, kMaxBuiltinArgs> args;
    const size_t count = n.kids.size();
    // The first argument is evaluated into the buffer of `out`, whose old
    // contents are of no use any more: text functions then work in place
    // and hand the buffer back without allocating.
    if (count > 0) std::swap(args[0], out);
    for (size_t i = 0; i < count; ++i) Eval(*n.kids[i], args[i]);
    n.builtin->body(std::span<Value>(args.data(), count), env_, out);
  }

  // The arguments are evaluated from left to right before the registry is asked for, so a fault in
  // an argument is reported ahead of an absent registry.
  void CallProcedure(const Node& n, Value& out) {
    std::vector<Value> args(n.kids.size());
    for (size_t i = 0; i < n.kids.size(); ++i) Eval(*n.kids[i], args[i]);
    const Registry* registry = env_.procedures();
    if (registry == nullptr) Undefined("Prozedur nicht definiert", n.name);
    out = registry->Call(n.name, args, env_);
  }

  // Evaluates into a Value of its own, leaving the caller's `out` untouched. Numbers do not count
  // as truth values; `op` names the operator to blame, so iif(1, 2, 3) fails with "IIF".
  bool Condition(const Node& n, Op op) {
    Value v;
    Eval(n, v);
    if (!v.is_logical()) TypeError(op, v);
    return v.logical();
  }

  void Negate(const Node& n, Value& out) {
    Eval(*n.kids[0], out);
    if (!out.is_numeric()) TypeError(n.op, out);
    // INT64_MIN has no positive counterpart in 64 bits, so negating it would overflow.
    if (out.number().micros() == INT64_MIN) Overflow(n.op);
    out.SetNumber(-out.number(), out.decimals(), out.width());
  }

  // The left operand is evaluated into `out`, which then becomes the result, so a chain such as
  // 'a'+'b'+'c' appends to one string. Both sides are evaluated before their types are looked at.
  void Binary(const Node& n, Value& out) {
    Eval(*n.kids[0], out);
    Value right;
    Eval(*n.kids[1], right);
    switch (n.op) {
      case Op::add:
        return Plus(out, right);
      case Op::subtract:
        return Minus(out, right);
      case Op::multiply:
      case Op::divide:
        return Arithmetic(n.op, out, right);
      case Op::contains:
        return Contains(out, right);
      case Op::exact_equal:
        return ExactEqual(out, right);
      default:
        return Relation(n.op, out, right);
    }
  }

  static void Plus(Value& a, const Value& b) {
    if (a.is_character() && b.is_character()) {
      a.MutableStr() += b.str();
    } else if (a.is_numeric() && b.is_numeric()) {
      // The sum shows as many decimals as the operand with more of them: 1.5 + 2.25 has two.
      a.SetNumber(Add(a.number(), b.number(), Op::add), std::max(a.decimals(), b.decimals()));
    } else if (a.is_date() && b.is_numeric()) {
      a.SetDate(AddDays(a.date(), b.number(), Op::add));
    } else if (a.is_numeric() && b.is_date()) {
      a.SetDate(AddDays(b.date(), a.number(), Op::add));
    } else {
      TypeError(Op::add, a, b);
    }
  }

  static void Minus(Value& a, const Value& b) {
    if (a.is_character() && b.is_character()) {
      SubtractText(a.MutableStr(), b.str());
    } else if (a.is_numeric() && b.is_numeric()) {
      a.SetNumber(Add(a.number(), -b.number(), Op::subtract), std::max(a.decimals(), b.decimals()));
    } else if (a.is_date() && b.is_numeric()) {
      a.SetDate(AddDays(a.date(), -b.number(), Op::subtract));
    } else if (a.is_date() && b.is_date()) {
      // Two dates give a number of days: 01.03.24 minus 28.02.24 is 2, as 2024 is a leap year. A
      // number minus a date is a type error, although a number plus a date is allowed.
      a.SetNumber(Money::FromInt(int64_t{a.date().julian()} - b.date().julian()));
    } else {
      TypeError(Op::subtract, a, b);
    }
  }

  static void Arithmetic(Op op, Value& a, const Value& b) {
    if (!a.is_numeric() || !b.is_numeric()) TypeError(op, a, b);
    if (op == Op::multiply) {
      // Decimals add up as in written multiplication, 1.25 * 0.5 having three, but not beyond the
      // kScale places Money keeps.
      a.SetNumber(Multiply(a.number(), b.number()),
                  std::min(a.decimals() + b.decimals(), Money::kScale));
    } else {
      a.SetNumber(Divide(a.number(), b.number()), kDivisionDecimals);
    }
  }

  // a $ b: a occurs in b; the empty text occurs nowhere.
  static void Contains(Value& a, const Value& b) {
    if (!a.is_character() || !b.is_character()) TypeError(Op::contains, a, b);
    const std::string& needle = a.str();
    // find() reports an empty needle at position 0, so without the first test '' would occur in
    // every text. The result is complete before SetLogical replaces the value that `needle` refers
    // to.
    a.SetLogical(!needle.empty() && b.str().find(needle) != std::string::npos);
  }

  // SET EXACT is not consulted, so 'AB '=='AB' is false in either setting. Nil may be compared
  // with any type; other mixed types are an error.
  static void ExactEqual(Value& a, const Value& b) {
    if (!a.is_nil() && !b.is_nil() && a.type() != b.type()) TypeError(Op::exact_equal, a, b);
    a.SetLogical(ExactlyEqual(a, b));
  }

  void Relation(Op op, Value& a, const Value& b) {
    if (a.is_nil() || b.is_nil()) {
      if (op != Op::equal && op != Op::not_equal) TypeError(op, a, b);
      // The outer == turns the answer round for <>: nil = nil is true, and nil <> 1 is true
      // because both sides of that == are false.
      return a.SetLogical((a.is_nil() && b.is_nil()) == (op == Op::equal));
    }
    if (a.type() != b.type() || a.is_array()) TypeError(op, a, b);
    // With SET EXACT off a right side that begins the left one compares as equal, so 'ABC'='AB' is
    // true and 'ABC'>'AB' is false. Swapping the operands can change the answer.
    int c = Compare(a, b, env_.exact());
    switch (op) {
      case Op::equal:
        return a.SetLogical(c == 0);
      case Op::not_equal:
        return a.SetLogical(c != 0);
      case Op::less:
        return a.SetLogical(c < 0);
      case Op::greater:
        return a.SetLogical(c > 0);
      case Op::less_equal:
        return a.SetLogical(c <= 0);
      default:
        return a.SetLogical(c >= 0);
    }
  }

  Environment& env_;
};

}  // namespace

Value Expression::Eval(Environment& env) const {
  Value v;
  Eval(env, v);
  return v;
}

// The context is added here and not in the Evaluator, so one failure gains one line for the whole
// text, however deep the node was. The bare throw passes on the same object with its kind and
// name. After an error `out` may hold a partial result.
void Expression::Eval(Environment& env, Value& out) const {
  try {
    Evaluator(env).Eval(*root_, out);
  } catch (FatalError& e) {
    e.AddContext(Dos("beim Auswerten von ") + text_);
    throw;
  }
}

}  // namespace vx::expr
