// The values of the expression language on the screen: an expression value
// as the value an entry field shows and edits, and back; the field editor
// over a variable that holds an expression value.
#pragma once

#include <string>

#include "data/expr/value.h"
#include "screen/field_editor.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "screen/value.h"

namespace vx::screen_data {

// A text, number (width and decimals kept), date or logical as the same
// screen value; nil and arrays, which no field edits, as nil.
screen::Value ToScreen(const expr::Value& v);
// The expression value of a screen value; nil as nil.
expr::Value ToExpr(const screen::Value& v);

// screen::EditField over an expression value: the value is edited as its
// screen value and stored back when the edit replaced it.
// REQUIRES: value is character, numeric, date or logical.
screen::FieldEditResult EditField(screen::Screen& screen, int row, int col, expr::Value& value,
                                  const screen::Picture& picture,
                                  const screen::FieldEditOptions& options);

// screen::FieldDisplay and screen::ShowField of an expression value.
std::string FieldDisplay(const expr::Value& value, const screen::Picture& picture, bool century);
void ShowField(screen::Screen& screen, int row, int col, const expr::Value& value,
               const screen::Picture& picture, bool century, screen::Attr attr);

}  // namespace vx::screen_data
