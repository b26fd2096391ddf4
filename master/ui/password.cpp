/*
 * Asks for the password in a window and compares it with g.p_pass, the copy of the stored form
 * held in the globals. Berechtigt draws the window, reads the text and then either renews an
 * outdated hash or shows the refusal, and puts the screen back in both cases. StorePassword keeps
 * the settings record and g.p_pass in step.
 */
#include "master/ui/password.h"

#include "base/cp437.h"
#include "data/files.h"
#include "master/password.h"
#include "master/settings.h"
#include "master/ui/chart_screen.h"
#include "screen/field_editor.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen_data/field_values.h"

namespace vx::master::ui {
namespace {

void DrawBox(screen::Screen& s) {
  s.Clear({10, 22, 16, 55});
  s.Frame({10, 22, 16, 55}, screen::BoxStyle::single);
  screen::Schatten(s, 10, 22, 16, 55);
}

// The field starts as kPasswordLength blanks, so a shorter password comes back with trailing
// blanks.
std::string TypePassword(Context& c) {
  screen::Screen& s = c.s;
  expr::Value typed = expr::Value::Char(std::string(kPasswordLength, ' '));
  screen::FieldEditOptions fo;
  fo.attr = screen::ParseColor(s.colors.f_passfarb).enhanced;
  screen_data::EditField(s, 14, 37, typed,
                         screen::Picture::Parse(std::string(kPasswordLength, 'X')), fo);
  return typed.str();
}

// Drawing the box again wipes the prompt and the entry. The key is awaited here because the caller
// restores the screen right afterwards.
void Denied(Context& c) {
  screen::Screen& s = c.s;
  DrawBox(s);
  s.Say(13, 29, "Zugriff verweigert !");
  s.Brumm();
  s.Brumm();
  s.input().ReadKey();
}

// A correct password typed against an old stored form gets a fresh hash.
// A failure to store it only keeps the old form; access is granted anyway.
void RefreshHash(Context& c, std::string_view typed) {
  if (!NeedsRehash(c.g.p_pass)) return;
  std::string hash = HashPassword(typed);
  // An empty hash is not stored; it would replace the working password with none.
  if (!hash.empty()) StorePassword(c, hash);
}

}  // namespace

bool Berechtigt(Context& c) {
  screen::Screen& s = c.s;
  // One row and one column larger than the box, to include its shadow.
  screen::SavedRegion under = s.grid().Save({10, 22, 17, 56});
  screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menubalk);
  DrawBox(s);
  s.Say(12, 24, "Privilegierte Programmfunktion");
  s.Say(14, 24, "Passwort ... ");
  s.Beep();
  std::string typed = TypePassword(c);
  c.g.zugriff = VerifyPassword(c.g.p_pass, typed);
  if (c.g.zugriff)
    RefreshHash(c, typed);
  else
    Denied(c);
  // Blanks this copy of the typed text; it must come after RefreshHash, which still needs it.
  typed.assign(typed.size(), ' ');
  s.SetColor(colour);
  s.grid().Restore(under);
  return c.g.zugriff;
}

Status StorePassword(Context& c, std::string_view stored) {
  Result<std::string> path = c.dirs.FindInProgramDir(data::param01::kFile);
  if (!path.ok()) return path.status();
  int area = c.session.FreeArea();
  data::UseOptions use;
  use.alias = "PARAM_PASS";
  use.exclusive = false;
  Result<data::WorkArea*> param = c.session.UseIn(area, *path, use);
  if (!param.ok()) return param.status();
  Status st = (*param)->GoTop();
  if (st.ok()) st = SavePassword(**param, stored);
  // The table is closed even if the write failed, and the earlier error is the one reported. The
  // global follows only when both steps succeeded.
  Status closed = c.session.Close(area);
  if (st.ok()) st = closed;
  if (st.ok()) c.g.p_pass = std::string(stored);
  return st;
}

}  // namespace vx::master::ui
