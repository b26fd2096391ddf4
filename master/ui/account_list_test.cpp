#include "master/ui/account_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/text.h"
#include "data/files.h"
#include "master/account.h"
#include "master/ui/chart_test_support.h"
#include "screen/keys.h"
#include "screen/message.h"

namespace vx::master::ui {
namespace {

using screen::K_DOWN;
using screen::K_ENTER;
using screen::K_ESC;
using screen::K_SPACE;
constexpr int kCtrlY = 25;

// The menu entry at `position` (1-based, separators counted) of the
// account list's menu.
void Menu(screen::HeadlessTerminal& t, int position) {
  t.Key(K_ENTER);
  static const int kDowns[] = {0, 0, 1, 2, 0, 3, 4, 0, 5};
  for (int i = 0; i < kDowns[position]; ++i) t.Key(K_DOWN);
  t.Key(K_ENTER);
}

// Types field values into an open entry, each cleared first.
void TypeFields(screen::HeadlessTerminal& t, std::initializer_list<const char*> values) {
  for (const char* v : values) {
    t.Key(kCtrlY);
    t.Type(v);
    t.Key(K_ENTER);
  }
}

class AccountListTest : public ::testing::Test, protected testing::DialogBed {
 protected:
  std::vector<std::string> Numbers(const char* chart) {
    return Column(Path(std::string(chart) + ".DBF"), "KONTONR");
  }
  void Menu(int position) { ui::Menu(t, position); }
  void TypeAccount(const char* nr, const char* name, const char* art, const char* neg) {
    TypeFields(t, {nr, name, art, neg});
  }
};

TEST_F(AccountListTest, NewAccountNumberMustBeFreeButMayPrefixAnother) {
  Menu(1);
  t.Type("161");  // taken by the input-tax account
  t.Key(K_ENTER);
  t.Type(" ");  // the key the refusal waits for
  TypeAccount("1610", "Vorsteuer 16", "a", "n");
  t.Key(K_ESC);
  t.Type("j");
  t.Key(K_ESC);
  int brumms = Brumms();
  KontoList(c, "DATEV-03");
  EXPECT_EQ(Brumms(), brumms + 1);
  std::vector<std::string> nrs = Numbers("DATEV-03");
  ASSERT_EQ(nrs.back(), "1610");
  EXPECT_EQ(std::count(nrs.begin(), nrs.end(), "161"), 1);
  const uint32_t rec = static_cast<uint32_t>(nrs.size());  // no deleted records yet
  EXPECT_EQ(Field("DATEV-03.DBF", "KONTO", rec), "Vorsteuer 16");
  EXPECT_EQ(Field("DATEV-03.DBF", "ART", rec), "A");
  EXPECT_EQ(Field("DATEV-03.DBF", "NEGATIV", rec), "N");
}

TEST(AccountEntry, EveryFieldIsChecked) {
  struct Row {
    std::initializer_list<const char*> typed;  // the last one is refused
    const char* message;
  } rows[] = {
      {{""}, "Kontonummer ist bereits vergeben oder leer - beliebige Taste"},
      {{"7777", "kasse"}, "Konto ist bereits vergeben oder leer - beliebige Taste"},
      {{"7777", ""}, "Konto ist bereits vergeben oder leer - beliebige Taste"},
      {{"7777", "Neu", "X"}, "Geben Sie bitte E, A, G oder V ein - beliebige Taste"},
      {{"7777", "Neu", "A", "Y"}, "Geben Sie bitte J (=Ja) oder N (=Nein) ein - beliebige Taste"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    testing::DialogBed b;
    Menu(b.t, 1);
    TypeFields(b.t, r.typed);  // the script ends at the refusal's wait
    EXPECT_THROW(KontoList(b.c, "DATEV-03"), screen::ScriptExhausted);
    EXPECT_TRUE(b.RowHas(1, r.message));
    EXPECT_EQ(b.Brumms(), 1);
  }
}

TEST_F(AccountListTest, AbandonedEntryLeavesNoRecord) {
  std::vector<std::string> before = Numbers("DATEV-03");
  Menu(1);
  t.Key(K_ESC);
  t.Type("j");  // "Eingaben fehlerhaft oder unvollständig - Abbruch (J/N)"
  t.Key(K_ESC);
  KontoList(c, "DATEV-03");
  EXPECT_EQ(Numbers("DATEV-03"), before);
}

TEST_F(AccountListTest, DeletingUnmarkedKeepsBuiltInAndMarked) {
  MakeChart("T", {"1000:Kasse:G", "2000:Zwei:E", "3000:Drei:A"});
  // Number order: 1000 161 171 2000 3000 480.
  for (int i = 0; i < 3; ++i) t.Key(K_DOWN);
  t.Key(K_SPACE);  // marks 2000
  Menu(6);
  t.Type("j");
  t.Key(K_ESC);
  KontoList(c, "T");
  EXPECT_EQ(Numbers("T"), (std::vector<std::string>{"161", "171", "480", "2000"}));
  EXPECT_EQ(Column(Path("T.DBF"), "MARKIERT"), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(AccountListTest, DeletingMarkedSparesBuiltIn) {
  MakeChart("T", {"1000:Kasse:G", "2000:Zwei:E"});
  t.Key(K_SPACE);  // 1000
  t.Key(K_SPACE);  // 161
  Menu(5);
  t.Type("j");
  t.Key(K_ESC);
  KontoList(c, "T");
  EXPECT_EQ(Numbers("T"), (std::vector<std::string>{"161", "171", "480", "2000"}));
}

TEST_F(AccountListTest, BuiltInAccountIsNotDeleted) {
  MakeChart("T", {"1000:Kasse:G"});
  t.Key(K_DOWN);  // 161
  Menu(3);        // the script ends at the refusal's wait
  EXPECT_THROW(KontoList(c, "T"), screen::ScriptExhausted);
  EXPECT_TRUE(RowHas(1, "Dieses Konto darf nicht gelöscht werden - Weiter mit beliebiger Taste"));
  EXPECT_EQ(Numbers("T").size(), 4u);
}

TEST_F(AccountListTest, TaxAccountKeepsKindAndFlag) {
  MakeChart("T", {"1000:Kasse:G"});
  t.Key(K_DOWN);  // 161, record 1
  Menu(2);
  TypeFields(t, {"1576", "Vorsteuer 7"});  // then the entry starts again at the number
  t.Key(K_ESC);
  t.Type("j");
  t.Key(K_ESC);
  KontoList(c, "T");
  EXPECT_EQ(Field("T.DBF", "KONTONR", 1), "1576");
  EXPECT_EQ(Field("T.DBF", "KONTO", 1), "Vorsteuer 7");
  EXPECT_EQ(Field("T.DBF", "ART", 1), "A");
  EXPECT_EQ(Field("T.DBF", "NEGATIV", 1), "N");
}

TEST_F(AccountListTest, SearchFindsTheNumberOrStays) {
  Menu(8);
  t.Type("4210");
  t.Key(K_ENTER);
  Menu(8);
  t.Type("9999");
  t.Key(K_ENTER);
  t.Type("x");  // after "Dieses Konto ist nicht vorhanden!"
  Menu(3);      // deletes the current account: still 4210
  t.Type("j");
  t.Key(K_ESC);
  KontoList(c, "DATEV-03");
  std::vector<std::string> nrs = Numbers("DATEV-03");
  EXPECT_EQ(std::count(nrs.begin(), nrs.end(), "4210"), 0);
  EXPECT_EQ(std::count(nrs.begin(), nrs.end(), "4240"), 1);
}

// Once an action of the menu is done, the list's key line stands in row 1
// again, not the action's last question or notice.
TEST(AccountEditors, KeyLineComesBackAfterEachAction) {
  constexpr const char* kMasterLine =
      "<LEERTASTE>=Markieren  <RETURN>=Weitere Bearbeitung  <F1>=Hilfe  <ESC>=Ende";
  constexpr const char* kYearLine = "Zeile des Arbeitsbereichs";
  struct Row {
    const char* what;
    bool year;  // the year's chart (KTO_MAND), else a master chart
    int entry;  // menu position
    std::initializer_list<const char*> typed;
    int esc;  // Esc keys after the typed text
    const char* answer;
  } rows[] = {
      {"master: delete answered N", false, 3, {}, 0, "n"},
      {"master: new account abandoned", false, 1, {}, 1, "j"},
      {"master: marked deletion answered N", false, 5, {}, 0, "n"},
      {"master: search left", false, 8, {}, 1, ""},
      {"year: new account saved", true, 1, {"7777", "Neu", "a", "n"}, 1, "j"},
      {"year: delete answered N", true, 3, {}, 0, "n"},
      {"year: search for a missing account", true, 5, {"9999"}, 0, "x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    testing::DialogBed b;
    const int year_entry[] = {0, 0, 1, 2, 0, 3};  // Down keys to each entry of the year menu
    if (r.year) {
      b.OpenYearChart();
      screen::Nachricht(b.s, 1, kYearLine);
      b.t.Key(K_ENTER);
      for (int i = 0; i < year_entry[r.entry]; ++i) b.t.Key(K_DOWN);
      b.t.Key(K_ENTER);
    } else {
      Menu(b.t, r.entry);
    }
    TypeFields(b.t, r.typed);
    for (int i = 0; i < r.esc; ++i) b.t.Key(K_ESC);
    b.t.Type(r.answer);  // the list waits again: the script ends there
    if (r.year) {
      EXPECT_THROW(KtoMand(b.c), screen::ScriptExhausted);
    } else {
      EXPECT_THROW(KontoList(b.c, "DATEV-03"), screen::ScriptExhausted);
    }
    EXPECT_TRUE(b.RowHas(1, r.year ? kYearLine : kMasterLine)) << b.Row(1);
  }
}

class YearChartTest : public AccountListTest {
 protected:
  YearChartTest() : rahmen(OpenYearChart()) {}
  void Book(const char* nr, int ab3) {
    ASSERT_TRUE(*SeekAccount(rahmen, nr));
    ASSERT_TRUE(rahmen.PutRaw("GEBUCHT", "*").ok());
    ASSERT_TRUE(rahmen.Put("AB3", expr::Value::Number(Money::FromInt(ab3), 2)).ok());
    ASSERT_TRUE(rahmen.Flush().ok());
  }
  data::WorkArea& rahmen;
};

TEST_F(YearChartTest, BookedAccountIsNotDeletedReversedOneIs) {
  Book("4210", 5);
  t.Type("x");  // the warning box waits
  KtoLoesch(c, rahmen, ChartEditor::year);
  EXPECT_FALSE(rahmen.Deleted());
  EXPECT_EQ(Trim(rahmen.Raw("KONTONR")), "4210");

  Book("4210", 0);
  t.Type("j");
  KtoLoesch(c, rahmen, ChartEditor::year);
  EXPECT_FALSE(*SeekAccount(rahmen, "4210"));
}

TEST_F(YearChartTest, BookedAccountKeepsNumberKindAndFlag) {
  Book("4210", 5);
  const uint32_t rec = rahmen.RecNo();
  t.Key(kCtrlY);
  t.Type("Mietkosten");  // the name is the first field open
  t.Key(K_ESC);
  t.Type("j");
  KtoAender(c, rahmen, ChartEditor::year);
  ASSERT_TRUE(rahmen.Goto(rec).ok());
  EXPECT_EQ(Trim(rahmen.Raw("KONTONR")), "4210");
  EXPECT_EQ(Trim(rahmen.Raw("KONTO")), "Mietkosten");
  EXPECT_EQ(Trim(rahmen.Raw("ART")), "A");
}

TEST_F(YearChartTest, UnbookedAccountChangesEverything) {
  ASSERT_TRUE(*SeekAccount(rahmen, "4210"));
  const uint32_t rec = rahmen.RecNo();
  TypeAccount("4211", "Pacht", "e", "j");
  t.Key(K_ESC);
  t.Type("j");
  KtoAender(c, rahmen, ChartEditor::year);
  ASSERT_TRUE(rahmen.Goto(rec).ok());
  EXPECT_EQ(Trim(rahmen.Raw("KONTONR")), "4211");
  EXPECT_EQ(Trim(rahmen.Raw("KONTO")), "Pacht");
  EXPECT_EQ(Trim(rahmen.Raw("ART")), "E");
  EXPECT_EQ(Trim(rahmen.Raw("NEGATIV")), "J");
}

TEST_F(YearChartTest, DefaultAccountsForAssetSalesAreChecked) {
  struct Row {
    const char* anlage;
    const char* verrech;
    const char* message;  // nullptr: stored
  } rows[] = {
      {"8400", "1000", "Dieses Konto ist nicht als Ausgabekonto deklariert!"},
      {"4800", "4210", "Das Verrechnungskonto ist nicht als Geldkonto deklariert!"},
      {"4800", "9999", "Dieses Verrechnungskonto ist nicht vorhanden !"},
      {"4800", "1200", nullptr},
  };
  const std::string nummer = (prog / "01/2026/NUMMER.DBF").string();
  const std::string shipped = Column(nummer, "ANLAGE")[0];
  for (const Row& r : rows) {
    SCOPED_TRACE(r.anlage);
    TypeFields(t, {r.anlage, r.verrech});
    t.Type("j");
    if (r.message) t.Type("x");
    KtoVorgab(c);
    std::string stored = Column(nummer, "ANLAGE")[0];
    if (r.message) {
      EXPECT_TRUE(RowHas(1, r.message));
      EXPECT_EQ(stored, shipped);
      EXPECT_EQ(g.nummer.anlage_kto, "");
    } else {
      EXPECT_EQ(stored, "4800");
      EXPECT_EQ(Column(nummer, "VERRECH")[0], "1200");
      EXPECT_EQ(g.nummer.v_konto, "1200");
    }
  }
}

}  // namespace
}  // namespace vx::master::ui

namespace vx::master::ui {
namespace {

// The year's account menu hands the current account to the choice of its
// Anlage EÜR line, when the evaluations provide one.
TEST(YearAccountMenu, OffersTheAnlageEuerLineOfTheCurrentAccount) {
  testing::DialogBed b;
  data::WorkArea& rahmen = b.OpenYearChart();
  std::vector<std::string> asked;
  uint32_t recno = 0;
  b.c.euer_line = [&](std::string_view kontonr) {
    asked.emplace_back(kontonr);
    recno = rahmen.RecNo();
    ASSERT_TRUE(rahmen.GoBottom().ok());  // as the form does: it reads every account
    ASSERT_TRUE(rahmen.Skip(1).ok());
  };
  b.t.Key(screen::K_ENTER);
  for (int i = 0; i < 4; ++i) b.t.Key(screen::K_DOWN);  // past "Konten-Suchfunktion"
  b.t.Key(screen::K_ENTER);
  EXPECT_THROW(KtoMand(b.c), screen::ScriptExhausted);  // the list waits again
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(rahmen.RecNo(), recno);  // the list stays on the account
  EXPECT_EQ(Trim(rahmen.Raw("KONTONR")), asked[0]);
}

}  // namespace
}  // namespace vx::master::ui
