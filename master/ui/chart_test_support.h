// The test bed of the chart, account, tax-rate and settings dialogs: a
// program directory made by the installer, a headless screen, the globals
// and the work areas, and small readers of what the dialogs wrote.
#pragma once

#include <filesystem>
#include <string>

#include "app/globals/globals.h"
#include "base/cp437.h"
#include "base/text.h"
#include "data/dirs.h"
#include "data/installer.h"
#include "data/session.h"
#include "master/ui/client_context.h"
#include "screen/headless_terminal.h"
#include "screen/screen.h"
#include "tests/support/temp_dir.h"

namespace vx::master::ui::testing {

class DialogBed {
 public:
  DialogBed() : s(t), dirs(data::DefaultFileSystem(), Installed()), c{g, s, dirs, session, {}} {
    s.colors = screen::ColorSet::Colour();
    s.sound = true;
    session.set_hide_deleted(true);
    g.SetProgramDir(prog);
    g.ResetWorkingState(Date::Ymd(2026, 3, 5));
    g.std_nr1 = "STD1";
    g.std_nr2 = "STD2";
    g.std_nr5 = "STD5";
  }

  // The text of screen row `row` as cp437 bytes.
  std::string Row(int row) const { return s.grid().RowText(row); }
  bool RowHas(int row, std::string_view utf8) const {
    return Row(row).find(Dos(utf8)) != std::string::npos;
  }
  // Tones of the low sound heard so far.
  int Brumms() const {
    int n = 0;
    for (const auto& tone : t.tones()) n += tone.hertz == 200;
    return n;
  }
  std::string Path(std::string_view file) const { return (prog / std::string(file)).string(); }
  // The stored bytes of a field of a program-directory table, trailing
  // blanks dropped ("" when the record or field is missing).
  std::string Field(std::string_view file, std::string_view field, uint32_t recno = 1) {
    data::UseOptions use;
    use.exclusive = false;
    use.alias = "PROBE";
    auto area = session.UseIn(session.FreeArea(), Path(file), use);
    if (!area.ok()) return "";
    std::string v;
    if ((*area)->Goto(recno).ok() && !(*area)->Eof() && (*area)->FieldIndex(field) >= 0)
      v = std::string(TrimRight((*area)->Raw(field)));
    session.Close((*area)->number());
    return v;
  }
  void SetField(std::string_view file, std::string_view field, std::string_view bytes,
                uint32_t recno = 1) {
    data::UseOptions use;
    use.alias = "PROBE";
    auto area = session.UseIn(session.FreeArea(), Path(file), use);
    if (!area.ok() || !(*area)->Goto(recno).ok() || !(*area)->PutRaw(field, bytes).ok())
      throw std::runtime_error("cannot write " + std::string(file));
    session.Close((*area)->number());
  }

  vx::testing::TempDir dir;
  std::filesystem::path prog;
  screen::HeadlessTerminal t;
  screen::Screen s;
  app::Globals g;
  data::Dirs dirs;
  data::Session session;
  Context c;

 private:
  std::string Installed() {
    prog = dir.path() / "prog";
    Status st = data::Install(data::DefaultFileSystem(), prog.string(),
                              (vx::testing::SourceDir() / "templates").string());
    if (!st.ok()) throw std::runtime_error(st.ToString());
    return prog.string();
  }
};

}  // namespace vx::master::ui::testing
