/*
 * Draws the fixed parts of the screen and shows the free-memory notice. StandardBi lays down the
 * header, footer and frame, and Starten then fills the area inside; both leave F_HINTERDU as the
 * colour in force.
 */
#include "app/standard_screen.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/cp437.h"
#include "screen/message.h"
#include "screen/window.h"

namespace vx::app {

void HeaderRow(screen::Screen& s, const Globals& g) {
  s.SetColor(s.colors.f_kopffuss);
  s.Say(0, 0, std::string(80, ' '));
  s.Say(0, 2, "VX-KBR 1.36");
  s.Say(0, 68, g.kbr_dat.Dtoc(true));
}

void StandardBi(screen::Screen& s, const Globals& g) {
  s.SetColor(s.colors.f_kopffuss);
  // 160 blanks cover rows 0 and 1, at 80 columns each.
  s.Say(0, 0, std::string(160, ' '));
  s.Say(24, 0, std::string(80, ' '));
  HeaderRow(s, g);
  s.SetColor(s.colors.f_hinterdu);
  s.Frame({2, 0, 23, 79}, screen::BoxStyle::single);
  s.Clear({3, 1, 22, 78});
}

void Starten(screen::Screen& s, Globals& g) {
  s.Beep();
  screen::Bildleer(s, g.anzeige);
  s.SetColor(s.colors.f_hinterhe);
  screen::Zentriert(s, 5, Dos("V X - K B R   Einnahme - Überschuss - Rechnung"));
  screen::Zentriert(s, 6, "Version 1.36");
  s.Clear({20, 18, 20, 78});
  s.Say(20, 34, "<F1> Hilfe");
  s.SetColor(s.colors.f_hinterdu);
}

long FreeMemoryKb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long value = 0;
  std::string unit;
  // Reads triples of name, number and unit, and stops at the first line that does not fit.
  while (in >> key >> value >> unit) {
    if (key == "MemAvailable:") return value;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  // Dividing first keeps the product small: 1000 pages of 4096 bytes give 1000 * 4 = 4000. A
  // failed sysconf returns -1, which ends as 0.
  return pages > 0 && size > 0 ? pages * (size / 1024) : 0;
}

void FreiSpeic(screen::Screen& s) {
  screen::SavedRegion all = s.grid().Save({0, 0, 24, 79});
  screen::Nachricht(s, 24, "Freier Arbeitsspeicher: " + std::to_string(FreeMemoryKb()) + " Kbyte");
  s.Beep();
  screen::Warte(s);
  s.grid().Restore(all);
}

}  // namespace vx::app
