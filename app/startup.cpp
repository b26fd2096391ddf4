#include "app/startup.h"

#include <chrono>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "app/dienst.h"
#include "app/external.h"
#include "app/main_menu.h"
#include "app/para_dekl.h"
#include "app/standard_screen.h"
#include "app/up_date.h"
#include "app/year.h"
#include "base/cp437.h"
#include "data/conversion.h"
#include "data/files.h"
#include "data/locking.h"
#include "data/program_run.h"
#include "data/reorg.h"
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
  const bool pending = data::ConversionPending(p.dirs.fs(), p.dir.string());
  const bool interrupted =
      p.dirs.fs().IsDirectory(data::JoinPath(p.dir.string(), data::kConversionWorkDir));
  if (!pending && !interrupted) return true;
  p.s.SetColor("W/N");
  p.s.Clear({0, 0, 24, 79});
  screen::AttrRect(p.s.grid(), 1, 0, 1, 79, p.s.colors.f_kopffuss);
  if (!UpDate(p)) return false;
  if (pending) ParaDekl(p);
  return true;
}

// Tries `attempt` until it is no longer locked by another workstation,
// with `message` in row 3 meanwhile; false when the user gave up with Esc.
bool WaitForOthers(Program& p, const std::function<Status()>& attempt, const char* message) {
  for (bool shown = false;; shown = true) {
    Status s = attempt();
    if (s.ok()) return true;
    if (s.code() != Code::locked) throw StatusError(s, std::string(data::param01::kFile), "VXKBR");
    if (!shown) {
      p.s.Say(3, 1, Dos(message));
      p.s.Flush();
    }
    if (p.s.input().InkeyFor(0.1) == screen::K_ESC) return false;
  }
}

// The claim of this copy on the program directory. Single-user: it must be
// the only copy, refused before anything is written. Network: it waits
// while another workstation goes through the start-up checks. Null when
// PARAM01.DBF is missing (the settings report it) or the user gave up
// waiting (p.declined).
std::unique_ptr<data::ProgramRun> ClaimRun(Program& p) {
  Result<std::unique_ptr<data::ProgramRun>> run =
      data::ProgramRun::Open(p.dirs.fs(), p.dir.string());
  if (!run.ok()) return nullptr;
  if (!p.g.s_netz) {
    // A copy that has just ended (or was killed) may hold the directory for
    // a moment longer: it gets three seconds before this one is refused.
    Status alone = (*run)->Alone();
    for (int i = 0; i < 30 && alone.code() == Code::locked; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      alone = (*run)->Alone();
    }
    if (alone.code() == Code::locked) {
      throw FatalError(ErrorKind::io, Dos("VX-KBR läuft in diesem Verzeichnis bereits"),
                       std::string(data::param01::kFile), "VXKBR");
    }
    if (!alone.ok()) throw StatusError(alone, std::string(data::param01::kFile), "VXKBR");
    return std::move(*run);
  }
  data::ProgramRun& r = **run;
  if (!WaitForOthers(
          p, [&r] { return r.Start(); },
          "Ein anderer Arbeitsplatz startet das Programm - bitte warten  <ESC>=Abbruch")) {
    p.declined = true;
    return nullptr;
  }
  return std::move(*run);
}

// A missing master index: the data-safety notice, then the rebuild of all
// master indexes (in a network installation once no other workstation
// runs the program). False when the user declined the notice or gave up.
bool IndexCheck(Program& p, data::ProgramRun* run) {
  if (data::MissingMasterIndexes(p.dirs).empty()) return true;
  if (run && p.g.s_netz &&
      !WaitForOthers(
          p, [run] { return run->Alone(); },
          "Die Stammdaten-Indizes fehlen - Neuaufbau, sobald kein anderer Arbeitsplatz "
          "das Programm benutzt  <ESC>=Abbruch")) {
    return false;
  }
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
  p.s.sound = g.d_sound;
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
  p.g.graf_farbe = GraphicsInColour(p.g.schwarz_we);
  p.g.mono = p.s.monochrome();
  p.s.colors = screen::ColorSet::For(p.g.mono);
  p.g.s_netz = data::IsNetworkInstallation(p.dirs.fs(), p.dir.string());
  std::unique_ptr<data::ProgramRun> run = ClaimRun(p);
  if (p.declined) return;
  EraseLeftover(p.dir);
  ParaDekl(p);
  if (!ConversionCheck(p)) {
    p.declined = true;
    return;
  }
  if (!IndexCheck(p, run.get())) {
    p.declined = true;
    return;
  }
  if (run && p.g.s_netz) {
    Status beside = run->Beside();
    if (!beside.ok()) throw StatusError(beside, std::string(data::param01::kFile), "VXKBR");
    run->StartDone();
  }
  StandardBi(p.s, p.g);
  Starten(p.s, p.g);
  BindHotKeys(p);
  OpenHelp(p);
  Hauptmenu(p);
  Exit(p);
}

}  // namespace vx::app
