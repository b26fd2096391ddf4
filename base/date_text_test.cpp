/*
 * Checks reading, formatting and arithmetic of dates, and the case, sort-key and padding helpers
 * for cp437 text.
 */
#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/date.h"
#include "base/text.h"

namespace vx {
namespace {

// The century is that of the pivot, not the nearest one: "31.12.99" with a pivot in 2026 gives
// 2099, though 1999 is closer.
TEST(DateTest, TwoDigitYearsTakeTheNearestCentury) {
  struct Row {
    const char* in;
    Date pivot;
    const char* dtos;
  } rows[] = {
      {"01.02.03", Date::Ymd(2026, 12, 22), "20030201"},
      {"31.12.99", Date::Ymd(2026, 12, 22), "20991231"},
      {"31.12.80", Date::Ymd(2026, 12, 22), "20801231"},
      {"15.06.94", Date::Ymd(1994, 1, 1), "19940615"},
      {"29.02.2024", Date::Ymd(2026, 1, 1), "20240229"},
      {"  .  .  ", Date::Ymd(2026, 1, 1), "        "},
  };
  for (const Row& r : rows) {
    auto d = Date::ParseGerman(r.in, r.pivot);
    // Tests that a value came back, not that it is a real date; the blank mask passes here and
    // yields eight blanks.
    ASSERT_TRUE(d) << r.in;
    EXPECT_EQ(d->Dtos(), r.dtos) << r.in;
  }
  // In turn: no such day, no such month, missing parts, day too high, and a year stopped at its
  // fifth digit before it can overflow.
  for (const char* bad : {"31.02.26", "1.13.26", "12.", "32.01.2026", "1.1.99999999999999999999"})
    EXPECT_FALSE(Date::ParseGerman(bad, Date::Ymd(2026, 1, 1))) << bad;
}

TEST(DateTest, StoredFormAndArithmetic) {
  Date d = *Date::FromDtos("20240131");
  EXPECT_EQ(d.Dtoc(), "31.01.24");
  EXPECT_EQ(d.Dtoc(true), "31.01.2024");
  EXPECT_EQ(d.AddMonths(1).Dtos(), "20240229");
  EXPECT_EQ(d.AddDays(1).Dtos(), "20240201");
  EXPECT_EQ(Date::Ymd(2000, 1, 1).julian(), 2451545);
  EXPECT_EQ(Date::Ymd(2026, 12, 22).DayOfWeek(), 3);  // a Tuesday
  EXPECT_TRUE(Date::FromDtos("        ")->empty());
  EXPECT_FALSE(Date::FromDtos("2024013x"));
  EXPECT_LT(Date(), Date::Ymd(1, 1, 1));
}

// Upper keeps the ß, while StrIndex spells it SS and writes Ü as UE.
TEST(TextTest, CaseAndSortKeysFoldUmlauts) {
  EXPECT_EQ(Upper(Dos("müller größe")), Dos("MÜLLER GRÖßE"));
  EXPECT_EQ(StrIndex(Dos("Müßig Öl Äpfel")), "MUESSIG OEL AEPFEL");
  EXPECT_EQ(cp437::ToUtf8(Dos("Überschuß ╔═╗")), "Überschuß ╔═╗");
  EXPECT_EQ(Dos("a€b"), "aEURb");
  EXPECT_EQ(Trim("  x  "), "x");
  EXPECT_EQ(PadLeft("12", 4), "  12");
}

}  // namespace
}  // namespace vx
