/*
 * Drives the chart list by script: a test first queues key presses in the headless terminal, then
 * calls RahmenLis, which consumes them. A script that closes the list lets the call return, and
 * the test then reads the tables on disk. A script that runs out makes the dialog throw
 * ScriptExhausted at its next key wait, which is how a test looks at a question or list still on
 * the screen. Keys must therefore be queued before the call, and exactly as many as the dialogs
 * will ask for.
 */
#include "master/ui/chart_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "master/password.h"
#include "master/ui/chart_test_support.h"
#include "master/ui/statistik.h"
#include "screen/keys.h"
#include "screen/message.h"

namespace vx::master::ui {
namespace {

namespace fs = std::filesystem;
using screen::K_DOWN;
using screen::K_ENTER;
using screen::K_ESC;

class ChartListTest : public ::testing::Test, protected testing::DialogBed {
 protected:
  // The bed's session hides deleted records, so a chart whose register entry is marked deleted
  // does not show up here.
  std::vector<std::string> Register() { return Column(Path("KR.DBF"), "RAHMNAME"); }
  // Enter on the chart in list line `line` (0 = first) and its menu entry
  // with hot letter `hot`.
  void Choose(int line, const char* hot) {
    for (int i = 0; i < line; ++i) t.Key(K_DOWN);
    t.Key(K_ENTER);
    t.Type(hot);
  }
};

TEST_F(ChartListTest, NewChartNameWithPointIsStoredWithUnderscore) {
  Choose(0, "n");
  t.Type("SKR.03");
  t.Key(K_ENTER);
  t.Type("j");
  t.Key(K_ESC);
  RahmenLis(c);
  EXPECT_EQ(Register(), (std::vector<std::string>{"DATEV-03", "SKR_03"}));
  // A new chart is not empty: it starts with these three built-in accounts.
  EXPECT_EQ(Column(Path("SKR_03.DBF"), "KONTONR"), (std::vector<std::string>{"161", "171", "480"}));
  EXPECT_EQ(Column(Path("SKR_03.DBF"), "KONTO"),
            (std::vector<std::string>{"Vorsteuer", "Umsatzsteuer", "Abschreibungen"}));
  // The index files take the changed name plus 01 to 04, so the point must be replaced before any
  // file name is built.
  for (const char* f : {"SKR_0301.NTX", "SKR_0302.NTX", "SKR_0303.NTX", "SKR_0304.NTX"})
    EXPECT_TRUE(fs::exists(prog / f)) << f;
}

// DATEV-04 and datev-0 are refused although neither equals the registered DATEV-03, so the check
// has to be wider than a comparison of whole names. A point at the start is refused too, while the
// one inside SKR.03 is accepted.
TEST_F(ChartListTest, ClashingAndUnsafeNamesAreRefused) {
  for (const char* name : {"DATEV-04", "datev-0", "../X", "a*b", ".x", "C:NEU", "a|b", "a b"}) {
    SCOPED_TRACE(name);
    Choose(0, "n");
    t.Type(name);
    t.Key(K_ENTER);  // the script ends at the question
    // The exception comes once all queued keys are used up, so the next name starts with an empty
    // script.
    EXPECT_THROW(RahmenLis(c), screen::ScriptExhausted);
    EXPECT_TRUE(
        RowHas(1, "Kontenrahmen schon vorhanden oder unzulässige Eingabe - Abbruch (J/N) ?"));
    EXPECT_EQ(Register(), std::vector<std::string>{"DATEV-03"});
  }
  EXPECT_FALSE(fs::exists(prog / "DATEV-04.DBF"));
  // The program directory is a child of the temporary directory, so "../X" would have put its
  // table here.
  EXPECT_FALSE(fs::exists(dir.path() / "X.DBF"));
  EXPECT_FALSE(fs::exists(prog / "A B.DBF"));
}

TEST_F(ChartListTest, ListCoversTheStartScreenAndTheAccountEditorLeavesNothingBehind) {
  s.Say(20, 34, "<F1> Hilfe");  // the start screen under the dialog
  // A copy of the grid from before any dialog, for the comparison at the end.
  const screen::CellGrid before = s.grid();
  Choose(0, "a");  // the account editor of DATEV-03
  t.Keys({K_DOWN, K_DOWN, ' '});  // marks account 480
  t.Key(K_ESC);                   // leaves it: back in the chart list, where the script ends
  EXPECT_THROW(RahmenLis(c), screen::ScriptExhausted);
  // Looks at the terminal's picture at the moment the script ended, when the list should cover
  // both the start screen and the account editor.
  for (int row = 5; row <= 22; ++row) {
    const std::string shown = t.shown().RowText(row);
    EXPECT_EQ(shown.find("Hilfe"), std::string::npos) << row << ": " << screen::DumpGrid(t.shown());
    EXPECT_EQ(shown.find("480"), std::string::npos) << row << ": " << shown;
    EXPECT_EQ(shown.find("Abschreibungen"), std::string::npos) << row << ": " << shown;
    EXPECT_EQ(shown.find("Liste der Konten"), std::string::npos) << row;
  }
  // The second run only opens and closes the list. The rows match only if the run ended by the
  // exception gave the screen back as well.
  t.Key(K_ESC);
  RahmenLis(c);
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(Row(row), before.RowText(row)) << row;
}

// After a refused name the j means abandon, not create. The list is then open again and needs its
// own Esc.
TEST_F(ChartListTest, RefusedNameCanBeAbandoned) {
  Choose(0, "n");
  t.Type("DATEV-04");
  t.Key(K_ENTER);
  t.Type("j");  // Abbruch
  t.Key(K_ESC);
  RahmenLis(c);
  EXPECT_EQ(Register(), std::vector<std::string>{"DATEV-03"});
}

TEST_F(ChartListTest, CopyTakesEveryAccount) {
  Choose(0, "k");
  t.Type("KOPIE");
  t.Key(K_ENTER);
  t.Type("j");
  t.Key(K_ESC);
  RahmenLis(c);
  EXPECT_EQ(Register(), (std::vector<std::string>{"DATEV-03", "KOPIE"}));
  // Column reads in record order, so the copy must match in sequence as well as in content.
  EXPECT_EQ(Column(Path("KOPIE.DBF"), "KONTONR"), Column(Path("DATEV-03.DBF"), "KONTONR"));
}

TEST_F(ChartListTest, DeletionRemovesFilesAndRegisterEntry) {
  MakeChart("WEG", {});
  Choose(1, "l");
  t.Type("j");
  t.Key(K_ESC);
  RahmenLis(c);
  EXPECT_EQ(Register(), std::vector<std::string>{"DATEV-03"});
  EXPECT_FALSE(fs::exists(prog / "WEG.DBF"));
  EXPECT_FALSE(fs::exists(prog / "WEG01.NTX"));
}

TEST_F(ChartListTest, DeletionAsksForThePassword) {
  MakeChart("WEG", {});
  // With the password no longer blank, Access stops returning true at once and the password is
  // asked before the deletion.
  g.p_pass = HashPassword("pw");
  Choose(1, "l");
  t.Type("falsch");
  t.Key(K_ENTER);
  // Without this key the notice would take the Esc, and the list would be left without one.
  t.Type("x");  // after "Zugriff verweigert !"
  t.Key(K_ESC);
  RahmenLis(c);
  EXPECT_EQ(Register(), (std::vector<std::string>{"DATEV-03", "WEG"}));
  EXPECT_TRUE(fs::exists(prog / "WEG.DBF"));
}

TEST_F(ChartListTest, EmptyRegisterOffersANewChart) {
  Choose(0, "l");
  // No Esc follows, because deleting the last chart closes the list by itself.
  t.Type("j");  // DATEV-03 deleted: the list closes
  RahmenLis(c);
  // The keys below fit only the offer made for an empty register, so going on with a chart left
  // would test nothing.
  ASSERT_TRUE(Register().empty());
  t.Type("j");  // Anlegen
  t.Type("EIGEN");
  t.Key(K_ENTER);
  t.Type("j");
  t.Key(K_ESC);
  RahmenLis(c);
  EXPECT_EQ(Register(), std::vector<std::string>{"EIGEN"});
}

// Back in the chart list, row 1 holds the list's line again, not the
// question of a deletion answered N nor the account editor's keys.
TEST(ChartList, KeyLineComesBackAfterAnAction) {
  struct Row {
    const char* what;
    std::vector<int> keys;  // in the chart's menu
    const char* line;
  } rows[] = {
      {"deletion answered N", {'l', 'n'}, "STD2"},
      {"account editor left", {K_ENTER, K_ESC}, "Zeile der Liste"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A bed of its own for each case, so neither keys nor row 1 carry over.
    testing::DialogBed b;
    screen::Nachricht(b.s, 1, "Zeile der Liste");
    b.t.Key(K_ENTER);
    b.t.Keys(r.keys);  // then the chart list waits: the script ends there
    EXPECT_THROW(RahmenLis(b.c), screen::ScriptExhausted);
    // ScreenGuard covers rows 2 to 23 only, so row 1 can still be read after the exception.
    EXPECT_TRUE(b.RowHas(1, r.line)) << b.Row(1);
  }
}

// The chart holds eight accounts: three built-in and five added. The kinds come to 2 + 2 + 2 + 1 =
// 7, so the account of kind Q is missing from the total too.
TEST_F(ChartListTest, StatisticsCountTheKinds) {
  MakeChart("ZAEHL", {"1000:Kasse:G", "1200:Bank:G", "8400:Erl:E", "0027:EDV:V", "9:X:Q"});
  EXPECT_THROW(Statistik(c, "ZAEHL"), screen::ScriptExhausted);  // waits for the ending key
  EXPECT_TRUE(RowHas(3, "Anzahl der Konten im ZAEHL-Kontenrahmen:"));
  struct Count {
    int row;
    const char* count;
  } counts[] = {{9, "  2"}, {11, "  2"}, {13, "  2"}, {15, "  1"}, {17, "  7"}};
  // A row has one cp437 byte per column, so offset 53 is screen column 53. The counts are
  // right-aligned to three places.
  for (const Count& n : counts) EXPECT_EQ(Row(n.row).substr(53, 3), n.count) << n.row;
}

TEST_F(ChartListTest, DialogsGiveTheWorkAreaBack) {
  s.SetColor(s.colors.f_hinterdu);
  s.Say(20, 5, "vorher");
  Choose(0, "s");
  t.Type("x");  // ends the statistics
  t.Key(K_ESC);
  RahmenLis(c);
  EXPECT_TRUE(RowHas(20, "vorher"));
}

}  // namespace
}  // namespace vx::master::ui
