// The printed account sheets of the demo year, as exact byte streams, and
// the paths of the range dialog.
#include <gtest/gtest.h>

#include "base/text.h"
#include "booking/journal.h"
#include "reports/ui/account_sheet.h"
#include "reports/ui/reports_test_support.h"
#include "screen/keys.h"

namespace vx::reports::ui {
namespace {

class AccountSheetTest : public testing::DemoYearTest {
 protected:
  void ExpectPrinted(const std::string& name) {
    EXPECT_TRUE(vx::testing::MatchesGolden(name + ".prn.txt", Printed()));
    printed_.clear();
  }
  // The keys of a range entry: both numbers typed over the defaults, Return.
  static screen::KeySeq RangeKeys(const std::string& von, const std::string& bis) {
    screen::KeySeq keys;
    for (char ch : PadRight(von, 6)) keys.push_back(ch);
    keys.push_back(screen::K_ENTER);
    for (char ch : PadRight(bis, 6)) keys.push_back(ch);
    keys.push_back(screen::K_ENTER);
    return keys;
  }
  void Call(const char* procedure, const expr::Value& arg, const screen::KeySeq& keys) {
    Run(keys, [&] { registry_.Call(procedure, std::span(&arg, 1), session_.scope()); });
  }
  std::vector<rules::ChartAccount> ChartNow() { return *ReadChart(*chart_); }
  std::string TaxAccount() {
    for (const rules::ChartAccount& a : ChartNow()) {
      if (a.recno == 1) return std::string(Trim(a.kontonr));
    }
    return "";
  }
  const expr::Value march_ = expr::Value::FromDate(Date::Ymd(2026, 3, 1));
};

TEST_F(AccountSheetTest, PrintedSheetsOfTheDemoYear) {
  struct Case {
    const char* name;
    const char* procedure;
    expr::Value arg;
    std::string von, bis;
    int s_laenge;
  } cases[] = {
      {"kontoblatt_8400_month_03", "ktod_journal", march_, "8400", "8400", 60},
      {"kontoblatt_1000_quarter_1", "pkto_journal", expr::Value::Int(1), "1000", "1000", 20},
      {"kontoblatt_1200_year", "pkto_journal", expr::Value::Int(5), "1200", "1200", 30},
      {"kontoblatt_steuer_quarter_1", "pkto_journal", expr::Value::Int(1), TaxAccount(),
       TaxAccount(), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_.s_laenge = c.s_laenge;
    Call(c.procedure, c.arg, RangeKeys(c.von, c.bis));
    ExpectPrinted(c.name);
  }
}

TEST_F(AccountSheetTest, StartAccountNotInTheChartPrintsNothing) {
  screen::KeySeq keys = RangeKeys("7777", "9999");
  keys.push_back('x');  // the key the message waits for
  Call("ktod_journal", march_, keys);
  EXPECT_TRUE(printed_.empty());
  EXPECT_NE(Screen().find("Dieses Konto ist nicht vorhanden - beliebige Taste"),
            std::string::npos);
}

TEST_F(AccountSheetTest, RangesPrintOneSheetPerAccountWithBookings) {
  auto sheets = [this] {
    std::vector<std::string> heads;
    for (size_t at = printed_.find("Konto:  "); at != std::string::npos;
         at = printed_.find("Konto:  ", at + 1)) {
      heads.push_back(printed_.substr(at + 8, 4));
    }
    printed_.clear();
    return heads;
  };
  g_.s_laenge = 60;
  // An end below the start: the start account alone.
  Call("ktod_journal", march_, RangeKeys("8400", "1000"));
  EXPECT_EQ(sheets(), std::vector<std::string>{"8400"});
  // A range: a sheet for each account with bookings of the month, the
  // others named in the window row of accounts without bookings.
  Call("ktod_journal", march_, RangeKeys("1000", "1200"));
  std::vector<std::string> heads = sheets();
  EXPECT_EQ(heads, (std::vector<std::string>{"1000", "1200"}));
  for (const rules::ChartAccount& a : ChartNow()) {
    const double n = rules::NumericValue(a.kontonr);
    if (n > 1000 && n < 1200) {
      EXPECT_NE(s_.grid().RowText(16).find("Keine Buchungen gefunden:"), std::string::npos);
    }
  }
}

TEST_F(AccountSheetTest, AssetAccountEndsWithItsOpeningAndNewBalance) {
  g_.s_laenge = 60;
  Result<data::WorkArea*> j = booking::OpenJournal(session_, dirs_, false);
  ASSERT_TRUE(j.ok());
  for (const rules::ChartAccount& acc : ChartNow()) {
    if (Trim(acc.kontonr) != "8400") continue;
    // The income account taken as an asset account with an opening balance.
    SheetAccount a{acc.kontonr, acc.konto, 'V', false, *Money::Parse("1000.005"), {}};
    JournalCursor cur(**j);
    ASSERT_TRUE(cur.Seek(MonthKey(2026, 3)).ok());
    ASSERT_TRUE(PrintAccountSheet(print_, cur, rules::Period::Month(3), "M\x84rz 2026", a));
  }
  const std::string dashes = std::string(14, ' ') + "----" + std::string(14, ' ') + "----";
  // Net of March 2126.45 (as the month's sheet of 8400 shows) and the
  // opening balance rounded to 1000.01.
  EXPECT_NE(printed_.find("+ Anfangsbestand" + std::string(46, ' ') + "      1000.01" + dashes),
            std::string::npos);
  EXPECT_NE(printed_.find("Neuer Kontostand" + std::string(46, ' ') + "      3126.46" + dashes),
            std::string::npos);
  session_.Close((*j)->number());
}

}  // namespace
}  // namespace vx::reports::ui
