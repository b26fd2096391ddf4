/*
 * Checks that values survive the way to the screen and back, and that editing stores a new value
 * in the right shape or leaves the variable alone. ExpectIdentical is the common measure: it
 * compares width and decimals as well as contents. The edit tests queue their keys in a headless
 * terminal first, then run the field at row 3, column 5, and look at the variable and, for typed
 * values, at the cells.
 */
#include "screen_data/field_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::screen_data {
namespace {

using expr::Value;

// The same expression value: type, contents, and for numbers the width and
// decimals STR() shows them with.
void ExpectIdentical(const Value& got, const Value& want, const std::string& what) {
  // ASSERT leaves the helper on a type mismatch, so the accessors below are not used on a value of
  // another type.
  ASSERT_EQ(got.type(), want.type()) << what;
  if (!want.is_nil()) {
    EXPECT_TRUE(expr::ExactlyEqual(got, want)) << what;
  }
  // Numbers of the same amount can still print differently: 1.50 with width 0 is not the same
  // variable as 1.50 with width 13.
  if (want.is_numeric()) {
    EXPECT_EQ(got.width(), want.width()) << what;
    EXPECT_EQ(got.decimals(), want.decimals()) << what;
    EXPECT_EQ(expr::NumberText(got), expr::NumberText(want)) << what;
  }
}

TEST(FieldValues, EveryScalarComesBackAsItWent) {
  // In "M\x81ller" the hex escape ends before the l, which is no hex digit, so the text is the six
  // bytes of a code page 437 name.
  const std::vector<std::pair<std::string, Value>> rows = {
      {"text with blanks", Value::Char("Meier   ")},
      {"empty text", Value::Char("")},
      {"cp437 umlauts", Value::Char("M\x81ller")},
      {"field N 10,2", Value::Number(Money::FromCents(-123456), 2, 10)},
      {"computed number", Value::Number(Money::FromCents(1999), 2)},
      {"computed wide number", Value::Int(12345678901)},
      {"six decimals, widest", Value::Number(*Money::Parse("0.000001"), 6, 255)},
      {"empty date", Value::FromDate(Date())},
      {"date", Value::FromDate(Date::Ymd(2026, 2, 28))},
      {"true", Value::Logical(true)},
      {"false", Value::Logical(false)},
      {"nil", Value()},
  };
  for (const auto& [what, v] : rows) ExpectIdentical(ToExpr(ToScreen(v)), v, what);
}

TEST(FieldValues, ValuesNoFieldEditsAreNil) {
  EXPECT_TRUE(ToScreen(Value::NewArray(2)).is_nil());
  EXPECT_EQ(FieldDisplay(Value(), screen::Picture(), false), "NIL");
}

class EditExpressionValue : public ::testing::Test {
 protected:
  EditExpressionValue() : screen(term) {}
  screen::FieldEditResult Edit(Value& v, std::string_view picture, screen::KeySeq keys,
                               bool escape = false) {
    // The keys have to be waiting before the edit starts, since the field reads its input from
    // this terminal.
    term.Keys(std::move(keys));
    screen::FieldEditOptions o;
    o.escape = escape;
    // A fixed pivot keeps the reading of two-digit years independent of the day the test runs:
    // "26" is 2026.
    o.pivot = Date::Ymd(2026, 6, 1);
    return EditField(screen, 3, 5, v, screen::Picture::Parse(picture), o);
  }
  screen::HeadlessTerminal term;
  screen::Screen screen;
};

TEST_F(EditExpressionValue, TypedValueIsStoredWithTheShapeItWasEditedIn) {
  struct Row {
    std::string what;
    Value start;
    std::string picture;
    screen::KeySeq keys;
    Value expected;
    std::string shown;
  };
  // The first row shows the change of shape: 1.50 goes in with width 0, and "42,5" is stored as
  // 42.50 with width 13, the length of the text shown. The second keeps its own width 8 and shows
  // a comma because of "@E". In the third, the six letters typed replace the old text and blanks
  // fill it up to its ten characters.
  const std::vector<Row> rows = {
      {"a computed number takes the width it is shown with",
       Value::Number(Money::FromCents(150), 2), "", screen::KeysOf("42,5\r"),
       Value::Number(Money::FromCents(4250), 2, 13), "        42.50"},
      {"a field number keeps width and decimals", Value::Number(Money::FromCents(1), 2, 8), "@E",
       screen::KeysOf("7,25\r"), Value::Number(Money::FromCents(725), 2, 8), "    7,25"},
      {"a text keeps its length", Value::Char("Abel      "), "@!", screen::KeysOf("zander\r"),
       Value::Char("ZANDER    "), "ZANDER    "},
      {"a date", Value::FromDate(Date()), "", screen::KeysOf("010326\r"),
       Value::FromDate(Date::Ymd(2026, 3, 1)), "01.03.26"},
      {"a logical", Value::Logical(false), "", screen::KeysOf("J\r"), Value::Logical(true), "T"},
  };
  for (const Row& r : rows) {
    Value v = r.start;
    screen::FieldEditResult res = Edit(v, r.picture, r.keys);
    ExpectIdentical(v, r.expected, r.what);
    EXPECT_TRUE(res.changed) << r.what;
    // The cells are read from where Edit places the field, as many as the expected text is long,
    // so leading and trailing blanks count too.
    EXPECT_EQ(screen.grid().Text(3, 5, static_cast<int>(r.shown.size())), r.shown) << r.what;
  }
}

TEST_F(EditExpressionValue, EscAndAnUntouchedFieldLeaveTheVariableAlone) {
  // A computed number keeps width 0 (STR() shows it in the default width)
  // unless a new value was typed.
  Value v = Value::Number(Money::FromCents(150), 2);
  // The 99 was typed but never confirmed; Esc, allowed by the last argument, drops it.
  EXPECT_EQ(Edit(v, "", screen::KeysOf("99\x1b"), true).exit_key, screen::K_ESC);
  ExpectIdentical(v, Value::Number(Money::FromCents(150), 2), "Esc");
  EXPECT_FALSE(Edit(v, "", {screen::K_ENTER}).changed);
  ExpectIdentical(v, Value::Number(Money::FromCents(150), 2), "Return");
  // The second edit of the same variable starts from the stored value.
  Edit(v, "", screen::KeysOf("3\r"));
  EXPECT_FALSE(Edit(v, "", {screen::K_ENTER}).changed);
  Edit(v, "", screen::KeysOf("4\r"));
  // The width 13 was stored with the 3 typed before, and neither the plain Return nor the 4
  // changes it.
  ExpectIdentical(v, Value::Number(Money::FromCents(400), 2, 13), "second edit");
}

TEST_F(EditExpressionValue, RefusedDateKeepsTheValueItHad) {
  Value v = Value::FromDate(Date::Ymd(2026, 1, 5));
  screen::KeySeq keys = screen::KeysOf("310226\r");
  // There is no 31 February, so Return does not store the date; the Esc behind it leaves the
  // field.
  keys.push_back(screen::K_ESC);
  Edit(v, "", keys, true);
  ExpectIdentical(v, Value::FromDate(Date::Ymd(2026, 1, 5)), "31.02.26");
}

}  // namespace
}  // namespace vx::screen_data
