/*
 * Checks the registry through its public calls: spellings are compared as normalised keys, then
 * procedures and actions are bound under one spelling and called under another. The tests that
 * need bindings build their own Registry, so nothing carries over from one to the next. The bound
 * lambdas write to local variables, which the test reads after the call to see what ran.
 */
#include "data/expr/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "data/expr/environment.h"

namespace vx::expr {
namespace {

TEST(RegistryTest, NamesCountByTenCharactersWithoutCase) {
  struct Row {
    const char* name;
    const char* normalized;
  } rows[] = {
      {"waehl_liste", "WAEHL_LIST"},
      {"mpakt_veraend", "MPAKT_VERA"},
      {"  gb_liste ", "GB_LISTE"},
      {"St_Rechnen", "ST_RECHNEN"},
      {"x", "X"},
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Registry::Normalize(r.name), r.normalized) << r.name;
}

TEST(RegistryTest, FindsAndCallsByNormalizedName) {
  Registry reg;
  int calls = 0;
  reg.Register("waehl_liste", [&](std::span<const Value> args, Environment&) {
    ++calls;
    // Answering with the argument count shows that the arguments arrive: two go in, so 2 comes
    // out.
    return Value::Int(static_cast<int64_t>(args.size()));
  });
  EXPECT_TRUE(reg.Contains("WAEHL_LIST"));
  EXPECT_TRUE(reg.Contains("Waehl_ListeXYZ"));
  // Nine characters make a different key; a shorter name is not matched as a prefix.
  EXPECT_FALSE(reg.Contains("waehl_lis"));
  EmptyEnvironment env;
  Value args[] = {Value::Int(1), Value::Int(2)};
  EXPECT_EQ(reg.Call("WAEHL_LIST", args, env).number(), Money::FromInt(2));
  EXPECT_EQ(calls, 1);
  // A later binding of the same normalised name replaces the first.
  reg.Register("WAEHL_LISTE_2", [](std::span<const Value>, Environment&) { return Value::Int(9); });
  // Both spellings cut to WAEHL_LIST. Without arguments the first procedure would answer 0, so 9
  // can only come from the second.
  EXPECT_EQ(reg.Call("waehl_liste", {}, env).number(), Money::FromInt(9));
}

TEST(RegistryTest, ActionsWithoutResultAnswerZeroToExpressions) {
  Registry reg;
  std::vector<std::string> seen;
  reg.RegisterAction("monitor", [&] { seen.push_back("MONITOR"); });
  reg.RegisterAction("ausdruck", [&](std::span<const Value> args, Environment&) {
    // The type is asked before str(), which asserts a character value; a missing argument is nil
    // and gives "?".
    seen.push_back(Arg(args, 0).is_character() ? Arg(args, 0).str() : "?");
  });
  EmptyEnvironment env;
  const Value text[] = {Value::Char("BILANZ")};
  struct Case {
    const char* name;
    std::span<const Value> args;
    const char* seen;
  } cases[] = {{"MONITOR", {}, "MONITOR"}, {"Ausdruck", text, "BILANZ"}, {"ausdruck", {}, "?"}};
  for (const Case& c : cases) {
    seen.clear();
    const Value r = reg.Call(c.name, c.args, env);
    // An ASSERT, because number() below requires a numeric value.
    ASSERT_TRUE(r.is_numeric()) << c.name;
    EXPECT_EQ(r.number(), Money()) << c.name;
    EXPECT_EQ(seen, std::vector<std::string>{c.seen}) << c.name;
  }
}

TEST(RegistryTest, UnknownNameIsTheUndefinedProcedureError) {
  Registry reg;
  EmptyEnvironment env;
  try {
    reg.Call("nuraufdruck", {}, env);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::undefined);
    // The error carries the key, not the spelling of the call: the eleven characters of
    // "nuraufdruck" are cut to ten.
    EXPECT_EQ(e.name(), "NURAUFDRUC");
  }
}

TEST(RegistryTest, MissingArgumentsReadAsNil) {
  Value one[] = {Value::Int(1)};
  EXPECT_TRUE(Arg(one, 0).is_numeric());
  EXPECT_TRUE(Arg(one, 1).is_nil());
}

}  // namespace
}  // namespace vx::expr
