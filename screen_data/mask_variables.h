// The masks over the expression language and the tables: variables a mask
// edits as expression values (fields of a table, memory variables), the
// check function named by a registered procedure, and the writing of mask
// fields into the work areas of a session.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "data/expr/environment.h"
#include "data/expr/registry.h"
#include "data/expr/value.h"
#include "data/session.h"
#include "screen/mask.h"
#include "screen/value.h"

namespace vx::screen_data {

// The variables a mask edits, held as expression values: fields of the
// current table (with or without an alias prefix) and memory variables
// (plain or with M->), by name.
class MaskVariables : public screen::FieldStore {
 public:
  // The value of the variable; a table field with its width and decimals.
  // Throws FatalError (undefined) for an unknown name.
  virtual expr::Value Get(std::string_view name) = 0;
  // Stores a value (a table field into the current record).
  virtual void Set(std::string_view name, const expr::Value& value) = 0;

  screen::Value GetValue(std::string_view name) final;
  void PutValue(std::string_view name, const screen::Value& value) final;
};

// A check function named by a string: the registered procedure gets
// (STATUS, VARNAME); its numeric result is the answer (MaskResultOf). The
// registry and the scope must outlive the function.
screen::CheckFunction CheckByName(const expr::Registry& registry, std::string name,
                                  expr::Environment& env);

// The variables of an expression scope: table fields of the current work
// area and memory variables as the scope reads them; writing goes to
// `write_field` for table fields (a name that is a field, ISTDATEI) and to
// the scope's memory variables otherwise.
class EnvironmentVariables : public MaskVariables {
 public:
  using FieldWriter =
      std::function<bool(std::string_view alias, std::string_view field, const expr::Value& value)>;
  EnvironmentVariables(expr::Environment& env, FieldWriter write_field)
      : env_(env), write_field_(std::move(write_field)) {}
  expr::Value Get(std::string_view name) override;
  void Set(std::string_view name, const expr::Value& value) override;

 private:
  expr::Environment& env_;
  FieldWriter write_field_;
};

// Writes mask fields into the work areas of a session: the current area
// for a plain name, the area of the alias otherwise. False when there is no
// such area; a value the field cannot hold is fatal (FatalError, argument).
EnvironmentVariables::FieldWriter SessionFieldWriter(data::Session& session);

}  // namespace vx::screen_data
