/*
 * Checks the expression language from text to value, mostly with tables of expressions and their
 * expected results. Each row is compiled and evaluated against a FakeEnvironment of fixed fields,
 * variables and procedures, and the value is turned into a short typed text for comparison.
 * Refused expressions are checked by the kind and name of their FatalError. The last tests cover
 * what surrounds evaluation: nesting limits, error context, pure mode, the cache, reuse of the
 * output value and sharing between threads.
 */
#include "data/expr/expr.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "base/cp437.h"
#include "base/error.h"
#include "data/expr/registry.h"

namespace vx::expr {
namespace {

// A current work area, one aliased area RAHMEN, a few variables and two
// procedures.
class FakeEnvironment : public Environment {
 public:
  // The expected texts in the tables depend on these exact values, including padding, decimals and
  // widths. NAME is both a field and a variable on purpose, to show which one wins.
  FakeEnvironment() {
    fields_[""]["KONTONR"] = Value::Char("1200  ");
    // Dos() converts to code page 437, where the ü is a single byte. The field is then 20 bytes
    // long, and substr(name,1,6) cuts after the whole name "Müller".
    fields_[""]["NAME"] = Value::Char(Dos("Müller & Co         "));
    // The width of 12 and the two decimals are what str(betrag) prints with: five blanks and
    // "1234.56".
    fields_[""]["BETRAG"] = Value::Number(Money::FromCents(123456), 2, 12);
    fields_[""]["A_SATZ"] = Value::Number(Money::FromInt(7), 2, 5);
    fields_[""]["DATUM"] = Value::FromDate(Date::Ymd(2024, 3, 5));
    fields_[""]["MATCH"] = Value::Char("20");
    fields_[""]["GEBUCHT"] = Value::Logical(true);
    fields_["RAHMEN"]["KONTO"] = Value::Char("Kasse     ");
    fields_["RAHMEN"]["EB"] = Value::Number(Money::FromCents(-5050), 2, 14);
    vars_["NAME"] = Value::Char("variable");
    vars_["WAHL_DATUM"] = Value::FromDate(Date::Ymd(1994, 3, 1));
    vars_["B_WAEHRUNG"] = Value::Char("EUR");
    vars_["L_BELEG"] = Value::Char("        ");
    vars_["QUARTAL"] = Value::Int(2);
    // An array may mix types, so arr[1] is tested as a text and arr[2] in a multiplication.
    vars_["ARR"] = Value::FromArray({Value::Char("a"), Value::Int(2)});
    registry_.Register("pakt_guv", [](std::span<const Value> args, Environment&) {
      return Value::Char("guv " + DisplayText(Arg(args, 0)));
    });
    // Returns only the number of its arguments, which shows that the empty one in
    // waehl_liste(1,,3) is counted. The name has eleven characters, so a call of WAEHL_LISTEXYZ()
    // reaches it through the first ten.
    registry_.Register("waehl_liste", [](std::span<const Value> args, Environment&) {
      return Value::Int(static_cast<int64_t>(args.size()));
    });
  }

  // The current work area is stored under the empty alias. An unknown area and an unknown field
  // are told apart because the evaluator names the alias in one error and the field in the other.
  FieldLookup ReadField(std::string_view alias, std::string_view name, Value& out) override {
    auto area = fields_.find(std::string(alias));
    if (area == fields_.end()) return FieldLookup::no_alias;
    auto f = area->second.find(std::string(name));
    if (f == area->second.end()) return FieldLookup::no_field;
    out = f->second;
    return FieldLookup::found;
  }
  bool ReadVariable(std::string_view name, Value& out) override {
    auto v = vars_.find(std::string(name));
    if (v == vars_.end()) return false;
    out = v->second;
    return true;
  }
  int64_t RecNo() override { return 42; }
  const Registry* procedures() const override { return &registry_; }
  bool exact() const override { return exact_; }
  // A fixed date keeps DATE() and the century chosen for two-digit years in CTOD() independent of
  // the day the tests run.
  Date Today() const override { return Date::Ymd(2024, 6, 30); }

  // Public so that a test can switch SET EXACT on for its own environment; the other tests rely on
  // it being off.
  bool exact_ = false;

 private:
  std::map<std::string, std::map<std::string, Value>> fields_;
  std::map<std::string, Value> vars_;
  Registry registry_;
};

// "C:text", "N:12.5", "L:T", "D:YYYYMMDD" (or "D:" for the empty date).
std::string Describe(const Value& v) {
  // The letter in front keeps values of different types apart: the number 5 is "N:5" and the text
  // "5" is "C:5". An array is described by its type alone, so its elements have to be tested one
  // by one.
  switch (v.type()) {
    case Type::character:
      return "C:" + v.str();
    case Type::numeric: {
      std::string s = v.number().ToString(6);
      // Six decimals are printed and the zeros at the end removed: 2.5 goes from "2.500000" to
      // "2.5". For 1200 the stripping stops at the point, which is then dropped, so the zeros of
      // the whole number survive.
      s.erase(s.find_last_not_of('0') + 1);
      if (s.back() == '.') s.pop_back();
      return "N:" + s;
    }
    case Type::logical:
      return v.logical() ? "L:T" : "L:F";
    case Type::date:
      return v.date().empty() ? "D:" : "D:" + v.date().Dtos();
    case Type::array:
      return "A";
    case Type::nil:
      return "U";
  }
  return "?";
}

struct Row {
  const char* text;  // UTF-8
  const char* want;  // Describe() of the result, UTF-8
};

// Each row has its own try block and the checks do not abort, so a row that fails or throws does
// not hide the ones after it. The environment comes from the caller, who may have changed its
// settings.
void CheckRows(const Row* rows, size_t n, FakeEnvironment& env) {
  for (size_t i = 0; i < n; ++i) {
    const Row& r = rows[i];
    try {
      // Both texts go through Dos(), because the evaluator works on code page 437 bytes while the
      // tables are written in UTF-8.
      EXPECT_EQ(Describe(Evaluate(Dos(r.text), env)), Dos(r.want)) << "expression: " << r.text;
    } catch (const FatalError& e) {
      ADD_FAILURE() << "expression: " << r.text << " threw " << e.what();
    }
  }
}

TEST(ExprTest, OperatorsAndPrecedence) {
  // Several rows fail if precedence or grouping changes. 2-3-4 is -5 only when grouped from the
  // left; .T. .OR. .F. .AND. .F. would be false if .OR. came first; .NOT. 1=2 would be a type
  // error if .NOT. bound tighter than the comparison. 1/3*3 gives 0.999999 because the quotient is
  // cut to 0.333333 before it is multiplied.
  const Row rows[] = {
      {"1+2*3", "N:7"},
      {"(1+2)*3", "N:9"},
      {"2-3-4", "N:-5"},
      {"-2*3", "N:-6"},
      {"- -2", "N:2"},
      {"10/4", "N:2.5"},
      {"1/3*3", "N:0.999999"},
      {"0.1+0.2", "N:0.3"},
      {".5*2", "N:1"},
      {"'ab'+\"cd\"+[ef]", "C:abcdef"},
      {"'ab  '-'cd'", "C:abcd  "},
      {"'ab'-'cd  '", "C:abcd  "},
      {".NOT. .T.", "L:F"},
      {"!.F.", "L:T"},
      {".t..and..f.", "L:F"},
      {".F. .OR. .T.", "L:T"},
      {".T. .OR. .F. .AND. .F.", "L:T"},
      {".NOT. 1=2", "L:T"},
      {".NOT. .F. .AND. .F.", "L:F"},
      {"1+1=2 .AND. 'a'<'b'", "L:T"},
      {"'B'$'ABC'", "L:T"},
      {"'X'$'ABC'", "L:F"},
      {"''$'ABC'", "L:F"},
      {"'A'+'B'$'XABY'", "L:T"},
      {"datum+1", "D:20240306"},
      {"1+datum", "D:20240306"},
      {"datum-5", "D:20240229"},
      {"datum-datum", "N:0"},
      {"ctod('01.03.24')-ctod('28.02.24')", "N:2"},
      {"ctod('')+1", "D:"},
  };
  FakeEnvironment env;
  CheckRows(rows, std::size(rows), env);
}

// A value put into a filter stays a value, whatever delimiters it holds:
// before, a number with an apostrophe ended the text and the rest became
// part of the expression.
TEST(ExprTest, TextLiteralGivesBackItsTextExactly) {
  // The texts cover each choice of delimiter and the case where none is free. The one made of an
  // apostrophe, a quote and a closing bracket rules out all three pairs and is built as "'"+'"]',
  // one piece for the apostrophe and one for the rest.
  const char* texts[] = {"",      "1200  ",     "12'00",         "a\"b",       "[x]",
                         "'\"[]", "x' .or. 'y", "''a\"\"b[]]c'", "'\"]", ".T."};
  FakeEnvironment env;
  for (const char* text : texts) {
    Value v = Evaluate(TextLiteral(text), env);
    EXPECT_EQ(Describe(v), std::string("C:") + text) << TextLiteral(text);
  }
  // The round trip above would pass with any delimiter, so this line fixes apostrophes as the
  // first choice.
  EXPECT_EQ(TextLiteral("1200"), "'1200'");
}

TEST(ExprTest, ComparisonsFollowSetExactOff) {
  // With SET EXACT off the length of the right side decides, so 'ABC'='' is true but ''='ABC' is
  // false. The padded field KONTONR equals '1200' under = and differs under ==, which counts the
  // blanks.
  const Row rows[] = {
      {"'ABC'='AB'", "L:T"},      {"'AB'='ABC'", "L:F"},
      {"'ABC'=''", "L:T"},        {"''='ABC'", "L:F"},
      {"'ABC'=='AB'", "L:F"},     {"'AB '=='AB'", "L:F"},
      {"'AB'=='AB'", "L:T"},      {"'ABC'<>'AB'", "L:F"},
      {"'ABC'#'ABD'", "L:T"},     {"'ABC'!='ABD'", "L:T"},
      {"'ABC'>'AB'", "L:F"},      {"'AB'<'ABC'", "L:T"},
      {"'ABC'>='AB'", "L:T"},     {"'a'<'b'", "L:T"},
      {"'b'<='a'", "L:F"},        {"1<2", "L:T"},
      {"2.50=2.5", "L:T"},        {"-1>=0", "L:F"},
      {"ctod('')<datum", "L:T"},  {".F.<.T.", "L:T"},
      {".T.=.T.", "L:T"},         {"kontonr='1200'", "L:T"},
      {"kontonr=='1200'", "L:F"},
  };
  FakeEnvironment env;
  CheckRows(rows, std::size(rows), env);
}

TEST(ExprTest, ComparisonsWithSetExactOn) {
  // The same operators with the setting on: blanks at the end are ignored on either side, and
  // 'ABC'>'AB' turns true because a common beginning no longer counts as equal. The == row shows
  // that this operator is not affected.
  const Row rows[] = {
      {"'ABC'='AB'", "L:F"}, {"'AB  '='AB'", "L:T"}, {"'AB'='AB  '", "L:T"},
      {"'ABC'>'AB'", "L:T"}, {"''='A'", "L:F"},      {"'AB '=='AB'", "L:F"},
  };
  FakeEnvironment env;
  env.exact_ = true;
  CheckRows(rows, std::size(rows), env);
}

TEST(ExprTest, NamesFieldsAliasesAndVariables) {
  // The rows with nosuchvar and nosuch() hold names that would be an error if they were evaluated,
  // so they pass only while IIF, IF, .AND. and .OR. skip the part they do not need.
  const Row rows[] = {
      {"kontonr", "C:1200  "},
      {"KontoNr+'|'", "C:1200  |"},
      {"field->kontonr", "C:1200  "},
      {"rahmen->konto", "C:Kasse     "},
      {"RAHMEN -> eb", "N:-50.5"},
      {"name", "C:Müller & Co         "},  // the field hides the variable
      {"m->name", "C:variable"},
      {"memvar->name", "C:variable"},
      {"b_waehrung", "C:EUR"},
      {"wahl_datum_xyz", "D:19940301"},  // ten significant characters
      {"arr[1]", "C:a"},
      {"arr[2]*3", "N:6"},
      {"gebucht", "L:T"},
      {"pakt_guv(wahl_datum)", "C:guv 01.03.94"},
      {"waehl_liste(1,,3)", "N:3"},
      {"WAEHL_LISTEXYZ()", "N:0"},
      {"iif(1<2, 'a', nosuchvar)", "C:a"},
      {"if(.F., nosuch(), 'b')", "C:b"},
      {".F. .AND. nosuchvar", "L:F"},
      {".T. .OR. nosuch()", "L:T"},
      {" .NOT.empty(l_beleg)", "L:F"},
  };
  FakeEnvironment env;
  CheckRows(rows, std::size(rows), env);
}

TEST(ExprTest, TextFunctions) {
  // Most rows test the edges. A start of 0 counts as 1 in SUBSTR, a negative one counts from the
  // end, and -9 in a text of five falls back to its beginning; lengths past the end are cut and
  // negative ones give ''. STR_INDEX spells out umlauts before cutting to six characters, so
  // 'Müller' becomes MUELLER and then MUELLE.
  const Row rows[] = {
      {"upper(name)", "C:MÜLLER & CO         "},
      {"lower('AbÄ')", "C:abä"},
      {"substr('Hello',2,3)", "C:ell"},
      {"substr('Hello',0,2)", "C:He"},
      {"substr('Hello',-3)", "C:llo"},
      {"substr('Hello',-9,2)", "C:He"},
      {"substr('Hello',6)", "C:"},
      {"substr('Hello',2,-1)", "C:"},
      {"substr('Hello',4,10)", "C:lo"},
      {"left('abc',5)", "C:abc"},
      {"left('abc',0)", "C:"},
      {"left('abc',-1)", "C:"},
      {"right('abc',2)", "C:bc"},
      {"right('abc',9)", "C:abc"},
      {"trim('ab  ')+'|'", "C:ab|"},
      {"rtrim('  ab  ')+'|'", "C:  ab|"},
      {"ltrim('  ab  ')+'|'", "C:ab  |"},
      {"alltrim('  ab  ')+'|'", "C:ab|"},
      {"space(3)+'|'", "C:   |"},
      {"space(-1)", "C:"},
      {"replicate('ab',3)", "C:ababab"},
      {"replicate('ab',0)", "C:"},
      {"len('abc')", "N:3"},
      {"len(arr)", "N:2"},
      {"len('')", "N:0"},
      {"chr(65)", "C:A"},
      {"asc('A')", "N:65"},
      {"asc('')", "N:0"},
      {"at('l','Hello')", "N:3"},
      {"at('x','Hello')", "N:0"},
      {"empty('  ')", "L:T"},
      {"empty(0)", "L:T"},
      {"empty(ctod(''))", "L:T"},
      {"empty(.F.)", "L:T"},
      {"empty('x')", "L:F"},
      {"str_index('Müller')", "C:MUELLE"},
      {"str_index('Mü',10)", "C:MUE"},
      {"str_index('straße')", "C:STRASS"},
  };
  FakeEnvironment env;
  CheckRows(rows, std::size(rows), env);
}

TEST(ExprTest, NumberFunctions) {
  // The default width of STR depends on where the number comes from: ten for the literal 5,
  // thirteen for 1234.56 (ten, the point and two decimals), three for DAY() and seven for RECNO().
  // Halves round away from zero, -0.125 to -0.13, and a number too wide for its field prints as
  // asterisks.
  const Row rows[] = {
      {"str(5)", "C:         5"},
      {"str(-5)", "C:        -5"},
      {"str(1234.56)", "C:      1234.56"},
      {"str(betrag)", "C:     1234.56"},
      {"str(a_satz)", "C: 7.00"},
      {"str(round(betrag,2))", "C:      1234.56"},
      {"str(10/4)", "C:         2.50"},
      {"str(3.14159,6,2)", "C:  3.14"},
      {"str(2.675,5,2)", "C: 2.68"},
      {"str(-0.125,6,2)", "C: -0.13"},
      {"str(1.5,3)", "C:  2"},
      {"str(12345,3)", "C:***"},
      {"str(day(datum))", "C:  5"},
      {"str(recno())", "C:     42"},
      {"strzero(5,3)", "C:005"},
      {"strzero(-5,4)", "C:-005"},
      {"strzero(quartal,2)", "C:02"},
      {"strzero(12345,3)", "C:***"},
      {"round(2.675,2)", "N:2.68"},
      {"round(-0.125,2)", "N:-0.13"},
      {"round(1234.5,-2)", "N:1200"},
      {"round(1.005,2)", "N:1.01"},
      {"val('12.50')", "N:12.5"},
      {"val('  -3')", "N:-3"},
      {"val('12abc')", "N:12"},
      {"val('abc')", "N:0"},
      {"val('')", "N:0"},
      {"val(match)", "N:20"},
      {"int(-3.7)", "N:-3"},
      {"int(3.7)", "N:3"},
      {"abs(-2.5)", "N:2.5"},
      {"recno()", "N:42"},
  };
  FakeEnvironment env;
  CheckRows(rows, std::size(rows), env);
}

TEST(ExprTest, DateFunctions) {
  // An impossible date gives the empty date and not an error, even for a day such as 4444444444
  // that exceeds 32 bits. DAT_INDEX writes the year with two digits, so 31.12.1999 becomes 991231
  // and compares above 000101 for 01.01.2000.
  const Row rows[] = {
      {"dtoc(datum)", "C:05.03.24"},
      {"dtoc(ctod(''))", "C:  .  .  "},
      {"dtos(datum)", "C:20240305"},
      {"dtos(ctod(''))", "C:        "},
      {"day(datum)", "N:5"},
      {"month(datum)", "N:3"},
      {"year(datum)", "N:2024"},
      {"month(ctod(''))", "N:0"},
      {"cmonth(datum)", "C:März"},
      {"dat_index(datum)", "C:240305"},
      {"dat_index(ctod(''))", "C:      "},
      {"dat_index(ctod('31.12.1999'))>dat_index(ctod('01.01.2000'))", "L:T"},
      {"dtos(ctod('31.12.23'))", "C:20231231"},
      {"dtos(ctod('1.2.2030'))", "C:20300201"},
      {"dtos(ctod('32.01.24'))", "C:        "},
      {"dtos(ctod('4444444444.1.2024'))", "C:        "},
      {"date()", "D:20240630"},
  };
  FakeEnvironment env;
  CheckRows(rows, std::size(rows), env);
}

TEST(ExprTest, ExpressionsOfTheProgram) {
  // Longer expressions that combine fields, padding and number formats, where a change in one
  // default width shifts the whole line. In the escape-sequence row the x after \x1b is the
  // character of chr(120); it is no hex digit, so the C++ escape ends before it.
  const Row rows[] = {
      {"upper(kontonr)", "C:1200  "},
      {"chr(27)+chr(120)+chr(1)", "C:\x1bx\x01"},
      {"kontonr+' '+substr(name,1,6)+' '+str(round(betrag,2))", "C:1200   Müller       1234.56"},
      {"' '+match+'     '+str(a_satz)+'   '+dtoc(datum)", "C: 20      7.00   05.03.24"},
      {"left(upper(kontonr), 2)", "C:12"},
  };
  FakeEnvironment env;
  CheckRows(rows, std::size(rows), env);
}

// Both kind and name are compared, since callers can tell errors apart by either.
struct ErrorRow {
  const char* text;
  ErrorKind kind;
  const char* name;  // nullptr: the expression text itself
};

TEST(ExprTest, RejectedExpressions) {
  // The name depends on the kind: the operator for a type error, the name in upper case for an
  // undefined one, the function, operator or index for an argument error. The large numbers sit
  // around the 64-bit limit of about 9.2 million million units: 9000000000000 still fits, twice
  // that does not, and 99999999999999 is already refused as a literal.
  const ErrorRow rows[] = {
      {"'A'+1", ErrorKind::type, "+"},
      {"datum+'a'", ErrorKind::type, "+"},
      {"'a'*2", ErrorKind::type, "*"},
      {"'a'<1", ErrorKind::type, "<"},
      {"1=='1'", ErrorKind::type, "=="},
      {"arr=arr", ErrorKind::type, "="},
      {".NOT. 1", ErrorKind::type, ".NOT."},
      {"1 .AND. .T.", ErrorKind::type, ".AND."},
      {"iif(1, 2, 3)", ErrorKind::type, "IIF"},
      {"kontonr[1]", ErrorKind::type, "[]"},
      {"-'a'", ErrorKind::type, "-"},
      {"1+", ErrorKind::syntax, nullptr},
      {"(1", ErrorKind::syntax, nullptr},
      {"1)", ErrorKind::syntax, nullptr},
      {"1 2", ErrorKind::syntax, nullptr},
      {"'abc", ErrorKind::syntax, nullptr},
      {"[abc", ErrorKind::syntax, nullptr},
      {"", ErrorKind::syntax, nullptr},
      {"   ", ErrorKind::syntax, nullptr},
      {"a.b", ErrorKind::syntax, nullptr},
      {".X.", ErrorKind::syntax, nullptr},
      {"x := 1", ErrorKind::syntax, nullptr},
      {"upper(", ErrorKind::syntax, nullptr},
      {"f(1,", ErrorKind::syntax, nullptr},
      {"rahmen->", ErrorKind::syntax, nullptr},
      {"99999999999999", ErrorKind::syntax, nullptr},
      {"@", ErrorKind::syntax, nullptr},
      {"nosuch", ErrorKind::undefined, "NOSUCH"},
      {"nosuch->x", ErrorKind::undefined, "NOSUCH"},
      {"rahmen->nosuch", ErrorKind::undefined, "RAHMEN->NOSUCH"},
      {"field->b_waehrung", ErrorKind::undefined, "B_WAEHRUNG"},
      {"m->kontonr", ErrorKind::undefined, "KONTONR"},
      {"nofunc(1)", ErrorKind::undefined, "NOFUNC"},
      {"upper(1)", ErrorKind::argument, "UPPER"},
      {"upper('a','b')", ErrorKind::argument, "UPPER"},
      {"substr('a')", ErrorKind::argument, "SUBSTR"},
      {"iif(.T., 1)", ErrorKind::argument, "IIF"},
      {"dtoc('a')", ErrorKind::argument, "DTOC"},
      {"len(5)", ErrorKind::argument, "LEN"},
      {"chr(256)", ErrorKind::argument, "CHR"},
      {"chr(-1)", ErrorKind::argument, "CHR"},
      {"space(70000)", ErrorKind::argument, "SPACE"},
      {"replicate('ab',40000)", ErrorKind::argument, "REPLICATE"},
      {"val('99999999999999999')", ErrorKind::argument, "VAL"},
      {"1/0", ErrorKind::argument, "/"},
      {"arr[3]", ErrorKind::argument, "3"},
      {"arr[0]", ErrorKind::argument, "0"},
      {"999999999999*9999", ErrorKind::argument, "*"},
      {"9000000000000+9000000000000", ErrorKind::argument, "+"},
      {"datum+99999999", ErrorKind::argument, "+"},
  };
  FakeEnvironment env;
  for (const auto& r : rows) {
    try {
      // Compilation and evaluation both happen in this call, so one table covers the errors of
      // either stage. The value is kept so that a row that wrongly succeeds can report what it
      // gave.
      Value v = Evaluate(r.text, env);
      ADD_FAILURE() << "expression: " << r.text << " gave " << Describe(v);
    } catch (const FatalError& e) {
      EXPECT_EQ(e.kind(), r.kind) << "expression: " << r.text << ": " << e.what();
      EXPECT_EQ(e.name(), r.name ? r.name : r.text) << "expression: " << r.text;
    }
  }
}

TEST(ExprTest, DeepNestingIsASyntaxErrorNotACrash) {
  std::string deep(100000, '(');
  EXPECT_THROW(Compile(deep), FatalError);
  std::string nots;
  for (int i = 0; i < 50000; ++i) nots += "!";
  EXPECT_THROW(Compile(nots + ".T."), FatalError);
  // This text has no brackets, but grouping from the left makes a tree thousands of levels deep on
  // its left side. Evaluation recurses into that side, so the length of a chain needs a limit as
  // well as the nesting.
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i) chain += "+1";
  EXPECT_THROW(Compile(chain), FatalError);
  // The counterpart to the refusals: fifty levels must still compile, so the limit cannot be set
  // too low.
  std::string fine = std::string(50, '(') + "1" + std::string(50, ')');
  FakeEnvironment env;
  EXPECT_EQ(Describe(Evaluate(fine, env)), "N:1");
}

TEST(ExprTest, EvaluationErrorsCarryTheExpressionAsContext) {
  FakeEnvironment env;
  try {
    Evaluate("kontonr+nosuch", env);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.description(), "Variable nicht definiert");
    // Exactly one entry is expected although the failing name lies below the + node, since the
    // context is added per expression and not per node. ASSERT stops the test before the next line
    // would index an empty list.
    ASSERT_EQ(e.context().size(), 1u);
    EXPECT_NE(e.context()[0].find("kontonr+nosuch"), std::string::npos);
  }
}

TEST(ExprTest, PureModeRefusesProcedures) {
  // Compile alone must throw, with no environment involved, so the refusal does not depend on
  // whether such a procedure is registered.
  EXPECT_THROW(Compile("pakt_guv(1)", Mode::pure), FatalError);
  EXPECT_THROW(Compile("chr(27)+nuraufdruck()", Mode::pure), FatalError);
  Result<ExpressionPtr> bad = TryCompile("chr(27)+pakt_guv()", Mode::pure);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.status().message().find("PAKT_GUV"), std::string::npos);
  // The same text compiles in full mode: the two modes are cached apart.
  EXPECT_TRUE(TryCompile("chr(27)+pakt_guv()").ok());

  EmptyEnvironment empty;
  // The length is given because the expected text ends in a zero byte, at which a plain C string
  // would stop after two characters.
  EXPECT_EQ(Evaluate("chr(27)+chr(120)+chr(0)", empty, Mode::pure).str(),
            std::string("\x1bx\0", 3));
  // Pure mode forbids procedures but not names, so this text compiles and fails only when the
  // empty environment has no such field or variable.
  EXPECT_THROW(Evaluate("kontonr", empty, Mode::pure), FatalError);
}

TEST(ExprTest, TryCompileReportsTheFault) {
  Result<ExpressionPtr> r = TryCompile("chr(27)+");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.status().code(), Code::invalid);
  EXPECT_NE(r.status().message().find("Syntaxfehler"), std::string::npos);
  EXPECT_TRUE(TryCompile("chr(27)").ok());
  EmptyEnvironment empty;
  // The text compiles, as the argument count is right; the code 300 is refused only during
  // evaluation. TryEvaluate has to turn errors of that stage into a status too, with the
  // function's name added to the message.
  Result<Value> bad = TryEvaluate("chr(27)+chr(300)", empty, Mode::pure);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.status().message().find("CHR"), std::string::npos);
  Result<Value> good = TryEvaluate("chr(27)+'@'", empty, Mode::pure);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good->str(), "\x1b@");
}

TEST(ExprTest, CompileCachesByText) {
  ExpressionPtr a = Compile("upper(kontonr)");
  ExpressionPtr b = Compile("upper(kontonr)");
  // Comparing addresses shows that the second call returned the stored object and did not compile
  // an equal one. Holding `a` also keeps its address from being used again by the expressions
  // compiled below.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(Compile("upper(kontonr)", Mode::pure).get(), a.get());
  EXPECT_NE(CompileUncached("upper(kontonr)").get(), a.get());
}

TEST(ExprTest, OutputValueIsReused) {
  FakeEnvironment env;
  ExpressionPtr e = Compile("upper(name)");
  // Starts as a number on purpose: Eval has to accept any earlier value in `out`, and the two
  // calls change its type from number to text and back.
  Value out = Value::Int(1);
  e->Eval(env, out);
  EXPECT_EQ(out.str(), Dos("MÜLLER & CO         "));
  Compile("betrag")->Eval(env, out);
  EXPECT_EQ(Describe(out), "N:1234.56");
  // The width comes from the field BETRAG and must not be lost or left over from the earlier
  // contents.
  EXPECT_EQ(out.width(), 12);
}

TEST(ExprTest, OneExpressionEvaluatesInSeveralThreads) {
  // The expression reads two fields and the record number and calls three text functions, so
  // shared state in any of these could show up as a wrong text.
  ExpressionPtr e = Compile("dat_index(datum)+upper(kontonr)+str(recno())");
  std::vector<std::thread> threads;
  // One counter per thread, so the threads need no lock; the counters are read only after every
  // thread has been joined.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // The environment and the output value belong to the thread, as an Environment may serve
      // only one at a time. Only the compiled expression is shared.
      FakeEnvironment env;
      Value out;
      for (int i = 0; i < 2000; ++i) {
        e->Eval(env, out);
        // The expected text is 240305, then "1200  " with its two blanks, then 42 in a width of
        // seven, which makes seven blanks in the middle.
        if (out.str() != "2403051200       42") ++bad[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace vx::expr
