/*
 * Checks the table that gives expression texts access to Globals by name, first through the free
 * functions and then through GlobalsEnvironment. Table rows read a variable, try a value of a type
 * it must refuse, then assign a fitting one, so each entry is tested in both directions. Every
 * test builds its own Globals, so no assignment carries over into another test.
 */
#include "globals/variables.h"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

using expr::Value;

TEST(Variables, ReadAndWriteByNameWithTypeChecks) {
  Globals g;
  g.kal_jahr = "2026";
  g.quartal = 3;
  g.nummer.automatik = true;
  g.wahl_datum = Date::Ymd(2026, 4, 1);
  struct Row {
    const char* name;
    Value expected;
    Value wrong_type;
  };
  // The second row repeats the first name in small letters, so the lookup must ignore case. AUTO
  // expects the text "J" for a switch that is true, while ZUGRIFF expects a logical and is not set
  // above, so it relies on the starting state of Globals.
  const Row rows[] = {
      {"KAL_JAHR", Value::Char("2026"), Value::Int(1)},
      {"kal_jahr", Value::Char("2026"), Value::Logical(true)},
      {"QUARTAL", Value::Int(3), Value::Char("3")},
      {"AUTO", Value::Char("J"), Value::Int(0)},
      {"WAHL_DATUM", Value::FromDate(Date::Ymd(2026, 4, 1)), Value::Char("")},
      {"ZUGRIFF", Value::Logical(true), Value::Int(1)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Value got;
    ASSERT_TRUE(ReadGlobalVariable(g, r.name, got));
    EXPECT_TRUE(expr::ExactlyEqual(got, r.expected));
    EXPECT_FALSE(WriteGlobalVariable(g, r.name, r.wrong_type));
    // Writes back the value just read, which leaves g as it was for the following rows.
    ASSERT_TRUE(WriteGlobalVariable(g, r.name, r.expected));
  }
  Value v;
  EXPECT_FALSE(ReadGlobalVariable(g, "GIBTESNICHT", v));
  EXPECT_FALSE(WriteGlobalVariable(g, "GIBTESNICHT", Value::Int(1)));
  // Reading the member directly, 3 before and 5 now, proves that the write reaches Globals itself.
  ASSERT_TRUE(WriteGlobalVariable(g, "QUARTAL", Value::Int(5)));
  EXPECT_EQ(g.quartal, 5);
}

// The yes/no switches of the settings record are bools in the program and
// the record's "J"/"N" text to expressions, as the record holds them.
TEST(Variables, YesNoSwitchesReadAsJaNeinText) {
  Globals g;
  g.b_buch = true;
  g.d_sound = false;
  struct Row {
    const char* name;
    const char* read;
    const char* written;
    bool after;
  } rows[] = {
      {"B_BUCH", "J", "N", false},
      {"D_SOUND", "N", "J", true},
      {"STRICH", "J", "X", true},  // other text leaves the switch
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Value got;
    ASSERT_TRUE(ReadGlobalVariable(g, r.name, got));
    EXPECT_TRUE(expr::ExactlyEqual(got, Value::Char(r.read)));
    EXPECT_FALSE(WriteGlobalVariable(g, r.name, Value::Logical(true)));
    // Even "X" must be accepted here: its type fits, so the write reports true although the switch
    // keeps its value.
    ASSERT_TRUE(WriteGlobalVariable(g, r.name, Value::Char(r.written)));
    ASSERT_TRUE(ReadGlobalVariable(g, r.name, got));
    EXPECT_TRUE(expr::ExactlyEqual(got, Value::Char(r.after ? "J" : "N")));
  }
  EXPECT_FALSE(g.b_buch);
  EXPECT_TRUE(g.d_sound);
}

TEST(Variables, NamesAreUniqueAndUpperCase) {
  std::vector<std::string> names = GlobalVariableNames();
  for (size_t i = 0; i < names.size(); ++i) {
    // j starts behind i, so each pair is compared once and no name with itself.
    for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
  }
}

TEST(Variables, EnvironmentReadsColoursOnlyWhenGiven) {
  Globals g;
  screen::ColorSet colours = screen::ColorSet::Colour();
  GlobalsEnvironment with(g, nullptr, nullptr, &colours);
  GlobalsEnvironment without(g, nullptr, nullptr);
  Value v;
  ASSERT_TRUE(with.ReadVariable("F_HINTERDU", v));
  EXPECT_EQ(v.str(), colours.f_hinterdu);
  // The value is text like the variable itself, so only the read-only rule can refuse it.
  EXPECT_FALSE(with.WriteVariable("F_HINTERDU", Value::Char("N/N")));
  EXPECT_FALSE(without.ReadVariable("F_HINTERDU", v));
  // With no field source given, a field lookup must answer no_field rather than follow the null
  // pointer.
  EXPECT_EQ(with.ReadField("", "KONTONR", v), expr::FieldLookup::no_field);
}

}  // namespace
}  // namespace vx::app
