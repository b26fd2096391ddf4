// What an expression is evaluated against: the fields of the work areas,
// the memory variables, the record number, the procedures named by strings
// and the switches that change comparisons and date texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/date.h"
#include "data/expr/value.h"

namespace vx::expr {

class Registry;

enum class FieldLookup { found, no_field, no_alias };

// The scope of an evaluation. The data layer answers for the fields of its
// session's work areas, the application for its memory variables, its
// procedures and its settings. Every method is asked with names already in
// upper case (ASCII letters, digits, '_') and cut to their ten significant
// characters, as xBase names are ("l_zusatzbed" is asked as "L_ZUSATZBE").
//
// An unqualified name is a field of the current work area when there is
// one of that name, else a memory variable (the xBase rule). "M->x" and
// "MEMVAR->x" name only the variable, "FIELD->x" only the field.
//
// An Environment is used by one thread at a time; compiled expressions are
// shared, environments are not.
class Environment {
 public:
  virtual ~Environment() = default;

  // Reads field `name` of the current work area (`alias` empty) or of the
  // work area opened under `alias` into `out` (character fields as their
  // padded bytes, numeric fields with their width and decimals, logical
  // fields as logicals, dates as dates, memo fields as their text). `out`
  // may hold any earlier value: set it with the Value setters, which keep
  // its string buffer. Past the last record a field reads as its blank
  // value, as in xBase.
  virtual FieldLookup ReadField(std::string_view alias, std::string_view /*name*/, Value& /*out*/) {
    return alias.empty() ? FieldLookup::no_field : FieldLookup::no_alias;
  }
  // Reads memory variable `name` into `out`; false when there is none.
  virtual bool ReadVariable(std::string_view /*name*/, Value& /*out*/) { return false; }
  // Assigns memory variable `name`; false when there is none (expressions
  // never create variables).
  virtual bool WriteVariable(std::string_view /*name*/, const Value& /*v*/) { return false; }
  // The current record number of the current work area (0 when none).
  virtual int64_t RecNo() { return 0; }
  // The procedures that expression texts may call; nullptr for none.
  virtual const Registry* procedures() const { return nullptr; }

  // SET EXACT: = compares whole strings (trailing blanks aside).
  virtual bool exact() const { return false; }
  // SET CENTURY: DTOC() and CTOD() use four-digit years.
  virtual bool century() const { return false; }
  // The date DATE() returns, and the date a two-digit year of CTOD() is
  // read near (the working date of the program).
  virtual Date Today() const { return Date::Today(); }
};

// A scope with nothing in it: no fields, no variables, no procedures. Used
// for texts that may only combine literals and pure built-ins (printer
// sequences).
class EmptyEnvironment : public Environment {};

}  // namespace vx::expr
