// The test bed of the chart, account, tax-rate and settings dialogs: a
// program directory made by the installer, a headless screen, the globals
// and the work areas, and small readers of what the dialogs wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "data/dirs.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/session.h"
#include "globals/globals.h"
#include "master/chart.h"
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
  // The values of `field` of the records not deleted, in record order, of
  // a table given by its path.
  std::vector<std::string> Column(const std::string& path, std::string_view field) {
    data::UseOptions use;
    use.exclusive = false;
    use.alias = "PROBE";
    auto area = session.UseIn(session.FreeArea(), path, use);
    if (!area.ok()) return {};
    std::vector<std::string> out;
    for ((*area)->GoTop(); !(*area)->Eof(); (*area)->Skip(1))
      out.emplace_back(TrimRight((*area)->Raw(field)));
    session.Close((*area)->number());
    return out;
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

  // The year 01/2026 with a copy of DATEV-03 and the numbering record, made
  // current, and its chart open as RAHMEN with its four indexes.
  data::WorkArea& OpenYearChart() {
    std::filesystem::path year = prog / "01" / "2026";
    std::filesystem::create_directories(year);
    for (const char* f : {"DATEV-03.DBF", "NUMMER.DBF"})
      std::filesystem::copy_file(prog / f, year / f);
    if (!dirs.Cd("01/2026")) throw std::runtime_error("no year directory");
    data::UseOptions use;
    use.alias = "RAHMEN";
    use.indexes = data::ChartIndexes("DATEV-03");
    for (data::IndexRef& i : use.indexes) i.file = (year / i.file).string();
    auto area = session.UseIn(session.FreeArea(), (year / "DATEV-03.DBF").string(), use);
    if (!area.ok()) throw std::runtime_error(area.status().ToString());
    return **area;
  }
  // A chart of the program directory from the built-in accounts and the
  // given ones ("number:name:kind"), entered in the register.
  void MakeChart(const std::string& name, const std::vector<std::string>& accounts);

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

inline void DialogBed::MakeChart(const std::string& name,
                                 const std::vector<std::string>& accounts) {
  if (!CreateChart(session, dirs, name).ok()) throw std::runtime_error("cannot create " + name);
  auto area = OpenChart(session, dirs, name, "NEU");
  if (!area.ok()) throw std::runtime_error(area.status().ToString());
  data::WorkArea& a = **area;
  for (const std::string& acc : accounts) {
    size_t p1 = acc.find(':'), p2 = acc.rfind(':');
    if (!a.AppendBlank().ok() || !a.PutRaw("KONTONR", acc.substr(0, p1)).ok() ||
        !a.PutRaw("KONTO", acc.substr(p1 + 1, p2 - p1 - 1)).ok() ||
        !a.PutRaw("ART", acc.substr(p2 + 1)).ok() || !a.PutRaw("NEGATIV", "N").ok())
      throw std::runtime_error("cannot add " + acc);
  }
  session.Close(a.number());
  data::UseOptions use;
  use.alias = "KR_NEU";
  auto kr = session.UseIn(session.FreeArea(), Path("KR.DBF"), use);
  if (!kr.ok() || !(*kr)->AppendBlank().ok() || !(*kr)->PutRaw("RAHMNAME", name).ok())
    throw std::runtime_error("cannot register " + name);
  session.Close((*kr)->number());
}

}  // namespace vx::master::ui::testing
