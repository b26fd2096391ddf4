/*
 * Checks the carry-over on two levels. The CarryRules tests feed the pure rule functions with
 * tables of values, mostly around their limits. The CarryOverTest fixture installs a program
 * directory in a temporary place, fills the tables of 2025 through its own session, runs CarryOver
 * into 2026 and reads the new files back as text. Its helpers close a table after each use, so
 * CarryOver, which opens its own session, finds the finished files.
 */
#include "master/carry_over.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/text.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "master/client_fields.h"
#include "master/year.h"
#include "tests/support/temp_dir.h"

namespace vx::master {
namespace {

namespace fs = std::filesystem;
using expr::Value;

// The parse result is dereferenced unchecked, so the text has to be a valid amount.
Money M(const char* text) { return *Money::Parse(text); }

TEST(CarryRules, OpenItemsGoOverWithTheirOpenRest) {
  struct Row {
    // Both spellings of zero stay behind, while one cent and a negative rest go over; the sign and
    // size of the rest do not matter.
    const char* teilsumme;
    bool carried;
  } rows[] = {{"0", false}, {"0.00", false}, {"250.00", true}, {"-30.50", true}, {"0.01", true}};
  for (const Row& r : rows) {
    std::optional<Money> got = CarriedOpenAmount(M(r.teilsumme));
    EXPECT_EQ(got.has_value(), r.carried) << r.teilsumme;
    if (got) {
      EXPECT_EQ(*got, M(r.teilsumme)) << r.teilsumme;
    }
  }
}

TEST(CarryRules, AssetsWithinHalfAUnitOfTheirResidualValueAreFullyDepreciated) {
  struct Row {
    // The rows sit on both sides of the limit: 0.50 and 1.50 are exactly half a unit from 1.00 and
    // count as fully depreciated, 0.49 and 1.51 are one cent further away and keep their 300. The
    // last row shows that the two flags are independent: an asset with 0 and 0 is fully
    // depreciated and yet not carried.
    const char *restwert, *rest_afa, *summe_afa;
    bool carried, full;
    const char* new_summe;
  } rows[] = {
      {"1.00", "1.00", "300", true, true, "0"},    {"1.00", "0.50", "300", true, true, "0"},
      {"1.00", "1.50", "300", true, true, "0"},    {"1.00", "0.49", "300", true, false, "300"},
      {"1.00", "1.51", "300", true, false, "300"}, {"900.00", "1.00", "300", true, false, "300"},
      {"0", "0", "800", false, true, "0"},
  };
  for (const Row& r : rows) {
    AssetCarry c = CarryAsset(M(r.restwert), M(r.rest_afa), M(r.summe_afa));
    EXPECT_EQ(c.carried, r.carried) << r.restwert << " " << r.rest_afa;
    EXPECT_EQ(c.fully_depreciated, r.full) << r.restwert << " " << r.rest_afa;
    EXPECT_EQ(c.summe_afa, M(r.new_summe)) << r.restwert << " " << r.rest_afa;
  }
}

TEST(CarryRules, OnlyMoneyAndAssetAccountsWithABalanceOpenTheYear) {
  struct Row {
    // Kinds G and V open the year with a nonzero balance, also a negative one; E, A and a blank
    // kind do not, even with money on them.
    const char* art;
    const char* eb;
    bool opens;
  } rows[] = {{"G", "100", true},  {"V", "5", true},    {"G", "0", false},  {"V", "0", false},
              {"E", "100", false}, {"A", "100", false}, {"G", "-20", true}, {" ", "3", false}};
  for (const Row& r : rows) {
    EXPECT_EQ(HasOpeningBalance(r.art, M(r.eb)), r.opens) << r.art << " " << r.eb;
  }
}

TEST(CarryRules, MonthStartsRollThroughTheBalanceAfterDecember) {
  std::array<Money, 12> saldo{};
  saldo[0] = M("10");
  // Sums in the first and last month alone show where each takes effect: the 10 appears from ab[1]
  // on, the -3 not before ab[12].
  saldo[11] = M("-3");
  std::array<Money, 13> ab = RollMonthStarts(M("100"), saldo);
  EXPECT_EQ(ab[0], M("100"));
  EXPECT_EQ(ab[1], M("110"));
  EXPECT_EQ(ab[11], M("110"));
  EXPECT_EQ(ab[12], M("107"));
  // Without month sums the first balance has to reach the end unchanged, which is the case
  // OpenAccount relies on.
  std::array<Money, 13> flat = RollMonthStarts(M("42"), {});
  for (Money m : flat) EXPECT_EQ(m, M("42"));
}

// A program directory with client 01 and the year 2025 made from the
// templates; the tests fill its tables.
class CarryOverTest : public ::testing::Test {
 protected:
  // The install has to come first, because the fresh year is made from the templates it puts into
  // the program directory.
  void SetUp() override {
    ASSERT_TRUE(
        data::Install(fs_, prog_.string(), (testing::SourceDir() / "templates").string()).ok());
    ASSERT_TRUE(CreateFreshYear(dirs_, "01", "2025", "DATEV-03").ok());
  }

  data::WorkArea& Use(const fs::path& path) {
    data::UseOptions use;
    use.alias = "T" + std::to_string(session_.FreeArea());
    // Nothing is opened since the alias was formed, so this second FreeArea call still yields the
    // number used in it.
    session_.Select(session_.FreeArea());
    Result<data::WorkArea*> a = session_.Use(path.string(), use);
    EXPECT_TRUE(a.ok()) << path << a.status().ToString();
    return **a;
  }
  // Opens, writes and closes in one go. Each call adds a record at the end, so the order of calls
  // in a test is the record order that CarryOver walks.
  void Append(const fs::path& table, const std::map<std::string, Value>& fields) {
    data::WorkArea& a = Use(table);
    ASSERT_TRUE(a.AppendBlank().ok());
    for (const auto& [name, v] : fields) Put(a, name, v);
    ASSERT_TRUE(session_.Close(a.number()).ok());
  }
  // Picks the account by its record number in the installed chart, so the numbers passed by the
  // tests depend on the order of the template's accounts.
  void SetAccount(int recno, const std::map<std::string, Value>& fields) {
    data::WorkArea& a = Use(old_ / "DATEV-03.DBF");
    ASSERT_TRUE(a.Goto(recno).ok());
    for (const auto& [name, v] : fields) Put(a, name, v);
    ASSERT_TRUE(session_.Close(a.number()).ok());
  }
  // The records of a table as field -> trimmed text, via `read`.
  std::vector<std::map<std::string, std::string>> Rows(const fs::path& table,
                                                       std::vector<std::string> names) {
    // The table is opened without an index, so the rows come in record order and row i is record i
    // + 1.
    std::vector<std::map<std::string, std::string>> rows;
    data::WorkArea& a = Use(table);
    EXPECT_TRUE(a.GoTop().ok());
    for (; !a.Eof(); a.Skip(1)) {
      std::map<std::string, std::string> row;
      for (const std::string& n : names) {
        Value v = Field(a, n);
        // Numbers get two decimals, dates become YYYYMMDD and text loses its blanks. An unset
        // number therefore reads as 0.00 and an unset text as an empty string, which is how the
        // tests recognise fields left blank.
        row[n] = v.is_numeric() ? v.number().ToString(2)
                 : v.is_date()  ? v.date().Dtos()
                                : std::string(Trim(v.str()));
      }
      rows.push_back(row);
    }
    EXPECT_TRUE(session_.Close(a.number()).ok());
    return rows;
  }

  // The order of these members matters: the paths are built from tmp_, and dirs_ and session_ take
  // fs_, so each has to follow what it uses.
  testing::TempDir tmp_;
  data::PosixFileSystem fs_;
  fs::path prog_ = tmp_ / "prog";
  fs::path old_ = prog_ / "01" / "2025";
  // Just a path at first; the directory comes into being when CarryOver runs.
  fs::path new_ = prog_ / "01" / "2026";
  data::Dirs dirs_{fs_, prog_.string()};
  data::Session session_{fs_};
};

Value N(const char* m) { return Value::Number(M(m), 2); }
Value C(const char* s) { return Value::Char(s); }

TEST_F(CarryOverTest, OpenItemsAssetsMacrosAndBalancesGoOver) {
  // OFFEN differs from TEILSUMME so that the two cannot be mixed up unnoticed, and TEIL is set
  // because it is a field that must not go over.
  Append(old_ / "OFFPOST.DBF", {{"KONTONR", C("8400")},
                                {"BELEG", C("R1")},
                                {"BETRAG", N("1000")},
                                {"TEILSUMME", N("400")},
                                {"OFFEN", N("7")},
                                {"SATZNUMMER", N("1")},
                                {"STAT", C("SR")},
                                {"SUREC_NR", C("000123")},
                                {"TEIL", C("*")}});
  // A part-payment record: it shares SATZNUMMER 1 with the item above and stays behind because its
  // TEILSUMME is 0.
  Append(old_ / "OFFPOST.DBF", {{"KONTONR", C("Teilz.")},
                                {"BETRAG", N("600")},
                                {"TEILSUMME", N("0")},
                                {"SATZNUMMER", N("1")}});
  Append(old_ / "OFFPOST.DBF", {{"KONTONR", C("4900")},
                                {"BELEG", C("R2")},
                                {"BETRAG", N("80")},
                                {"TEILSUMME", N("0")},
                                {"SATZNUMMER", N("2")}});
  // RESTWERT and REST_AFA differ by exactly 0.50, so this asset arrives as fully depreciated and
  // loses its SUMME_AFA of 300.
  Append(old_ / "ANLAGEN.DBF", {{"BUCH_NR", N("1")},
                                {"TEXT", C("Pkw")},
                                {"RESTWERT", N("1.00")},
                                {"REST_AFA", N("0.50")},
                                {"SUMME_AFA", N("300")},
                                {"GEBUCHT", C("*")},
                                {"SONDER_AB3", N("9")}});
  // No book value is left, so this record is dropped and the one after it moves up from number 3
  // to 2.
  Append(old_ / "ANLAGEN.DBF",
         {{"BUCH_NR", N("2")}, {"TEXT", C("Regal")}, {"RESTWERT", N("0")}, {"GEBUCHT", C("*")}});
  // Far from its residual value, so it keeps its 300 and has its GEBUCHT mark taken away.
  Append(old_ / "ANLAGEN.DBF", {{"BUCH_NR", N("3")},
                                {"TEXT", C("PC")},
                                {"RESTWERT", N("900")},
                                {"REST_AFA", N("1")},
                                {"SUMME_AFA", N("300")},
                                {"GEBUCHT", C("*")},
                                {"SONDER_AB4", N("5")}});
  Append(old_ / "MAKRO.DBF", {{"TEXT", C("Miete")}, {"BETRAG", N("500")}});
  // The month sum is set to show that it does not reach the new year, where SALDO3 has to be 0.00.
  SetAccount(4, {{"EB", N("250.00")}, {"SALDO3", N("10")}});  // 1000 Kasse
  SetAccount(5, {{"EB", N("0")}});                            // 1200 Bank
  SetAccount(10, {{"EB", N("1200.00")}});                     // 0027 EDV-Software
  // An income account with an end balance, which must neither open the new year nor get a booking.
  SetAccount(17, {{"EB", N("5000.00")}});                     // 8400 income

  // Collects the steps as they are reported, so a missing, repeated or reordered one fails the
  // comparison below.
  std::vector<CarryStep> steps;
  Status s = CarryOver(dirs_, "01", 2026, "DATEV-03", [&](CarryStep st) { steps.push_back(st); });
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(steps, (std::vector<CarryStep>{CarryStep::open_items, CarryStep::assets,
                                           CarryStep::balances}));

  auto items = Rows(new_ / "OFFPOST.DBF", {"KONTONR", "BETRAG", "TEILSUMME", "SATZNUMMER", "OFFEN",
                                           "STAT", "SUREC_NR", "TEIL"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["KONTONR"], "8400");
  // The open 400 replaces the original 1000.
  EXPECT_EQ(items[0]["BETRAG"], "400.00");
  EXPECT_EQ(items[0]["TEILSUMME"], "400.00");
  EXPECT_EQ(items[0]["SATZNUMMER"], "1.00");
  EXPECT_EQ(items[0]["OFFEN"], "7.00");
  EXPECT_EQ(items[0]["STAT"], "SR");
  EXPECT_EQ(items[0]["SUREC_NR"], "000123");
  EXPECT_EQ(items[0]["TEIL"], "");

  auto assets = Rows(new_ / "ANLAGEN.DBF", {"BUCH_NR", "TEXT", "DATUM", "LOESCHEN", "GEBUCHT",
                                            "SUMME_AFA", "RESTWERT", "SONDER_AB3", "SONDER_AB4"});
  // Two of three assets are left, and index 1 is now the old third one.
  ASSERT_EQ(assets.size(), 2u);
  EXPECT_EQ(assets[0]["TEXT"], "Pkw");
  EXPECT_EQ(assets[0]["GEBUCHT"], "*");
  EXPECT_EQ(assets[0]["SUMME_AFA"], "0.00");
  EXPECT_EQ(assets[0]["SONDER_AB3"], "0.00");
  EXPECT_EQ(assets[1]["TEXT"], "PC");
  EXPECT_EQ(assets[1]["BUCH_NR"], "2.00");
  EXPECT_EQ(assets[1]["DATUM"], "20260101");
  EXPECT_EQ(assets[1]["LOESCHEN"], "1.00");
  // The old mark was set, so a blank here proves that CarryAssets writes the field afresh.
  EXPECT_EQ(assets[1]["GEBUCHT"], "");
  EXPECT_EQ(assets[1]["SUMME_AFA"], "300.00");
  EXPECT_EQ(assets[1]["RESTWERT"], "900.00");
  EXPECT_EQ(assets[1]["SONDER_AB4"], "0.00");

  // The macro file is copied whole, and the one record added above is its entire content.
  EXPECT_EQ(Rows(new_ / "MAKRO.DBF", {"TEXT"}).size(), 1u);

  auto chart = Rows(new_ / "DATEV-03.DBF", {"KONTONR", "ART", "EB", "AB1", "AB12", "AB13", "SALDO3",
                                            "BEST_NR", "AB", "GEBUCHT"});
  ASSERT_EQ(chart.size(), Rows(old_ / "DATEV-03.DBF", {"KONTONR"}).size());
  EXPECT_EQ(chart[0]["KONTONR"], "161");
  // Record 4, the one changed by SetAccount(4): accounts without a balance are carried too, so
  // positions match the old chart.
  auto& kasse = chart[3];
  EXPECT_EQ(kasse["KONTONR"], "1000");
  EXPECT_EQ(kasse["EB"], "250.00");
  EXPECT_EQ(kasse["AB1"], "250.00");
  EXPECT_EQ(kasse["AB12"], "250.00");
  EXPECT_EQ(kasse["AB13"], "250.00");
  EXPECT_EQ(kasse["SALDO3"], "0.00");
  EXPECT_EQ(kasse["BEST_NR"], "1.00");
  EXPECT_EQ(kasse["AB"], "*");
  EXPECT_EQ(kasse["GEBUCHT"], "*");
  auto& bank = chart[4];
  EXPECT_EQ(bank["BEST_NR"], "0.00");
  EXPECT_EQ(bank["AB"], "");
  // Record 10 is the second account with an opening balance, hence 2 although six records lie
  // between it and the first.
  EXPECT_EQ(chart[9]["BEST_NR"], "2.00");
  EXPECT_EQ(chart[16]["EB"], "0.00");
  EXPECT_EQ(chart[16]["BEST_NR"], "0.00");

  auto journal = Rows(new_ / "BUCHEN.DBF", {"KONTONR", "DATUM", "BELEG", "TEXT", "BETRAG",
                                            "BETRAG_N", "BETRAG_S", "GEGEN", "BESTAND"});
  // One booking per opened account and nothing else, so neither the bank with 0 nor the income
  // account left a trace.
  ASSERT_EQ(journal.size(), 2u);
  // Comparing whole maps pins down each of the requested fields; BESTAND 1.00 is the BEST_NR of
  // the matching account.
  EXPECT_EQ(journal[0], (std::map<std::string, std::string>{{"KONTONR", "1000"},
                                                            {"DATUM", "20260101"},
                                                            {"BELEG", "-- AB --"},
                                                            {"TEXT", "Anfangsbestands-Buchung"},
                                                            {"BETRAG", "250.00"},
                                                            {"BETRAG_N", "250.00"},
                                                            {"BETRAG_S", "0.00"},
                                                            {"GEGEN", "------"},
                                                            {"BESTAND", "1.00"}}));
  EXPECT_EQ(journal[1]["KONTONR"], "0027");
  EXPECT_EQ(journal[1]["BESTAND"], "2.00");
  // These two are not built by a carry-over step; they come from the templates through
  // MakeYearDir.
  EXPECT_TRUE(fs::exists(new_ / "NUMMER.DBF"));
  EXPECT_TRUE(fs::exists(new_ / "MAND_ST.DBF"));
}

// Each carried item is numbered by its own record in the new file, not by
// its old number; each asset keeps both special depreciations it had.
TEST_F(CarryOverTest, CarriedItemsAreRenumberedAndAssetsKeepTheirSpecialDepreciation) {
  // Paid and open items alternate, so the new numbers must differ from the old ones: R2 goes from
  // 2 to 1 and R4 from 4 to 2.
  const struct {
    const char* beleg;
    const char* teilsumme;
    const char* satznummer;
  } items[] = {{"R1", "0", "1"}, {"R2", "50", "2"}, {"R3", "0", "3"}, {"R4", "70", "4"}};
  for (const auto& i : items) {
    Append(old_ / "OFFPOST.DBF", {{"BELEG", C(i.beleg)},
                                  {"BETRAG", N("100")},
                                  {"TEILSUMME", N(i.teilsumme)},
                                  {"SATZNUMMER", N(i.satznummer)}});
  }
  Append(old_ / "ANLAGEN.DBF",
         {{"BUCH_NR", N("1")}, {"TEXT", C("Regal")}, {"RESTWERT", N("0")}, {"GEBUCHT", C("*")}});
  // All four special depreciations have a value of their own, so a mixed-up or wrongly kept one
  // shows. The dropped asset before it also moves its BUCH_NR from 2 to 1.
  Append(old_ / "ANLAGEN.DBF", {{"BUCH_NR", N("2")},
                                {"TEXT", C("Lkw")},
                                {"RESTWERT", N("30000")},
                                {"REST_AFA", N("1")},
                                {"GEBUCHT", C("*")},
                                {"SONDER_AB1", N("4000")},
                                {"SONDER_AB2", N("2500.50")},
                                {"SONDER_AB3", N("7")},
                                {"SONDER_AB4", N("8")}});
  ASSERT_TRUE(CarryOver(dirs_, "01", 2026, "DATEV-03").ok());
  auto carried = Rows(new_ / "OFFPOST.DBF", {"BELEG", "BETRAG", "SATZNUMMER"});
  EXPECT_EQ(carried, (std::vector<std::map<std::string, std::string>>{
                         {{"BELEG", "R2"}, {"BETRAG", "50.00"}, {"SATZNUMMER", "1.00"}},
                         {{"BELEG", "R4"}, {"BETRAG", "70.00"}, {"SATZNUMMER", "2.00"}}}));
  auto assets = Rows(new_ / "ANLAGEN.DBF",
                     {"BUCH_NR", "TEXT", "SONDER_AB1", "SONDER_AB2", "SONDER_AB3", "SONDER_AB4"});
  EXPECT_EQ(assets, (std::vector<std::map<std::string, std::string>>{{{"BUCH_NR", "1.00"},
                                                                      {"TEXT", "Lkw"},
                                                                      {"SONDER_AB1", "4000.00"},
                                                                      {"SONDER_AB2", "2500.50"},
                                                                      {"SONDER_AB3", "0.00"},
                                                                      {"SONDER_AB4", "0.00"}}}));
}

TEST_F(CarryOverTest, AMissingPreviousYearCreatesNothing) {
  // The carry-over into 2031 needs 2030, which the fixture did not make.
  Status s = CarryOver(dirs_, "01", 2031, "DATEV-03");
  EXPECT_EQ(s.code(), Code::not_found);
  EXPECT_FALSE(fs::exists(prog_ / "01" / "2031"));
  EXPECT_EQ(DepreciationUnbooked(dirs_, "01", 2030).status().code(), Code::not_found);
}

TEST_F(CarryOverTest, AnAssetWithoutBookedDepreciationIsFound) {
  // A fresh year has an empty register, which is a plain false and not an error.
  Result<bool> none = DepreciationUnbooked(dirs_, "01", 2025);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
  Append(old_ / "ANLAGEN.DBF", {{"TEXT", C("Gebucht")}, {"RESTWERT", N("5")}, {"GEBUCHT", C("*")}});
  EXPECT_FALSE(*DepreciationUnbooked(dirs_, "01", 2025));
  // GEBUCHT is left unset here; the mark decides, not the words in TEXT. The marked record before
  // it means the scan has to get past the first asset.
  Append(old_ / "ANLAGEN.DBF", {{"TEXT", C("Offen")}, {"RESTWERT", N("5")}});
  EXPECT_TRUE(*DepreciationUnbooked(dirs_, "01", 2025));
}

}  // namespace
}  // namespace vx::master
