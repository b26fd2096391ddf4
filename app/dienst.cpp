#include "app/dienst.h"

#include <utility>

#include "base/cp437.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/window.h"

namespace vx::app {
namespace {

const char* const kNotice[] = {
    "ACHTUNG!  Wichtiger Hinweis:",
    "",
    "Sie sind verpflichtet, REGELMÄSSIG  eine Sicherung Ihrer Daten-",
    "dateien (*.DBF und *.DBT) vorzunehmen !!! Wir machen Sie darauf",
    "aufmerksam, daß wir  KEINE Haftung für eventuelle Datenverluste",
    "übernehmen!",
    "",
    "Sie erkennen diese Vereinbarung an und wollen das Programm",
    "trotzdem installieren?  <J> - Abbruch mit beliebiger Taste",
};

}  // namespace

bool DataSafe(screen::Screen& s) {
  s.SetColor("W/N");
  s.Clear({0, 0, 24, 79});
  int row = 0;
  for (const char* line : kNotice) s.Say(row++, 0, Dos(line));
  for (auto [hertz, ticks] : {std::pair{1800, 5}, {1400, 5}, {2400, 3}})
    s.terminal().Tone(hertz, ticks * 1000 * 10 / 182);
  s.input().Keyboard(screen::KeySeq{});
  s.Say(row, 0, "Press any key to continue...");
  int key = s.input().ReadKey();
  if (key == 'J' || key == 'j') return true;
  s.Clear({0, 0, 24, 79});
  s.Say(0, 0, "... dann eben nicht ....");
  s.Flush();
  return false;
}

}  // namespace vx::app
