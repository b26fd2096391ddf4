/*
 * Converts between key codes and what they stand for: function keys with their modifiers, Alt with
 * a letter or digit, cp437 text, and readable names. Codes are plain ints in which characters keep
 * their byte value and function keys other than plain F1 are negative, while 0 means no key.
 * KeyName goes the other way by searching the tables and trying the forward functions until one
 * gives the code.
 */
#include "screen/keys.h"

#include <array>
#include <cassert>

namespace vx::screen {
namespace {

// Alt+A .. Alt+Z in alphabetical order.
constexpr std::array<int, 26> kAltLetters = {
    K_ALT_A, K_ALT_B, K_ALT_C, K_ALT_D, K_ALT_E, K_ALT_F, K_ALT_G, K_ALT_H, K_ALT_I,
    K_ALT_J, K_ALT_K, K_ALT_L, K_ALT_M, K_ALT_N, K_ALT_O, K_ALT_P, K_ALT_Q, K_ALT_R,
    K_ALT_S, K_ALT_T, K_ALT_U, K_ALT_V, K_ALT_W, K_ALT_X, K_ALT_Y, K_ALT_Z};

struct Named {
  int key;
  const char* name;
};

// KeyName searches this table first, so Enter (13) and Tab (9) get their own names and not those
// of Ctrl+M and Ctrl+I.
constexpr Named kNames[] = {
    {K_UP, "Up"},
    {K_DOWN, "Down"},
    {K_LEFT, "Left"},
    {K_RIGHT, "Right"},
    {K_HOME, "Home"},
    {K_END, "End"},
    {K_PGUP, "PgUp"},
    {K_PGDN, "PgDn"},
    {K_CTRL_LEFT, "Ctrl+Left"},
    {K_CTRL_RIGHT, "Ctrl+Right"},
    {K_CTRL_HOME, "Ctrl+Home"},
    {K_CTRL_END, "Ctrl+End"},
    {K_CTRL_PGUP, "Ctrl+PgUp"},
    {K_CTRL_PGDN, "Ctrl+PgDn"},
    {K_CTRL_UP, "Ctrl+Up"},
    {K_CTRL_DOWN, "Ctrl+Down"},
    {K_ENTER, "Enter"},
    {K_CTRL_ENTER, "Ctrl+Enter"},
    {K_ESC, "Esc"},
    {K_SPACE, "Space"},
    {K_INS, "Ins"},
    {K_DEL, "Del"},
    {K_BS, "Backspace"},
    {K_TAB, "Tab"},
    {K_SH_TAB, "Shift+Tab"},
    {K_CTRL_BS, "Ctrl+Backspace"},
    {K_CTRL_INS, "Ctrl+Ins"},
    {K_CTRL_DEL, "Ctrl+Del"},
    {K_ALT_ENTER, "Alt+Enter"},
    {K_ALT_BS, "Alt+Backspace"},
    {K_ALT_ESC, "Alt+Esc"},
    {K_F1, "F1"},
};

}  // namespace

// F2 to F10 are -1 to -9, and F11 and F12 are -40 and -41. F1 needs its own code because 1 - n
// would give 0, no key. The assert is gone in builds with NDEBUG, so callers must keep n within 1
// to 12.
int FunctionKey(int n) {
  assert(n >= 1 && n <= 12);
  if (n == 1) return K_F1;
  return n <= 10 ? 1 - n : -40 - (n - 11);
}

// F1 to F10 give -10 to -19, F11 and F12 give -42 and -43.
int ShiftFunctionKey(int n) {
  assert(n >= 1 && n <= 12);
  return n <= 10 ? -9 - n : -42 - (n - 11);
}

// F1 to F10 give -20 to -29, F11 and F12 give -44 and -45.
int CtrlFunctionKey(int n) {
  assert(n >= 1 && n <= 12);
  return n <= 10 ? -19 - n : -44 - (n - 11);
}

// F1 to F10 give -30 to -39, F11 and F12 give -46 and -47.
int AltFunctionKey(int n) {
  assert(n >= 1 && n <= 12);
  return n <= 10 ? -29 - n : -46 - (n - 11);
}

int AltKey(char letter) {
  if (letter >= 'a' && letter <= 'z') return kAltLetters[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kAltLetters[letter - 'A'];
  return 0;
}

int AltLetter(int key) {
  for (size_t i = 0; i < kAltLetters.size(); ++i)
    if (kAltLetters[i] == key) return 'A' + static_cast<int>(i);
  return 0;
}

int AltDigit(char digit) {
  if (digit == '0') return K_ALT_0;
  // Relies on the codes from K_ALT_1 to K_ALT_9 being consecutive: '3' gives K_ALT_1 + 2.
  if (digit >= '1' && digit <= '9') return K_ALT_1 + (digit - '1');
  return 0;
}

KeySeq KeysOf(std::string_view cp437_text) {
  KeySeq keys;
  keys.reserve(cp437_text.size());
  // Without the cast, a signed char would make bytes from 0x80 up negative, and 0xFF would become
  // -1, the code of F2.
  for (char c : cp437_text) keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

namespace {

std::string FunctionKeyName(int key) {
  static constexpr const char* kPrefix[] = {"", "Shift+", "Ctrl+", "Alt+"};
  // Must stay in the same order as kPrefix, since one index selects from both.
  int (*const kinds[])(int) = {FunctionKey, ShiftFunctionKey, CtrlFunctionKey, AltFunctionKey};
  for (int k = 0; k < 4; ++k)
    for (int n = 1; n <= 12; ++n)
      if (kinds[k](n) == key) return std::string(kPrefix[k]) + "F" + std::to_string(n);
  return {};
}

}  // namespace

std::string KeyName(int key) {
  for (const Named& n : kNames)
    if (n.key == key) return n.name;
  if (int letter = AltLetter(key)) return std::string("Alt+") + static_cast<char>(letter);
  if (key >= K_ALT_1 && key <= K_ALT_9) return "Alt+" + std::to_string(key - K_ALT_1 + 1);
  if (key == K_ALT_0) return "Alt+0";
  if (std::string f = FunctionKeyName(key); !f.empty()) return f;
  if (key > 0 && key < 27) return std::string("Ctrl+") + static_cast<char>('A' + key - 1);
  if (key > 32 && key < 127) return std::string("'") + static_cast<char>(key) + "'";
  // Whatever is left is shown by its number, so the name is never empty.
  return "#" + std::to_string(key);
}

}  // namespace vx::screen
