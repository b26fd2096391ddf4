/*
 * Drives MandListe with scripted keys and checks the tables, the directories and the screen
 * afterwards. A script that leaves the list lets MandListe return, and no key may then be pending.
 * A script that ends early raises ScriptExhausted at the next key wait, which freezes the screen
 * at that point for inspection. The tables are still open in that case, so such a run is followed
 * by CloseAll before anything else uses them.
 */
#include "master/ui/client_list.h"

#include "base/cp437.h"
#include "master/ui/client_test_support.h"
#include "screen/keys.h"
#include "screen/screen_dump.h"
#include "tests/support/golden.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using testing::DialogTest;
namespace fs = std::filesystem;

// The control code of Ctrl+Y, Y being the 25th letter; in the field editor it empties the field,
// so that text typed next replaces the old value.
constexpr int kCtrlY = 25;

class ClientListTest : public DialogTest {
 protected:
  std::vector<testing::Row> Clients() {
    return Rows(prog_ / "MANDANT.DBF", {"NUMMER", "NAME", "ORT"});
  }
  // The year list and then the client list are left with Esc.
  void RunAndLeaveYears() {
    t_.Keys({K_ESC, K_ESC});
    MandListe(c_);
    EXPECT_EQ(t_.pending(), 0u);
  }
};

// The client list of two clients, and the year list of the first with two
// years, waiting for a key, as the user sees them.
TEST_F(ClientListTest, ClientAndYearListsGolden) {
  AddClient("01", "Muster GmbH");
  AddClient("02", Dos("Bäckerei Schäfer").c_str());
  AddYear("01", "2025");
  AddYear("01", "2026");
  struct Row {
    const char* golden;
    KeySeq keys;  // the list then waits
  };
  const Row rows[] = {
      {"screens/client_list.txt", {}},
      {"screens/year_list.txt", {K_ENTER, 'j'}},  // the client's menu, "Jahrgänge"
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.golden);
    t_.Keys(r.keys);
    // The empty script stops at the list's first key wait, the other one at the first key wait of
    // the year list.
    EXPECT_THROW(MandListe(c_), ScriptExhausted);
    EXPECT_TRUE(vx::testing::MatchesGolden(r.golden, ScreenDump(t_.shown())));
    ASSERT_TRUE(session_.CloseAll().ok());
  }
}

TEST_F(ClientListTest, TheFirstClientIsAskedForAndStoredWithItsDirectory) {
  // A year is set beforehand so that the reset by the creation can be seen.
  g_.kal_jahr = "2026";
  t_.Type("j");  // "Es sind noch keine Mandanten vorhanden - Anlegen (J/N) ?"
  t_.Type("7");
  t_.Key(K_ENTER);
  t_.Type("Muster GmbH");
  // The three Returns leave the name, the street and the postal code, so the next text lands in
  // the town.
  t_.Keys({K_ENTER, K_ENTER, K_ENTER});
  t_.Type("Bonn");
  t_.Key(K_ESC);
  t_.Type("j");   // "Eingaben sichern? (J/N)"
  t_.Key(K_ESC);  // leaves the list
  MandListe(c_);
  EXPECT_EQ(t_.pending(), 0u);
  std::vector<testing::Row> clients = Clients();
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(clients[0], (testing::Row{{"NUMMER", "07"}, {"NAME", "Muster GmbH"}, {"ORT", "Bonn"}}));
  EXPECT_TRUE(fs::is_directory(prog_ / "07"));
  EXPECT_TRUE(IsBlank(g_.kal_jahr));
}

// None of the scripts that start an entry ends with an Esc for the list: with no client left,
// MaAnlegen queues that key itself. The directory "05" must be missing because it is made only
// when the entry is saved.
TEST_F(ClientListTest, AbandoningTheFirstCreationClosesTheList) {
  struct Case {
    const char* what;
    KeySeq keys;
  } cases[] = {
      {"empty entry, abandoned", {'j', K_ESC, 'j'}},
      {"complete entry, not saved", {'j', '5', K_ENTER, 'X', K_ENTER, K_ESC, 'n'}},
      {"declined at the question", {'n'}},
  };
  for (const Case& c : cases) {
    t_.Keys(c.keys);
    MandListe(c_);
    EXPECT_EQ(t_.pending(), 0u) << c.what;
    EXPECT_TRUE(Clients().empty()) << c.what;
    EXPECT_FALSE(fs::exists(prog_ / "05")) << c.what;
  }
}

TEST_F(ClientListTest, EscWithAnEmptyNameAsksWhetherToAbandon) {
  // The number 3 is accepted and the name is still empty when Esc is pressed, so the question is
  // the one for incomplete data.
  t_.Keys({'j', '3', K_ENTER, K_ESC});
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  ASSERT_TRUE(session_.CloseAll().ok());
  EXPECT_NE(ShownRow(1).find("Eingaben fehlerhaft oder unvollständig - Abbruch (J/N)"),
            std::string::npos)
      << ShownRow(1);
}

TEST_F(ClientListTest, ATakenNumberAndATakenNameAreRefused) {
  AddClient("07", "Alpha");
  // The first Return opens the menu, the second takes its first choice, the new client. The
  // entered 7 is compared as "07" and collides with Alpha.
  t_.Keys({K_ENTER, K_ENTER, '7', K_ENTER});
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  ASSERT_TRUE(session_.CloseAll().ok());
  EXPECT_NE(ShownRow(1).find("Mandantennummer ist bereits vergeben oder leer - beliebige Taste"),
            std::string::npos)
      << ShownRow(1);

  // Each x dismisses a refusal, after which the cursor is still in the same field: 8 replaces the
  // number, and Ctrl+Y clears the refused name before Beta is typed.
  t_.Keys({K_ENTER, K_ENTER, '7', K_ENTER, 'x', '8', K_ENTER});
  t_.Type("Alpha");
  t_.Keys({K_ENTER, 'x', kCtrlY});
  t_.Type("Beta");
  t_.Keys({K_ENTER, K_ESC, 'j', K_ESC});
  int brumm_before = Tones(200);
  MandListe(c_);
  EXPECT_EQ(t_.pending(), 0u);
  // One low tone for the taken number and one for the taken name; the saving question of a
  // complete entry only beeps.
  EXPECT_EQ(Tones(200) - brumm_before, 2);
  // The first run ended inside the entry; its blank record went with the
  // next start of the list.
  std::vector<testing::Row> clients = Clients();
  ASSERT_EQ(clients.size(), 2u);
  EXPECT_EQ(clients[1]["NUMMER"], "08");
  EXPECT_EQ(clients[1]["NAME"], "Beta");
  EXPECT_TRUE(fs::is_directory(prog_ / "08"));
}

TEST_F(ClientListTest, AChangeKeepsNumberAndDirectory) {
  AddClient("04", "Alt");
  // A change starts in the name field, so Ctrl+Y clears the name without any key to get there.
  t_.Keys({K_ENTER, 0x84 /* ä */, kCtrlY});
  t_.Type("Neu");
  t_.Keys({K_ESC, 'j', K_ESC});
  MandListe(c_);
  EXPECT_EQ(t_.pending(), 0u);
  std::vector<testing::Row> clients = Clients();
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(clients[0]["NUMMER"], "04");
  EXPECT_EQ(clients[0]["NAME"], "Neu");
  EXPECT_TRUE(fs::is_directory(prog_ / "04"));
}

TEST_F(ClientListTest, AClientWithYearsIsNotDeleted) {
  AddClient("01", "Mit Jahr");
  AddYear("01", "2026");
  t_.Keys({K_ENTER, 'l', 'j'});
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  bool shown = false;
  // The whole screen is searched, so the test does not depend on where the warning is placed.
  for (int row = 0; row < 25; ++row) {
    shown |= ShownRow(row).find("Bitte löschen Sie zuerst die Jahrgänge") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  ASSERT_TRUE(session_.CloseAll().ok());
  EXPECT_EQ(Clients().size(), 1u);

  // The year is removed directly, its record and then its files, so that the second attempt meets
  // a client without years.
  data::WorkArea& years = Use(prog_ / "JAHRGANG.DBF");
  ASSERT_TRUE(years.Goto(1).ok());
  ASSERT_TRUE(years.Delete().ok());
  ASSERT_TRUE(session_.Close(years.number()).ok());
  ASSERT_TRUE(DeleteYearFiles(dirs_, "01", "2026", "DATEV-03").ok());
  t_.Keys({K_ENTER, 'l', 'j'});  // the last client goes, the list closes
  MandListe(c_);
  EXPECT_EQ(t_.pending(), 0u);
  EXPECT_TRUE(Clients().empty());
  EXPECT_FALSE(fs::exists(prog_ / "01"));
}

TEST_F(ClientListTest, ADeletedClientLeavesListAndWindowAtOnce) {
  AddClient("01", "Alpha");
  AddClient("02", "Beta");
  AddClient("03", "Gamma");
  t_.Keys({K_DOWN, K_ENTER, 'l', 'j'});  // Beta is deleted
  EXPECT_THROW(MandListe(c_), ScriptExhausted);
  ASSERT_TRUE(session_.CloseAll().ok());
  // These rows span the list and the client window below it, so a leftover in either one fails the
  // test.
  for (int row = 5; row <= 21; ++row) {
    EXPECT_EQ(ShownRow(row).find("Beta"), std::string::npos) << row << ": " << ShownRow(row);
  }
  // Row 17 holds the name in the client window, which must already show the next client.
  EXPECT_NE(ShownRow(17).find("Gamma"), std::string::npos) << ShownRow(17);

  // The same again, then straight on to the fiscal years: they are the
  // years of the client shown, never of the one deleted.
  Append(prog_ / "MANDANT.DBF",
         {{"NUMMER", expr::Value::Char("02")}, {"NAME", expr::Value::Char("Beta")}});
  // After the deletion the menu is opened again without moving in the list, so the year created by
  // the remaining keys belongs to whichever record is current.
  t_.Keys({K_DOWN, K_ENTER, 'l', 'j', K_ENTER, 'j', 'j', K_ENTER, K_ENTER});
  RunAndLeaveYears();
  std::vector<testing::Row> years = Rows(prog_ / "JAHRGANG.DBF", {"NUMMER", "JAHR"});
  ASSERT_EQ(years.size(), 1u);
  EXPECT_EQ(years[0]["NUMMER"], "03");
  EXPECT_FALSE(fs::exists(prog_ / "02" / "2026"));
  std::vector<std::string> names;
  for (const testing::Row& r : Clients()) names.push_back(r.at("NAME"));
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Gamma"}));
}

}  // namespace
}  // namespace vx::master::ui
