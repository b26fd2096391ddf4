// The memory variables expression texts may read and assign: an explicit
// table from the variable's name to a member of Globals. Report actions
// ("pakt_guv(wahl_datum)"), list lines and entry conditions reach the
// program's state only through this table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/expr/environment.h"
#include "data/expr/value.h"
#include "globals/globals.h"
#include "screen/colors.h"

namespace vx::app {

// Reads variable `name` (upper case) of `g` into `out`; false when the
// program has no memory variable of that name.
bool ReadGlobalVariable(const Globals& g, std::string_view name, expr::Value& out);
// Assigns it. False when there is no such variable or `v` has another type
// (a character variable takes only text, a date only a date, ...).
bool WriteGlobalVariable(Globals& g, std::string_view name, const expr::Value& v);
// The names of the table, upper case, in table order.
std::vector<std::string> GlobalVariableNames();

// The scope the program evaluates expressions in: fields and the record
// number come from `fields` (the session's work areas; may be null), memory
// variables from Globals and the colour variables (F_HINTERDU ...) from
// `colours` (may be null), procedures from `procedures` (may be null), the
// date from the working date. Colour variables are read-only.
class GlobalsEnvironment : public expr::Environment {
 public:
  GlobalsEnvironment(Globals& g, expr::Environment* fields, const expr::Registry* procedures,
                     const screen::ColorSet* colours = nullptr)
      : g_(g), fields_(fields), procedures_(procedures), colours_(colours) {}

  expr::FieldLookup ReadField(std::string_view alias, std::string_view name,
                              expr::Value& out) override;
  bool ReadVariable(std::string_view name, expr::Value& out) override;
  bool WriteVariable(std::string_view name, const expr::Value& v) override;
  int64_t RecNo() override;
  const expr::Registry* procedures() const override { return procedures_; }
  bool exact() const override { return fields_ ? fields_->exact() : false; }
  bool century() const override { return fields_ ? fields_->century() : false; }
  Date Today() const override;

 private:
  Globals& g_;
  expr::Environment* fields_;
  const expr::Registry* procedures_;
  const screen::ColorSet* colours_;
};

}  // namespace vx::app
