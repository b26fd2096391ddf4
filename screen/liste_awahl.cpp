/*
 * Builds a list callback that draws the account window and, on Return, queues keystrokes for the
 * field underneath. The returned lambda sets the colour, lets Answer handle the mode, then draws
 * the arrows and restores the colour.
 */
#include "screen/liste_awahl.h"

#include <utility>

#include "base/cp437.h"
#include "screen/keys.h"
#include "screen/window.h"

namespace vx::screen {
namespace {

constexpr int kTop = 14, kLeft = 27, kRight = 75;

ListResult Answer(ListState& st, const AWahl1Options& o, int mode, int zeilen) {
  Screen& screen = st.screen;
  if (mode == kListDraw) {
    screen.Clear({kTop, kLeft, kTop + zeilen, kRight});
    Window(screen, true, kTop, kLeft, kTop + zeilen, kRight,
           o.nummer_zuerst ? Dos("Nr.    Konto-Bezeichnung                  Saldo")
                           : Dos("Konto-Bezeichnung         Nr.             Saldo"));
    return kListGoOn;
  }
  // A moved bar needs no answer here, but the calling lambda still redraws the arrows with the new
  // pfeil.
  if (mode != kListKey) return kListGoOn;
  const int key = screen.input().LastKey();
  if (key == K_ESC) return kListClose;
  if (key != K_ENTER) return kListGoOn;
  // Queued in typing order: the backspaces come first, so they cannot delete the new number.
  KeySeq keys(6, K_BS);
  for (int c : KeysOf(o.kontonr())) keys.push_back(c);
  keys.push_back(o.ist_gegen ? K_HOME : K_ENTER);
  screen.input().Keyboard(std::move(keys));
  return kListClose;
}

}  // namespace

ChoiceFunction AWahl1(AWahl1Options options) {
  return [o = std::move(options)](ListState& st, int mode, int zeilen, int pfeil) {
    Screen& screen = st.screen;
    const ColorSpec before = screen.color();
    screen.SetColor(screen.colors.f_hinterhe);
    ListResult result = Answer(st, o, mode, zeilen);
    Pfeile(screen, true, kTop, kLeft, kTop + zeilen, o.s_ret, pfeil);
    screen.SetColor(before);
    return result;
  };
}

}  // namespace vx::screen
