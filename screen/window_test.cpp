/*
 * Draws windows, arrows, client headers and work-area frames through a headless terminal and
 * compares single cells of the grid with what should stand there. The fixture fills rows 0-24 and
 * columns 0-79 with '.' in attribute 0x17 before a test body runs, so an untouched cell is
 * recognised by that pair and a shadow cell by attribute 8. Most expected colours are computed
 * from screen.colors with Ftonum, so they follow the colour settings. Loops over several cases
 * fill the grid again, because a drawing would otherwise stay for the next case.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "screen/colors.h"
#include "screen/headless_terminal.h"

namespace vx::screen {
namespace {

// Double-line frame characters of code page 437; the single-line ones (0xDA, 0xC4, 0xB3 and
// others) are written as numbers in the tests.
constexpr unsigned char kTL = 0xC9, kTR = 0xBB, kBL = 0xC8, kBR = 0xBC, kH = 0xCD, kV = 0xBA;

class WindowTest : public ::testing::Test {
 protected:
  // The members below are initialised in the order of their declaration: screen needs term, and
  // grid refers into screen. Moving one of them up would bind it to an object that does not exist
  // yet.
  WindowTest() { grid.Fill({0, 0, 24, 79}, '.', 0x17); }
  HeadlessTerminal term;
  Screen screen{term};
  CellGrid& grid = screen.grid();
};

// The frame lies one cell outside the interior, in columns 9 and 40 and with its bottom in row 18.
// The title adds three rows above row 8: the top border in 5, the text in 6 and the separator in
// 7.
TEST_F(WindowTest, WindowWithTitleCompartment) {
  // Interior rows 8-17, columns 10-39.
  Window(screen, true, 8, 10, 18, 39, "Konten");
  struct Cell {
    int row, col;
    unsigned char ch;
  } cells[] = {
      {5, 9, kTL},   {5, 10, kH}, {5, 40, kTR}, {6, 9, kV},    {6, 40, kV}, {7, 9, 0xCC},
      {7, 40, 0xB9}, {7, 20, kH}, {18, 9, kBL}, {18, 40, kBR}, {12, 9, kV}, {12, 40, kV},
      {12, 20, '.'}, {4, 9, '.'}, {6, 10, ' '}, {6, 22, 'K'},  // 10 + (39 - 10 - 6) / 2 + 1
      {6, 21, ' '},
  };
  for (const Cell& c : cells) EXPECT_EQ(grid.at(c.row, c.col).ch, c.ch) << c.row << "," << c.col;
  // The width left over is 39 - 10 - 6 = 23, halved by integer division to 11, so the title starts
  // in column 10 + 11 + 1 = 22 and column 21 stays blank.
  EXPECT_EQ(grid.Text(6, 22, 6), "Konten");
  Attr hell = static_cast<Attr>(Ftonum(screen.colors.f_menuhell));
  EXPECT_EQ(grid.at(5, 9).attr, hell);
  EXPECT_EQ(grid.at(6, 22).attr, hell);
  EXPECT_EQ(screen.color().enhanced, ParsePair(screen.colors.f_menubalk));
  // Shadow of the whole window, title compartment included.
  EXPECT_EQ(grid.at(6, 41).attr, 8);
  EXPECT_EQ(grid.at(18, 41).attr, 8);
  EXPECT_EQ(grid.at(19, 10).attr, 8);
  EXPECT_EQ(grid.at(19, 41).attr, 8);
  // The shadow is the window moved one row down and one column right. It therefore starts in row 6
  // at the right edge and in column 10 at the bottom, and these two corner cells keep their old
  // attribute.
  EXPECT_EQ(grid.at(5, 41).attr, 0x17);
  EXPECT_EQ(grid.at(19, 9).attr, 0x17);
}

// An empty title, or one that begins with a blank, gives no title compartment even if text follows
// the blank. The top border is then in row 7, the shadow starts in row 8, and false for the second
// argument selects f_menudunk.
TEST_F(WindowTest, WindowWithoutTitleAndInactive) {
  for (const char* title : {" ", " Konten", ""}) {
    SCOPED_TRACE(title);
    grid.Fill({0, 0, 24, 79}, '.', 0x17);
    Window(screen, false, 8, 10, 18, 39, title);
    EXPECT_EQ(grid.at(7, 9).ch, kTL);
    EXPECT_EQ(grid.at(7, 40).ch, kTR);
    EXPECT_EQ(grid.at(6, 9).ch, '.');
    EXPECT_EQ(grid.at(5, 9).ch, '.');
    EXPECT_EQ(grid.at(7, 9).attr, Ftonum(screen.colors.f_menudunk));
    EXPECT_EQ(grid.at(8, 41).attr, 8);
    EXPECT_EQ(grid.at(7, 41).attr, 0x17);
  }
}

TEST_F(WindowTest, PfeileShowsWhatLiesOutsideTheVisiblePart) {
  struct Row {
    // In pfeil, 1 asks for the up arrow and 2 for the down arrow, so 3 shows both; an end without
    // an arrow gets the plain frame character. With s_ret 0 nothing is drawn, whatever pfeil says.
    int s_ret, pfeil;
    unsigned char top, bottom;
  } rows[] = {
      {1, 0, kV, kV}, {1, 1, 0x18, kV}, {1, 2, kV, 0x19}, {1, 3, 0x18, 0x19}, {0, 3, '.', '.'},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pfeil);
    grid.Fill({0, 0, 24, 79}, '.', 0x17);
    Pfeile(screen, true, 8, 10, 18, r.s_ret, r.pfeil);
    EXPECT_EQ(grid.at(8, 9).ch, r.top);
    EXPECT_EQ(grid.at(17, 9).ch, r.bottom);
    // No window was drawn before, so the dot proves that the cells between the two ends are left
    // alone.
    EXPECT_EQ(grid.at(12, 9).ch, '.');
  }
}

TEST_F(WindowTest, NamedWindowsCloseInAnyOrder) {
  // A copy of the whole grid, so the later comparisons also catch changes outside the windows.
  CellGrid original = grid;
  NamedWindows windows;
  windows.Oeffne(screen, "kunde", "W/R+", "DOUBLE", 5, 5, 10, 30);
  EXPECT_EQ(grid.at(5, 5).ch, kTL);
  EXPECT_EQ(grid.at(7, 10).ch, ' ');
  // "W/R+" gives 4 * 16 + 7 + 8 = 79: red background, white foreground, and the plus brightens the
  // foreground.
  EXPECT_EQ(grid.at(7, 10).attr, 79);
  EXPECT_EQ(grid.at(11, 31).attr, 8);
  EXPECT_EQ(screen.normal(), kDefaultAttr);  // the colour is put back
  CellGrid with_first = grid;
  windows.Oeffne(screen, "Liste", "N/W", "single", 8, 20, 15, 50);
  EXPECT_EQ(grid.at(8, 20).ch, 0xDA);
  EXPECT_TRUE(windows.IsOpen("KUNDE"));
  // The corners reach one row and one column beyond the 15 and 50 passed in, which takes in the
  // shadow. Names are matched without regard to case: this one was opened as "Liste".
  NamedWindows::Corners c = windows.corners("liste");
  EXPECT_EQ(c.yo, 8);
  EXPECT_EQ(c.xo, 20);
  EXPECT_EQ(c.yu, 16);
  EXPECT_EQ(c.xu, 51);

  windows.Schliesse(screen, "liste");
  // The two windows overlap, so closing the upper one has to bring back part of the lower one, not
  // just the background.
  EXPECT_EQ(grid, with_first);
  windows.Schliesse(screen, "liste");  // not open any more: nothing
  EXPECT_EQ(grid, with_first);
  windows.Schliesse(screen, "kunde");
  EXPECT_EQ(grid, original);

  // Windows side by side close in any order.
  windows.Oeffne(screen, "links", "W/R+", "DOUBLE", 5, 0, 10, 20);
  windows.Oeffne(screen, "rechts", "N/W", "single", 5, 40, 10, 60);
  windows.Schliesse(screen, "links");
  EXPECT_FALSE(windows.IsOpen("links"));
  // With their shadows the windows cover columns 0-21 and 40-61, so restoring the left one cannot
  // touch the right one.
  EXPECT_EQ(grid.at(5, 40).ch, 0xDA);
  windows.Schliesse(screen, "rechts");
  EXPECT_EQ(grid, original);
}

TEST_F(WindowTest, ReopeningANameKeepsTheFirstSave) {
  CellGrid original = grid;
  NamedWindows windows;
  windows.Oeffne(screen, "w", "W/R+", "DOUBLE", 5, 5, 10, 30);
  windows.Oeffne(screen, "w", "W/R+", "DOUBLE", 6, 6, 12, 40);
  // The second window reaches row 12 and column 40, beyond the first one's 10 and 30, yet a single
  // close has to restore the cells of both.
  windows.Schliesse(screen, "w");
  EXPECT_EQ(grid, original);
}

TEST_F(WindowTest, GetFensteJoinsTheListAbove) {
  GetFenste(screen);
  // Tee pieces stand where the top corners would be, so the top border continues the sides of a
  // frame above it.
  EXPECT_EQ(grid.at(16, 5).ch, 0xC3);
  EXPECT_EQ(grid.at(16, 6).ch, 0xC4);
  EXPECT_EQ(grid.at(16, 34).ch, 0xB4);
  EXPECT_EQ(grid.at(18, 5).ch, 0xC0);
  EXPECT_EQ(grid.at(17, 6).ch, ' ');
  EXPECT_EQ(grid.at(17, 33).attr, Ftonum(screen.colors.f_menuhell));
  EXPECT_EQ(grid.at(19, 6).attr, 8);
  EXPECT_EQ(grid.at(17, 35).attr, 8);
}

TEST_F(WindowTest, BildleerAndPulleerClearTheWorkArea) {
  bool anzeige = true;
  Bildleer(screen, anzeige);
  EXPECT_FALSE(anzeige);
  EXPECT_EQ(grid.at(2, 0).ch, 0xDA);
  EXPECT_EQ(grid.at(23, 79).ch, 0xD9);
  EXPECT_EQ(grid.at(3, 1).ch, ' ');
  EXPECT_EQ(grid.at(1, 0).ch, '.');
  grid.Fill({0, 0, 24, 79}, '.', 0x17);
  // Set to true again so that the false below can only come from Pulleer.
  anzeige = true;
  Pulleer(screen, anzeige);
  EXPECT_FALSE(anzeige);
  // Pulleer starts its frame one row lower than Bildleer, in row 3, and leaves row 2 as it was.
  EXPECT_EQ(grid.at(2, 0).ch, '.');
  EXPECT_EQ(grid.at(3, 0).ch, 0xDA);
  EXPECT_EQ(grid.at(4, 1).attr, Ftonum(screen.colors.f_hinterdu));
}

TEST_F(WindowTest, ClientHeaderBelowTheMenuBarAndWithout) {
  // Dos gives one byte per character, so the name fills exactly the 11 cells read back below; in
  // UTF-8 the umlaut would take two.
  std::string name = Dos("Müller GmbH");
  ClientHeader client{name, "Hauptstr. 5", "12345 ", "Berlin   ", "Januar", "1994"};
  struct Row {
    bool with_menu;
    int top;  // row of the name
  } rows[] = {{true, 4}, {false, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.top);
    grid.Fill({0, 0, 24, 79}, '.', 0x17);
    // The flag goes in as !with_menu and is expected to come out with the same value.
    bool anzeige = false, p_zeigeobe = !r.with_menu;
    if (r.with_menu)
      Mandmit(screen, client, anzeige, p_zeigeobe);
    else
      Mandohne(screen, client, anzeige, p_zeigeobe);
    EXPECT_TRUE(anzeige);
    EXPECT_EQ(p_zeigeobe, !r.with_menu);
    int t = r.top;
    EXPECT_EQ(grid.Text(t, 2, 11), name);
    EXPECT_EQ(grid.Text(t + 1, 2, 11), "Hauptstr. 5");
    // The 14 cells are the six of "12345 " and the first eight of "Berlin   ".
    EXPECT_EQ(grid.Text(t + 2, 2, 14), "12345 Berlin  ");
    EXPECT_EQ(grid.Text(t + 1, 52, 20), "Monat ......: Januar");
    EXPECT_EQ(grid.Text(t + 2, 52, 18), "Kalenderjahr: 1994");
    EXPECT_EQ(grid.at(t + 3, 0).ch, 0xC6);
    EXPECT_EQ(grid.at(t + 3, 40).ch, kH);
    EXPECT_EQ(grid.at(t + 3, 79).ch, 0xB5);
    EXPECT_EQ(grid.at(t, 2).attr, Ftonum(screen.colors.f_hinterhe));
    EXPECT_EQ(grid.at(t + 1, 52).attr, Ftonum(screen.colors.f_hinterdu));
    // The label "Monat ......: " is 14 characters long, so the value starts in column 52 + 14 =
    // 66, where the colour changes from f_hinterdu to f_hinterhe.
    EXPECT_EQ(grid.at(t + 1, 66).attr, Ftonum(screen.colors.f_hinterhe));
    EXPECT_EQ(screen.normal(), Ftonum(screen.colors.f_hinterdu));
  }
}

TEST_F(WindowTest, MandwegAndMandLeer) {
  bool anzeige = false, p_zeigeobe = true;
  Mandmit(screen, {"Name", "", "", "", "Mai", "1995"}, anzeige, p_zeigeobe);
  Mandweg(screen, anzeige);
  EXPECT_FALSE(anzeige);
  EXPECT_EQ(grid.Text(4, 1, 78), std::string(78, ' '));
  EXPECT_EQ(grid.Text(7, 1, 78), std::string(78, ' '));
  // Row 7 held the separator with its tees at both ends; plain vertical lines have to replace
  // them, or the side border would keep two stubs.
  EXPECT_EQ(grid.at(7, 0).ch, 0xB3);
  EXPECT_EQ(grid.at(7, 79).ch, 0xB3);

  grid.Fill({0, 0, 24, 79}, '.', 0x17);
  MandLeer(screen);
  EXPECT_EQ(grid.at(6, 1).ch, '.');
  EXPECT_EQ(grid.at(7, 1).ch, ' ');
  // Row 7 is blanked from column 1 on, but the side border is drawn only from row 8, so this cell
  // keeps its dot.
  EXPECT_EQ(grid.at(7, 0).ch, '.');
  EXPECT_EQ(grid.at(8, 0).ch, 0xB3);
  EXPECT_EQ(grid.at(22, 79).ch, 0xB3);
  EXPECT_EQ(grid.at(23, 0).ch, '.');
}

TEST_F(WindowTest, BildbauLabelsOnlyWhenAsked) {
  Bildbau(screen, false);
  EXPECT_EQ(grid.at(5, 52).ch, '.');
  EXPECT_EQ(grid.at(7, 0).ch, 0xC6);
  // Drawn over the first result without a fill, so the call without labels has to come first.
  Bildbau(screen, true);
  EXPECT_EQ(grid.Text(6, 52, 14), "Kalenderjahr: ");
}

TEST_F(WindowTest, MenusaveAndMenurest) {
  CellGrid before = grid;
  SavedRegion bild = Menusave(screen);
  // Changes character and attribute of every cell, so the rows that Menurest brings back, 3 to 22,
  // stand out from rows 2 and 23.
  grid.Fill({0, 0, 24, 79}, 'x', 0x70);
  Menurest(screen, bild);
  EXPECT_EQ(grid.Text(3, 0, 80), before.Text(3, 0, 80));
  EXPECT_EQ(grid.at(22, 79), before.at(22, 79));
  EXPECT_EQ(grid.at(2, 0).ch, 'x');
  EXPECT_EQ(grid.at(23, 0).ch, 'x');
}

}  // namespace
}  // namespace vx::screen
