/*
 * Runs ParseCommandLine over a table of argument lists and compares the action, word and directory
 * of each result. The number of bookings has no column in the table and is checked separately at
 * the end.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

using A = CommandLine::Action;

TEST(CommandLine, ParsesEveryForm) {
  struct Row {
    std::vector<std::string> args;
    A action;
    std::string word, dir;
  };
  // Error rows expect an empty directory even where one was given, as with "--bookings 0", because
  // the parser returns a fresh value on errors. The row {"sw", "--version"} likewise expects the
  // word to be gone.
  const Row rows[] = {
      {{}, A::run, "", ""},
      {{"sw"}, A::run, "sw", ""},
      {{"FARBE"}, A::run, "FARBE", ""},
      {{"--", "-sw"}, A::run, "-sw", ""},
      {{"--help"}, A::help, "", ""},
      {{"-h"}, A::help, "", ""},
      {{"sw", "--version"}, A::version, "", ""},
      {{"-V"}, A::version, "", ""},
      {{"--install", "/tmp/x"}, A::install, "", "/tmp/x"},
      {{"--install=/tmp/y"}, A::install, "", "/tmp/y"},
      {{"--install"}, A::error, "", ""},
      {{"--install", "a", "b"}, A::error, "", ""},
      {{"--convert", "/srv/alt"}, A::convert, "", "/srv/alt"},
      {{"--convert"}, A::error, "", ""},
      {{"--convert", "a", "b"}, A::error, "", ""},
      {{"--demo", "/tmp/d"}, A::demo, "", "/tmp/d"},
      {{"--demo", "/tmp/d", "--bookings", "100000"}, A::demo, "", "/tmp/d"},
      {{"--demo"}, A::error, "", ""},
      {{"--demo", "/tmp/d", "--bookings"}, A::error, "", ""},
      {{"--demo", "/tmp/d", "--bookings", "0"}, A::error, "", ""},
      {{"--demo", "/tmp/d", "--bookings", "12x"}, A::error, "", ""},
      {{"--farbe"}, A::error, "", ""},
      {{"sw", "zwei"}, A::error, "", ""},
  };
  for (const Row& r : rows) {
    // Names the arguments in a failure message, since all rows share the same checks.
    std::string joined;
    for (const auto& a : r.args) joined += a + " ";
    SCOPED_TRACE(joined);
    CommandLine c = ParseCommandLine(r.args);
    EXPECT_EQ(c.action, r.action);
    EXPECT_EQ(c.word, r.word);
    EXPECT_EQ(c.dir, r.dir);
    // The error text must be filled exactly when the action is error.
    EXPECT_EQ(c.error.empty(), r.action != A::error);
  }
  EXPECT_EQ(ParseCommandLine({"--demo", "d", "--bookings", "100000"}).bookings, 100000);
  EXPECT_EQ(ParseCommandLine({"--demo", "d"}).bookings, 600);
}

}  // namespace
}  // namespace vx::app
