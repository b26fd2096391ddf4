/*
 * Runs the choice function inside a real Liste call on a headless terminal with a three-record
 * fake source. Each row scripts the keys, then checks what is left in the keyboard buffer, the
 * drawn window and the colour setting.
 */
#include "screen/liste_awahl.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste_test_source.h"

namespace vx::screen {
namespace {

using testing::FakeSource;

TEST(AWahl1, ReturnTypesTheAccountNumberIntoTheField) {
  struct Row {
    const char* what;
    bool nummer_zuerst;
    bool ist_gegen;
    KeySeq keys;
    std::string typed;  // what the field receives
    const char* title;
  };
  // In typed, \r is 13 (Enter) and \x01 is 1 (Home); the 'x' shows that other keys leave the list
  // open.
  const Row rows[] = {
      {"return",
       true,
       false,
       {K_DOWN, K_ENTER},
       std::string(6, K_BS) + "1400\r",
       "Nr.    Konto-Bezeichnung"},
      {"counter account",
       false,
       true,
       {K_ENTER},
       std::string(6, K_BS) + "1200\x01",
       "Konto-Bezeichnung         Nr."},
      {"esc", true, false, {'x', K_ESC}, "", "Nr."},
  };
  for (const Row& r : rows) {
    HeadlessTerminal term;
    Screen screen(term);
    screen.colors = ColorSet::Colour();
    screen.SetColor("N/W,W/R+");
    FakeSource src({"1200", "1400", "1600"});
    ListSpec spec;
    spec.yo = 14, spec.xo = 27, spec.yu = 16, spec.xu = 75;
    spec.line = [&src] { return src.CurrentKey(); };
    AWahl1Options o;
    o.nummer_zuerst = r.nummer_zuerst;
    o.ist_gegen = r.ist_gegen;
    o.kontonr = [&src] { return src.CurrentKey(); };
    spec.choice = AWahl1(o);
    // Queued before Liste, which returns only once the list closes, so each script ends in Enter
    // or Esc.
    term.Keys(r.keys);
    EXPECT_TRUE(Liste(screen, src, spec)) << r.what;
    KeySeq pending = screen.input().Tpuffer();
    EXPECT_EQ(pending, KeysOf(r.typed)) << r.what;
    EXPECT_NE(screen.grid().RowText(12).find(r.title), std::string::npos) << r.what;
    // Three records put it on row 14 + 3 = 17.
    EXPECT_EQ(screen.grid().at(17, 27).ch, 0xCD) << r.what;  // the window's bottom line
    EXPECT_EQ(screen.color(), ParseColor("N/W,W/R+")) << r.what;
  }
}

}  // namespace
}  // namespace vx::screen
