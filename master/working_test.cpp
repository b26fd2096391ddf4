/*
 * Checks the date decision case by case, the values copied into the globals, and the year lookups
 * on a real table. The first three tests work in memory. The last one installs the templates in a
 * temporary directory, fills the year table through a session and then searches it from an order
 * and record that the lookups themselves do not use.
 */
#include "master/working.h"

#include <gtest/gtest.h>

#include "data/installer.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "master/client.h"
#include "master/client_fields.h"
#include "tests/support/temp_dir.h"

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
  // The blank at the end must be gone before the index names are formed. In this eight-character
  // name the index number takes the place of the last two characters, while the short KR1 below
  // gets it appended.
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
  // The reset alone has to turn ClientChosen() back to false, although the client's name stays in
  // the globals.
  ResetClient(g);
  EXPECT_FALSE(g.ClientChosen());
}

// JAHRGANG.DBF with the years of client 01 among those of two other
// clients, in the order a real installation gathers them: each year is
// appended when it is created.
TEST(ClientYears, EveryYearOfAClientIsFound) {
  vx::testing::TempDir tmp;
  data::PosixFileSystem fs;
  const std::string prog = (tmp / "prog").string();
  ASSERT_TRUE(data::Install(fs, prog, (vx::testing::SourceDir() / "templates").string()).ok());
  data::Dirs dirs(fs, prog);
  data::Session session(fs);
  data::WorkArea& years = OpenYears(session, dirs, false);
  // Client 01 has records 2, 4, 6 and 7, with other clients between them. They are neighbours only
  // in the index, so a walk in file order would stop after 2025.
  const std::pair<const char*, const char*> records[] = {
      {"02", "2024"}, {"01", "2025"}, {"03", "2025"}, {"01", "2026"},
      {"02", "2025"}, {"01", "2027"}, {"01", "2028"}, {"03", "2026"}};
  for (const auto& [nummer, jahr] : records) {
    // The new blank record becomes the current one, and the three PutText calls fill it.
    ASSERT_TRUE(years.AppendBlank().ok());
    PutText(years, data::jahrgang::kNummer, nummer);
    PutText(years, data::jahrgang::kJahr, jahr);
    PutText(years, data::jahrgang::kRahmen, std::string("KR") + jahr);
  }
  ASSERT_TRUE(years.Flush().ok());
  // Order 2 and record 3, which belongs to client 03, differ from where a search for client 01
  // works; a missing restore would show at the end.
  ASSERT_TRUE(years.SetOrder(2).ok());
  ASSERT_TRUE(years.Goto(3).ok());

  std::vector<std::string> found;
  for (const YearRecord& y : YearsOf(years, "01")) found.push_back(y.jahr);
  EXPECT_EQ(found, (std::vector<std::string>{"2025", "2026", "2027", "2028"}));
  found.clear();
  for (const YearRecord& y : YearsOf(years, "03")) found.push_back(y.jahr);
  EXPECT_EQ(found, (std::vector<std::string>{"2025", "2026"}));
  // A client without records gives an empty list, not an error.
  EXPECT_TRUE(YearsOf(years, "04").empty());

  for (const char* jahr : {"2025", "2026", "2027", "2028"}) {
    std::optional<YearRecord> y = FindYear(years, "01", jahr);
    ASSERT_TRUE(y.has_value()) << jahr;
    EXPECT_EQ(y->nummer, "01");
    EXPECT_EQ(y->jahr, jahr);
    EXPECT_EQ(y->rahmen, std::string("KR") + jahr);
  }
  // Client 02 has a 2024 and client 01 a 2027, so these fail if a walk strays into a neighbouring
  // client's records.
  EXPECT_FALSE(FindYear(years, "01", "2024").has_value());
  EXPECT_FALSE(FindYear(years, "03", "2027").has_value());
  // The caller's order and record stay.
  EXPECT_EQ(years.order_number(), 2);
  EXPECT_EQ(years.RecNo(), 3u);
}

}  // namespace
}  // namespace vx::master
