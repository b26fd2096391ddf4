#include "master/working.h"

#include <gtest/gtest.h>

namespace vx::master {
namespace {

TEST(WorkingDate, WhatANewDateDoes) {
  using D = DateChange;
  struct Row {
    const char* what;
    DateChangeCase c;
    DateChange expected;
  } rows[] = {
      {"year open, same year", {true, true, true, 2026, 2026, false}, D::take},
      {"year open, other year", {true, true, true, 2026, 2027, true}, D::other_year},
      {"year open, header", {true, false, true, 2026, 2025, true}, D::other_year},
      {"chosen, year not created", {false, false, true, 2026, 2027, false}, D::not_created},
      {"chosen, year created", {false, false, true, 2026, 2027, true}, D::take_and_reset},
      {"chosen, same year", {false, false, true, 2026, 2026, true}, D::take_and_reset},
      {"start screen", {false, true, false, 0, 2030, false}, D::take},
      {"no header, same year", {false, true, true, 2026, 2026, false}, D::take},
      {"no header, other year", {false, true, true, 2026, 2027, false}, D::take_and_reset},
  };
  for (const Row& r : rows) EXPECT_EQ(DecideDateChange(r.c), r.expected) << r.what;
}

TEST(WorkingYear, TheChartGivesTheFourIndexNames) {
  app::Globals g;
  SetChart(g, "DATEV-03 ");
  EXPECT_EQ(g.mrahmen, "DATEV-03");
  EXPECT_EQ(g.nr1_dat, "DATEV-01.NTX");
  EXPECT_EQ(g.be1_dat, "DATEV-04.NTX");
  SetChart(g, "KR1");
  EXPECT_EQ(g.ko1_dat, "KR102.NTX");
  EXPECT_EQ(g.ar1_dat, "KR103.NTX");
}

TEST(WorkingClient, TakingAClientTakesTheYearOfTheBookingDate) {
  app::Globals g;
  g.neu_datum = Date::Ymd(2025, 11, 30);
  Client c;
  c.nummer = "07";
  c.name = "Muster";
  TakeClient(g, c);
  EXPECT_EQ(g.mnummer, "07");
  EXPECT_EQ(g.kal_jahr, "2025");
  EXPECT_TRUE(g.ClientChosen());
  ResetClient(g);
  EXPECT_FALSE(g.ClientChosen());
}

}  // namespace
}  // namespace vx::master
