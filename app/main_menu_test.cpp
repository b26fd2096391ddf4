/*
 * Drives the main menu through a headless terminal: each test queues keys or clicks, runs
 * Hauptmenu and then looks at the screen, the calls made or the program state. Hauptmenu returns
 * only after a confirmed exit, so a script either ends with Leave or runs dry on purpose and
 * throws ScriptExhausted, which freezes the menu while it waits. Procedures of other subsystems
 * are replaced by small lambdas in the registry, which record that they ran and what was in force
 * at that moment.
 */
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/entry_procedure.h"
#include "app/standard_screen.h"
#include "app/startup.h"
#include "base/cp437.h"
#include "screen/headless_terminal.h"
#include "screen/native.h"
#include "screen/screen_dump.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

using screen::K_ESC;
using screen::K_RETURN;

// A program over a headless terminal, on the standard screen.
class MainMenuTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so the terminal and directory must stay
  // above the screen and program that use them.
  MainMenuTest() : s_(t_, false), p_(s_, dir_.path()) {
    screen::Mausinit(s_);
    p_.g.ResetWorkingState(Date::Ymd(2026, 3, 5));
    StandardBi(s_, p_.g);
    Starten(s_, p_.g);
  }

  // Registers `name` as a procedure that counts its calls and keeps the
  // screen as it was when it ran.
  void Record(const char* name) {
    // The grid is copied during the call because the menu repaints afterwards and would hide what
    // the procedure saw.
    p_.registry.Register(name, [this, name](std::span<const expr::Value>, expr::Environment&) {
      calls_.push_back(name);
      seen_ = s_.grid();
      return expr::Value::Int(0);
    });
  }
  // Queues Esc on the bar and "j" for the question that follows. It must come after the keys under
  // test, since keys are read in order.
  void Leave() {
    t_.Key(K_ESC);
    t_.Type("j");
  }

  testing::TempDir dir_;
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  Program p_;
  std::vector<std::string> calls_;
  screen::CellGrid seen_;
};

// The start screen in its colours, then the main menu waiting on its bar
// and with the pull-down of "Buchen" open, each as the user sees it.
TEST_F(MainMenuTest, StartScreenGolden) {
  s_.Flush();
  EXPECT_TRUE(vx::testing::MatchesGolden("screens/start.txt", screen::ScreenDump(t_.shown())));
}

// The main menu of the monochrome set ("sw" on the command line).
TEST(MainMenuMonochrome, MenuBarGolden) {
  testing::TempDir dir;
  screen::HeadlessTerminal t;
  // The second argument selects the monochrome set; the fixture passes false, which is why this
  // test builds its own objects.
  screen::Screen s(t, true);
  Program p(s, dir.path());
  screen::Mausinit(s);
  p.g.ResetWorkingState(Date::Ymd(2026, 3, 5));
  StandardBi(s, p.g);
  Starten(s, p.g);
  // No key is queued, so the throw comes when the bar first waits, with the menu fully painted.
  EXPECT_THROW(Hauptmenu(p), screen::ScriptExhausted);
  EXPECT_TRUE(vx::testing::MatchesGolden("screens/main_menu_mono.txt", screen::ScreenDump(t.shown())));
}

TEST_F(MainMenuTest, MenuBarAndPullDownGolden) {
  struct Row {
    const char* golden;
    screen::KeySeq keys;  // the menu then waits
  };
  const Row rows[] = {
      {"screens/main_menu.txt", {}},
      {"screens/main_menu_buchen.txt", screen::KeysOf("b")},
  };
  // Each row starts a fresh Hauptmenu on the same program; the throw has ended the run before it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.golden);
    t_.Keys(r.keys);
    EXPECT_THROW(Hauptmenu(p_), screen::ScriptExhausted);
    EXPECT_TRUE(vx::testing::MatchesGolden(r.golden, screen::ScreenDump(t_.shown())));
  }
}

TEST_F(MainMenuTest, LeavingAsksAndOnlyJOrReturnEnds) {
  struct Row {
    const char* what;
    screen::KeySeq keys;
  };
  // In the fifth row the first Esc raises the question, the second declines it, the third raises
  // it again and Return confirms. The last row shows that x, 1 and the blank neither confirm nor
  // decline.
  const Row rows[] = {
      {"j", {K_ESC, 'j'}},
      {"J", {K_ESC, 'J'}},
      {"Return", {K_ESC, K_RETURN}},
      {"n then j", {K_ESC, 'n', K_ESC, 'j'}},
      {"Esc then Return", {K_ESC, K_ESC, K_ESC, K_RETURN}},
      {"other keys ignored", {K_ESC, 'x', '1', ' ', 'J'}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    t_.Keys(r.keys);
    Hauptmenu(p_);
    // Nothing left in the queue proves that the menu did not end before the last key.
    EXPECT_EQ(t_.pending(), 0u);
    // The question has 34 characters and is centred in 80 columns: (80 - 34) / 2 = 23.
    EXPECT_EQ(s_.grid().Text(1, 23, 34), "Programm wirklich verlassen (J/N)?");
  }
}

TEST_F(MainMenuTest, BarKeyLineAndFooter) {
  Record("MAND_LISTE");
  // "m" opens the third title and "b" picks its second entry, whose procedure takes the snapshot
  // checked below.
  t_.Type("mb");
  Leave();
  Hauptmenu(p_);
  ASSERT_EQ(calls_.size(), 1u);
  const screen::CellGrid& g = seen_;
  // The third title is cut before its umlaut, because the grid holds cp437 bytes and this literal
  // is UTF-8.
  const char* titles[] = {"Buchen", "Auswerten", "Mandanten/Jahrg", "Dienstprogramme",
                          "Einstellungen"};
  const int cols[] = {2, 12, 24, 46, 64};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(titles[i]);
    EXPECT_EQ(g.Text(2, cols[i], static_cast<int>(strlen(titles[i]))), titles[i]);
  }
  // Builds the whole expected row: the key line has 76 characters, so it starts at column 2 and
  // leaves two blanks at either end.
  EXPECT_EQ(g.RowText(1), screen::CellGrid().RowText(1).replace(
                              2, 76,
                              "<PFEILE>/<RETURN>=Auswahl   <F1>=Hilfe   <F5>=DOS-Shell   "
                              "<ESC>=Programmende"));
  std::string footer = Dos("Hauptmenü");
  EXPECT_EQ(g.Text(24, (80 - 9) / 2, 9), footer);
}

TEST_F(MainMenuTest, EntriesByHotLetterArrowsAndMouse) {
  struct Row {
    const char* what;
    std::function<void(screen::HeadlessTerminal&)> keys;
    const char* called;
  };
  // In the second row two Rights move from title 1 to 3, Return opens its list, and Down goes from
  // the first entry to the second. In the third row Left from title 1 lands on title 5, where the
  // first entry runs.
  const Row rows[] = {
      {"hot letters", [](auto& t) { t.Type("dq"); }, "SEQUENZ"},
      {"Return on the bar opens, Down, Return",
       [](auto& t) {
         t.Keys({screen::K_RIGHT, screen::K_RIGHT, K_RETURN, screen::K_DOWN, K_RETURN});
       },
       "MAND_LISTE"},
      {"Left wraps to the last title",
       [](auto& t) {
         t.Keys({screen::K_LEFT, K_RETURN, K_RETURN});
       },
       "RAHMEN_LIS"},
  };
  // All targets are recorded, so a wrong choice shows up as a wrong name in calls_ instead of a
  // program error.
  for (const char* name : {"SEQUENZ", "MAND_LISTE", "RAHMEN_LIS", "ST_LISTE"}) Record(name);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    calls_.clear();
    r.keys(t_);
    Leave();
    Hauptmenu(p_);
    EXPECT_EQ(calls_, std::vector<std::string>{r.called});
  }
}

TEST_F(MainMenuTest, EachEntrySwitchesToItsHelpTopic) {
  struct Row {
    const char* keys;
    const char* topic;  // the topic in force when the entry runs
  };
  // "dq", "de", "da" and "es" have a topic of their own; "mb" and "dd" have none and fall back to
  // that of their title.
  const Row rows[] = {
      {"mb", "Firmen/Jahrgänge"},       {"dq", "Drucker"},
      {"de", "Einstellungen"},          {"da", "Schnittstelle VX-KBR -> VX-AUFTRAG"},
      {"es", "Steuersätze definieren"}, {"dd", "Allgemeine Hilfe"},
  };
  std::string topic;
  // Stands in for the help subsystem and keeps the topic last switched to.
  p_.registry.Register("HILFSTEXT", [&](std::span<const expr::Value> a, expr::Environment&) {
    topic = a[0].str();
    return expr::Value::Int(0);
  });
  std::string at_call;
  for (const char* name : {"MAND_LISTE", "SEQUENZ", "STD_EINSTE", "VXAUF", "ST_LISTE", "DRUCKTEXT"})
    p_.registry.Register(name, [&](std::span<const expr::Value>, expr::Environment&) {
      // Copied here because DrawBar switches the topic back as soon as the entry returns.
      at_call = topic;
      return expr::Value::Int(0);
    });
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    at_call.clear();
    t_.Type(r.keys);
    Leave();
    Hauptmenu(p_);
    EXPECT_EQ(at_call, Dos(r.topic));
    EXPECT_EQ(topic, "Allgemeine Hilfe");  // the bar's topic again
  }
}

TEST_F(MainMenuTest, EntriesWhoseWorkIsNotBuiltSaySoAndOthersAreAProgramError) {
  // Drucker-Sequenzen: not built, a message.
  for (const char* keys : {"dq"}) {
    SCOPED_TRACE(keys);
    t_.Type(keys);  // and no key for the message's wait
    EXPECT_THROW(Hauptmenu(p_), screen::ScriptExhausted);
    EXPECT_NE(s_.grid().RowText(1).find(Dos(kNotAvailable)), std::string::npos);
    t_.Type("x");
    Leave();
    // This is a new run, since the throw ended the first one; its DrawBar writes the key line over
    // the message in row 1.
    Hauptmenu(p_);
    EXPECT_EQ(s_.grid().RowText(1).find(Dos(kNotAvailable)), std::string::npos);
  }
  // Mandanten bearbeiten has no procedure and is not on the list: never
  // silence, the error of the error window.
  t_.Type("mb");
  Leave();
  try {
    Hauptmenu(p_);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::undefined);
    EXPECT_EQ(e.name(), "MAND_LISTE");
    // The name of the caller is the one RunProcedure hands to CallEntry.
    EXPECT_EQ(e.procedure(), "HAUPTMENU");
  }
}

TEST_F(MainMenuTest, ClickOnATitleOpensItsList) {
  // Column 66 lies within the title that starts at column 64.
  t_.Click(2, 66);
  EXPECT_THROW(Hauptmenu(p_), screen::ScriptExhausted);
  // The list starts left of its title: 23 characters from column 64 would run past the 80 columns.
  EXPECT_EQ(s_.grid().Text(4, 53, 23), "Kontenrahmen definieren");
  EXPECT_EQ(s_.grid().Text(5, 53, 20), Dos("Steuersätze eingeben"));
}

TEST_F(MainMenuTest, PrivilegedEntriesNeedThePassword) {
  Record("STD_EINSTE");
  struct Row {
    const char* what;
    const char* stored;
    int check;  // 0 no check registered, 1 grants, 2 refuses
    bool runs;
  };
  const Row rows[] = {
      {"no password", "", 0, true},
      {"password, no check available", "$argon2id$x", 0, false},
      {"password granted", "$argon2id$x", 1, true},
      {"password refused", "$argon2id$x", 2, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh registry drops the BERECHTIGT of the row before, which would otherwise answer for a
    // row that has no check.
    p_.registry = expr::Registry();
    Record("STD_EINSTE");
    if (r.check) {
      bool grant = r.check == 1;
      p_.registry.Register("BERECHTIGT",
                           [this, grant](std::span<const expr::Value>, expr::Environment&) {
                             p_.g.zugriff = grant;
                             return expr::Value::Int(0);
                           });
    }
    p_.g.p_pass = r.stored;
    calls_.clear();
    t_.Type("de");
    Leave();
    Hauptmenu(p_);
    EXPECT_EQ(calls_.size(), r.runs ? 1u : 0u);
  }
}

TEST_F(MainMenuTest, WorkWithoutClientAsksForOneAndEscReturnsToTheBar) {
  Record("B_LISTE");
  int choices = 0;
  p_.registry.Register("WAEHLEN", [&](std::span<const expr::Value>, expr::Environment&) {
    ++choices;
    // Reading the queued Esc makes it the last key, which Waehlen looks at. It also keeps that Esc
    // from reaching the bar, where it would raise the exit question too early.
    s_.input().InkeyFor(0);  // the user leaves the client list with Esc
    return expr::Value::Int(0);
  });
  t_.Type("b");
  t_.Key(K_RETURN);
  t_.Key(K_ESC);
  Leave();
  Hauptmenu(p_);
  EXPECT_EQ(choices, 1);
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(p_.g.ClientChosen());
}

TEST_F(MainMenuTest, ShellHandsTheTerminalOverAndRestoresTheScreen) {
  // A shell that exits at once lets the test go on without input.
  setenv("SHELL", "/bin/true", 1);
  s_.Flush();
  screen::CellGrid before = s_.grid();
  // The menu entry works without this, but F5 on the bar needs the binding.
  BindHotKeys(p_);
  t_.Type("ds");         // the menu entry
  t_.Key(screen::K_F5);  // the hot key on the bar
  Leave();
  Hauptmenu(p_);
  EXPECT_FALSE(t_.suspended());
  EXPECT_EQ(s_.grid().Text(0, 2, 11), "VX-KBR 1.36");
  EXPECT_EQ(s_.grid().at(10, 40), before.at(10, 40));
}

}  // namespace
}  // namespace vx::app
