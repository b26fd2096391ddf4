/*
 * Checks the start word rule and then takes one Globals through reset, choice of client and year,
 * and path building, each step resting on the state left by the one before.
 */
#include "globals/globals.h"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

TEST(Globals, OnlyLowerCaseSwTurnsGraphicsToBlackAndWhite) {
  struct Row {
    const char* word;
    bool colour;
  };
  // "swfarbe" against "xsw" shows that only the beginning counts, "Sw" that case does.
  const Row rows[] = {{"", true},   {"FARBE", true}, {"sw", false},     {"SW", true},
                      {"Sw", true}, {"xsw", true},   {"swfarbe", false}};
  for (const Row& r : rows) EXPECT_EQ(GraphicsInColour(r.word), r.colour) << r.word;
}

TEST(Globals, WorkingStateAndYearPaths) {
  Globals g;
  g.ResetWorkingState(Date::Ymd(2026, 3, 5));
  EXPECT_FALSE(g.ClientChosen());
  EXPECT_EQ(g.kbr_monat, GermanMonth(3));
  EXPECT_EQ(g.gb_datum, g.kbr_monat);
  // A client without a year is not yet a choice.
  g.mnummer = "01";
  EXPECT_FALSE(g.ClientChosen());
  g.kal_jahr = "2026";
  EXPECT_TRUE(g.ClientChosen());
  EXPECT_EQ(g.YearDir(), std::filesystem::path("01") / "2026");
  g.k_rahmen = "skr03.dbf";
  ASSERT_TRUE(g.DatVar("01", "2026").ok());
  EXPECT_EQ(g.d_budbf, std::filesystem::path("01/2026/BUCHEN.DBF"));
  EXPECT_EQ(g.d_ktodbf, std::filesystem::path("01/2026/SKR03.DBF"));
  EXPECT_EQ(g.pfad, std::filesystem::path("01/2026/TEMP.DBF"));
  for (const char* bad : {"../x", "a/b", ""}) {
    g.k_rahmen = bad;
    EXPECT_FALSE(g.DatVar("01", "2026").ok()) << bad;
  }
  g.k_rahmen = "skr03.dbf";
  EXPECT_FALSE(g.DatVar("..", "2026").ok());
  // Still the path from the successful call, after four refused ones.
  EXPECT_EQ(g.d_budbf, std::filesystem::path("01/2026/BUCHEN.DBF"));
}

}  // namespace
}  // namespace vx::app
