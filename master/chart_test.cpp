/*
 * Exercises the chart functions on files on disk: for each test the fixture installs the templates
 * into a temporary program directory and sets up one session and one Dirs for it. Its helpers open
 * a chart, append accounts and list the numbers in record order. The first tests create, copy and
 * delete charts and look at the files and records left behind. The later ones keep a chart open
 * and run the account lookups, the asset sale check and the booked mark check on it.
 */
#include "master/chart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/text.h"
#include "data/files.h"
#include "data/installer.h"
#include "master/account.h"
#include "tests/support/temp_dir.h"

namespace vx::master {
namespace {

namespace fs = std::filesystem;

class ChartStoreTest : public ::testing::Test {
 protected:
  // Installed() runs while dirs_ is being initialized and uses dir_ and prog_, so those two must
  // stay declared before dirs_. Moved below it, they would be used before their construction.
  ChartStoreTest() : dirs_(data::DefaultFileSystem(), Installed()) {
    session_.set_hide_deleted(true);
  }
  std::string Installed() {
    prog_ = dir_.path() / "prog";
    Status st = data::Install(data::DefaultFileSystem(), prog_.string(),
                              (testing::SourceDir() / "templates").string());
    EXPECT_TRUE(st.ok()) << st.ToString();
    return prog_.string();
  }
  // The area stays open under the alias T, and closing it is up to the caller.
  data::WorkArea& Open(std::string_view name) {
    Result<data::WorkArea*> a = OpenChart(session_, dirs_, name, "T");
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    return **a;
  }
  // The numbers of the chart's records in record order, deleted ones too.
  std::vector<std::string> Numbers(std::string_view name) {
    data::WorkArea& a = Open(name);
    // Deleted records are shown for this walk only; they get a "*" in front, so an account copied
    // as deleted would show up as "*0100" instead of being missed. Hiding is switched on again
    // before returning because the session is shared by the whole test.
    session_.set_hide_deleted(false);
    EXPECT_TRUE(a.SetOrder(0).ok());
    std::vector<std::string> out;
    EXPECT_TRUE(a.GoTop().ok());
    while (!a.Eof()) {
      out.push_back((a.Deleted() ? "*" : "") + std::string(Trim(a.Raw("KONTONR"))));
      if (!a.Skip(1).ok()) break;
    }
    session_.set_hide_deleted(true);
    session_.Close(a.number());
    return out;
  }
  // Leaves the record pointer on the new record, so a Delete right after the call hits the account
  // just added.
  void AddAccount(data::WorkArea& a, const char* nr, const char* name, const char* art) {
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.PutRaw("KONTONR", nr).ok());
    ASSERT_TRUE(a.PutRaw("KONTO", name).ok());
    ASSERT_TRUE(a.PutRaw("ART", art).ok());
    ASSERT_TRUE(a.PutRaw("NEGATIV", "N").ok());
    ASSERT_TRUE(a.Flush().ok());
  }

  testing::TempDir dir_;
  fs::path prog_;
  data::Dirs dirs_;
  data::Session session_;
};

TEST_F(ChartStoreTest, NewChartHoldsBuiltInAccountsAndItsIndexes) {
  ASSERT_TRUE(CreateChart(session_, dirs_, "SKR_03").ok());
  EXPECT_EQ(Numbers("SKR_03"), (std::vector<std::string>{"161", "171", "480"}));
  // The index names are the first six characters of the chart name and a two-digit number, so
  // SKR_03 gives SKR_0301 to SKR_0304.
  for (const char* f : {"SKR_0301.NTX", "SKR_0302.NTX", "SKR_0303.NTX", "SKR_0304.NTX"})
    EXPECT_TRUE(fs::exists(prog_ / f)) << f;
  EXPECT_EQ(CreateChart(session_, dirs_, "SKR_03").code(), Code::exists);
  EXPECT_EQ(CreateChart(session_, dirs_, "../X").code(), Code::invalid);
}

TEST_F(ChartStoreTest, NamesThatAreNoAliasAreCreatedAndCopied) {
  ASSERT_TRUE(CreateChart(session_, dirs_, "SKR-04").ok());
  EXPECT_EQ(Numbers("SKR-04"), (std::vector<std::string>{"161", "171", "480"}));
  ASSERT_TRUE(CopyChart(session_, dirs_, "DATEV-03", "KOPIE-1").ok());
  // Comparing the two lists checks the numbers and their record order together.
  EXPECT_EQ(Numbers("KOPIE-1"), Numbers("DATEV-03"));
}

TEST_F(ChartStoreTest, AFailedCreationOrCopyLeavesNoFileBehind) {
  // An index file that cannot be written: a directory stands in its place.
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy);
    // The inner directory keeps NEUKR02.NTX from being removed as an empty directory, so the
    // obstacle stays in place during the clean-up as well.
    fs::create_directories(prog_ / "NEUKR02.NTX" / "x");
    Status st = copy ? CopyChart(session_, dirs_, "DATEV-03", "NEUKR")
                     : CreateChart(session_, dirs_, "NEUKR");
    EXPECT_FALSE(st.ok());
    // NEUKR02.NTX is left out of the list because the directory of that name is expected to
    // survive. Files made before the failing index must be gone as well as those after it.
    for (const char* f : {"NEUKR.DBF", "NEUKR01.NTX", "NEUKR03.NTX", "NEUKR04.NTX"})
      EXPECT_FALSE(fs::exists(prog_ / f)) << f;
    EXPECT_TRUE(fs::exists(prog_ / "NEUKR02.NTX" / "x"));  // not the program's: left alone
    fs::remove_all(prog_ / "NEUKR02.NTX");
    // With the obstacle gone the same name must work; a chart file left over from the failed
    // attempt would give exists here.
    EXPECT_TRUE(CreateChart(session_, dirs_, "NEUKR").ok());
    // Clears the chart so that the second pass, which copies, starts without NEUKR.
    ASSERT_TRUE(DeleteChartFiles(dirs_, "NEUKR").ok());
  }
}

TEST_F(ChartStoreTest, CopyKeepsRecordOrderAndLeavesDeletedAccountsOut) {
  ASSERT_TRUE(CreateChart(session_, dirs_, "A").ok());
  data::WorkArea& a = Open("A");
  AddAccount(a, "9000", "Zuletzt", "E");
  AddAccount(a, "0100", "Weg", "A");
  ASSERT_TRUE(a.Delete().ok());
  AddAccount(a, "0050", "Vorn", "G");
  session_.Close(a.number());
  ASSERT_TRUE(CopyChart(session_, dirs_, "A", "B").ok());
  // 9000 stands before 0050 because record order counts; a copy made in number order would swap
  // them. The deleted 0100 is missing altogether, not carried over as "*0100".
  EXPECT_EQ(Numbers("B"), (std::vector<std::string>{"161", "171", "480", "9000", "0050"}));
  // The lambda closes B before the counts are looked at; they are returned by value and do not
  // need the area.
  Result<KindCounts> k = [&] {
    data::WorkArea& b = Open("B");
    Result<KindCounts> r = CountKinds(b);
    session_.Close(b.number());
    return r;
  }();
  ASSERT_TRUE(k.ok());
  // 0050 is the one G; 171 and 9000 are E; 161 and 480 are A, which makes 1 + 2 + 2 = 5.
  EXPECT_EQ(k->geld, 1);
  EXPECT_EQ(k->einnahme, 2);
  EXPECT_EQ(k->ausgabe, 2);
  EXPECT_EQ(k->Total(), 5);
}

TEST_F(ChartStoreTest, DeletingRemovesChartAndIndexesOnly) {
  ASSERT_TRUE(CreateChart(session_, dirs_, "WEG").ok());
  fs::create_directories(prog_ / "01" / "2026");
  // A year copy has the same file name as the chart but lies in a client's year directory, so
  // deleting by name must stay within the program directory itself.
  fs::copy_file(prog_ / "WEG.DBF", prog_ / "01" / "2026" / "WEG.DBF");
  ASSERT_TRUE(DeleteChartFiles(dirs_, "WEG").ok());
  for (const char* f : {"WEG.DBF", "WEG01.NTX", "WEG02.NTX", "WEG03.NTX", "WEG04.NTX"})
    EXPECT_FALSE(fs::exists(prog_ / f)) << f;
  EXPECT_TRUE(fs::exists(prog_ / "01" / "2026" / "WEG.DBF"));
  EXPECT_TRUE(fs::exists(prog_ / "DATEV-03.DBF"));
}

TEST_F(ChartStoreTest, AccountNumbersCompareWhole) {
  ASSERT_TRUE(CreateChart(session_, dirs_, "N").ok());
  data::WorkArea& a = Open("N");
  // The built-in accounts fill records 1 to 3, so 1610 becomes record 4, the number used below.
  AddAccount(a, "1610", "Lang", "A");
  const uint32_t none = 0;
  struct Row {
    const char* nr;
    bool taken;
  } rows[] = {
      // An empty number is the field check's refusal; the lookup only
      // finds the accounts there are.
      {"161", true}, {"1610", true}, {"16", false}, {"16100", false}, {"", false}, {"480 ", true}};
  // "16" begins both 161 and 1610 and must still count as free, while the trailing blank of "480 "
  // makes no difference.
  for (const Row& r : rows) EXPECT_EQ(*NumberTaken(a, r.nr, none), r.taken) << r.nr;
  // The record being edited does not count against itself.
  ASSERT_TRUE(a.Goto(4).ok());
  EXPECT_FALSE(*NumberTaken(a, "1610", 4));
  // Names are compared without regard to case but in full: "vorsteuer" finds "Vorsteuer",
  // "Vorsteuer 2" does not.
  EXPECT_TRUE(*NameTaken(a, "vorsteuer", none));
  EXPECT_FALSE(*NameTaken(a, "Vorsteuer 2", none));
  EXPECT_FALSE(*NameTaken(a, "Lang", 4));
  // The lookups move through the chart but must put the pointer back on record 4.
  EXPECT_EQ(a.RecNo(), 4u);
  // With 161 renumbered only 1610 is left: 161 is free.
  ASSERT_TRUE(a.Goto(1).ok());
  ASSERT_TRUE(a.PutRaw("KONTONR", "1576").ok());
  ASSERT_TRUE(a.Commit().ok());
  EXPECT_FALSE(*NumberTaken(a, "161", none));
  EXPECT_TRUE(*NumberTaken(a, "1610", none));
  ASSERT_TRUE(a.Goto(2).ok());
  // Unlike the lookups, a successful SeekAccount moves the pointer, here from record 2 to 4. The
  // failed one after it leaves the pointer on 4.
  EXPECT_TRUE(*SeekAccount(a, "1610"));
  EXPECT_EQ(a.RecNo(), 4u);
  EXPECT_FALSE(*SeekAccount(a, "16"));
  EXPECT_EQ(a.RecNo(), 4u);
}

TEST_F(ChartStoreTest, AssetSaleAccountsMustHaveTheirKinds) {
  // Each refused row breaks one condition: 9999 does not exist, 8400 exists but is no expense
  // account, and 4210 exists but is no money account. An empty number counts as missing.
  data::WorkArea& a = Open("DATEV-03");
  struct Row {
    const char* anlage;
    const char* verrech;
    rules::AssetSaleCheck want;
  } rows[] = {
      {"4800", "1000", rules::AssetSaleCheck::ok},
      {"9999", "1000", rules::AssetSaleCheck::expense_missing},
      {"", "1000", rules::AssetSaleCheck::expense_missing},
      {"8400", "1000", rules::AssetSaleCheck::not_expense},
      {"4800", "9999", rules::AssetSaleCheck::clearing_missing},
      {"4800", "4210", rules::AssetSaleCheck::not_money},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(*CheckAssetSaleAccounts(a, r.anlage, r.verrech), r.want)
        << r.anlage << " " << r.verrech;
  }
}

TEST_F(ChartStoreTest, StaleBookedMarkIsCleared) {
  data::WorkArea& a = Open("DATEV-03");
  ASSERT_TRUE(*SeekAccount(a, "4210"));
  // The mark alone does not make an account booked: with 3 in AB5 the check says true, and with
  // the amount back at zero it says false and blanks GEBUCHT in the record.
  ASSERT_TRUE(a.PutRaw("GEBUCHT", "*").ok());
  ASSERT_TRUE(a.Put("AB5", expr::Value::Number(Money::FromInt(3), 2)).ok());
  EXPECT_TRUE(*CheckBooked(a, rules::BookedFor::change));
  ASSERT_TRUE(a.Put("AB5", expr::Value::Number(Money(), 2)).ok());
  EXPECT_FALSE(*CheckBooked(a, rules::BookedFor::change));
  EXPECT_TRUE(IsBlank(a.Raw("GEBUCHT")));
}

}  // namespace
}  // namespace vx::master
