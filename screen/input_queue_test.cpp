/*
 * Checks the order in which the input queue hands out keys from its different sources: those the
 * program queues with Keyboard or Prepend, those scripted on a headless terminal, and those that
 * hot keys and mouse buttons produce inside Wait. Looking with NextKey or NextKeyFor must leave a
 * key in place, while a read removes it and sets LastKey. The tests script their events up front
 * and then read, since a Wait without a time limit throws once the script has run out.
 */
#include "screen/input_queue.h"

#include <gtest/gtest.h>

#include <optional>

#include "screen/headless_terminal.h"
#include "screen/screen.h"

namespace vx::screen {
namespace {

// The members are built in the order declared, so term must come before the screen that uses it,
// and screen before the reference into it. GoogleTest builds a new fixture for each test, so no
// key carries over.
class InputQueueTest : public ::testing::Test {
 protected:
  HeadlessTerminal term;
  Screen screen{term};
  InputQueue& in = screen.input();
};

TEST_F(InputQueueTest, KeyboardReplacesPendingAndEmptyClears) {
  in.Keyboard("abc");
  in.Keyboard("x");
  EXPECT_EQ(in.Inkey(), 'x');
  // The 0 shows that the second Keyboard dropped "abc" instead of adding to it.
  EXPECT_EQ(in.Inkey(), 0);
  in.Keyboard("abc");
  in.Keyboard("");
  EXPECT_FALSE(in.HasPending());
  EXPECT_EQ(in.Inkey(), 0);
}

// Whatever the program puts in or takes out, the keys the user typed come
// afterwards in the order typed, also when one was looked at already.
TEST(InputQueueTypeAhead, TypedKeysSurviveWhatTheProgramQueues) {
  struct Row {
    const char* what;
    bool look;                       // NextKey() before the program acts
    // nullopt means Keyboard is not called; an empty KeySeq calls it with no keys, which must
    // leave the typed '1' and '2' alone.
    std::optional<KeySeq> keyboard;  // KEYBOARD with these keys
    bool prepend_tpuffer;            // TPUFFER taken and put back in front
    KeySeq want;                     // every key read afterwards
  } rows[] = {
      {"keyboard, nothing looked at", false, KeySeq{K_ESC}, false, {K_ESC, '1', '2'}},
      {"keyboard after a look", true, KeySeq{K_ESC, K_ENTER}, false, {K_ESC, K_ENTER, '1', '2'}},
      {"cleared after a look", true, KeySeq{}, false, {'1', '2'}},
      {"tpuffer after a look", true, std::nullopt, true, {'1', '2'}},
      {"keyboard and tpuffer", true, KeySeq{'a'}, true, {'a', '1', '2'}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // This test has no fixture, so each row builds its own screen and starts with an empty queue.
    HeadlessTerminal term;
    Screen screen{term};
    InputQueue& in = screen.input();
    term.Type("12");
    if (r.look) {
      EXPECT_EQ(in.NextKey(), '1');
    }
    if (r.keyboard) in.Keyboard(*r.keyboard);
    // The argument is evaluated first, so the buffer is emptied and then put back. The order must
    // come out unchanged: 'a', '1', '2' in the last row.
    if (r.prepend_tpuffer) in.Prepend(in.Tpuffer());
    KeySeq got;
    while (int k = in.Inkey()) got.push_back(k);
    EXPECT_EQ(got, r.want);
  }
}

TEST_F(InputQueueTest, NextKeyForLeavesTheKeyInTheBuffer) {
  EXPECT_EQ(in.NextKeyFor(3), 0);  // nothing typed: the pause runs out
  term.Type("x");
  EXPECT_EQ(in.NextKeyFor(3), 'x');
  // Still 0, because a look does not count as a read.
  EXPECT_EQ(in.LastKey(), 0);
  EXPECT_EQ(in.Inkey(), 'x');
}

TEST_F(InputQueueTest, DropNextRemovesTheLookedAtKeyOnly) {
  term.Type("ab");
  EXPECT_EQ(in.NextKey(), 'a');
  in.DropNext();
  EXPECT_EQ(in.LastKey(), 0);
  EXPECT_EQ(in.Inkey(), 'b');
}

TEST_F(InputQueueTest, NextKeyDoesNotConsumeAndLastKeyFollowsReads) {
  term.Keys({K_F2, K_DOWN});
  EXPECT_EQ(in.NextKey(), K_F2);
  EXPECT_EQ(in.NextKey(), K_F2);
  EXPECT_EQ(in.LastKey(), 0);
  EXPECT_EQ(in.Inkey(), K_F2);
  EXPECT_EQ(in.LastKey(), K_F2);
  EXPECT_EQ(in.ReadKey(), K_DOWN);
  EXPECT_EQ(in.Inkey(), 0);
  EXPECT_EQ(in.LastKey(), K_DOWN);  // a read that finds nothing keeps it
}

TEST_F(InputQueueTest, TpufferTakesEverythingAndPrependPutsInFront) {
  in.Keyboard({K_ENTER, K_F2, 'a'});
  KeySeq saved = in.Tpuffer();
  EXPECT_EQ(saved, (KeySeq{K_ENTER, K_F2, 'a'}));  // function keys survive
  EXPECT_FALSE(in.HasPending());
  in.Keyboard(saved);
  in.Prepend({K_MENU_LEFT});
  EXPECT_EQ(in.Tpuffer(), (KeySeq{K_MENU_LEFT, K_ENTER, K_F2, 'a'}));
}

TEST_F(InputQueueTest, HotKeyRunsInsideWaitAndIsNotDelivered) {
  std::vector<int> seen;
  // Recording LastKey inside the action proves that the hot key is already the last key when its
  // action runs.
  screen.hot_keys().BindDirect(K_ALT_S, [&] {
    seen.push_back(in.LastKey());
    in.Keyboard("x");  // a hot key may hand keys to the dialogue
  });
  term.Keys({K_ALT_S});
  EXPECT_EQ(in.Wait(), 'x');
  EXPECT_EQ(seen, std::vector<int>{K_ALT_S});
  term.Keys({K_ALT_S});
  EXPECT_EQ(in.ReadKey(), K_ALT_S);  // raw reads do not run hot keys
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(InputQueueTest, HotKeysSuspendedByFtausAreDelivered) {
  int runs = 0;
  // The resolver returns the same counting action for whatever name it is given, so the text bound
  // to K_F2 does not matter.
  screen.hot_keys().SetResolver(
      [&](std::string_view) -> HotKeys::Action { return [&] { ++runs; }; });
  screen.hot_keys().SetKey(K_F2, "liste");
  screen.hot_keys().Ftaus();
  term.Keys({K_F2});
  EXPECT_EQ(in.Wait(), K_F2);
  screen.hot_keys().Ftein();
  // K_F2 now runs its action instead of being returned, so Wait goes on to K_ESC and runs ends at
  // 1.
  term.Keys({K_F2, K_ESC});
  EXPECT_EQ(in.Wait(), K_ESC);
  EXPECT_EQ(runs, 1);
}

TEST_F(InputQueueTest, ClickOnActiveButtonTypesItsKeys) {
  screen.buttons().SchaltAkt({{{24, 0, 24, 9}, {K_ESC}}, {{24, 10, 24, 19}, KeysOf("JA")}});
  // Column 12 lies in the second button, columns 10 to 19, so its two keys arrive one per Wait.
  term.Click(24, 12);
  term.Type("n");
  EXPECT_EQ(in.Wait(), 'J');
  EXPECT_EQ(in.Wait(), 'A');
  EXPECT_EQ(in.Wait(), 'n');  // the release was seen: no second delivery
}

TEST_F(InputQueueTest, HeldButtonDeliversAgainAtEveryWaitUntilRelease) {
  screen.buttons().SchaltAkt({{{5, 5, 5, 10}, {K_ENTER}}});
  term.Press(5, 6);
  EXPECT_EQ(in.Wait(), K_ENTER);
  EXPECT_EQ(in.Wait(), K_ENTER);
  term.Release(5, 6);
  term.Type("q");
  EXPECT_EQ(in.Wait(), 'q');
}

TEST_F(InputQueueTest, ClicksOutsideButtonsOrWithoutBarDeliverNothing) {
  screen.buttons().SchaltAkt({{{5, 5, 5, 10}, {K_ENTER}}});
  // Row 6 is just below the button, which covers row 5 only.
  term.Click(6, 6);
  term.Type("a");
  EXPECT_EQ(in.Wait(), 'a');
  screen.buttons().SchaltAus();
  term.Click(5, 6);
  term.Type("b");
  EXPECT_EQ(in.Wait(), 'b');
  EXPECT_EQ(in.Wait(0.5), 0);  // nothing more: a timed wait ends empty
}

TEST_F(InputQueueTest, ButtonWithoutKeysWaitsForTheNextEvent) {
  // An empty key list must not make Wait return 0, which would look like a timeout.
  screen.buttons().SchaltAkt({{{5, 5, 5, 10}, {}}});
  term.Press(5, 6);
  term.Release(5, 6);
  term.Type("z");
  EXPECT_EQ(in.Wait(), 'z');
}

TEST_F(InputQueueTest, WaitShowsPointerOnlyWhileWaiting) {
  bool shown_inside = false;
  screen.hot_keys().BindDirect(K_F9, [&] { shown_inside = screen.mouse().pointer_shown(); });
  // The hot key is not delivered, so 'a' is needed for Wait to return.
  term.Keys({K_F9, 'a'});
  in.Wait();
  EXPECT_TRUE(shown_inside);
  EXPECT_FALSE(screen.mouse().pointer_shown());
  // With maus_auto off, the pointer state set by Setmaus must outlast the Wait.
  screen.mouse().maus_auto = false;
  screen.mouse().Setmaus(true);
  term.Type("b");
  in.Wait();
  EXPECT_TRUE(screen.mouse().pointer_shown());
}

TEST_F(InputQueueTest, WaitDrawsTheScreenBeforeWaiting) {
  screen.grid().Write(0, 2, "VX-KBR", 0x70);
  term.Type("a");
  in.Wait();
  EXPECT_EQ(term.shown().Text(0, 2, 6), "VX-KBR");
}

TEST_F(InputQueueTest, EmptyScriptFailsInsteadOfHanging) {
  EXPECT_THROW(in.Wait(), ScriptExhausted);
  // A read with a time limit ends with 0 on an empty script, where the unlimited Wait throws.
  EXPECT_EQ(in.InkeyFor(3), 0);
}

}  // namespace
}  // namespace vx::screen
