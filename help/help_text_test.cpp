/*
 * Checks Reference and WithIndexEntry on plain strings, without a help file. Non-ASCII literals
 * pass through Dos first, because the functions work on cp437 text.
 */
#include "help/help_text.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace vx::help {
namespace {

TEST(HelpText, ReferencesTakeTheFirstPairOfTheirKind) {
  struct Row {
    const char* line;
    char open, close;
    const char* topic;
  };
  // The rows cover a closing bracket before the opening one, blanks inside the pair, two pairs, a
  // missing end and an empty pair.
  const Row rows[] = {
      {"Siehe [Buchen] und {Drucker}", '[', ']', "BUCHEN"},
      {"Siehe [Buchen] und {Drucker}", '{', '}', "DRUCKER"},
      {"erst ] dann [ Steuersätze ] ", '[', ']', "STEUERSÄTZE"},
      {"[a] [b]", '[', ']', "A"},
      {"offen [ohne Ende", '[', ']', ""},
      {"leer []", '[', ']', ""},
      {"nichts", '{', '}', ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Reference(Dos(r.line), r.open, r.close), Dos(r.topic)) << r.line;
  }
}

TEST(HelpText, TheIndexListsEachTopicOnceAndNeverItself) {
  std::string index = "[Allgemeine Hilfe]\r\n{Drucker}\r\n";
  EXPECT_FALSE(WithIndexEntry(index, "allgemeine hilfe "));  // listed, other case
  EXPECT_FALSE(WithIndexEntry(index, "DRUCKER"));            // listed in curly braces
  EXPECT_FALSE(WithIndexEntry(index, "Index zur Hilfe"));
  EXPECT_FALSE(WithIndexEntry(index, "  "));
  EXPECT_EQ(WithIndexEntry(index, Dos("Anfangsbestände")),
            index + Dos("[ANFANGSBESTÄNDE]") + "\r\n");
  // The first index lacks a line end and the second is empty: only the first needs a CR LF before
  // the new entry.
  EXPECT_EQ(WithIndexEntry("[A]", "b"), std::string("[A]\r\n[B]\r\n"));
  EXPECT_EQ(WithIndexEntry("", "b"), std::string("[B]\r\n"));
}

}  // namespace
}  // namespace vx::help
