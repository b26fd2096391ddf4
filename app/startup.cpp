#include "app/startup.h"

#include <system_error>

#include "app/dienst.h"
#include "app/external.h"
#include "app/main_menu.h"
#include "app/para_dekl.h"
#include "app/standard_screen.h"
#include "app/up_date.h"
#include "app/year.h"
#include "base/cp437.h"
#include "data/conversion.h"
#include "data/locking.h"
#include "screen/keys.h"
#include "screen/native.h"

namespace vx::app {
namespace {

void LoadingLine(screen::Screen& s) {
  s.SetCursorShape(screen::CursorShape::off);
  s.SetColor("W/N");
  s.Clear({0, 0, 24, 79});
  s.Say(1, 1, Dos("VX-KBR 1.36  Einnahme-Überschuß-Rechnung wird geladen, bitte warten ..."));
  s.Flush();
}

void EraseLeftover(const std::filesystem::path& dir) {
  if (auto f = FindNoCase(dir, "ABCXYZ.TMP")) {
    std::error_code ec;
    std::filesystem::remove(*f, ec);
  }
}

// Leftover files of an older version: their data are taken over before
// anything else, then the settings are read again. False when the user
// declined the conversion.
bool ConversionCheck(Program& p) {
  p.s.SetColor("W/N");
  p.s.Clear({0, 0, 24, 79});
  screen::AttrRect(p.s.grid(), 1, 0, 1, 79, p.s.colors.f_kopffuss);
  bool pending = data::ConversionPending(p.dirs.fs(), p.dir.string());
  if (!UpDate(p)) return false;
  if (pending) ParaDekl(p);
  return true;
}

// A missing master index: the data-safety notice, then the rebuild of all
// master indexes. False when the user declined the notice.
bool IndexCheck(Program& p) {
  if (!AnyMissing(p.dir, MasterIndexFiles())) return true;
  p.s.SetColor("W/N");
  p.s.Clear({0, 0, 24, 79});
  if (!DataSafe(p.s)) return false;
  Dienst02(p);
  return true;
}

void Exit(Program& p) {
  p.s.SetColor("W/N");
  UnbindHotKeys(p);
  p.s.SetCursorShape(screen::CursorShape::normal);
  p.s.SetCursorPos(0, 0);
  p.s.Clear({0, 0, 24, 79});
  p.s.Flush();
}

}  // namespace

void ParaDekl(Program& p) {
  Globals& g = p.g;
  g.SetProgramDir(p.dir);
  g.vorhanden = RefreshVxauf(p);
  LoadSettingsRecord(p);
  g.ResetWorkingState(g.kbr_dat.empty() ? Date::Today() : g.kbr_dat);
  std::optional<std::filesystem::path> grafik = FindNoCase(p.dir, "grafik");
  g.modul = grafik.has_value();
  if (grafik) g.s_grafik = *grafik;
  p.s.sound = g.d_sound == "J";
  p.s.SetCursorShape(screen::CursorShape::off);
}

void BindHotKeys(Program& p) {
  screen::HotKeys& keys = p.s.hot_keys();
  keys.SetResolver([&p](std::string_view name) -> screen::HotKeys::Action {
    if (!p.registry.Contains(name)) return {};
    std::string n(name);
    return [&p, n] { CallIfPresent(p, n); };
  });
  if (p.registry.Contains("DAT_AENDER")) keys.SetKey(screen::K_ALT_S, "dat_aendern");
  keys.SetKey(screen::K_ALT_M, "frei_speicher");
  keys.BindDirect(screen::K_F5, [&p] { Shell(p.s, p.dirs.CurrentPath()); });
}

void UnbindHotKeys(Program& p) {
  screen::HotKeys& keys = p.s.hot_keys();
  keys.SetKey(screen::K_ALT_S, " ");
  keys.SetKey(screen::K_ALT_M, " ");
  keys.BindDirect(screen::K_F5, {});
}

void Vxkbr(Program& p, std::string_view schwarz_we) {
  LoadingLine(p.s);
  p.g.sw = std::string(schwarz_we);
  p.g.schwarz_we = schwarz_we.empty() ? "FARBE" : std::string(schwarz_we);
  EraseLeftover(p.dir);
  p.g.graf_farbe = GraphicsInColour(p.g.schwarz_we);
  p.g.mono = p.s.monochrome();
  p.s.colors = screen::ColorSet::For(p.g.mono);
  ParaDekl(p);
  if (!ConversionCheck(p)) {
    p.declined = true;
    return;
  }
  if (!IndexCheck(p)) {
    p.declined = true;
    return;
  }
  p.g.s_netz = data::IsNetworkInstallation(p.dirs.fs(), p.dir.string());
  StandardBi(p.s, p.g);
  Starten(p.s, p.g);
  BindHotKeys(p);
  OpenHelp(p);
  Hauptmenu(p);
  Exit(p);
}

}  // namespace vx::app
