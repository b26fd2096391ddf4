/*
 * Checks how Globals turns a start word into colour choices and how it derives the working paths
 * from client number and year. The first two tests cover choosing a colour set and loading its
 * values; the last follows one Globals object from its reset state, without a client, to finished
 * file paths.
 */
#include "app/globals/globals.h"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

TEST(Globals, StartWordChoosesColourSets) {
  struct Row {
    const char* word;
    bool mono, graphics_colour;
  };
  // In these rows "sw" in any case and at any position gives mono, while graphics lose colour just
  // when the word begins with lower-case "sw": "SW" and "xswy" keep it.
  const Row rows[] = {
      {"", false, true},  {"FARBE", false, true}, {"sw", true, false},      {"SW", true, true},
      {"Sw", true, true}, {"xswy", true, true},   {"swfarbe", true, false}, {"s w", false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    EXPECT_EQ(WantsMono(r.word), r.mono);
    EXPECT_EQ(GraphicsInColour(r.word), r.graphics_colour);
  }
}

TEST(Globals, ColourSetsHoldTheirValues) {
  Globals g;
  g.SetzeFarbe(false);
  EXPECT_EQ(g.f_hinterdu, "W/B+");
  EXPECT_EQ(g.f_passfarb, "R/R,R/R,,,R/R");
  EXPECT_EQ(g.neu_get_fa, "W/B+,W/R+,,,W/B+");
  g.SetzeFarbe(true);
  EXPECT_TRUE(g.mono);
  EXPECT_EQ(g.f_hinterhe, "W/N+");
  EXPECT_EQ(g.menufarbe, "W/N+,N/W,,,W/N");
  EXPECT_EQ(g.neu_get_fa, "W/N,N/W,,,W/N");
  for (const ColourRow& row : kColourTable) EXPECT_EQ(g.*row.member, row.mono) << row.name;
}

TEST(Globals, WorkingStateAndYearPaths) {
  Globals g;
  g.ResetWorkingState(Date::Ymd(2026, 3, 5));
  EXPECT_FALSE(g.ClientChosen());
  EXPECT_EQ(g.kbr_monat, GermanMonth(3));
  EXPECT_EQ(g.gb_datum, g.kbr_monat);
  g.mnummer = "01";
  // A client number alone is not enough; the year must be set too.
  EXPECT_FALSE(g.ClientChosen());
  g.kal_jahr = "2026";
  EXPECT_TRUE(g.ClientChosen());
  EXPECT_EQ(g.YearDir(), std::filesystem::path("01") / "2026");
  g.k_rahmen = "skr03.dbf";
  g.DatVar("01", "2026");
  EXPECT_EQ(g.d_budbf, std::filesystem::path("01/2026/BUCHEN.DBF"));
  // The file name comes from k_rahmen in upper case: skr03.dbf becomes SKR03.DBF.
  EXPECT_EQ(g.d_ktodbf, std::filesystem::path("01/2026/SKR03.DBF"));
  EXPECT_EQ(g.pfad, std::filesystem::path("01/2026/TEMP.DBF"));
}

}  // namespace
}  // namespace vx::app
