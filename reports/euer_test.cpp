/*
 * Checks which lines of the Anlage EÜR the accounts of a small chart feed, what those lines add up
 * to, and which year's form is loaded. The fixture holds the chart in memory and a temporary
 * directory for the stored assignment, so a later call of Assignment() builds on what earlier
 * calls and SetAssignment left there. The first test depends on that order: defaults, then the
 * user's changes, then a new account.
 */
#include "reports/euer.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "data/fs.h"
#include "tests/support/temp_dir.h"

namespace vx::reports {
namespace {

std::string Forms() { return (testing::SourceDir() / "templates" / "forms").string(); }

// The whole amount sits in one element of saldo and the others keep their default, so the year's
// sum is the amount itself.
rules::ChartAccount Account(uint32_t recno, const char* nr, char art, int64_t amount) {
  rules::ChartAccount a;
  a.recno = recno;
  a.kontonr = nr;
  a.art = art;
  a.balances.saldo[2] = Money::FromInt(amount);
  return a;
}

class EuerTest : public ::testing::Test {
 protected:
  EuerTest() : dirs_(data::DefaultFileSystem(), tmp_.path().string()) {}
  std::map<std::string, std::string> Assignment() {
    Result<std::vector<rules::AccountRange>> defaults =
        LoadDefaults(data::DefaultFileSystem(), Forms());
    EXPECT_TRUE(defaults.ok());
    Result<std::map<std::string, std::string>> a =
        YearAssignment(session_, dirs_, chart_, *defaults);
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return a.ok() ? *a : std::map<std::string, std::string>{};
  }

  // Must stay above dirs_, whose initialiser takes this path: members are built in the order of
  // their declaration.
  testing::TempDir tmp_;
  data::Session session_;
  data::Dirs dirs_;
  std::vector<rules::ChartAccount> chart_ = {
      Account(1, "161", 'A', 190), Account(2, "171", 'E', 380), Account(3, "480", 'A', 0),
      Account(4, "1000", 'G', 0),  Account(5, "8400", 'E', 2000), Account(6, "4210", 'A', 1000),
      Account(7, "2700", 'E', 10),
  };
};

TEST_F(EuerTest, TheYearsAssignmentStartsFromTheDefaultsAndKeepsTheUsersChoice) {
  std::map<std::string, std::string> a = Assignment();
  EXPECT_EQ(a["8400"], "20.112");
  EXPECT_EQ(a["4210"], "25.150");
  EXPECT_EQ(a["480"], "25.130");
  EXPECT_EQ(a.count("2700"), 0u);  // no default: the user decides
  EXPECT_EQ(a.count("1000"), 0u);  // a money account feeds no line
  EXPECT_TRUE(data::DefaultFileSystem().Exists((tmp_.path() / "EUERZUO.DBF").string()));

  Result<rules::FormTable> form = LoadForm(data::DefaultFileSystem(), Forms(), 2026);
  ASSERT_TRUE(form.ok());
  ASSERT_TRUE(SetAssignment(session_, dirs_, "2700", "20.112", *form).ok());
  ASSERT_TRUE(SetAssignment(session_, dirs_, "4210", "25.152", *form).ok());
  // A Kennzahl the form lacks is refused; the later check on 4210 shows that the line stored
  // before it survives.
  Status bad = SetAssignment(session_, dirs_, "4210", "25.999", *form);
  EXPECT_EQ(bad.code(), Code::invalid);
  chart_.push_back(Account(8, "4920", 'A', 50));  // a new account of the chart
  a = Assignment();
  EXPECT_EQ(a["2700"], "20.112");
  EXPECT_EQ(a["4210"], "25.152");  // the user's line, not the default
  EXPECT_EQ(a["4920"], "25.280");

  EuerFigures f = ComputeEuer(*form, chart_, a);
  EXPECT_TRUE(f.inputs.unassigned.empty());
  // 2000 of account 8400 plus 10 of 2700, which counts only because the user assigned it.
  EXPECT_EQ(f.values.kz["20.112"], Money::FromInt(2010));
  EXPECT_EQ(f.values.kz["20.140"], Money::FromInt(380));
  EXPECT_EQ(f.values.kz["25.185"], Money::FromInt(190));
  EXPECT_EQ(f.values.kz["20.159"], Money::FromInt(2390));
  // 190 + 1000 + 50 from accounts 161, 4210 and 4920, while 480 adds 0; the surplus below is 2390
  // - 1240 = 1150.
  EXPECT_EQ(f.values.kz["25.199"], Money::FromInt(1240));
  EXPECT_EQ(f.values.kz["25.219"], Money::FromInt(1150));
}

TEST_F(EuerTest, AYearWithoutItsOwnFormTakesTheNewestEarlierOne) {
  Result<rules::FormTable> f2027 = LoadForm(data::DefaultFileSystem(), Forms(), 2027);
  ASSERT_TRUE(f2027.ok());
  EXPECT_EQ(f2027->year, 2026);
  EXPECT_EQ(LoadForm(data::DefaultFileSystem(), Forms(), 2024)->year, 2024);
  // Later forms do not help here, as the search only goes back in time.
  Result<rules::FormTable> old = LoadForm(data::DefaultFileSystem(), Forms(), 2005);
  EXPECT_EQ(old.status().code(), Code::not_found);
  EXPECT_NE(cp437::ToUtf8(old.status().message()).find("keinen Vordruck"), std::string::npos);
}

}  // namespace
}  // namespace vx::reports
