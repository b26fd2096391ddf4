/*
 * Draws the error window on a HeadlessTerminal and reads the shown cells back, checking positions,
 * characters and colours. The first test goes through FehlerFen and so needs a key; the others
 * call DrawErrorWindow, which does not wait.
 */
#include "app/error_window.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "screen/headless_terminal.h"
#include "screen/screen_dump.h"
#include "tests/support/golden.h"

namespace vx::app {
namespace {

TEST(ErrorWindow, DrawsFrameTextsAndShadowThenWaitsForAKey) {
  struct Row {
    bool mono;
    screen::Attr attr;
    screen::Attr shadow;
  };
  // 0x4F belongs to the colour "W/R+" and 0x70 to the monochrome "N/W" chosen in DrawErrorWindow.
  for (const Row& r : {Row{false, 0x4F, 0x08}, Row{true, 0x70, 0x07}}) {
    SCOPED_TRACE(r.mono);
    screen::HeadlessTerminal t;
    screen::Screen s(t, r.mono);
    // The key is queued first, because FehlerFen does not return without one; nothing pending
    // afterwards shows that it was read.
    t.Type("x");
    FehlerFen(s, {"Zeile 1", "Zeile 2", "", "", "Zeile 5"});
    EXPECT_EQ(t.pending(), 0u);
    const screen::CellGrid& g = t.shown();
    EXPECT_EQ(g.at(5, 10).ch, 0xC9);  // double frame corner
    EXPECT_EQ(g.at(17, 70).ch, 0xBC);
    EXPECT_EQ(g.at(5, 10).attr, r.attr);
    EXPECT_EQ(g.Text(7, 23, 33), "FOLGENDER FEHLER IST AUFGETRETEN:");
    EXPECT_EQ(g.Text(9, 13, 7), "Zeile 1");
    EXPECT_EQ(g.Text(13, 13, 7), "Zeile 5");
    EXPECT_EQ(g.Text(15, 23, 33), "PROGRAMMENDE MIT BELIEBIGER TASTE");
    // The shadow lies one row below and one column right of the box, outside the frame.
    EXPECT_EQ(g.at(18, 11).attr, r.shadow);
    EXPECT_EQ(g.at(6, 71).attr, r.shadow);
    EXPECT_EQ(g.at(4, 10).attr, screen::kDefaultAttr);
    EXPECT_EQ(t.cursor_row(), 23);
    EXPECT_EQ(t.cursor_col(), 1);
    EXPECT_EQ(t.cursor_shape(), screen::CursorShape::normal);
  }
}

TEST(ErrorWindow, GrowsForAReasonThatNeedsMoreRows) {
  screen::HeadlessTerminal t;
  screen::Screen s(t, false);
  std::string reason;
  for (int i = 0; i < 20; ++i) reason += "Grund" + std::to_string(i) + " ";
  reason += "Ende";
  DrawErrorWindow(s, {"Art des Fehlers : " + reason, "Funktionsname ..: X", "", "", ""});
  const screen::CellGrid& g = t.shown();
  // The row of the last word depends on the wrapping, so it is searched for and the rest is
  // checked relative to it.
  int last = -1;
  for (int row = 0; row < 25; ++row) {
    if (g.Text(row, 13, 57).find("Ende") != std::string::npos) last = row;
  }
  ASSERT_GT(last, 0);
  // Heading above, the key line and the frame below the last text row.
  EXPECT_EQ(g.Text(last + 1, 13, 17), "Funktionsname ..:");
  // The reason takes five rows and the procedure one, so all three empty lines have been dropped
  // and the box ends directly after its usual lower margin.
  EXPECT_EQ(g.Text(last + 3, 23, 33), "PROGRAMMENDE MIT BELIEBIGER TASTE");
  EXPECT_EQ(g.at(last + 5, 70).ch, 0xBC);
  std::string all;
  // The blanks around each row let a word at its edge match, while " Grund1 " still cannot match
  // inside "Grund10".
  for (int row = 0; row < 25; ++row) all += " " + g.Text(row, 13, 57) + " ";
  for (int i = 0; i < 20; ++i)
    EXPECT_NE(all.find(" Grund" + std::to_string(i) + " "), std::string::npos) << i;
}

// The window of a disk that filled up while a booking updated an index:
// the five lines, then where it happened in the user's terms.
TEST(ErrorWindow, FailedIndexUpdateWhileBookingGolden) {
  screen::HeadlessTerminal t;
  screen::Screen s(t, false);
  Status st = Status::Io(
      "/home/kbr/vxkbr/01/2026/BUCHEN.NTX: Schreiben fehlgeschlagen (Festplatte voll)");
  // One frame goes onto the Status and the other onto the FatalError, so the picture covers both
  // ways of gathering context.
  st.AddContext("beim Aktualisieren von BUCHEN.NTX");
  FatalError e = StatusError(st, "BUCHEN.DBF", "B_MASKE");
  e.SetOsError(ENOSPC);
  e.AddContext("beim Buchen von Beleg 4711");
  DrawErrorWindow(s, ErrorWindowLines(e));
  EXPECT_TRUE(vx::testing::MatchesGolden("screens/error_window_booking.txt",
                                         screen::ScreenDump(t.shown())));
}

}  // namespace
}  // namespace vx::app
