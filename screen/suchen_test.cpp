/*
 * Feeds key sequences to Suchen and records which input ran. Return, hot letters in either case,
 * the down arrow and Esc are covered, each on a fresh terminal and screen.
 */
#include "screen/suchen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::screen {
namespace {

TEST(Suchen, RunsTheChosenSearchInItsFrame) {
  struct Row {
    KeySeq keys;
    const char* ran;  // "" = none
  };
  const Row rows[] = {
      {{K_ENTER}, "datum"}, {{'k'}, "konto"}, {{'B'}, "beleg"},
      {{'e'}, "betrag"},    {{'t'}, "text"},  {{K_DOWN, K_DOWN, K_ENTER}, "beleg"},
      {{K_ESC}, ""},
  };
  for (const Row& r : rows) {
    HeadlessTerminal term;
    Screen screen(term);
    // A known pattern in row 1 shows later whether Esc gave the row back.
    screen.grid().Write(1, 0, std::string(80, '-'), 0x70);
    std::string ran;
    bool frame_drawn = false;
    auto input = [&](const char* name) {
      // The name is captured by value because the returned closure runs after input has ended.
      return [&, name] {
        ran = name;
        frame_drawn = screen.grid().at(16, 5).ch == 0xC3;  // the frame's joined top line
      };
    };
    SearchInputs in{input("datum"), input("konto"), input("beleg"), input("betrag"), input("text")};
    term.Keys(r.keys);
    Suchen(screen, in);
    EXPECT_EQ(ran, r.ran) << KeyName(r.keys[0]);
    if (*r.ran) {
      EXPECT_TRUE(frame_drawn) << r.ran;
    } else {
      EXPECT_EQ(screen.grid().RowText(1), std::string(80, '-'));
    }
  }
}

}  // namespace
}  // namespace vx::screen
