/*
 * Shows the search menu with its key line, then draws the input frame and runs the input that
 * belongs to the choice. The entries and the runs array must keep the same order, as the choice
 * number indexes both.
 */
#include "screen/suchen.h"

#include <cassert>

#include "base/cp437.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::screen {

void Suchen(Screen& screen, const SearchInputs& inputs) {
  // The # precedes an entry's selecting letter; Betrag uses E because B belongs to Belegnummer.
  const MenuEntries entries = {
      Dos("Suchen nach - #Datum"),        Dos("            - #Kontonummer"),
      Dos("            - #Belegnummer"),  Dos("            - B#etrag"),
      Dos("            - Buchungs#text"),
  };
  const std::function<void()>* runs[] = {&inputs.dat_get, &inputs.konto_get, &inputs.bel_get,
                                         &inputs.bet_get, &inputs.but_get};
  SavedRegion key_line = Nachricht(screen, 1, Dos("<RETURN>=Auswahl bestätigen  <ESC>=Abbruch"));
  int choice = Auswahl(screen, entries, true, 10, 5);
  // A result outside 1 to 5 counts as no choice.
  if (choice < 1 || choice > 5) {
    Nachricht(screen, key_line);
    return;
  }
  const std::function<void()>& run = *runs[choice - 1];
  assert(run);
  GetFenste(screen);
  run();
}

}  // namespace vx::screen
