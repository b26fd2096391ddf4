// The text form of a shipped table (templates/*.txt), from which the
// installer writes the DBF files of a new program directory.
//
// A template is UTF-8 text, one statement per line; blank lines and lines
// starting with "#" are ignored:
//
//   table STEUER.DBF                  the file it becomes (first statement)
//   field MATCH C 2                   one field: name, type, width[, decimals]
//   field A_SATZ N 5 2
//   columns MATCH | A_SATZ            the fields the following rows fill
//   row " 0" | 0.00                   one record; values separated by "|"
//   memo HILFE                        memo text of the preceding row, up to
//   ...                               a line holding only "end"
//   end
//
// Values are trimmed; a value in double quotes is taken as it stands (for
// right-aligned codes such as " 0"). Numbers are written with "." as decimal
// point, dates as YYYYMMDD or dd.mm.yyyy, an empty value leaves the field
// empty. Texts are converted to code page 437, memo lines get CR LF.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/files.h"

namespace vx::data {

// A field of a template (owning its name).
struct TemplateField {
  std::string name;
  FieldType type;
  int length;
  int decimals;
};

// One value of a record, already converted to the field's type.
struct TemplateValue {
  std::string field;  // upper case field name
  FieldType type = FieldType::character;
  std::string text;      // C and M: cp437 text
  Money number;          // N
  Date date;             // D
  bool logical = false;  // L
};

struct TemplateRecord {
  std::vector<TemplateValue> values;  // in column order, then the memos
};

struct TableTemplate {
  std::string file;  // "STEUER.DBF"
  std::vector<TemplateField> fields;
  std::vector<TemplateRecord> records;
};

// Parses a template. `source` names it in messages ("STEUER.txt").
// Errors: Invalid with "<source>, Zeile <n>: <what>" for an unknown
// statement, a bad field, a value that does not fit its field, a row with the
// wrong number of values, an unterminated memo.
Result<TableTemplate> ParseTemplate(std::string_view text, std::string_view source);

// Ok when the template's fields are exactly `fields` (names, types, widths,
// decimals, order); Invalid naming the first difference otherwise.
Status CheckTemplateStructure(const TableTemplate& t, std::span<const FieldSpec> fields);

}  // namespace vx::data
