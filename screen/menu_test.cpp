/*
 * Checks the menu dialogues by scripting them: keys and clicks are queued on a HeadlessTerminal,
 * the dialogue runs on a Screen built over it, and the test then looks at the returned number, the
 * keys left over or the cells of the grid. A dialogue that returns is checked by its result; one
 * that is still waiting is stopped by running out of script, which leaves its drawing in the grid
 * to be inspected. Tables of cases build a new terminal and screen for each row, so that no key or
 * highlight carries over. The pull-down tests add a three-title menu to the same fixture.
 */
#include "screen/menu.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "screen/colors.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/native.h"

namespace vx::screen {
namespace {

// The separator keeps its number, so "Drei" is entry 4 and 3 is never an expected result.
const MenuEntries kEntries = {"#Eins", "#Zwei", "-", "#Drei"};

// Clicks typed ahead faster than the program looks count as one, at the last
// position, as with a mouse driver. A key bound to nothing between two clicks
// makes the program see them one at a time.
constexpr int kPause = K_F10;

// The pause key has to be bound before the dialogue reads it: the binding consumes it, whereas an
// unbound key would reach the menu as ordinary input.
void ClickAndPause(HeadlessTerminal& t, Screen& s, int row, int col) {
  s.hot_keys().BindDirect(kPause, [] {});
  t.Click(row, col);
  t.Key(kPause);
}

// The declaration order of the members matters: the screen is built on the terminal, and the grid
// is a reference into the screen.
class MenuTest : public ::testing::Test {
 protected:
  // The dots in attribute 0x17 mark cells no dialogue has touched; later checks for '.' or 0x17
  // rely on this fill.
  MenuTest() { grid.Fill({0, 0, 24, 79}, '.', 0x17); }

  // The screen as it is while the dialogue waits for the key after `keys`.
  template <typename Dialog>
  CellGrid ScreenAfter(const KeySeq& keys, Dialog dialog) {
    // The dialogue reads the scripted keys and throws when it asks for one more, so it never
    // reaches its normal end and a list is still on screen. The grid is returned by value, which
    // lets a test draw again without changing the earlier picture.
    term.Keys(keys);
    EXPECT_THROW(dialog(), ScriptExhausted);
    return grid;
  }
  // Turns a colour string into the attribute stored in a cell. The tests also use the numbers
  // directly: "W/R+" is 79, "W/B+" is 31, "R/B+" is 28 and "R/W" is 116.
  Attr attr(const std::string& colour) const { return static_cast<Attr>(Ftonum(colour)); }

  HeadlessTerminal term;
  Screen screen{term};
  CellGrid& grid = screen.grid();
};

// Rows are traced from entry 1, where Auswahl starts. Two Downs go 1, 2, 4 because entry 3 is the
// separator, and a third wraps to 1.
TEST_F(MenuTest, AuswahlKeys) {
  struct Row {
    const char* what;
    KeySeq keys;
    int result;
  } rows[] = {
      {"return takes the first", {K_RETURN}, 1},
      {"up wraps to the last", {K_UP, K_RETURN}, 4},
      {"down passes the separator", {K_DOWN, K_DOWN, K_RETURN}, 4},
      {"down wraps to the first", {K_DOWN, K_DOWN, K_DOWN, K_RETURN}, 1},
      {"up passes the separator", {K_UP, K_UP, K_RETURN}, 2},
      {"space moves down", {K_SPACE, K_RETURN}, 2},
      {"pgdn, pgup", {K_PGDN, K_RETURN}, 4},
      {"pgup", {K_PGDN, K_PGUP, K_RETURN}, 1},
      {"hot letter chooses at once", {'d'}, 4},
      {"hot letter upper case", {'Z'}, 2},
      {"alt+letter", {K_ALT_Z}, 2},
      {"hot letter of the current entry does nothing", {'e', K_ESC}, 0},
      {"esc", {K_DOWN, K_ESC}, 0},
      {"sideways keys mean nothing here", {K_RIGHT, K_LEFT, K_HOME, K_END, 'x', K_RETURN}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HeadlessTerminal t;
    Screen s(t);
    t.Keys(r.keys);
    EXPECT_EQ(Auswahl(s, kEntries, true, 9, 3), r.result);
    // Proves that the dialogue ended on the last key and not earlier. For the hot letter of the
    // current entry, a choice made by 'e' would leave the Esc unread.
    EXPECT_EQ(t.pending(), 0u);
  }
}

// Dos gives the letters in the code page of the screen, so both the entry and the typed key are
// single bytes there. A plain "u" must not match "Ü".
TEST_F(MenuTest, UmlautHotLettersMatchEitherCase) {
  MenuEntries entries = {"#Monat", Dos("#Überschuss-Rechnung"), Dos("#Ändern")};
  struct Row {
    std::string typed;
    int result;
  } rows[] = {{Dos("ü"), 2}, {Dos("Ü"), 2}, {Dos("ä"), 3}, {"u", 0}};
  for (const Row& r : rows) {
    HeadlessTerminal t;
    Screen s(t);
    t.Type(r.typed);
    // A letter that matches nothing leaves the list open; without this Esc the script would run
    // out and throw instead of giving 0.
    if (r.result == 0) t.Key(K_ESC);
    EXPECT_EQ(Auswahl(s, entries, true, 5, 5), r.result) << r.typed;
  }
}

// With top row 9, left column 3 and width 4, the text starts at column 5, the bar covers 4 to 9
// and the right side of the frame is 3 + 4 + 3 = 10. Four entries fill rows 10 to 13, so the
// bottom is row 14.
TEST_F(MenuTest, AuswahlDrawsFrameEntriesAndBar) {
  CellGrid g = ScreenAfter({K_DOWN}, [&] { Auswahl(screen, kEntries, true, 9, 3); });
  // Width 4 (the "#" is not shown): frame 9,3 to 14,10.
  EXPECT_EQ(g.at(9, 3).ch, 0xDA);
  EXPECT_EQ(g.at(9, 10).ch, 0xBF);
  EXPECT_EQ(g.at(14, 3).ch, 0xC0);
  EXPECT_EQ(g.at(14, 10).ch, 0xD9);
  EXPECT_EQ(g.at(9, 11).ch, '.');
  EXPECT_EQ(g.Text(10, 5, 4), "Eins");
  EXPECT_EQ(g.Text(11, 5, 4), "Zwei");
  // The separator replaces both sides of the frame in its row: a left tee at column 3, six line
  // characters and a right tee at column 10.
  EXPECT_EQ(g.Text(12, 3, 8), "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xB4");
  EXPECT_EQ(g.Text(13, 5, 4), "Drei");
  const ColorSet& c = screen.colors;
  EXPECT_EQ(g.at(9, 3).attr, attr(c.f_menuhell));
  EXPECT_EQ(g.at(12, 3).attr, attr(c.f_menuhell));
  // Only the hot letter at column 5 has its own colour; the rest of the entry and the blank before
  // it have the text colour.
  EXPECT_EQ(g.at(10, 5).attr, attr(c.f_hotunten));
  EXPECT_EQ(g.at(10, 6).attr, attr(c.f_menudunk));
  EXPECT_EQ(g.at(10, 4).attr, attr(c.f_menudunk));
  // The bar on the second entry spans the interior, columns 4-9.
  for (int col = 4; col <= 9; ++col) EXPECT_EQ(g.at(11, col).attr, attr(c.f_menubalk)) << col;
  EXPECT_EQ(g.at(11, 3).attr, attr(c.f_menuhell));
  EXPECT_EQ(g.at(11, 10).attr, attr(c.f_menuhell));
  // Shadow.
  EXPECT_EQ(g.at(10, 11).attr, 8);
  EXPECT_EQ(g.at(15, 4).attr, 8);
  EXPECT_EQ(g.at(15, 11).attr, 8);
  // The shadow lies one row down and one column right of the frame, so the cell beside the top
  // right corner keeps the background.
  EXPECT_EQ(g.at(9, 11).attr, 0x17);
}

TEST_F(MenuTest, AuswahlRestoresOrLeavesTheList) {
  // A full copy, so the comparison below covers the shadow as well as the list itself.
  CellGrid before = grid;
  ColorSpec colour = screen.color();
  term.Keys({K_DOWN, K_RETURN});
  EXPECT_EQ(Auswahl(screen, kEntries, true, 9, 3), 2);
  EXPECT_EQ(grid, before);
  EXPECT_EQ(screen.color(), colour);

  term.Keys({K_DOWN, K_RETURN});
  // With false as third argument the list stays, and the bar must be on the chosen row 11 and gone
  // from row 10, where it started.
  EXPECT_EQ(Auswahl(screen, kEntries, false, 9, 3), 2);
  EXPECT_EQ(grid.Text(11, 5, 4), "Zwei");
  EXPECT_EQ(grid.at(11, 4).attr, attr(screen.colors.f_menubalk));
  EXPECT_EQ(grid.at(10, 4).attr, attr(screen.colors.f_menudunk));
  EXPECT_EQ(screen.color(), colour);
}

// Clicks that must do nothing come first in a row and a valid one ends it. Had an earlier click
// counted, the result would differ or input would be left over.
TEST_F(MenuTest, AuswahlByMouse) {
  // Entries at rows 10-13, bar columns 4-9.
  struct Row {
    const char* what;
    std::vector<std::pair<int, int>> clicks;
    int result;
  } rows[] = {
      {"another entry is chosen", {{11, 6}}, 2},
      {"the bar's whole width counts", {{13, 9}}, 4},
      {"the highlighted entry does nothing", {{10, 6}, {13, 4}}, 4},
      {"outside and on the separator nothing", {{5, 5}, {12, 6}, {10, 3}, {11, 10}, {11, 4}}, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HeadlessTerminal t;
    Screen s(t);
    for (auto [row, col] : r.clicks) ClickAndPause(t, s, row, col);
    EXPECT_EQ(Auswahl(s, kEntries, true, 9, 3), r.result);
    EXPECT_EQ(t.pending(), 0u);
  }
}

TEST_F(MenuTest, UserwahlMovesLeftToFitTheScreen) {
  MenuEntries wide = {"#" + std::string(20, 'a'), "#b"};
  CellGrid g = ScreenAfter(
      {}, [&] { Userwahl(screen, wide, "W/W+", "N/W", "W/R+", true, 5, 70, 1, "R/W"); });
  // Width 20: left column 74 - 20 = 54, frame to column 77, shadow in 78.
  EXPECT_EQ(g.at(5, 54).ch, 0xDA);
  EXPECT_EQ(g.at(5, 77).ch, 0xBF);
  EXPECT_EQ(g.at(6, 78).attr, 8);
  EXPECT_EQ(g.at(6, 56).ch, 'a');
  EXPECT_EQ(g.at(7, 56).ch, 'b');
  // The second entry is not under the bar, so its letter shows the hot colour "R/W", which is 116.
  EXPECT_EQ(g.at(7, 56).attr, 116);

  // Without a hot-key colour the "#" counts and is shown.
  grid.Fill({0, 0, 24, 79}, '.', 0x17);
  // The literal 0 selects the overload with an int attribute. The "#" now makes the width 2, which
  // puts the right corner at 10 + 2 + 3 = 15.
  g = ScreenAfter({}, [&] {
    Userwahl(screen, {"#x", "#y"}, "W/W+", "N/W", "W/R+", true, 5, 10, 1, 0);
  });
  EXPECT_EQ(g.Text(6, 12, 2), "#x");
  EXPECT_EQ(g.at(5, 15).ch, 0xBF);
}

TEST_F(MenuTest, ListLeftSideways) {
  AwahlState state{"W/R+", true, nullptr};
  struct Row {
    const char* what;
    KeySeq keys;
    int last_key;
    KeySeq left_in_buffer;
  } rows[] = {
      {"right", {K_DOWN, K_RIGHT}, K_RIGHT, {}},
      {"left becomes 254", {K_DOWN, K_LEFT}, K_MENU_LEFT, {}},
      {"home", {K_DOWN, K_HOME}, K_HOME, {}},
      {"end", {K_DOWN, K_END}, K_END, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HeadlessTerminal t;
    Screen s(t);
    t.Keys(r.keys);
    // The four entries stand in rows 10 to 13, as sa_yu is the row after the last one; 116 is the
    // attribute of the hot letters.
    EXPECT_EQ(Awahl(s, 10, 4, 14, 8, kEntries, 116, 1, state), 0);
    EXPECT_EQ(s.input().LastKey(), r.last_key);
    EXPECT_EQ(s.input().Tpuffer(), r.left_in_buffer);
  }
}

// Here the sideways key is the first input the list finds. It must be put into the keyboard buffer
// followed by a Return, so that the menu bar can move on and open the next list.
TEST_F(MenuTest, ListOpenedWithASidewaysKeyPendingPassesItOn) {
  AwahlState state{"W/R+", true, nullptr};
  for (int key : {K_RIGHT, K_LEFT, K_HOME, K_END, K_MENU_LEFT}) {
    SCOPED_TRACE(KeyName(key));
    HeadlessTerminal t;
    Screen s(t);
    t.Key(key);
    EXPECT_EQ(Awahl(s, 10, 4, 14, 8, kEntries, 116, 1, state), 0);
    // Left is passed on as K_MENU_LEFT, while a K_MENU_LEFT that is already waiting goes through
    // unchanged.
    int passed = key == K_LEFT ? K_MENU_LEFT : key;
    EXPECT_EQ(s.input().Tpuffer(), (KeySeq{passed, K_RETURN}));
  }
  // Without leave-sideways the key is read as a key of the list.
  HeadlessTerminal t;
  Screen s(t);
  t.Keys({K_RIGHT, K_RETURN});
  state.sideways = false;
  EXPECT_EQ(Awahl(s, 10, 4, 14, 8, kEntries, 116, 1, state), 1);
}

TEST_F(MenuTest, AltnormalGivesTheLetterOfAltKeys) {
  struct Row {
    int key, letter;
  } rows[] = {{K_ALT_A, 'A'}, {K_ALT_Q, 'Q'}, {K_ALT_M, 'M'},  {K_ALT_Z, 'Z'},
              {'a', 0},       {K_F1, 0},      {K_ALT_ENTER, 0}};
  for (const Row& r : rows) {
    // Altnormal looks at the last key read, so the key is put into the buffer and taken out again
    // first.
    screen.input().Keyboard(KeySeq{r.key});
    screen.input().Inkey();
    EXPECT_EQ(Altnormal(screen), r.letter) << KeyName(r.key);
  }
}

TEST_F(MenuTest, ZeigepulloDrawsTheBar) {
  Zeigepullo(screen, {"#Buchen", "#Auswerten"}, {2, 12}, "W/B+", "R/B+", 2);
  // Columns 0 to 21: two blanks, "Buchen" at 2 to 7, four blanks, "Auswerten" at 12 to 20 and one
  // blank.
  EXPECT_EQ(grid.Text(2, 0, 22), "  Buchen    Auswerten ");
  EXPECT_EQ(grid.at(2, 2).attr, 28);
  EXPECT_EQ(grid.at(2, 3).attr, 31);
  EXPECT_EQ(grid.at(2, 12).attr, 28);
  EXPECT_EQ(grid.at(2, 79).attr, 31);
  EXPECT_EQ(grid.at(2, 79).ch, ' ');
  EXPECT_EQ(grid.at(3, 0).ch, '.');
}

// Adds a bar in row 2 with three titles. The lists differ on purpose: one with a separator, one
// plain, and one with a single entry, which is chosen without opening a list.
class PulldownTest : public MenuTest {
 protected:
  PulldownTest() {
    spec.titles = {"#Buchen", "#Auswerten", "#Ende"};
    spec.positions = {2, 14, 30};
    spec.bar_colour = "W/B+";
    spec.current_colour = "W/R+";
    spec.bar_hot_colour = "R/B+";
    spec.list_frame_colour = "W/W+";
    spec.list_text_colour = "N/W";
    spec.list_bar_colour = "W/R+";
    spec.list_hot_colour = "R/W";
    spec.row = 2;
    spec.lists = {kEntries, {"#Monat", "#Quartal"}, {"#Ende"}};
  }
  PulldownSpec spec;
};

// Results are 100 x title + entry, so 104 is "Drei" under "Buchen". In the row with Esc in the
// list, Right must move without opening: if it opened the list, the first Return would already
// choose 201 and the second would stay unread.
TEST_F(PulldownTest, Keys) {
  struct Row {
    const char* what;
    KeySeq keys;
    int result;
  } rows[] = {
      {"return opens, return chooses", {K_RETURN, K_RETURN}, 101},
      {"down opens", {K_DOWN, K_DOWN, K_RETURN}, 102},
      {"hot letter opens the list", {'a', K_RETURN}, 201},
      {"hot letter in the list chooses", {'a', 'q'}, 202},
      {"alt+letter on the bar", {K_ALT_A, K_DOWN, K_RETURN}, 202},
      {"title with one entry is chosen by its letter", {'e'}, 301},
      {"title with one entry is chosen by return", {K_END, K_RETURN}, 301},
      {"esc on the bar", {K_ESC}, 0},
      {"esc in the list stays on the bar", {K_RETURN, K_ESC, K_RIGHT, K_RETURN, K_RETURN}, 201},
      {"right wraps on the bar", {K_RIGHT, K_RIGHT, K_RIGHT, K_RETURN, K_RETURN}, 101},
      {"left wraps on the bar", {K_LEFT, K_LEFT, K_RETURN, K_RETURN}, 201},
      {"space moves right", {K_SPACE, K_RETURN, K_RETURN}, 201},
      {"home and end", {K_END, K_HOME, K_RETURN, K_RETURN}, 101},
      {"right in an open list opens the next", {K_RETURN, K_RIGHT, 'q'}, 202},
      {"left from the first reaches the last; a move opens again",
       {K_RETURN, K_LEFT, K_RIGHT, K_DOWN, K_RETURN},
       102},
      {"left in an open list", {K_RIGHT, K_RETURN, K_LEFT, K_UP, K_RETURN}, 104},
      {"other keys are ignored", {'x', K_PGDN, K_F2, K_UP, K_RETURN, K_RETURN}, 101},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HeadlessTerminal t;
    Screen s(t);
    t.Keys(r.keys);
    EXPECT_EQ(Pulldown(s, spec), r.result);
    EXPECT_EQ(t.pending(), 0u);
  }
}

TEST_F(PulldownTest, ReturnWaitingInTheBufferOpensTheList) {
  spec.initial = 2;
  screen.input().Keyboard(KeySeq{K_RETURN});
  CellGrid g = ScreenAfter({}, [&] { Pulldown(screen, spec); });
  // The list of "Auswerten" under the title: frame from column 13.
  EXPECT_EQ(g.at(3, 13).ch, 0xDA);
  EXPECT_EQ(g.Text(4, 15, 5), "Monat");

  HeadlessTerminal t;
  Screen s(t);
  s.input().Keyboard(KeySeq{K_RETURN});
  // The waiting Return has already opened the list, so Down moves to entry 2. Without it Down
  // would only open the list and the result would be 101.
  t.Keys({K_DOWN, K_RETURN});
  spec.initial = 1;
  EXPECT_EQ(Pulldown(s, spec), 102);
}

TEST_F(PulldownTest, HighlightOfTheCurrentTitle) {
  CellGrid g = ScreenAfter({K_RIGHT}, [&] { Pulldown(screen, spec); });
  // "Auswerten" at 14: highlighted from column 13 to 14 + 10 - 1 = 23.
  for (int col = 13; col <= 23; ++col) EXPECT_EQ(g.at(2, col).attr, 79) << col;
  // The cells next to the highlight keep the fixture's fill, as the highlight reaches just one
  // column beyond the title on either side.
  EXPECT_EQ(g.at(2, 12).attr, 0x17);
  EXPECT_EQ(g.at(2, 24).attr, 0x17);
  EXPECT_EQ(g.Text(2, 14, 9), "Auswerten");
  // The first title is back in the bar colours, its hot letter highlighted.
  EXPECT_EQ(g.at(2, 1).attr, 31);
  EXPECT_EQ(g.at(2, 2).attr, 28);
  EXPECT_EQ(g.at(2, 3).attr, 31);
  EXPECT_EQ(g.at(3, 13).ch, '.');  // no list open
}

TEST_F(PulldownTest, MovingOnAfterEscInAListLeavesNoStaleHighlight) {
  CellGrid g = ScreenAfter({K_RETURN, K_ESC, K_RIGHT}, [&] { Pulldown(screen, spec); });
  EXPECT_EQ(g.at(2, 1).attr, 31);
  EXPECT_EQ(g.at(2, 3).attr, 31);
  EXPECT_EQ(g.at(2, 13).attr, 79);
  EXPECT_EQ(g.at(3, 1).ch, '.');  // the list was removed again
}

// The "Auswerten" list has its text from column 15 and its entries in rows 4 and 5, so a click at
// 5,16 gives 202. The title "Ende" covers columns 30 to 33, which is why 34 does nothing and 30
// chooses.
TEST_F(PulldownTest, Mouse) {
  struct Click {
    int row, col;
  };
  struct Row {
    const char* what;
    std::vector<Click> clicks;
    int result;
  } rows[] = {
      // Buchen list: frame 3,1 to 8,8; entries rows 4-7, bar columns 2-7.
      {"title then entry", {{2, 14}, {5, 16}}, 202},
      {"title with one entry", {{2, 33}}, 301},
      {"another title while a list is open", {{2, 2}, {2, 20}, {5, 16}}, 202},
      {"the current title while its list is open does nothing", {{2, 5}, {2, 3}, {7, 4}}, 104},
      {"outside the titles nothing", {{2, 0}, {2, 8}, {0, 2}, {2, 34}, {2, 30}}, 301},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HeadlessTerminal t;
    Screen s(t);
    for (const Click& c : r.clicks) ClickAndPause(t, s, c.row, c.col);
    EXPECT_EQ(Pulldown(s, spec), r.result);
    EXPECT_EQ(t.pending(), 0u);
  }
}

// F1 is pressed once on the bar and once in the open list. Its procedure must run both times
// without disturbing the choice, and no button may stay active after the return.
TEST_F(PulldownTest, HotKeyRunsOnTheBarAndInTheList) {
  int runs = 0;
  screen.hot_keys().BindDirect(K_F1, [&] { ++runs; });
  term.Keys({K_F1, K_RETURN, K_F1, K_DOWN, K_RETURN});
  EXPECT_EQ(Pulldown(screen, spec), 102);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(screen.buttons().active());
}

}  // namespace
}  // namespace vx::screen
