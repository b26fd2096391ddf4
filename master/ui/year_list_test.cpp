#include "master/ui/year_list.h"

#include <fstream>

#include "base/cp437.h"
#include "data/year_presence.h"
#include "master/ui/client_list.h"
#include "master/ui/client_test_support.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/screen_dump.h"
#include "tests/support/golden.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using expr::Value;
using testing::DialogTest;
using testing::Row;
namespace fs = std::filesystem;

Value N(const char* m) { return Value::Number(*Money::Parse(m), 2); }
Value C(const char* s) { return Value::Char(s); }

// The client 01 "Muster" with the year list reached from the client list:
// Return opens the client menu, "j" its fiscal years.
class YearListTest : public DialogTest {
 protected:
  void SetUp() override {
    AddClient("01", "Muster");
    t_.Keys({K_ENTER, 'j'});
  }
  // The year list is left with Esc, then the client list.
  void RunAndLeave(int esc = 2) {
    for (int i = 0; i < esc; ++i) t_.Key(K_ESC);
    g_.mnummer = "01";
    g_.kal_jahr = "2026";
    MandListe(c_);
    EXPECT_EQ(t_.pending(), 0u);
  }
  std::vector<Row> Years() { return Rows(prog_ / "JAHRGANG.DBF", {"NUMMER", "JAHR", "RAHMEN"}); }
  fs::path y2025_ = prog_ / "01" / "2025";
  fs::path y2026_ = prog_ / "01" / "2026";
};

TEST_F(YearListTest, TheFirstYearIsTheWorkingDatesWithTheChosenChart) {
  t_.Type("j");     // "Noch keine Jahrgänge vorhanden - Anlegen (J/N) ?"
  t_.Key(K_ENTER);  // the proposed 2026
  t_.Key(K_ENTER);  // the chart DATEV-03
  RunAndLeave();
  EXPECT_EQ(Years(),
            (std::vector<Row>{{{"NUMMER", "01"}, {"JAHR", "2026"}, {"RAHMEN", "DATEV-03"}}}));
  for (const char* f : {"BUCHEN.DBF", "MAKRO.DBF", "MAND_ST.DBF", "OFFPOST.DBF", "ANLAGEN.DBF",
                        "NUMMER.DBF", "DATEV-03.DBF"}) {
    EXPECT_TRUE(fs::exists(y2026_ / f)) << f;
  }
  EXPECT_TRUE(IsBlank(g_.mnummer));
  EXPECT_TRUE(IsBlank(g_.kal_jahr));
  EXPECT_EQ(g_.d_budbf, fs::path("01") / "2026" / "BUCHEN.DBF");
}

// The empty year window keeps its frame joins while the first year is
// typed.
TEST_F(YearListTest, TheEmptyYearWindowWhileTheFirstYearIsTypedGolden) {
  t_.Type("j");  // "Anlegen": the empty window stands while the year is typed
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  EXPECT_TRUE(vx::testing::MatchesGolden("screens/year_list_first.txt", ScreenDump(t_.shown())));
}

TEST_F(YearListTest, DecliningTheFirstYearGivesTheClientListItsLineBack) {
  Nachricht(s_, 1, "Zeile der Mandantenliste");
  t_.Type("n");  // "Noch keine Jahrgänge vorhanden - Anlegen (J/N) ?"; the client list waits
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  EXPECT_NE(s_.grid().RowText(1).find("Zeile der Mandantenliste"), std::string::npos)
      << s_.grid().RowText(1);
}

TEST_F(YearListTest, TheFirstYearCanBeAnyFourDigitYear) {
  t_.Keys({'j', '1', '9', 25 /* Ctrl+Y */, K_ENTER, 'x'});  // "19" is refused
  t_.Type("1994");
  t_.Keys({K_ENTER, K_ENTER});
  int brumm = Tones(200);
  RunAndLeave();
  EXPECT_EQ(Tones(200) - brumm, 1);
  EXPECT_EQ(Years(),
            (std::vector<Row>{{{"NUMMER", "01"}, {"JAHR", "1994"}, {"RAHMEN", "DATEV-03"}}}));
  EXPECT_TRUE(fs::exists(prog_ / "01" / "1994" / "BUCHEN.DBF"));
}

TEST_F(YearListTest, AbandoningTheChartChoiceCreatesNothing) {
  t_.Keys({'j', K_ENTER, K_ESC});
  RunAndLeave(1);
  EXPECT_TRUE(Years().empty());
  EXPECT_FALSE(fs::exists(y2026_));
}

TEST_F(YearListTest, TheSuccessorYearCarriesItemsAssetsAndBalancesOver) {
  AddYear("01", "2025");
  Append(y2025_ / "OFFPOST.DBF", {{"KONTONR", C("8400")},
                                  {"BETRAG", N("1000")},
                                  {"TEILSUMME", N("400")},
                                  {"SATZNUMMER", N("1")}});
  Append(
      y2025_ / "OFFPOST.DBF",
      {{"KONTONR", C("8300")}, {"BETRAG", N("50")}, {"TEILSUMME", N("0")}, {"SATZNUMMER", N("2")}});
  Append(y2025_ / "ANLAGEN.DBF", {{"TEXT", C("Pkw")},
                                  {"RESTWERT", N("1.00")},
                                  {"REST_AFA", N("1.50")},
                                  {"SUMME_AFA", N("300")},
                                  {"GEBUCHT", C("*")}});
  Change(y2025_ / "DATEV-03.DBF", 4, {{"EB", N("100")}});  // 1000 Kasse
  Change(y2025_ / "DATEV-03.DBF", 5, {{"EB", N("0")}});    // 1200 Bank
  t_.Key(K_ENTER);                                         // the year list's menu
  t_.Key(K_ENTER);  // "Jahrgang neu anlegen"; 2026 is taken at once
  t_.Type("j");     // "Wollen Sie den Kontenrahmen mit den Beständen übernehmen (J/N) ?"
  RunAndLeave();
  std::vector<Row> years = Years();
  ASSERT_EQ(years.size(), 2u);
  EXPECT_EQ(years[1], (Row{{"NUMMER", "01"}, {"JAHR", "2026"}, {"RAHMEN", "DATEV-03"}}));
  std::vector<Row> items = Rows(y2026_ / "OFFPOST.DBF", {"KONTONR", "BETRAG"});
  EXPECT_EQ(items, (std::vector<Row>{{{"KONTONR", "8400"}, {"BETRAG", "400.00"}}}));
  std::vector<Row> assets = Rows(y2026_ / "ANLAGEN.DBF", {"TEXT", "GEBUCHT", "SUMME_AFA"});
  EXPECT_EQ(assets, (std::vector<Row>{{{"TEXT", "Pkw"}, {"GEBUCHT", "*"}, {"SUMME_AFA", "0.00"}}}));
  std::vector<Row> chart = Rows(y2026_ / "DATEV-03.DBF", {"KONTONR", "BEST_NR", "AB13"});
  EXPECT_EQ(chart[3], (Row{{"KONTONR", "1000"}, {"BEST_NR", "1.00"}, {"AB13", "100.00"}}));
  EXPECT_EQ(chart[4], (Row{{"KONTONR", "1200"}, {"BEST_NR", "0.00"}, {"AB13", "0.00"}}));
  std::vector<Row> journal = Rows(y2026_ / "BUCHEN.DBF", {"KONTONR", "BETRAG"});
  EXPECT_EQ(journal, (std::vector<Row>{{{"KONTONR", "1000"}, {"BETRAG", "100.00"}}}));
}

// A year whose creation fails on a missing file says which year it was
// creating, for the first year of a client and for a successor.
TEST_F(YearListTest, AFailedCreationNamesTheYear) {
  struct Row {
    const char* what;
    bool successor;
    KeySeq keys;  // the first row's come after the fixture's into the year list
  };
  const Row rows[] = {
      {"the first year, its chart gone from the program directory", false,
       {'j', K_ENTER, K_ENTER}},
      // The client's year list again, its menu, "Jahrgang neu anlegen",
      // "mit den Beständen übernehmen".
      {"the successor, the previous year's chart gone", true,
       {K_ENTER, 'j', K_ENTER, K_ENTER, 'j'}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.successor) {
      AddYear("01", "2025");
      fs::remove(y2025_ / "DATEV-03.DBF");
    } else {
      fs::rename(prog_ / "DATEV-03.DBF", prog_ / "DATEV-03.SAV");
    }
    t_.Keys(r.keys);
    g_.mnummer = "01";
    g_.kal_jahr = "2026";
    try {
      MandListe(c_);
      ADD_FAILURE() << "the creation went on without its chart";
    } catch (const FatalError& e) {
      EXPECT_EQ(ContextText(e.context()), "beim Anlegen des Jahres 2026") << e.what();
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << e.what();
    }
    ASSERT_TRUE(session_.CloseAll().ok());
    if (!r.successor) fs::rename(prog_ / "DATEV-03.SAV", prog_ / "DATEV-03.DBF");
    while (t_.pending() > 0) t_.Read(0);
  }
}

TEST_F(YearListTest, TheFourthYearFollowsTheThirdAndLeavesItsBooksAlone) {
  AddClient("02", "Andere");
  AddYear("01", "2025");
  AddYear("02", "2025");
  AddYear("01", "2026");
  AddYear("01", "2027");
  AddYear("02", "2026");
  const fs::path y2027 = prog_ / "01" / "2027";
  Append(y2027 / "BUCHEN.DBF", {{"KONTONR", C("1000")}, {"BELEG", C("E7")}, {"BETRAG", N("77")}});
  Change(y2027 / "DATEV-03.DBF", 4, {{"EB", N("77")}});  // 1000 Kasse
  t_.Key(K_ENTER);                                       // the year list's menu
  t_.Key(K_ENTER);  // "Jahrgang neu anlegen": 2028 is taken at once
  t_.Type("j");     // with the balances
  RunAndLeave();
  std::vector<std::string> ours;
  for (const Row& r : Years()) {
    if (r.at("NUMMER") == "01") ours.push_back(r.at("JAHR"));
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"2025", "2026", "2027", "2028"}));
  EXPECT_EQ(Rows(y2027 / "BUCHEN.DBF", {"BELEG", "BETRAG"}),
            (std::vector<Row>{{{"BELEG", "E7"}, {"BETRAG", "77.00"}}}));
  EXPECT_EQ(Rows(prog_ / "01" / "2028" / "BUCHEN.DBF", {"KONTONR", "BETRAG"}),
            (std::vector<Row>{{{"KONTONR", "1000"}, {"BETRAG", "77.00"}}}));
}

TEST_F(YearListTest, AYearDirectoryWithFilesIsNeverOverwritten) {
  // The books of 2026 whose year record was lost.
  fs::create_directories(y2026_);
  fs::copy_file(prog_ / "BUCHEN.DBF", y2026_ / "BUCHEN.DBF");
  Append(y2026_ / "BUCHEN.DBF", {{"KONTONR", C("1000")}, {"BETRAG", N("12")}});
  t_.Type("j");     // "Noch keine Jahrgänge vorhanden - Anlegen (J/N) ?"
  t_.Key(K_ENTER);  // the proposed 2026; the refusal's warning box waits
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  bool shown = false;
  for (int row = 0; row < 25; ++row) {
    shown |= ShownRow(row).find("Das Verzeichnis 01/2026 enthält schon Jahrgangsdateien.") !=
             std::string::npos;
  }
  EXPECT_TRUE(shown);
  ASSERT_TRUE(session_.CloseAll().ok());
  EXPECT_EQ(Years().size(), 1u);  // the blank record of the run cut off at the warning
  t_.Keys({K_ENTER, 'j'});
  t_.Type("j");     // "Anlegen"
  t_.Key(K_ENTER);  // 2026 again
  t_.Type("x");     // the warning box
  RunAndLeave(1);
  for (const Row& r : Years()) EXPECT_TRUE(r.at("JAHR").empty());
  EXPECT_EQ(Rows(y2026_ / "BUCHEN.DBF", {"BETRAG"}), (std::vector<Row>{{{"BETRAG", "12.00"}}}));
  EXPECT_FALSE(fs::exists(y2026_ / "DATEV-03.DBF"));
}

TEST_F(YearListTest, UnbookedDepreciationRefusesTheSuccessorYear) {
  AddYear("01", "2025");
  Append(y2025_ / "ANLAGEN.DBF", {{"TEXT", C("PC")}, {"RESTWERT", N("900")}});
  t_.Keys({K_ENTER, K_ENTER, 'j'});
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  bool shown = false;
  for (int row = 0; row < 25; ++row) {
    shown |=
        ShownRow(row).find("Es sind noch nicht alle Abschreibungen gebucht!") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  ASSERT_TRUE(session_.CloseAll().ok());
  t_.Keys({K_ENTER, 'j', K_ENTER, K_ENTER, 'j', 'x'});
  RunAndLeave();
  // The first run ended at the warning; its blank record went with the next.
  EXPECT_EQ(Years().size(), 1u);
  EXPECT_FALSE(fs::exists(y2026_));
}

TEST_F(YearListTest, DeletingAYearRemovesItsFilesAndRecord) {
  AddYear("01", "2026");
  for (const char* f : {"BUCHEN.NTX", "DATEV-02.NTX", "VXKBR.TMP", "NOTIZ.TXT"}) {
    std::ofstream(y2026_ / f) << "x";
  }
  t_.Key(K_ENTER);
  t_.Type("l");    // "Aktuellen Jahrgang löschen"
  t_.Type("j");    // "Wollen Sie den Jahrgang - 2026 - wirklich löschen (J/N) ?"
  RunAndLeave(1);  // no year left: the year list closes by itself
  EXPECT_TRUE(Years().empty());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(y2026_)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"NOTIZ.TXT"});
  EXPECT_TRUE(IsBlank(g_.kal_jahr));
}

// A network installation with another workstation in a year of client 01.
class SharedYearListTest : public YearListTest {
 protected:
  void SetUp() override {
    YearListTest::SetUp();
    std::ofstream(prog_ / "NETZWERK.KBR") << "";
    g_.s_netz = true;
    s_.hot_keys().BindDirect(K_F12, [this] {
      s_.Flush();
      for (int row = 0; row < 25; ++row) screen_ += ShownRow(row) + "\n";
    });
  }
  // The other workstation enters `dir` (as on entering the year to book).
  void Enter(const fs::path& dir) {
    Result<std::unique_ptr<data::YearPresence>> p = data::YearPresence::Enter(fs_, dir.string());
    ASSERT_TRUE(p.ok()) << p.status().ToString();
    other_ = std::move(*p);
  }
  std::string InUse() { return cp437::ToUtf8(data::YearPresence::InUseMessage()); }

  std::unique_ptr<data::YearPresence> other_;
  std::string screen_;  // the screen when F12 was pressed
};

TEST_F(SharedYearListTest, AYearIsNotDeletedWhileAnotherWorkstationIsInIt) {
  AddYear("01", "2026");
  Append(y2026_ / "BUCHEN.DBF", {{"KONTONR", C("1000")}, {"BETRAG", N("5")}});
  Enter(y2026_);
  t_.Keys({K_ENTER, 'l', 'j', K_F12, 'x'});  // the refusal waits for a key
  RunAndLeave();
  EXPECT_NE(screen_.find(InUse()), std::string::npos) << screen_;
  EXPECT_EQ(Years().size(), 1u);
  EXPECT_EQ(Rows(y2026_ / "BUCHEN.DBF", {"BETRAG"}), (std::vector<Row>{{{"BETRAG", "5.00"}}}));

  other_.reset();  // the other workstation leaves the year
  t_.Keys({K_ENTER, 'j', K_ENTER, 'l', 'j'});
  RunAndLeave(1);
  EXPECT_TRUE(Years().empty());
  EXPECT_FALSE(fs::exists(y2026_));
}

TEST_F(SharedYearListTest, NoCarryOverFromAYearAnotherWorkstationIsIn) {
  AddYear("01", "2025");
  Enter(y2025_);
  t_.Keys({K_ENTER, K_ENTER, 'j', K_F12, 'x'});  // with the balances; the warning waits
  RunAndLeave();
  EXPECT_NE(screen_.find("Jahrgang 2025 wird an einem anderen Arbeitsplatz bearbeitet."),
            std::string::npos)
      << screen_;
  EXPECT_EQ(Years().size(), 1u);
  EXPECT_FALSE(fs::exists(y2026_));

  other_.reset();
  t_.Keys({K_ENTER, 'j', K_ENTER, K_ENTER, 'j'});
  RunAndLeave();
  EXPECT_EQ(Years().size(), 2u);
  EXPECT_TRUE(fs::exists(y2026_ / "DATEV-03.DBF"));
}

TEST_F(YearListTest, ADeletedYearLeavesTheListAtOnce) {
  AddYear("01", "2025");
  AddYear("01", "2026");
  AddYear("01", "2027");
  t_.Keys({K_DOWN, K_ENTER, 'l', 'j'});  // 2026 goes; the list stays
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  ASSERT_TRUE(session_.CloseAll().ok());
  std::string list;
  for (int row = 6; row <= 12; ++row) list += ShownRow(row) + "\n";
  EXPECT_EQ(list.find("2026 -> DATEV-03"), std::string::npos) << list;
  EXPECT_NE(list.find("2025 -> DATEV-03"), std::string::npos) << list;
  EXPECT_NE(list.find("2027 -> DATEV-03"), std::string::npos) << list;
  std::vector<std::string> left;
  for (const Row& r : Years()) left.push_back(r.at("JAHR"));
  EXPECT_EQ(left, (std::vector<std::string>{"2025", "2027"}));
  EXPECT_FALSE(fs::exists(y2026_));
}

TEST_F(YearListTest, AChartWithOnlyTheBuiltInAccountsIsRefused) {
  fs::copy_file(prog_ / "KONTEN.DBF", prog_ / "DREI.DBF");
  for (const char* nr : {"161", "171", "480"}) Append(prog_ / "DREI.DBF", {{"KONTONR", C(nr)}});
  Append(prog_ / "KR.DBF", {{"RAHMNAME", C("DREI")}});
  t_.Keys({'j', K_ENTER, K_DOWN, K_ENTER});
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  bool shown = false;
  for (int row = 0; row < 25; ++row) {
    shown |= ShownRow(row).find("einem Abschreibungskonto verbuchen ?") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  ASSERT_TRUE(session_.CloseAll().ok());
  t_.Keys({K_ENTER, 'j', 'j', K_ENTER, K_DOWN, K_ENTER, 'x', K_UP, K_ENTER});
  RunAndLeave();
  std::vector<Row> years;
  for (const Row& r : Years()) {
    if (!r.at("JAHR").empty()) years.push_back(r);
  }
  EXPECT_EQ(years,
            (std::vector<Row>{{{"NUMMER", "01"}, {"JAHR", "2026"}, {"RAHMEN", "DATEV-03"}}}));
}

TEST_F(YearListTest, NoChartNoYear) {
  data::WorkArea& kr = Use(prog_ / "KR.DBF");
  ASSERT_TRUE(kr.Goto(1).ok());
  ASSERT_TRUE(kr.Delete().ok());
  ASSERT_TRUE(session_.Close(kr.number()).ok());
  t_.Keys({'j', 'x'});  // the warning box waits for a key; the year list closes
  RunAndLeave(1);
  EXPECT_TRUE(Years().empty());
}

}  // namespace
}  // namespace vx::master::ui
