/*
 * Converts values between the expression language and the screen, and wraps the field routines of
 * vx::screen so that they work on expression values. Display goes one way, through ToScreen;
 * editing converts the value, edits the copy and goes back through ToExpr only if the copy
 * changed.
 */
#include "screen_data/field_values.h"

namespace vx::screen_data {

screen::Value ToScreen(const expr::Value& v) {
  switch (v.type()) {
    case expr::Type::character:
      return screen::Value::Char(v.str());
    case expr::Type::numeric:
      return screen::Value::Number(v.number(), v.decimals(), v.width());
    case expr::Type::date:
      return screen::Value::FromDate(v.date());
    case expr::Type::logical:
      return screen::Value::Logical(v.logical());
    case expr::Type::nil:
    case expr::Type::array:
      // Both leave the switch for the empty value below, so an array does not survive a round
      // trip: it comes back as nil.
      break;
  }
  return {};
}

expr::Value ToExpr(const screen::Value& v) {
  switch (v.type()) {
    case screen::ValueType::character:
      return expr::Value::Char(v.str());
    case screen::ValueType::numeric:
      return expr::Value::Number(v.number(), v.decimals(), v.width());
    case screen::ValueType::date:
      return expr::Value::FromDate(v.date());
    case screen::ValueType::logical:
      return expr::Value::Logical(v.logical());
    case screen::ValueType::nil:
      break;
  }
  return {};
}

screen::FieldEditResult EditField(screen::Screen& screen, int row, int col, expr::Value& value,
                                  const screen::Picture& picture,
                                  const screen::FieldEditOptions& options) {
  const screen::Value before = ToScreen(value);
  screen::Value edited = before;
  screen::FieldEditResult r = screen::EditField(screen, row, col, edited, picture, options);
  // Storing only a changed value keeps the variable exactly as it was after an untouched edit. A
  // computed number, for example, keeps its width 0 and does not take on the width of the field.
  if (!(edited == before)) value = ToExpr(edited);
  return r;
}

std::string FieldDisplay(const expr::Value& value, const screen::Picture& picture, bool century) {
  return screen::FieldDisplay(ToScreen(value), picture, century);
}

void ShowField(screen::Screen& screen, int row, int col, const expr::Value& value,
               const screen::Picture& picture, bool century, screen::Attr attr) {
  screen::ShowField(screen, row, col, ToScreen(value), picture, century, attr);
}

}  // namespace vx::screen_data
