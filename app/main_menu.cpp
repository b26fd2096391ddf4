/*
 * Runs the main menu as a loop: paint the bar, let the pull-down return one number for the choice,
 * carry it out, paint again. The number is split into title and entry, and Dispatch looks the pair
 * up in the menu tables to find the action. Work entries pass the client choice and the password
 * check before PrgWahl; procedure entries are called by name. BERECHTIGT and WAEHLEN report back
 * through flags in the shared Globals, which are cleared before the call.
 */
#include "app/main_menu.h"

#include "app/dienst.h"
#include "app/entry_procedure.h"
#include "app/external.h"
#include "app/prg_wahl.h"
#include "app/standard_screen.h"
#include "base/cp437.h"
#include "base/text.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"

namespace vx::app {
namespace {

std::string Footer(const Globals& g) {
  if (!g.ClientChosen()) return g.std_nr5;
  return "Mandant:  " + std::string(Trim(g.mnummer)) + "  ->  " + std::string(Trim(g.mname));
}

void DrawBar(Program& p) {
  p.Hilfstext("Allgemeine Hilfe");
  screen::Zeigepullo(p.s, MenuTitles(), MenuColumns(), p.s.colors.f_hinterdu, p.s.colors.f_hotoben,
                     2);
  screen::SayOa(p.s.grid(), 3, 0, "\xDA" + std::string(78, '\xC4') + "\xBF");
  screen::Nachricht(p.s, 1,
                    "<PFEILE>/<RETURN>=Auswahl   <F1>=Hilfe   <F5>=DOS-Shell   <ESC>=Programmende");
  screen::Nachricht(p.s, 24, Footer(p.g));
}

screen::PulldownSpec BarSpec(const Program& p, int current) {
  const screen::ColorSet& c = p.s.colors;
  screen::PulldownSpec spec;
  spec.titles = MenuTitles();
  spec.positions = MenuColumns();
  spec.bar_colour = c.f_hinterdu;
  spec.current_colour = c.f_menubalk;
  spec.bar_hot_colour = c.f_hotoben;
  spec.list_frame_colour = c.f_menuhell;
  spec.list_text_colour = c.f_menudunk;
  spec.list_bar_colour = c.f_menubalk;
  spec.list_hot_colour = c.f_hotunten;
  spec.initial = current;
  spec.row = 2;
  spec.lists = MenuEntries();
  return spec;
}

bool ReallyLeave(Program& p) {
  screen::Nachricht(p.s, 1, "Programm wirklich verlassen (J/N)?");
  p.s.Brumm();
  return screen::Antwort(p.s);
}

// Titles 1 and 2: the work inside the working year.
void RunWork(Program& p, const MenuTitle& title, const MenuEntry& e) {
  p.Hilfstext(Dos(title.help));
  // The string_view makes this a comparison of the text, not of pointers. Without g.modul the
  // graphics entry ends here, before a client is asked for.
  if (std::string_view(e.arg1) == "grafik" && !p.g.modul) return;
  if (!p.g.ClientChosen() && !Waehlen(p)) return;
  if (IsBlank(p.g.kal_jahr)) return;
  if (!Berechtigt(p)) return;
  // PrgWahl draws over this region, so it is saved first and put back once Mandmit has run.
  screen::SavedRegion work = p.s.grid().Save({7, 1, 22, 78});
  PrgWahl(p, e.arg1, e.arg2);
  p.Mandmit();
  p.s.grid().Restore(work);
}

void RunProcedure(Program& p, const MenuEntry& e) {
  if (e.password && !Berechtigt(p)) return;
  CallEntry(p, "HAUPTMENU", e.arg1);
}

}  // namespace

bool CallIfPresent(Program& p, std::string_view name, std::span<const expr::Value> args,
                   expr::Value* result) {
  if (!p.registry.Contains(name)) return false;
  expr::Value r = p.registry.Call(name, args, p.session.scope());
  if (result) *result = std::move(r);
  return true;
}

bool Berechtigt(Program& p) {
  if (IsBlank(p.g.p_pass)) return true;
  // BERECHTIGT answers through this flag, not through its result. Clearing it first means that a
  // missing procedure, or one that leaves the flag alone, refuses access.
  p.g.zugriff = false;
  CallIfPresent(p, "BERECHTIGT");
  return p.g.zugriff;
}

bool Waehlen(Program& p) {
  // Cleared so that a true value from an earlier choice cannot count for this one.
  p.g.durchlauf = false;
  if (!CallIfPresent(p, "WAEHLEN")) return false;
  return p.g.durchlauf && p.s.input().LastKey() != screen::K_ESC && p.g.ClientChosen();
}

void Dispatch(Program& p, int title, int entry) {
  const MenuEntry* e = EntryOf(100 * title + entry);
  // This check also guards the index below: a title outside the menu gives no entry, so title - 1
  // is in range.
  if (!e) return;
  const MenuTitle& t = MainMenu()[title - 1];
  // Work entries are left out because RunWork sets the topic itself, from the title.
  if (e->action != MenuAction::work) p.Hilfstext(Dos(e->help[0] != '\0' ? e->help : t.help));
  switch (e->action) {
    case MenuAction::none:
      break;
    case MenuAction::work:
      RunWork(p, t, *e);
      break;
    case MenuAction::waehlen:
      Waehlen(p);
      break;
    case MenuAction::procedure:
      RunProcedure(p, *e);
      break;
    case MenuAction::dienst01:
      Dienst01(p);
      break;
    case MenuAction::shell:
      Shell(p.s, p.dirs.CurrentPath());
      break;
  }
}

void Hauptmenu(Program& p) {
  int s_hori = 1;
  p.s.SetColor(p.s.colors.f_hinterdu);
  p.s.Clear({2, 0, 2, 79});
  for (;;) {
    DrawBar(p);
    int s_w = screen::Pulldown(p.s, BarSpec(p, s_hori));
    // A result of 302 gives title 3 and entry 2. The title is kept for the next round, so the bar
    // reopens where the user left it.
    s_hori = s_w / 100;
    int s_verti = s_w - 100 * s_hori;
    if (s_hori != 0) {
      HeaderRow(p.s, p.g);
      p.s.SetColor(p.s.colors.f_hinterdu);
      p.s.SetColor(p.s.colors.f_menuhell + "," + p.s.colors.f_menubalk);
    }
    // Title 0 means the bar was left without a choice. The position goes back to 1 before the
    // question, so a refusal resumes on a valid title.
    if (s_hori == 0) {
      s_hori = 1;
      if (ReallyLeave(p)) return;
      continue;
    }
    Dispatch(p, s_hori, s_verti);
  }
}

}  // namespace vx::app
