#include "booking/numbering.h"

#include <gtest/gtest.h>

#include "booking/test_year.h"

namespace vx::booking {
namespace {

using rules::AccountKind;

app::YearNumbering Numbering(const char* trenn, const char* null) {
  app::YearNumbering n;
  n.automatik = "J";
  n.trenn = trenn;
  n.null = null;
  n.allgemein = 7;
  n.abel = "ER";
  n.abel_nr = 12;
  n.ebel = "AR";
  n.ebel_nr = 1234567;
  n.gbel = "GVX";
  n.gbel_nr = 3;
  return n;
}

TEST(DocumentNumber, PrefixZerosAndCuts) {
  struct Row {
    const char* trenn;
    const char* null;
    AccountKind kind;
    const char* want;
  } rows[] = {
      {"J", "J", AccountKind::expense, "ER000012"},
      {"J", "J", AccountKind::asset, "ER000012"},
      {"J", "N", AccountKind::expense, "ER12"},
      {"J", "J", AccountKind::income, "AR123456"},  // longer than the fill: cut to 8
      {"J", "J", AccountKind::money, "GVX00000"},
      {"N", "J", AccountKind::income, "00000007"},
      {"N", "N", AccountKind::money, "7"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DocumentNumber(Numbering(r.trenn, r.null), r.kind), r.want)
        << r.trenn << r.null << static_cast<char>(r.kind);
  }
}

TEST(Counters, AbandonedBookingLeavesNoGapAndSavedKeepsOnlyItsOwn) {
  struct Row {
    const char* trenn;
    AccountKind kind;
    int64_t abel, ebel, gbel, allgemein;  // after a saved booking of `kind`
  } rows[] = {
      {"J", AccountKind::expense, 13, 1234567, 3, 7}, {"J", AccountKind::asset, 13, 1234567, 3, 7},
      {"J", AccountKind::income, 12, 1234568, 3, 7},  {"J", AccountKind::money, 12, 1234567, 4, 7},
      {"N", AccountKind::expense, 12, 1234567, 3, 8},
  };
  for (const Row& r : rows) {
    app::YearNumbering n = Numbering(r.trenn, "J");
    const app::YearNumbering before = n;
    RaiseCounters(n);
    LowerCounters(n);
    EXPECT_EQ(n.abel_nr, before.abel_nr);
    EXPECT_EQ(n.allgemein, before.allgemein);
    RaiseCounters(n);
    KeepOwnCounter(n, r.kind);
    EXPECT_EQ(n.abel_nr, r.abel) << r.trenn << static_cast<char>(r.kind);
    EXPECT_EQ(n.ebel_nr, r.ebel) << r.trenn << static_cast<char>(r.kind);
    EXPECT_EQ(n.gbel_nr, r.gbel) << r.trenn << static_cast<char>(r.kind);
    EXPECT_EQ(n.allgemein, r.allgemein) << r.trenn << static_cast<char>(r.kind);
  }
}

TEST(Counters, ManualNumberingNeverMovesThem) {
  app::YearNumbering n = Numbering("J", "J");
  n.automatik = "N";
  RaiseCounters(n);
  KeepOwnCounter(n, AccountKind::income);
  EXPECT_EQ(n.abel_nr, 12);
  EXPECT_EQ(n.ebel_nr, 1234567);
}

class NumberingFile : public testing::YearTest {};

TEST_F(NumberingFile, SavedCountersAndDateReadBack) {
  session_.Select(session_.FreeArea());
  Result<data::WorkArea*> a = session_.Use(YearFile("NUMMER.DBF"));
  ASSERT_TRUE(a.ok());
  app::YearNumbering n;
  ASSERT_TRUE(LoadNumbering(**a, n).ok());
  EXPECT_EQ(n.automatik, "J");
  EXPECT_EQ(n.abel, "ER");
  EXPECT_EQ(n.kassenkto, "1000");
  n.trenn = "J";
  n.abel_nr = 41;
  n.ebel_nr = 42;
  n.gbel_nr = 43;
  n.allgemein = 99;  // not written with separate numbering
  n.mmerk_dat = Date::Ymd(2026, 4, 30);
  ASSERT_TRUE(SaveNumbering(**a, n).ok());
  app::YearNumbering back;
  ASSERT_TRUE(LoadNumbering(**a, back).ok());
  EXPECT_EQ(back.abel_nr, 41);
  EXPECT_EQ(back.ebel_nr, 42);
  EXPECT_EQ(back.gbel_nr, 43);
  EXPECT_EQ(back.allgemein, 1);
  EXPECT_EQ(back.mmerk_dat, Date::Ymd(2026, 4, 30));
}

}  // namespace
}  // namespace vx::booking
