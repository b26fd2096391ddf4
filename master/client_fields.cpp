/*
 * Wraps field access of a work area so that failures become a FatalError instead of a Status each
 * caller has to test. The readers go through Field and the writers through Put, which name the
 * table's file and the field in the error. TableError only builds the exception; throwing it is
 * left to Check or the caller.
 */
#include "master/client_fields.h"

#include "base/text.h"
#include "data/fs.h"

namespace vx::master {

FatalError TableError(const Status& s, std::string_view name, std::string_view procedure) {
  return StatusFatal(s, std::string(name), std::string(procedure));
}

void Check(const Status& s, std::string_view name, std::string_view procedure) {
  if (!s.ok()) throw TableError(s, name, procedure);
}

namespace {
std::string FileOf(data::WorkArea& area) { return data::BaseName(area.table().path()); }
}  // namespace

expr::Value Field(data::WorkArea& area, std::string_view field) {
  Result<expr::Value> v = area.Get(field);
  if (!v.ok()) throw TableError(v.status(), FileOf(area), field);
  return std::move(*v);
}

std::string Text(data::WorkArea& area, std::string_view field) {
  expr::Value v = Field(area, field);
  // A field of another type gives an empty text, not an error; Number and DateField likewise fall
  // back to a default value.
  return v.is_character() ? v.str() : std::string();
}

std::string Trimmed(data::WorkArea& area, std::string_view field) {
  return std::string(Trim(Text(area, field)));
}

Money Number(data::WorkArea& area, std::string_view field) {
  expr::Value v = Field(area, field);
  return v.is_numeric() ? v.number() : Money();
}

Date DateField(data::WorkArea& area, std::string_view field) {
  expr::Value v = Field(area, field);
  return v.is_date() ? v.date() : Date();
}

void Put(data::WorkArea& area, std::string_view field, const expr::Value& v) {
  Check(area.Put(field, v), FileOf(area), field);
}

void PutText(data::WorkArea& area, std::string_view field, std::string_view text) {
  Put(area, field, expr::Value::Char(text));
}

void PutNumber(data::WorkArea& area, std::string_view field, Money m) {
  // Amounts are handed over with two decimals.
  Put(area, field, expr::Value::Number(m, 2));
}

void PutDate(data::WorkArea& area, std::string_view field, Date d) {
  Put(area, field, expr::Value::FromDate(d));
}

void CopyField(data::WorkArea& from, data::WorkArea& to, std::string_view field) {
  // The value keeps its type on the way, so one call serves text, number and date fields.
  Put(to, field, Field(from, field));
}

}  // namespace vx::master
