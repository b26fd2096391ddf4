/*
 * Checks the line splitting of MemoLines by a table, and whole editor runs through MemoTest, which
 * queues the keys and then calls MemoEdit on a headless terminal. The options belong to the
 * fixture, so a test changes them, or sets its user function, before it calls Edit. The key
 * sequence has to end the editor itself, by Ctrl+W, by Esc or through the user function. Results
 * are read from the returned text, flags and cursor, and in places from the screen cells.
 */
#include "screen/memo_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::screen {
namespace {

TEST(MemoLines, SplitsWrapsAndExpandsTabs) {
  struct Row {
    const char* text;
    int length;
    std::vector<std::string> lines;
  };
  // With length 8, "aaa bbb ccc" breaks after its second blank. The byte 0x8D vanishes as part of
  // a break before a line feed but stays before "a"; that literal is in two pieces because the a
  // would otherwise be read as part of the hex escape.
  const Row rows[] = {
      {"eins\r\nzwei\r\n", 58, {"eins", "zwei", ""}},
      {"eins\nzwei", 58, {"eins", "zwei"}},
      {"aaa bbb ccc", 8, {"aaa bbb ", "ccc"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"a\tb", 58, {"a       b"}},
      {"weich\x8D\nweiter", 58, {"weich", "weiter"}},
      {"Pi\x8D"
       "a",
       58,
       {"Pi\x8D"
        "a"}},
      {"", 58, {""}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(MemoLines(r.text, r.length, 8), r.lines) << r.text;
  }
}

class MemoTest : public ::testing::Test {
 protected:
  MemoTest() : screen(term) {
    opt.window = {7, 5, 11, 24};  // 5 rows of 20 columns
    // Shorter than the window is wide, so the cursor, at column 18 at most, never shifts the view
    // sideways.
    opt.line_length = 18;
    opt.attr = 0x1F;
  }
  MemoResult Edit(std::string_view text, const KeySeq& keys) {
    term.Keys(keys);
    return MemoEdit(screen, text, opt);
  }

  HeadlessTerminal term;
  Screen screen;
  MemoOptions opt;
};

KeySeq Cat(std::initializer_list<KeySeq> parts) {
  KeySeq k;
  for (const KeySeq& p : parts) k.insert(k.end(), p.begin(), p.end());
  return k;
}

TEST_F(MemoTest, EditingKeys) {
  struct Row {
    const char* what;
    const char* text;
    KeySeq keys;  // Ctrl+W is added
    const char* result;
  };
  // In the wrapping row the 19th character, the last d, exceeds the length of 18. The line breaks
  // after the blank behind "cccc", and " e" is typed on the new line.
  const Row rows[] = {
      {"insert at the start", "Hallo\r\nWelt", KeysOf("X"), "XHallo\r\nWelt"},
      {"overwrite after Ins", "Hallo", Cat({{K_INS}, KeysOf("J")}), "Jallo"},
      {"return splits a line", "HalloWelt", Cat({KeySeq(5, K_RIGHT), {K_ENTER}}), "Hallo\r\nWelt"},
      {"backspace at the start joins", "Hallo\r\nWelt", {K_DOWN, K_BS}, "HalloWelt"},
      {"delete at the end joins", "Hallo\r\nWelt", {K_END, K_DEL}, "HalloWelt"},
      {"ctrl+y deletes the line", "a\r\nb\r\nc", {K_DOWN, CtrlKey('y')}, "a\r\nc"},
      {"typing past the length wraps at a blank", "", KeysOf("aaaa bbbb cccc dddd e"),
       "aaaa bbbb cccc \r\ndddd e"},
      {"ctrl+pgdn goes to the end", "a\r\nb", Cat({{K_CTRL_PGDN}, KeysOf("!")}), "a\r\nb!"},
  };
  for (const Row& r : rows) {
    // A copy, as the rows are constant and Ctrl+W has to be added.
    KeySeq keys = r.keys;
    keys.push_back(K_CTRL_W);
    MemoResult m = Edit(r.text, keys);
    EXPECT_TRUE(m.saved) << r.what;
    EXPECT_TRUE(m.changed) << r.what;
    EXPECT_EQ(m.text, r.result) << r.what;
  }
}

TEST_F(MemoTest, EscLeavesWithoutSaving) {
  MemoResult m = Edit("Hallo", Cat({KeysOf("xyz"), {K_ESC}}));
  EXPECT_FALSE(m.saved);
  EXPECT_FALSE(m.changed);
  EXPECT_EQ(m.text, "Hallo");
}

TEST_F(MemoTest, ViewModeOnlyMoves) {
  opt.editable = false;
  MemoResult m = Edit("a\r\nb\r\nc", Cat({KeysOf("xy"), {K_DOWN, K_ENTER, K_BS, K_CTRL_W}}));
  EXPECT_TRUE(m.saved);
  EXPECT_FALSE(m.changed);
  EXPECT_EQ(m.text, "a\r\nb\r\nc");
  EXPECT_EQ(m.cursor, (MemoCursor{2, 0, 2}));
}

TEST_F(MemoTest, StartsAtTheRememberedCursorAndReportsWhereItEnds) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  opt.start = {5, 3, 2};
  int init_row = -1;
  opt.user = [&](int status, int, int) {
    // The editor draws once before this call, so the cursor row can already be read here.
    if (status == kMemoInit) init_row = screen.cursor_row() - opt.window.top;
    return kMemoDefault;
  };
  MemoResult m = Edit(text, {K_DOWN, K_RIGHT, K_ESC});
  EXPECT_EQ(init_row, 2);
  EXPECT_EQ(m.cursor, (MemoCursor{6, 4, 3}));
  EXPECT_EQ(screen.grid().Text(7, 5, 7), "Zeile 3");
  EXPECT_EQ(screen.grid().at(7, 5).attr, 0x1F);
  // Window row 3 below top 7 is screen row 10, and column 4 from left 5 is column 9.
  EXPECT_EQ(screen.cursor_row(), 10);
  EXPECT_EQ(screen.cursor_col(), 9);
}

TEST_F(MemoTest, UserFunctionSeesKeysAndDecides) {
  struct Row {
    const char* what;
    KeySeq keys;
    int answer_to_esc;  // what the user function answers to Esc
    bool saved;
    const char* text;
  };
  // K_END as the answer to Esc moves the cursor behind "ab", so the x lands at the end; with the
  // key ignored it lands at the start.
  const Row rows[] = {
      {"23 saves on Esc", Cat({KeysOf("x"), {K_ESC}}), kMemoSave, true, "xab"},
      {"0 leaves Esc to the editor", Cat({KeysOf("x"), {K_ESC}}), kMemoDefault, false, "ab"},
      {"a key code is handled as that key", Cat({{K_ESC}, KeysOf("x"), {K_CTRL_W}}), K_END, true,
       "abx"},
      {"32 ignores the key", Cat({{K_ESC}, KeysOf("x"), {K_CTRL_W}}), kMemoIgnore, true, "xab"},
  };
  for (const Row& r : rows) {
    std::vector<int> statuses;
    // Set anew for each row, because it refers to that row's data and to its own list of statuses.
    opt.user = [&](int status, int line, int col) {
      statuses.push_back(status);
      // The status is tested as well, since the function is also called at the start and while no
      // key waits.
      if (status == kMemoKey && screen.input().LastKey() == K_ESC) return r.answer_to_esc;
      return kMemoDefault;
    };
    MemoResult m = Edit("ab", r.keys);
    EXPECT_EQ(m.saved, r.saved) << r.what;
    EXPECT_EQ(m.text, r.text) << r.what;
    ASSERT_FALSE(statuses.empty()) << r.what;
    EXPECT_EQ(statuses.front(), kMemoInit) << r.what;
  }
}

TEST_F(MemoTest, HotKeyRequestEndsTheEditorThroughTheUserFunction) {
  // As in the help viewer: F1 puts Esc in front of the keys and raises a
  // request; the user function saves and leaves on it.
  bool request = false;
  // The handler does not end the editor itself. The Esc it puts in front is the next key, which
  // Handle passes to the user function, and that answers "save".
  screen.hot_keys().BindDirect(K_F1, [&] {
    request = true;
    screen.input().Prepend({K_ESC});
  });
  opt.user = [&](int status, int, int) {
    // The alternative covers both conditions: either the request or an Esc saves.
    return request || screen.input().LastKey() == K_ESC ? kMemoSave : kMemoDefault;
  };
  MemoResult m = Edit("Text", Cat({KeysOf("Neuer "), {K_F1}}));
  EXPECT_TRUE(request);
  EXPECT_TRUE(m.changed);
  EXPECT_EQ(m.text, "Neuer Text");
}

}  // namespace
}  // namespace vx::screen
