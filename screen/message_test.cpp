/*
 * Runs the message, question and wait functions against a scripted terminal and compares the
 * resulting cell grid, leftover keys and tones with literal expectations. The fixture fills the
 * grid with dots in colour 0x17, so a cell that was overwritten, recoloured or left alone can be
 * told apart. Input has to be scripted before a function that waits is called, because the call
 * returns only after consuming it. Boxes that vanish again are examined through a copy of the grid
 * taken by a hot key during the wait.
 */
#include "screen/message.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/native.h"

namespace vx::screen {
namespace {

class MessageTest : public ::testing::Test {
 protected:
  MessageTest() {
    screen.sound = true;
    screen.grid().Fill({0, 0, 24, 79}, '.', 0x17);
  }
  // Scripts a key that copies the screen during the next wait, then a key
  // that ends the wait.
  void SnapshotDuringWait() {
    // The F2 handler runs inside the wait without ending it, so the copy shows the box before it
    // is removed; the following 'x' then lets the call return.
    screen.hot_keys().BindDirect(K_F2, [this] { snapshot = grid; });
    term.Keys({K_F2, 'x'});
  }
  // The declaration order matters: the screen is built on the terminal, and the grid reference is
  // bound to the screen's own grid, so each must exist before the next.
  HeadlessTerminal term;
  Screen screen{term};
  CellGrid& grid = screen.grid();
  CellGrid snapshot;
};

TEST_F(MessageTest, NachrichtCentresAndKeepsColours) {
  struct Row {
    size_t length;
    // Half of the free columns, rounded down: (80 - 3) / 2 = 38 and (80 - 4) / 2 = 38. For the
    // empty text, 80 lies past the last column, so the whole row is expected blank.
    int first_col;  // where the text starts
  } rows[] = {{0, 80}, {3, 38}, {4, 38}, {79, 0}, {80, 0}, {81, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.length);
    grid.Recolor({1, 0, 1, 79}, 0x70);
    std::string text(r.length, 'x');
    // The leading '#' marks where the text starts and shows that Nachricht writes it literally
    // instead of treating it as a hot-key mark.
    if (!text.empty()) text.front() = '#';
    Nachricht(screen, 1, text);
    // With 81 characters only the first 80 are expected; the surplus must not move the start from
    // column 0.
    size_t shown = std::min<size_t>(r.length, 80);
    for (int col = 0; col < kCols; ++col) {
      bool in_text = col >= r.first_col && col < r.first_col + static_cast<int>(shown);
      unsigned char expect = in_text ? (col == r.first_col ? '#' : 'x') : ' ';
      ASSERT_EQ(grid.at(1, col).ch, expect) << "col " << col;
      ASSERT_EQ(grid.at(1, col).attr, 0x70) << "col " << col;
    }
  }
}

TEST_F(MessageTest, NachrichtReturnsTheRowToPutBack) {
  grid.Write(24, 0, "Mandant:  01", 0x70);
  CellGrid before = grid;
  SavedRegion old = Nachricht(screen, 24, "Arbeitsbereich -> Buchen");
  EXPECT_NE(grid, before);
  // One full row is saved: 80 cells with two bytes each, character and attribute.
  EXPECT_EQ(old.Bytes().size(), 160u);
  Nachricht(screen, old);
  EXPECT_EQ(grid, before);
}

TEST_F(MessageTest, AntwortTakesOnlyYesAndNoKeys) {
  struct Row {
    KeySeq typed;
    bool yes;
    // Letters are reported as the key they stand for: J and j leave K_RETURN behind, N and n leave
    // K_ESC, so callers can test LastKey the same way for both.
    int last_key;
    // Shows that reading stops at the first valid answer: after 'n' in the long script, the final
    // 'j' is still pending.
    size_t left_over;  // keys still in the script
  } rows[] = {
      {{'J'}, true, K_RETURN, 0},
      {{'j'}, true, K_RETURN, 0},
      {{K_RETURN}, true, K_RETURN, 0},
      {{'N'}, false, K_ESC, 0},
      {{'n'}, false, K_ESC, 0},
      {{K_ESC}, false, K_ESC, 0},
      {{'x', ' ', K_DOWN, 'y', K_F1, 'n', 'j'}, false, K_ESC, 1},
      {{'a', K_ALT_J, 'J', 'n'}, true, K_RETURN, 1},
  };
  int hot_key_runs = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(KeyName(r.typed.front()));
    // A fresh terminal and screen per row keep unread keys of one script from answering the next
    // question.
    HeadlessTerminal t;
    Screen s(t);
    s.hot_keys().BindDirect(K_F1, [&] { ++hot_key_runs; });
    t.Keys(r.typed);
    EXPECT_EQ(Antwort(s), r.yes);
    EXPECT_EQ(s.input().LastKey(), r.last_key);
    EXPECT_EQ(t.pending(), r.left_over);
  }
  // F1 is bound and appears in one script, yet its handler must not run: the question discards the
  // key like any other invalid one.
  EXPECT_EQ(hot_key_runs, 0);
}

TEST_F(MessageTest, WarteTurnsAButtonClickIntoItsKeys) {
  // The button covers row 20, columns 10 to 19, and carries two keys, so a single click has to
  // satisfy two successive waits.
  screen.buttons().SchaltAkt({{{20, 10, 20, 19}, KeysOf("ab")}});
  term.Click(5, 5);    // outside every button: nothing
  term.Click(20, 12);  // on the button
  EXPECT_EQ(Warte(screen), 'a');
  EXPECT_EQ(Warte(screen), 'b');
  // With the buttons switched off, the wait goes back to delivering plain keys.
  screen.buttons().SchaltAus();
  term.Key('z');
  EXPECT_EQ(Warte(screen), 'z');
}

TEST_F(MessageTest, WarteRepeatsAButtonHeldDownUntilReleased) {
  screen.buttons().SchaltAkt({{{20, 10, 20, 19}, KeysOf("a")}});
  term.Press(20, 15);
  // No further event is scripted between these calls; the repeats come solely from the button
  // still being down. The release must be queued before the last wait, or 'a' would be delivered
  // again instead of 'z'.
  EXPECT_EQ(Warte(screen), 'a');
  EXPECT_EQ(Warte(screen), 'a');
  EXPECT_EQ(Warte(screen), 'a');
  term.Release(20, 15);
  term.Key('z');
  EXPECT_EQ(Warte(screen), 'z');
}

TEST_F(MessageTest, WarnungShowsTheBoxWaitsAndRestores) {
  CellGrid before = grid;
  SnapshotDuringWait();
  Warnung(screen, "Konto nicht vorhanden", "Bitte Taste");
  EXPECT_EQ(grid, before);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.tones(), (std::vector<HeadlessTerminal::ToneRecord>{{400, 220}}));
  // The cells are restored but the current colour is not: after the call it is still the warning
  // colour.
  EXPECT_EQ(screen.normal(), Ftonum(screen.colors.f_warnung));

  const CellGrid& during = snapshot;
  // The frame spans rows 12 to 19 and columns 8 to 71, with double-line corners, which leaves
  // columns 9 to 70 for text.
  EXPECT_EQ(during.at(12, 8).ch, 0xC9);
  EXPECT_EQ(during.at(19, 71).ch, 0xBC);
  // 79 is 0x4F, bright white on red.
  EXPECT_EQ(during.at(12, 8).attr, 79);
  EXPECT_EQ(during.Text(14, 34, 9), "ACHTUNG !");
  // 62 columns inside from column 9: (62 - 21) / 2 = 20 columns in.
  EXPECT_EQ(during.Text(16, 29, 21), "Konto nicht vorhanden");
  EXPECT_EQ(during.Text(17, 34, 11), "Bitte Taste");
  // A blank instead of the fixture's dot proves that the box interior was cleared before the text
  // was written.
  EXPECT_EQ(during.at(16, 28).ch, ' ');
  EXPECT_EQ(during.at(20, 9).attr, 8);   // shadow row
  EXPECT_EQ(during.at(13, 72).attr, 8);  // shadow column
  // The shadow is shifted one cell to the right, so the cell below the box's left edge keeps its
  // old colour.
  EXPECT_EQ(during.at(20, 8).attr, 0x17);
}

TEST_F(MessageTest, WarnungKeepsLongLinesInsideTheBox) {
  screen.sound = false;
  SnapshotDuringWait();
  Warnung(screen, std::string(70, 'a'), "");
  // The 70 characters are cut to the 62 inner columns; both side bars must survive, since an
  // overlong line would otherwise overwrite the right one.
  EXPECT_EQ(snapshot.at(16, 8).ch, 0xBA);
  EXPECT_EQ(snapshot.at(16, 71).ch, 0xBA);
  EXPECT_EQ(snapshot.Text(16, 9, 62), std::string(62, 'a'));
  EXPECT_TRUE(term.tones().empty());
}

// A longer explanation wraps at blanks inside the box, which grows at the
// top and keeps its last row at 17; two rows are the two-line box itself.
TEST_F(MessageTest, WarnungWithMoreRowsGrowsUpwards) {
  screen.sound = false;
  const std::string reason =
      "BUCHEN.NTX: Schreiben fehlgeschlagen (Festplatte voll) beim Aktualisieren von BUCHEN.NTX";
  struct Row {
    const char* what;
    std::vector<std::string> absaetze;
    // The last text row stays at 17 and the first is top + 4, so top is 14 minus the row count: 2
    // rows give 12, 3 give 11, 6 give 8.
    int top;                        // the frame's top row
    std::vector<std::string> rows;  // from row top + 4 on
  };
  const Row rows[] = {
      {"two short lines", {"Konto nicht vorhanden", "Bitte Taste"}, 12,
       {"Konto nicht vorhanden", "Bitte Taste"}},
      {"a reason over two rows",
       {"Speichern fehlgeschlagen:", reason},
       11,
       {"Speichern fehlgeschlagen:",
        "BUCHEN.NTX: Schreiben fehlgeschlagen (Festplatte voll) beim",
        "Aktualisieren von BUCHEN.NTX"}},
      {"more than six rows: the rest is left out",
       {"1", "2", "3", "4", "5", "6", "7"},
       8,
       {"1", "2", "3", "4", "5", "6"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CellGrid before = grid;
    // Needed in each round, because the previous call has used up both scripted keys.
    SnapshotDuringWait();
    Warnung(screen, r.absaetze);
    EXPECT_EQ(grid, before);
    EXPECT_EQ(snapshot.at(r.top, 8).ch, 0xC9);
    EXPECT_EQ(snapshot.at(19, 71).ch, 0xBC);
    EXPECT_EQ(snapshot.Text(r.top + 2, 34, 9), "ACHTUNG !");
    for (size_t i = 0; i < r.rows.size(); ++i) {
      const std::string& want = r.rows[i];
      const int row = r.top + 4 + static_cast<int>(i);
      // The same centring as for the short box: 21 characters start at 9 + (62 - 21) / 2 = 29.
      EXPECT_EQ(snapshot.Text(row, 9 + (62 - static_cast<int>(want.size())) / 2,
                              static_cast<int>(want.size())),
                want)
          << "row " << row;
    }
    // Checks the table itself: its top row and its number of text rows must agree with the fixed
    // last row.
    EXPECT_EQ(r.top + 4 + static_cast<int>(r.rows.size()) - 1, 17);
  }
}

TEST_F(MessageTest, BittewarteStaysAndSetsTheWorkAreaColour) {
  Bittewarte(screen, Dos("Grafik-Modul wird geladen ...   bitte warten!"));
  std::string text = Dos("Grafik-Modul wird geladen ...   bitte warten!");
  // The text has 45 characters, so it starts at 9 + (62 - 45) / 2 = 17.
  int col = 9 + (62 - static_cast<int>(text.size())) / 2;
  // Read from the live grid, without a snapshot or scripted keys: this box does not wait and
  // remains after the call.
  EXPECT_EQ(grid.Text(18, col, static_cast<int>(text.size())), text);
  EXPECT_EQ(grid.at(18, col).attr, Ftonum(screen.colors.f_hilfedun));
  EXPECT_EQ(grid.at(17, 8).ch, 0xC9);
  EXPECT_EQ(grid.at(18, 9).ch, ' ');
  // A shadow in row 20 places the bottom of the frame at row 19.
  EXPECT_EQ(grid.at(20, 40).attr, 8);
  EXPECT_EQ(grid.at(16, 40).ch, '.');
  EXPECT_EQ(screen.normal(), Ftonum(screen.colors.f_hinterdu));
}

TEST_F(MessageTest, CentredWriters) {
  screen.SetColor("GR/B+");
  Zentriert(screen, 5, "Version 1.36");  // 12 characters: column 34
  EXPECT_EQ(grid.Text(5, 34, 12), "Version 1.36");
  EXPECT_EQ(grid.at(5, 33).ch, '.');
  // 30 is 0x1E, yellow on blue: Zentriert writes in the current colour, whereas SayOaC below keeps
  // the 0x17 already in the cells.
  EXPECT_EQ(grid.at(5, 34).attr, 30);
  SayOaC(screen, 6, "abc");  // INT(76 / 2) + 1 = 39
  EXPECT_EQ(grid.Text(6, 39, 3), "abc");
  EXPECT_EQ(grid.at(6, 38).ch, '.');
  EXPECT_EQ(grid.at(6, 39).attr, 0x17);
}

TEST(StrzeroTest, PadsWithZeros) {
  struct Row {
    long long number;
    // A minimum width: longer numbers keep all their digits, and a minus sign takes up one place,
    // so -7 in width 3 gets a single zero.
    int length;
    const char* expect;
  } rows[] = {{7, 3, "007"}, {1234, 3, "1234"}, {0, 2, "00"}, {12, 0, "12"}, {-7, 3, "-07"}};
  for (const Row& r : rows)
    EXPECT_EQ(Strzero(r.number, r.length), r.expect) << r.number << "," << r.length;
}

}  // namespace
}  // namespace vx::screen
