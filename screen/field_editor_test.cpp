/*
 * Tests the picture functions directly and the field editor through a headless terminal. An editor
 * test queues its keys first, because the edit runs to its end inside one call, and then checks
 * the value, the exit key and often the text left on the grid. Where the number of keys still
 * pending is checked too, it shows that the edit ended at the expected key and not earlier. The
 * cases are largely tables of rows, with a name or the input printed when one fails.
 */
#include "screen/field_editor.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/picture.h"

namespace vx::screen {
namespace {

// Decimals come before width: Num(0, 2, 10) is a zero of width 10 with two decimals.
Value Num(double d, int decimals, int width) {
  return Value::Number(Money::FromDouble(d), decimals, width);
}

TEST(Picture, ParsesFunctionsAndTemplate) {
  // b, e, k and s are the expected left_aligned, european, clear_first and scroll_width.
  struct Row {
    const char* text;
    bool b, e, k;
    int s;
    const char* tmpl;
  };
  const Row rows[] = {
      {"@K", false, false, true, 0, ""},
      {"@E 9999999.99", false, true, false, 0, "9999999.99"},
      {"@B 99999", true, false, false, 0, "99999"},
      {"@S20", false, false, false, 20, ""},
      {"!!!9", false, false, false, 0, "!!!9"},
      {"@be 99", true, true, false, 0, "99"},
      {"", false, false, false, 0, ""},
  };
  for (const Row& r : rows) {
    Picture p = Picture::Parse(r.text);
    EXPECT_EQ(p.left_aligned, r.b) << r.text;
    EXPECT_EQ(p.european, r.e) << r.text;
    EXPECT_EQ(p.clear_first, r.k) << r.text;
    EXPECT_EQ(p.scroll_width, r.s) << r.text;
    EXPECT_EQ(p.tmpl, r.tmpl) << r.text;
  }
  // A flag set after parsing must appear in the text again, in front of the template.
  Picture p = Picture::Parse("999.99");
  p.european = true;
  EXPECT_EQ(p.ToString(), "@E 999.99");
}

TEST(Picture, FormatsValues) {
  struct Row {
    Value v;
    const char* pic;
    bool century;
    const char* shown;
  };
  // A number that doesn't fit is shown as stars, and the minus needs a place too, so -100
  // overflows "999". In "99-99" the dash takes the place of the 3, so "1234" is shown as "12-4 ".
  // The century setting outweighs the date's own template: "99.99.99" still shows four digits of
  // the year.
  const Row rows[] = {
      {Num(1234.5, 2, 10), "@E 9999999.99", false, "   1234,50"},
      {Num(1234.5, 2, 14), "@E", false, "       1234,50"},
      {Num(-1.5, 2, 6), "999.99", false, " -1.50"},
      {Num(0.5, 2, 5), "99.99", false, " 0.50"},
      {Num(2.675, 2, 5), "99.99", false, " 2.68"},
      {Num(123456, 0, 6), "999", false, "***"},
      {Num(-100, 0, 3), "999", false, "***"},
      {Num(42, 0, 5), "@B 99999", false, "42   "},
      {Num(1234567.8, 2, 14), "@E 99,999,999.99", false, " 1.234.567,80"},
      {Num(5, 0, 5), "@B 99,999", false, "5     "},
      {Value::FromDate(Date::Ymd(2026, 3, 15)), "", false, "15.03.26"},
      {Value::FromDate(Date::Ymd(2026, 3, 15)), "99.99.99", true, "15.03.2026"},
      {Value::FromDate(Date()), "", false, "  .  .  "},
      {Value::Logical(true), "", false, "T"},
      {Value::Logical(false), "Y", false, "N"},
      {Value::Char("abc"), "!!!", false, "ABC"},
      {Value::Char("abcdef"), "XXX", false, "abc"},
      {Value::Char("ab"), "@!", false, "AB"},
      {Value::Char("1234"), "99-99", false, "12-4 "},
  };
  for (const Row& r : rows) {
    Picture p = Picture::Parse(r.pic);
    EXPECT_EQ(Format(r.v, p, FieldShape::Of(r.v, r.century)), r.shown) << r.pic << " " << r.shown;
  }
}

TEST(Picture, ReadsBuffersBack) {
  struct Row {
    const char* buffer;
    const char* pic;
    Value original;
    bool ok;
    Value expected;
  };
  // Fixed, so that two-digit years give the same result on any day; with it 98 is read as 2098.
  const Date pivot = Date::Ymd(2026, 6, 1);
  // A buffer shorter than the text replaces only its own places: "AB" over "xyz   " gives "ABz
  // ". An amount with nothing but its comma reads as 0, and an empty date as the empty date, not
  // as an error.
  const Row rows[] = {
      {"   1234,5 ", "@E 9999999.99", Num(0, 2, 10), true, Num(1234.5, 2, 10)},
      {"-5 ", "999", Num(0, 0, 3), true, Num(-5, 0, 3)},
      {"       ,  ", "@E 9999999.99", Num(7, 2, 10), true, Num(0, 2, 10)},
      {"15.03.26", "", Value::FromDate(Date()), true, Value::FromDate(Date::Ymd(2026, 3, 15))},
      {"15.03.98", "", Value::FromDate(Date()), true, Value::FromDate(Date::Ymd(2098, 3, 15))},
      {"31.02.26", "", Value::FromDate(Date()), false, Value()},
      {"  .  .  ", "", Value::FromDate(Date::Ymd(2026, 1, 1)), true, Value::FromDate(Date())},
      {"J", "", Value::Logical(false), true, Value::Logical(true)},
      {"F", "", Value::Logical(true), true, Value::Logical(false)},
      {"AB", "!!", Value::Char("xyz   "), true, Value::Char("ABz   ")},
  };
  for (const Row& r : rows) {
    Picture p = Picture::Parse(r.pic);
    Unformatted u = Unformat(r.buffer, p, FieldShape::Of(r.original), r.original, pivot);
    // ASSERT rather than EXPECT, because the lines below read the value and must not run without
    // one.
    ASSERT_EQ(u.value.has_value(), r.ok) << r.buffer;
    if (!r.ok) {
      EXPECT_FALSE(u.message.empty()) << r.buffer;
      continue;
    }
    EXPECT_TRUE(SameValue(*u.value, r.expected)) << r.buffer;
    // The number read back has to keep the decimals and width of the original, whatever was typed.
    if (r.expected.is_numeric()) {
      EXPECT_EQ(u.value->decimals(), r.expected.decimals()) << r.buffer;
      EXPECT_EQ(u.value->width(), r.expected.width()) << r.buffer;
    }
  }
}

// The screen is built on the terminal, so term must be declared before it and is destroyed after
// it. Each test gets a new fixture, so options changed in one don't reach the next.
class FieldEditorTest : public ::testing::Test {
 protected:
  FieldEditorTest() : screen(term) {
    opt.pivot = Date::Ymd(2026, 6, 1);
    opt.attr = 0x70;
  }
  FieldEditResult Edit(Value& v, const char* pic, const KeySeq& keys) {
    // Queued before the edit starts. The keys must include one that ends the edit, or Run goes on
    // waiting.
    term.Keys(keys);
    // The parsed picture is a temporary that lives until EditField returns, which is long enough
    // for the references held during the edit.
    return EditField(screen, 10, 5, v, Picture::Parse(pic), opt);
  }

  HeadlessTerminal term;
  Screen screen;
  FieldEditOptions opt;
};

// Adds the ending key, so Typed("") is Return alone; a last of 0 adds nothing.
KeySeq Typed(std::string_view text, int last = K_ENTER) {
  KeySeq k = KeysOf(text);
  if (last) k.push_back(last);
  return k;
}

KeySeq Cat(KeySeq a, const KeySeq& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FieldEditorTest, TypingIntoEachPictureKind) {
  struct Row {
    const char* what;
    Value start;
    const char* pic;
    KeySeq keys;
    Value expected;
    const char* shown;  // the field afterwards
  };
  // In "a1b2" the refused a leaves the clearing pending, the 1 then empties the field and the 2
  // follows, giving 12. "Postfach 1234" has 13 characters for 10 places, so the last three are
  // dropped. Dots typed in a date are refused, as the cursor has already passed the fixed dot.
  // With @S5, End goes to the tenth character and scrolls; afterwards the field shows its first
  // five characters again.
  const Row rows[] = {
      {"amount with decimal comma", Num(0, 2, 10), "@E 9999999.99", Typed("1234,5"),
       Num(1234.5, 2, 10), "   1234,50"},
      {"first digit empties an amount", Num(1234.56, 2, 10), "@E 9999999.99", Typed("7"),
       Num(7, 2, 10), "      7,00"},
      {"end then a digit corrects the last place", Num(1234.56, 2, 10), "@E 9999999.99",
       Cat({K_END}, Typed("7")), Num(1234.57, 2, 10), "   1234,57"},
      {"decimal point first", Num(3, 2, 10), "@E 9999999.99", Typed(",5"), Num(0.5, 2, 10),
       "      0,50"},
      {"negative amount", Num(5, 0, 3), "999", Typed("-5"), Num(-5, 0, 3), " -5"},
      {"9 rejects letters", Num(0, 0, 2), "99", Typed("a1b2"), Num(12, 0, 2), "12"},
      {"template without @E", Num(0, 2, 10), "9999999.99", Typed("12.25"), Num(12.25, 2, 10),
       "     12.25"},
      {"@B amount with decimal point", Num(0, 2, 14), "@B 999999999.99", Typed("53.50"),
       Num(53.5, 2, 14), "53.50       "},
      {"! turns upper case", Value::Char("x"), "!", Typed(Dos("ä")), Value::Char(Dos("Ä")),
       nullptr},
      {"!!!9 takes a digit last", Value::Char("    "), "!!!9", Typed("ab12"), Value::Char("AB12"),
       "AB12"},
      {"!!!9 refuses a letter last", Value::Char("    "), "!!!9", Typed("abcd"),
       Value::Char("ABC "), "ABC "},
      {"@K empties on the first key", Value::Char("Hallo     "), "@K", Typed("Neu"),
       Value::Char("Neu       "), "Neu       "},
      {"no @K: typing over", Value::Char("Hallo     "), "", Typed("Neu"), Value::Char("Neulo     "),
       "Neulo     "},
      {"@K: a cursor key first keeps the text", Value::Char("Hallo     "), "@K",
       Cat({K_RIGHT}, Typed("E")), Value::Char("HEllo     "), nullptr},
      {"typing past the end keeps the last place", Value::Char("          "), "",
       Typed("Postfach 1234"), Value::Char("Postfach 1"), "Postfach 1"},
      {"insert mode", Value::Char("abcdefg "), "XXXXXXXX", Cat({K_INS}, Typed("X")),
       Value::Char("Xabcdefg"), nullptr},
      {"insert into a full field is refused", Value::Char("abcdefgh"), "XXXXXXXX",
       Cat({K_INS}, Typed("X")), Value::Char("abcdefgh"), nullptr},
      {"backspace", Value::Char("abc   "), "", Cat({K_END, K_BS}, Typed("")), Value::Char("ab    "),
       nullptr},
      {"delete", Value::Char("abc   "), "", Cat({K_HOME, K_DEL}, Typed("")), Value::Char("bc    "),
       nullptr},
      {"ctrl+y", Value::Char("abcdef"), "", Cat({K_RIGHT, K_RIGHT, CtrlKey('y')}, Typed("")),
       Value::Char("ab    "), nullptr},
      {"date", Value::FromDate(Date::Ymd(2026, 2, 1)), "", Typed("150326"),
       Value::FromDate(Date::Ymd(2026, 3, 15)), "15.03.26"},
      {"date: typed dots are ignored", Value::FromDate(Date()), "", Typed("10.03.26"),
       Value::FromDate(Date::Ymd(2026, 3, 10)), "10.03.26"},
      {"logical T", Value::Logical(false), "", Typed("t"), Value::Logical(true), "T"},
      {"logical J", Value::Logical(false), "", Typed("J"), Value::Logical(true), "T"},
      {"logical ignores other letters", Value::Logical(false), "", Typed("x"),
       Value::Logical(false), "F"},
      {"logical Y/N", Value::Logical(true), "Y", Typed("n"), Value::Logical(false), "N"},
      {"@S scrolls and keeps the rest", Value::Char("abcdefghij"), "@S5", Cat({K_END}, Typed("Z")),
       Value::Char("abcdefghiZ"), "abcde"},
      {"an empty text takes no keys", Value::Char(""), "",
       Cat({K_END, K_HOME, K_DEL, K_BS, K_INS}, Typed("x")), Value::Char(""), ""},
      {"down ends keeping the value", Value::Char("ab"), "", Typed("x", K_DOWN), Value::Char("xb"),
       "xb"},
  };
  for (const Row& r : rows) {
    Value v = r.start;
    FieldEditResult res = Edit(v, r.pic, r.keys);
    EXPECT_TRUE(SameValue(v, r.expected)) << r.what << ": " << FieldDisplay(v, Picture(), false);
    // Derived from the row, so a row whose keys leave the value as it was expects no change.
    EXPECT_EQ(res.changed, !SameValue(r.start, r.expected)) << r.what;
    // The last key of a row must therefore be the one that ends the edit.
    EXPECT_EQ(res.exit_key, r.keys.back()) << r.what;
    if (r.shown) {
      EXPECT_EQ(screen.grid().Text(10, 5, static_cast<int>(std::string(r.shown).size())), r.shown)
          << r.what;
    }
    EXPECT_EQ(term.pending(), 0u) << r.what;
  }
}

TEST_F(FieldEditorTest, DatesWithCentury) {
  opt.century = true;
  Value v = Value::FromDate(Date());
  // The full year is taken as typed: 1998 stays 1998, though 98 alone would be read as 2098 with
  // this pivot.
  Edit(v, "", Typed("15031998"));
  EXPECT_EQ(v.date(), Date::Ymd(1998, 3, 15));
  EXPECT_EQ(screen.grid().Text(10, 5, 10), "15.03.1998");
}

TEST_F(FieldEditorTest, EscPutsTheValueBackWhileEscapeIsAllowed) {
  opt.escape = true;
  Value v = Value::Char("abc");
  FieldEditResult r = Edit(v, "", Typed("xyz", K_ESC));
  EXPECT_EQ(r.exit_key, K_ESC);
  // Esc leaves the loop before the buffer is read back, so the typed xyz counts as no change.
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(v.str(), "abc");
  EXPECT_EQ(screen.grid().Text(10, 5, 3), "abc");

  opt.escape = false;
  // x and y overwrite the first two letters of "abc", and the c stays.
  r = Edit(v, "", Cat(KeysOf("x"), Typed("y")));
  EXPECT_EQ(r.exit_key, K_ENTER);
  EXPECT_EQ(v.str(), "xyc");
}

TEST_F(FieldEditorTest, ReadMovesBetweenFieldsAndChecksThem) {
  struct Row {
    const char* what;
    KeySeq keys;
    const char* a;
    const char* b;
    int exit_key;
    bool updated;
  };
  // In "up on the first stays" no field lies before a, so it is edited again and takes the x. In
  // the Esc row a was stored when Down left it, so only b goes back and updated stays true. In the
  // refused row "!" is stored before it is checked, then x overwrites it, and the last Return
  // leaves b.
  const Row rows[] = {
      {"return through both", KeysOf("x\ry\r"), "x", "y", K_ENTER, true},
      {"up on the first stays", Cat({K_UP}, KeysOf("x\r\r")), "x", "b", K_ENTER, true},
      {"down on the last stays", {K_DOWN, K_DOWN, 'y', K_PGDN}, "a", "y", K_PGDN, true},
      {"up goes back", {K_DOWN, K_UP, 'z', K_CTRL_W}, "z", "b", K_CTRL_W, true},
      {"esc puts the field back", {'x', K_DOWN, 'y', K_ESC}, "x", "b", K_ESC, true},
      {"a refused field is edited again", KeysOf("!\rx\r\r"), "x", "b", K_ENTER, true},
      {"nothing changed", {K_PGDN}, "a", "b", K_PGDN, false},
  };
  for (const Row& r : rows) {
    Value a = Value::Char("a"), b = Value::Char("b");
    std::vector<ReadField> fields(3);
    // Looks at a itself, which works because the edit stores the value before valid() is asked.
    fields[0] = {10, 5, &a, Picture(), {}, [&a] { return a.str() != "!"; }};
    // Never enterable, so moves between the first and third field must jump over it in both
    // directions.
    fields[1] = {11, 5, nullptr, Picture(), [] { return false; }, {}};
    Value unused = Value::Char("-");
    fields[1].value = &unused;
    fields[2] = {12, 5, &b, Picture(), {}, {}};
    ReadOptions ro;
    ro.edit = opt;
    // Needed for the Esc row; without it Esc is ignored and the read doesn't end there.
    ro.edit.escape = true;
    term.Keys(r.keys);
    ReadResult res = Read(screen, fields, ro);
    EXPECT_EQ(a.str(), r.a) << r.what;
    EXPECT_EQ(b.str(), r.b) << r.what;
    EXPECT_EQ(res.exit_key, r.exit_key) << r.what;
    EXPECT_EQ(res.updated, r.updated) << r.what;
    EXPECT_EQ(unused.str(), "-") << r.what;
    EXPECT_EQ(term.pending(), 0u) << r.what;
  }
}

TEST_F(FieldEditorTest, InvalidDateIsReportedAndEditedAgain) {
  screen.sound = true;
  // Fills the message row with known text, so the check below shows that it was put back.
  screen.grid().Write(1, 0, std::string(80, '-'), 0x70);
  Value v = Value::FromDate(Date::Ymd(2026, 1, 1));
  // 31.02. is refused; the message shows until the next key; 28 corrects it.
  FieldEditResult r = Edit(v, "", Cat(Typed("310226"), Cat({K_HOME}, Typed("28"))));
  EXPECT_EQ(r.exit_key, K_ENTER);
  // After the refusal Home goes back to the day, and 28 typed over 31 turns "31.02.26" into
  // "28.02.26".
  EXPECT_EQ(v.date(), Date::Ymd(2026, 2, 28));
  EXPECT_FALSE(term.tones().empty());
  EXPECT_EQ(screen.grid().RowText(1), std::string(80, '-'));

  // Second case: Esc after a refusal. The refused date was never stored, so the first of January
  // remains.
  v = Value::FromDate(Date::Ymd(2026, 1, 1));
  opt.escape = true;
  term.Keys(Typed("310226"));
  term.Key(K_ESC);
  r = EditField(screen, 10, 5, v, Picture::Parse(""), opt);
  EXPECT_EQ(r.exit_key, K_ESC);
  EXPECT_EQ(v.date(), Date::Ymd(2026, 1, 1));
}

TEST_F(FieldEditorTest, MessageOfARefusedDateNamesIt) {
  Value v = Value::FromDate(Date());
  // Runs while the message is still on row 1. Returning true ends the edit as if by Esc, although
  // opt.escape is false here.
  opt.on_refused = [this] {
    EXPECT_NE(screen.grid().RowText(1).find(Dos("Ungültiges Datum")), std::string::npos);
    return true;
  };
  FieldEditResult r = Edit(v, "", Typed("310226"));
  EXPECT_EQ(r.exit_key, K_ESC);
  EXPECT_TRUE(v.date().empty());
}

TEST_F(FieldEditorTest, ConfirmDecidesWhetherTypingPastTheEndEndsTheField) {
  struct Row {
    bool confirm;
    KeySeq keys;
    int exit_key;
    int64_t value;
    size_t left_over;
  };
  // With confirm off the 2 fills the last place and ends the edit with exit key 0, so the x is
  // never read and one key is left over.
  const Row rows[] = {
      {false, KeysOf("12x"), 0, 12, 1},
      {true, Typed("123"), K_ENTER, 12, 0},  // no room for the 3: it is not written over the 2
  };
  for (const Row& r : rows) {
    opt.confirm = r.confirm;
    Value v = Num(0, 0, 2);
    FieldEditResult res = Edit(v, "99", r.keys);
    EXPECT_EQ(res.exit_key, r.exit_key) << r.confirm;
    EXPECT_EQ(v.number(), Money::FromInt(r.value)) << r.confirm;
    // The loop after this empties the queue, or the x would be read by the next row's edit.
    EXPECT_EQ(term.pending(), r.left_over) << r.confirm;
    while (term.pending() > 0) screen.input().Inkey();
  }
}

TEST_F(FieldEditorTest, HotKeysRunDuringTheEdit) {
  // A look-up bound to F2 types its result into the field.
  screen.hot_keys().BindDirect(K_F2, [this] {
    // One Backspace for each of the six places, enough to empty the field from any cursor
    // position.
    KeySeq k(6, K_BS);
    for (int c : KeysOf("4711")) k.push_back(c);
    k.push_back(K_ENTER);
    screen.input().Prepend(k);
  });
  Value v = Value::Char("      ");
  // F2 is the only key queued; the Return that ends the edit comes from the bound function.
  term.Key(K_F2);
  FieldEditResult r = EditField(screen, 10, 5, v, Picture::Parse("@K"), opt);
  EXPECT_EQ(r.exit_key, K_ENTER);
  EXPECT_EQ(v.str(), "4711  ");
}

}  // namespace
}  // namespace vx::screen
