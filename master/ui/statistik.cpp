/*
 * Counts the accounts of one chart file by kind and shows the figures in a framed box until a key
 * is pressed. Statistik opens the chart shared and read-only in a free work area, has CountKinds
 * read it, and closes the area before ShowCounts paints the result. The figures therefore come
 * from the finished counts and not from the open file.
 */
#include "master/ui/statistik.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/paths.h"
#include "master/chart.h"
#include "master/ui/chart_screen.h"
#include "screen/message.h"

namespace vx::master::ui {
namespace {

// Right-aligned in three columns: 7 becomes two blanks and "7", so units stand under units.
std::string Count(int n) { return PadLeft(std::to_string(n), 3); }

void ShowCounts(screen::Screen& s, const KindCounts& k) {
  s.Say(9, 22, "Anzahl der Geld-Konten ......: ");
  s.Say(11, 22, "Anzahl der Einnahme-Konten ..: ");
  s.Say(13, 22, "Anzahl der Ausgabe-Konten ...: ");
  s.Say(15, 22, "Anzahl der Anlagekonten .....: ");
  s.Say(16, 21, std::string(36, '\xC4'));
  s.Say(17, 22, "Gesamter Kontenrahmen .......: ");
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_hinterhe);
  s.Frame({7, 18, 19, 59}, screen::BoxStyle::double_line);
  // Same order as the labels above; index 2 lands on row 9 + 2 * 2 = 13, the expense row.
  const int counts[] = {k.geld, k.einnahme, k.ausgabe, k.anlage};
  for (int i = 0; i < 4; ++i) s.Say(9 + 2 * i, 53, Count(counts[i]));
  s.Say(17, 53, Count(k.Total()));
  s.SetColor(colour);
}

}  // namespace

void Statistik(Context& c, std::string_view datei) {
  screen::Screen& s = c.s;
  const std::string file = data::ChartFileName(datei);
  const int before = c.session.selected();
  s.SetColor(s.colors.f_hinterdu);
  screen::Nachricht(s, 1, "Statistik wird errechnet - Bitte warten");
  SayIn(s, 3, 2,
        "Anzahl der Konten im " + std::string(Trim(datei)) + "-Kontenrahmen:", s.colors.f_hinterhe);
  Result<std::string> path = c.dirs.FindInProgramDir(file);
  Check(path.status(), file, "STATISTIK");
  data::UseOptions use;
  use.alias = "STATISTIK";
  use.exclusive = false;
  use.read_only = true;
  const int area = c.session.FreeArea();
  data::WorkArea* chart = Check(c.session.UseIn(area, *path, use), file, "STATISTIK");
  Result<KindCounts> counts = CountKinds(*chart);
  // Closed before either result is checked, because Check throws and a failed count would
  // otherwise leave the area open.
  Status closed = c.session.Close(area);
  Check(counts.status(), file, "STATISTIK");
  Check(closed, file, "STATISTIK");
  s.Clear({5, 1, 20, 78});
  ShowCounts(s, *counts);
  screen::Nachricht(s, 1, "Statistik mit beliebiger Taste beenden !");
  s.input().ReadKey();
  s.SetColor(s.colors.f_hinterdu);
  screen::Nachricht(s, 1, c.g.std_nr2);
  c.session.Select(before);
  s.Clear({5, 1, 20, 78});
}

}  // namespace vx::master::ui
