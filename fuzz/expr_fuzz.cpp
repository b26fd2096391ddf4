// Fuzz target of the expression language: any text either compiles or is
// refused with a FatalError, and a compiled text either evaluates or fails
// with a FatalError, in full and in pure mode, never with a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "data/expr/expr.h"
#include "data/expr/registry.h"

namespace {

using vx::expr::Value;

// A fixed world for the expressions: record number, date and field values are constants, so a
// failing input does not depend on the day it ran.
class FuzzEnvironment : public vx::expr::Environment {
 public:
  FuzzEnvironment() {
    registry_.Register("echo", [](std::span<const Value> args, vx::expr::Environment&) {
      return vx::expr::Arg(args, 0);
    });
  }
  vx::expr::FieldLookup ReadField(std::string_view alias, std::string_view name,
                                  Value& out) override {
    // Only an empty alias or exactly "RAHMEN" passes; other aliases give no_alias and unknown
    // names no_field, so a text can reach both kinds of failed lookup.
    if (!alias.empty() && alias != "RAHMEN") return vx::expr::FieldLookup::no_alias;
    // One field for each of four value types, among them a text with a byte above 127 and trailing
    // blanks, and a negative amount, -123456 cents or -1234.56.
    if (name == "NAME")
      out.SetChar("M\x81ller  ");
    else if (name == "BETRAG")
      out.SetNumber(vx::Money::FromCents(-123456), 2, 12);
    else if (name == "DATUM")
      out.SetDate(vx::Date::Ymd(1999, 12, 31));
    else if (name == "OK")
      out.SetLogical(true);
    else
      return vx::expr::FieldLookup::no_field;
    return vx::expr::FieldLookup::found;
  }
  bool ReadVariable(std::string_view name, Value& out) override {
    if (name != "ARR") return false;
    // Mixed element types and a nested array in one value.
    out = Value::FromArray({Value::Char("a"), Value::Int(2), Value::NewArray(1)});
    return true;
  }
  int64_t RecNo() override { return 7; }
  const vx::expr::Registry* procedures() const override { return &registry_; }
  vx::Date Today() const override { return vx::Date::Ymd(2024, 1, 1); }

 private:
  vx::expr::Registry registry_;
};

void Run(std::string_view text, vx::expr::Mode mode) {
  try {
    // Compiling and evaluating share one try block, so a FatalError from either is an accepted
    // outcome; another exception type leaves Run and ends the fuzz run.
    vx::expr::ExpressionPtr e = vx::expr::CompileUncached(text, mode);
    FuzzEnvironment env;
    Value out;
    e->Eval(env, out);
    (void)vx::expr::DisplayText(out);
  } catch (const vx::FatalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Run(text, vx::expr::Mode::full);
  Run(text, vx::expr::Mode::pure);
  return 0;
}
