/*
 * Runs the list browser Liste on a headless terminal over an in-memory table and checks the screen
 * grid, the record left current and the log of calls to the choice function. Spec builds the
 * callbacks, and the on_call hook lets a test answer a call itself or leave it to the default. Run
 * queues the keys before the list starts, so the list works through a fixed script. The last test
 * drives JumpByLetter directly on a source, without a screen.
 */
#include "screen/liste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste_test_source.h"

namespace vx::screen {
namespace {

using testing::FakeSource;

// Zero padding makes text order equal number order up to 999, which matters because FakeSource
// sorts by key: K002 comes before K010, and record n carries number n.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> keys;
  for (int i = 1; i <= n; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "K%03d", i);
    keys.push_back(buf);
  }
  return keys;
}

struct Call {
  int mode, zeilen, pfeil;
};

// A list over a fake table in rows 5-12 (8 rows), columns 3-40; Esc closes.
class ListTest : public ::testing::Test {
 protected:
  // The two pairs appear in the grid as attribute 0x17 for plain rows and 0x70 for the bar; BarRow
  // and the colour checks depend on them.
  ListTest() : screen(term) { screen.SetColor("W/B,N/W"); }

  ListSpec Spec(FakeSource& src) {
    ListSpec spec;
    spec.yo = 5, spec.xo = 3, spec.yu = 12, spec.xu = 40;
    spec.line = [&src] { return src.CurrentKey(); };
    spec.choice = [this](ListState& st, int mode, int zeilen, int pfeil) {
      calls.push_back({mode, zeilen, pfeil});
      // The call is logged before the hook is asked, so closing calls are counted too. A negative
      // hook answer falls through to the default, where Esc closes and other calls go on.
      if (on_call) {
        int r = on_call(st, mode);
        if (r >= 0) return ListResultOf(r);
      }
      return mode == kListKey && st.screen.input().LastKey() == K_ESC ? kListClose : kListGoOn;
    };
    return spec;
  }
  // Pass esc as false when the hook closes the list itself. Keys left unread, such as the Esc
  // after an early close, are drained so that the next run in the same test starts with an empty
  // queue.
  bool Run(FakeSource& src, const KeySeq& keys, ListSpec spec, bool esc = true) {
    term.Keys(keys);
    if (esc) term.Key(K_ESC);
    bool shown = Liste(screen, src, spec);
    while (term.pending() > 0) screen.input().Inkey();
    return shown;
  }
  std::string RowText(int row) { return screen.grid().Text(row, 4, 4); }
  int BarRow() {
    for (int r = 5; r <= 12; ++r) {
      if (screen.grid().at(r, 3).attr == 0x70) return r;
    }
    return -1;
  }

  HeadlessTerminal term;
  Screen screen;
  std::vector<Call> calls;
  std::function<int(ListState&, int)> on_call;
};

TEST_F(ListTest, FirstPageShowsRecordsFromTheTopWithTheBarOnTheFirst) {
  FakeSource src(Numbered(30));
  EXPECT_TRUE(Run(src, {}, Spec(src)));
  EXPECT_EQ(RowText(5), "K001");
  EXPECT_EQ(RowText(12), "K008");
  EXPECT_EQ(screen.grid().Text(5, 3, 6), " K001 ");
  EXPECT_EQ(BarRow(), 5);
  EXPECT_EQ(screen.grid().at(6, 3).attr, 0x17);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].mode, kListDraw);
  EXPECT_EQ(calls[0].zeilen, 8);
  // Here 22 records follow below the page and the arrow value is 2; ranges that fit the window
  // expect 0.
  EXPECT_EQ(calls[0].pfeil, 2);
}

TEST_F(ListTest, KeysMoveTheBarAndPageWithoutLosingTheRow) {
  struct Row {
    const char* what;
    KeySeq keys;
    uint32_t recno;  // record under the bar at the end
    int bar_row;
    const char* top;
  };
  // A page step is 7 records, one less than the 8 rows. Four PgDn give 8, 15, 22, 29; the last
  // page starts at 30 - 8 + 1 = 23, so record 29 sits in row 5 + 6 = 11. Of eight Downs, seven
  // bring the bar to row 12 and the eighth scrolls K002 to the top.
  const Row rows[] = {
      {"down inside the page", {K_DOWN, K_DOWN, K_DOWN}, 4, 8, "K001"},
      {"down scrolls at the bottom row", KeySeq(8, K_DOWN), 9, 12, "K002"},
      {"down stops on the last", KeySeq(40, K_DOWN), 30, 12, "K023"},
      {"up on the first does nothing", {K_UP}, 1, 5, "K001"},
      {"up scrolls at the top row",
       [] {
         KeySeq k(12, K_DOWN);
         k.insert(k.end(), 8, K_UP);
         return k;
       }(),
       5, 5, "K005"},
      {"pgdn keeps the bar row", {K_PGDN}, 8, 5, "K008"},
      {"pgdn to the end", KeySeq(4, K_PGDN), 29, 11, "K023"},
      {"pgdn onto the last", KeySeq(5, K_PGDN), 30, 12, "K023"},
      {"ctrl+pgdn", {K_CTRL_PGDN}, 30, 12, "K023"},
      {"ctrl+pgup after ctrl+pgdn", {K_CTRL_PGDN, K_CTRL_PGUP}, 1, 5, "K001"},
      {"pgup near the start goes to the top",
       [] {
         // Record 11 is in row 12 when PgUp asks for record 4. Keeping that row would need a page
         // starting before record 1, so the page starts at K001 and the bar goes to row 8.
         KeySeq k(10, K_DOWN);
         k.push_back(K_PGUP);
         return k;
       }(),
       4, 8, "K001"},
      {"pgup from the middle keeps the row",
       [] {
         // Twenty Downs and three Ups give record 18 in row 9. PgUp goes 7 back to record 11 and
         // keeps row 9, with K007 on top.
         KeySeq k(20, K_DOWN);
         k.insert(k.end(), {K_UP, K_UP, K_UP, K_PGUP});
         return k;
       }(),
       11, 9, "K007"},
      {"pgup with the first on the page", {K_DOWN, K_DOWN, K_PGUP}, 1, 5, "K001"},
  };
  for (const Row& r : rows) {
    FakeSource src(Numbered(30));
    calls.clear();
    Run(src, r.keys, Spec(src));
    EXPECT_EQ(src.Recno(), r.recno) << r.what;
    EXPECT_EQ(BarRow(), r.bar_row) << r.what;
    EXPECT_EQ(RowText(5), r.top) << r.what;
    // The window shows consecutive records.
    int top = std::stoi(RowText(5).substr(1));
    for (int row = 6; row <= 12; ++row) {
      EXPECT_EQ(std::stoi(RowText(row).substr(1)), top + row - 5) << r.what << " row " << row;
    }
    // Cursor keys never reach the choice function.
    for (const Call& c : calls) {
      EXPECT_TRUE(c.mode != kListKey || c.zeilen == 8) << r.what;
    }
    // The single key call is the Esc that Run appends, so a cursor key passed on to the choice
    // function would raise the count.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.mode == kListKey; }),
        1)
        << r.what;
  }
}

TEST_F(ListTest, ShortRangeWithTheCurrentRecordLast) {
  FakeSource src(Numbered(4));
  src.Go(4);
  Run(src, {}, Spec(src));
  EXPECT_EQ(RowText(5), "K001");
  EXPECT_EQ(BarRow(), 8);
  EXPECT_EQ(calls[0].zeilen, 4);
  EXPECT_EQ(calls[0].pfeil, 0);
  // The rows below the records are blank in the list colour.
  EXPECT_EQ(screen.grid().Text(9, 3, 38), std::string(38, ' '));
}

TEST_F(ListTest, EmptyTableShowsAnEmptyWindowAndKeysReachTheChoice) {
  FakeSource src({});
  EXPECT_TRUE(Run(src, {K_DOWN, K_UP, K_PGDN, K_CTRL_PGUP, 'x'}, Spec(src)));
  // The three calls are the first draw, 'x' and the closing Esc; the four cursor keys cause none.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].zeilen, 0);
  EXPECT_EQ(calls[1].mode, kListKey);
  EXPECT_EQ(calls[1].zeilen, 0);
  EXPECT_EQ(BarRow(), -1);
}

TEST_F(ListTest, ChoiceResults) {
  struct Row {
    const char* what;
    int result_for_x;  // the answer to the key 'x'
    bool move_to_20;   // the function moves the pointer first
    uint32_t recno;
    int draws;  // mode-0 calls
  };
  // The draw count tells a rebuild from going on: moving the pointer causes a second draw even
  // when the answer is 1.
  const Row rows[] = {
      {"1 goes on", 1, false, 1, 1},
      {"0 closes", 0, false, 1, 1},
      {"2 rebuilds around the moved record", 2, true, 20, 2},
      {"1 after a move still shows the record", 1, true, 20, 2},
  };
  for (const Row& r : rows) {
    FakeSource src(Numbered(30));
    calls.clear();
    on_call = [&](ListState& st, int mode) {
      if (mode == kListKey && st.screen.input().LastKey() == 'x') {
        if (r.move_to_20) st.source.Go(20);
        return r.result_for_x;
      }
      return -1;
    };
    Run(src, {'x'}, Spec(src));
    EXPECT_EQ(src.Recno(), r.recno) << r.what;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const Call& c) { return c.mode == kListDraw; }),
              r.draws)
        << r.what;
    if (r.move_to_20) {
      EXPECT_EQ(screen.grid().Text(BarRow(), 4, 4), "K020") << r.what;
    }
  }
  // The hook refers to the loop's row, which no longer exists here.
  on_call = nullptr;
}

TEST_F(ListTest, OtherKeysReachTheChoiceFunctionWithTheBarRefreshed) {
  FakeSource src(Numbered(30));
  std::vector<int> keys;
  std::string line = "K";
  ListSpec spec = Spec(src);
  // The first letter comes from a variable, so a row shows X only if its line was evaluated after
  // 'r' changed it.
  spec.line = [&] { return line + src.CurrentKey().substr(1); };
  on_call = [&](ListState& st, int mode) {
    if (mode == kListKey) keys.push_back(st.screen.input().LastKey());
    if (mode == kListKey && st.screen.input().LastKey() == 'r') line = "X";
    return -1;
  };
  Run(src, {K_DOWN, K_HOME, K_END, K_F2, 'r'}, spec);
  EXPECT_EQ(keys, (std::vector<int>{K_HOME, K_END, K_F2, 'r', K_ESC}));
  EXPECT_EQ(src.Recno(), 2u);
  // Only the bar line was evaluated again.
  EXPECT_EQ(RowText(6), "X002");
  EXPECT_EQ(RowText(5), "K001");
}

TEST_F(ListTest, ChoiceFunctionMayOpenAnotherList) {
  FakeSource outer(Numbered(30));
  FakeSource inner({"A", "B", "C"});
  ListSpec inner_spec = Spec(inner);
  inner_spec.yo = 14, inner_spec.yu = 16;
  on_call = [&](ListState& st, int mode) {
    if (mode == kListKey && st.screen.input().LastKey() == 'n') {
      // Both specs ask the same on_call member, so the hook is taken out while the inner list runs
      // and put back before the outer one goes on.
      auto saved = std::move(on_call);
      Liste(st.screen, inner, inner_spec);
      on_call = std::move(saved);
      return 2;
    }
    return -1;
  };
  // Both lists read one queue: the outer reaches record 3, the inner takes the next Down and the
  // Esc, and the last Down moves the outer to record 4.
  Run(outer, {K_DOWN, K_DOWN, 'n', K_DOWN, K_ESC, K_DOWN}, Spec(outer));
  EXPECT_EQ(inner.Recno(), 2u);
  EXPECT_EQ(outer.Recno(), 4u);
  EXPECT_EQ(BarRow(), 8);
}

TEST_F(ListTest, ChoiceClosingAtTheFirstCallGivesFalse) {
  FakeSource src(Numbered(3));
  on_call = [](ListState&, int mode) { return mode == kListDraw ? 0 : -1; };
  // Liste is called directly because Run would drain the queue; the Esc still pending afterwards
  // shows that no key was read.
  term.Key(K_ESC);
  EXPECT_FALSE(Liste(screen, src, Spec(src)));
  EXPECT_EQ(term.pending(), 1u);
}

TEST_F(ListTest, PrefixAndConditionRestrictTheRange) {
  FakeSource src({"ABEL", "MAIER", "MUELLER", "MUSTER", "MUTH", "ZANDER"});
  ListSpec spec = Spec(src);
  spec.prefix = "mu";
  spec.condition = [&src] { return src.CurrentKey() != "MUTH"; };
  // Three keys start with MU and the condition drops MUTH, which leaves two rows; ten Downs stop
  // on MUSTER.
  Run(src, KeySeq(10, K_DOWN), spec);
  EXPECT_EQ(calls[0].zeilen, 2);
  EXPECT_EQ(calls[0].pfeil, 0);
  EXPECT_EQ(RowText(5), "MUEL");
  EXPECT_EQ(RowText(6), "MUST");
  EXPECT_EQ(src.CurrentKey(), "MUSTER");
}

TEST_F(ListTest, UmlautPrefixFindsNamesSpeltOut) {
  // An index over sort keys: umlauts spelt as two letters.
  FakeSource src({"ABEL", "MUELLER", "MUELLERS", "MUSTER"});
  ListSpec spec = Spec(src);
  spec.prefix = Dos("Mü");
  Run(src, {K_DOWN, K_DOWN}, spec);
  EXPECT_EQ(calls[0].zeilen, 2);
  EXPECT_EQ(RowText(5), "MUEL");
  EXPECT_EQ(src.CurrentKey(), "MUELLERS");
}

TEST_F(ListTest, PrefixWithoutRecordsShowsNothing) {
  FakeSource src({"ABEL", "ZANDER"});
  ListSpec spec = Spec(src);
  spec.prefix = "M";
  Run(src, {K_DOWN}, spec);
  EXPECT_EQ(calls[0].zeilen, 0);
  // ZANDER sorts after M, so this separates an empty range from a pointer left on the next key.
  EXPECT_TRUE(src.Eof());
}

TEST_F(ListTest, RedrawOutsideThePrefixDropsIt) {
  FakeSource src({"ABEL", "MAIER", "MUELLER", "ZANDER"});
  ListSpec spec = Spec(src);
  spec.prefix = "M";
  on_call = [](ListState& st, int mode) {
    if (mode == kListKey && st.screen.input().LastKey() == 'z') {
      st.source.Go(4);
      return 2;
    }
    return -1;
  };
  Run(src, {'z'}, spec);
  // The last call is the closing Esc; its count of 4 shows that the whole table is listed again,
  // not just the two M names.
  EXPECT_EQ(calls.back().zeilen, 4);
  EXPECT_EQ(RowText(5), "ABEL");
  EXPECT_EQ(BarRow(), 8);
}

TEST_F(ListTest, ShorterListGivesTheBackgroundBack) {
  // Background: dots everywhere; the choice function frames the list's rows.
  screen.grid().Fill({0, 0, 24, 79}, '.', 0x07);
  FakeSource src(Numbered(3));
  std::vector<bool> gone(3, false);
  ListSpec spec = Spec(src);
  spec.whole_window = false;
  spec.condition = [&] { return !gone[src.Recno() - 1]; };
  on_call = [&](ListState& st, int mode) {
    if (mode == kListDraw) {
      // The frame goes directly below the last record: row 8 with three records, row 7 with two.
      // Row 8 must then show the dots again.
      st.screen.grid().HLine(st.yo + st.Zeilen(), st.xo, st.width(), '=', 0x07);
    }
    if (mode == kListKey && st.screen.input().LastKey() == K_DEL) {
      gone[st.source.Recno() - 1] = true;
      return 2;
    }
    return -1;
  };
  Run(src, {K_CTRL_PGDN, K_DEL}, spec);
  EXPECT_EQ(screen.grid().Text(7, 3, 3), "===");
  EXPECT_EQ(screen.grid().Text(8, 3, 3), "...");
  EXPECT_EQ(src.Recno(), 2u);
  EXPECT_EQ(BarRow(), 6);
}

TEST_F(ListTest, MovesAreReportedWhenTheArrowsChangeOrOnRequest) {
  struct Row {
    const char* what;
    bool notify;
    KeySeq keys;
    int moved_calls;
  };
  // The first seven Downs stay on the page; the eighth scrolls K001 off the top, so records lie
  // above as well and the arrows change once.
  const Row rows[] = {
      {"no move, no call", false, {K_UP}, 0},
      {"arrows unchanged", false, {K_DOWN}, 0},
      {"arrows change when scrolling", false, KeySeq(8, K_DOWN), 1},
  };
  for (const Row& r : rows) {
    FakeSource src(Numbered(30));
    calls.clear();
    ListSpec spec = Spec(src);
    spec.notify_moves = r.notify;
    Run(src, r.keys, spec);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const Call& c) { return c.mode == kListMoved; }),
              r.moved_calls)
        << r.what;
  }
}

TEST_F(ListTest, MovesAreReportedOnRequestWhenNoKeyWaits) {
  FakeSource src(Numbered(30));
  ListSpec spec = Spec(src);
  spec.notify_moves = true;
  // Closing on the first move report makes its timing visible: record 3 at the end means the
  // report waited until both Downs were read.
  on_call = [](ListState&, int mode) { return mode == kListMoved ? 0 : -1; };
  Run(src, {K_DOWN, K_DOWN}, spec, /*esc=*/false);
  EXPECT_EQ(src.Recno(), 3u);
  EXPECT_EQ(
      std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.mode == kListMoved; }),
      1);
  on_call = nullptr;
}

TEST_F(ListTest, PagingALargeTableNeverScansIt) {
  const int n = 200000;
  std::vector<std::string> keys;
  keys.reserve(n);
  for (int i = 0; i < n; ++i) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "K%07d", i);
    keys.push_back(buf);
  }
  FakeSource src(std::move(keys));
  const KeySeq rows[] = {{K_CTRL_PGDN}, {K_CTRL_PGDN, K_PGUP}, {K_PGDN, K_DOWN}, {}};
  for (const KeySeq& k : rows) {
    // One source serves all cases, so the pointer and the Skip counter are reset; Go, GoTop,
    // GoBottom and Seek are not counted.
    src.GoTop();
    src.moves = 0;
    Run(src, k, Spec(src));
    EXPECT_LT(src.moves, 200) << k.size();
  }
}

TEST(JumpByLetter, StepsThroughNamesOfTheLetterAndWraps) {
  FakeSource src({"ANNA", "ANTON", "BERND", "BERTA", "CARL"});
  auto name = [&src] { return src.CurrentKey(); };
  struct Row {
    int key;
    uint32_t recno;
    bool changed;
  };
  // The cases build on each other: from ANNA, b finds BERND, then BERTA, then wraps to BERND. A
  // key without a match, or whose only match is already current, reports no change.
  const Row rows[] = {
      {'b', 3, true}, {'B', 4, true},  {'b', 3, true},  {'z', 3, false},
      {'c', 5, true}, {'c', 5, false}, {' ', 5, false}, {'a', 1, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(JumpByLetter(src, r.key, name), r.changed) << KeyName(r.key);
    EXPECT_EQ(src.Recno(), r.recno) << KeyName(r.key);
  }
}

}  // namespace
}  // namespace vx::screen
