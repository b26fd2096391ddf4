/*
 * Checks the function-key and Alt conversions against literal codes, so a constant and its
 * function cannot drift together unnoticed. The other tests check the readable key names and the
 * splitting of a text into key codes. Each test stands alone and needs no terminal.
 */
#include "screen/keys.h"

#include <gtest/gtest.h>

namespace vx::screen {
namespace {

TEST(Keys, FunctionKeyCodes) {
  struct Row {
    int n, plain, shift, ctrl, alt;
  };
  // F1 is 28, outside the negative run, and rows 10 and 11 straddle the jump from -9 to -40.
  const Row rows[] = {
      {1, 28, -10, -20, -30},  {2, -1, -11, -21, -31},   {5, -4, -14, -24, -34},
      {10, -9, -19, -29, -39}, {11, -40, -42, -44, -46}, {12, -41, -43, -45, -47},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(FunctionKey(r.n), r.plain);
    EXPECT_EQ(ShiftFunctionKey(r.n), r.shift);
    EXPECT_EQ(CtrlFunctionKey(r.n), r.ctrl);
    EXPECT_EQ(AltFunctionKey(r.n), r.alt);
  }
}

TEST(Keys, AltLettersRoundTrip) {
  // The menus translate Alt+letter back to the letter by this table.
  const std::pair<char, int> table[] = {
      {'A', 286}, {'B', 304}, {'C', 302}, {'D', 288}, {'E', 274}, {'F', 289}, {'G', 290},
      {'H', 291}, {'I', 279}, {'J', 292}, {'K', 293}, {'L', 294}, {'M', 306}, {'N', 305},
      {'O', 280}, {'P', 281}, {'Q', 272}, {'R', 275}, {'S', 287}, {'T', 276}, {'U', 278},
      {'V', 303}, {'W', 273}, {'X', 301}, {'Y', 277}, {'Z', 300}};
  for (auto [letter, code] : table) {
    SCOPED_TRACE(letter);
    EXPECT_EQ(AltKey(letter), code);
    EXPECT_EQ(AltKey(static_cast<char>(letter | 0x20)), code);
    EXPECT_EQ(AltLetter(code), letter);
  }
  EXPECT_EQ(AltLetter('a'), 0);
  // Shift+Tab is 271, one below Alt+Q (272), so it tests the lower edge of the letter codes.
  EXPECT_EQ(AltLetter(K_SH_TAB), 0);
  EXPECT_EQ(AltKey('1'), 0);
  EXPECT_EQ(AltDigit('1'), 376);
  EXPECT_EQ(AltDigit('0'), 385);
}

TEST(Keys, Names) {
  const std::pair<int, const char*> rows[] = {
      {K_ENTER, "Enter"},     {K_ALT_S, "Alt+S"},         {K_F2, "F2"},
      {K_CTRL_F1, "Ctrl+F1"}, {K_CTRL_PGUP, "Ctrl+PgUp"}, {'a', "'a'"},
      {K_MENU_LEFT, "#254"},  {K_SH_F12, "Shift+F12"},    {CtrlKey('k'), "Ctrl+K"}};
  for (auto [key, name] : rows) EXPECT_EQ(KeyName(key), name) << key;
}

// 0x81 is negative where char is signed; it must still arrive as 129.
TEST(Keys, KeysOfTakesBytesUnsigned) { EXPECT_EQ(KeysOf("a\x0d\x81"), (KeySeq{'a', 13, 0x81})); }

}  // namespace
}  // namespace vx::screen
