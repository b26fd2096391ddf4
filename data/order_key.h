// The key of a record under a key expression. The common key forms
//   field   upper(field)   dat_index(datefield)   str(numfield[, n[, d]])
//   substr(field, a[, b])   left(field, n)   and their concatenations by '+'
// are recognised when the expression is compiled and turned into a plan that
// slices the key straight out of the record bytes; every other expression
// is evaluated by the expression language against the record. Both ways
// give the same key bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/expr/expr.h"
#include "data/expr/value.h"
#include "data/files.h"
#include "data/index_key.h"
#include "data/table.h"

namespace vx::data {

// The value of a field in the record bytes, as the expression language sees
// it: character and memo fields as their bytes, numbers decoded as the
// table does (dbf_field.h; unreadable: 0) with the field's width and
// decimals, dates (unreadable: the empty date), logicals.
// REQUIRES: the record holds the field.
void DecodeField(const Field& field, std::string_view record, expr::Value& out);

// Invariant: type() and length() describe every key Build() writes.
class KeyBuilder {
 public:
  // Compiles `expression` for records of `fields`. Invalid (with a message
  // naming the expression) when it does not compile, fails on a blank
  // record, gives a logical value, an empty or too long key.
  static Result<KeyBuilder> Make(std::string_view expression, std::vector<Field> fields);

  const std::string& expression() const { return expression_; }
  KeyType type() const { return type_; }
  // Stored key bytes (index_key.h).
  int length() const { return length_; }
  // True when keys are sliced from the record without the evaluator.
  bool direct() const { return !steps_.empty(); }

  // Writes the key of `record` (record number `recno`) into `out`.
  // REQUIRES: out holds length() bytes; the record holds every field.
  // Throws FatalError when the evaluator fails on the record.
  void Build(std::string_view record, uint32_t recno, char* out) const;
  std::string KeyOf(std::string_view record, uint32_t recno) const;

  // The key bytes to seek for `v`: a character value as given (cut to the
  // key length; shorter means a prefix), a number or a date encoded.
  // Invalid when the value's type is not the key's.
  Result<std::string> SeekKey(const expr::Value& v) const;

  // How one piece of a direct key is made (order_key.cpp).
  struct Step {
    enum Kind : uint8_t { copy, upper, dat_index, str, number, date } kind;
    int offset;     // in the record
    int length;     // bytes taken from the record
    int width;      // str(): text width (0: the field's own)
    int decimals;   // str(): decimals
    int field = 0;  // index into fields_
  };

 private:
  KeyBuilder() = default;
  bool Plan(std::string_view expression);
  void Evaluate(std::string_view record, uint32_t recno, char* out) const;
  Status Measure();

  std::string expression_;
  std::vector<Field> fields_;
  expr::ExpressionPtr compiled_;
  std::vector<Step> steps_;
  KeyType type_ = KeyType::character;
  int length_ = 0;
};

}  // namespace vx::data
