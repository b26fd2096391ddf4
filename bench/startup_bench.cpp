// Start-up benchmark: from the program start to the main menu and out
// again (Esc, J) on a program directory with 99 clients, through the
// headless terminal. The indexes are built once before the timed runs, so
// each run is an ordinary start: settings record, index check, standard
// screen, start screen, menu bar.
//
// Floor, measured in the same run: opening and reading the settings record
// and drawing one full screen, the least a start-up must do.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/date.h"
#include "data/dbf_field.h"
#include "data/fs.h"
#include "data/installer.h"
#include "data/table.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 50;
constexpr int kClients = 99;

fs::path SourceDir() {
  if (const char* s = std::getenv("VXKBR_SOURCE_DIR")) return s;
  return fs::path(__FILE__).parent_path().parent_path();
}

void Die(const std::string& what) {
  std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
  std::exit(1);
}

void Check(const vx::Status& s, const char* what) {
  if (!s.ok()) Die(std::string(what) + ": " + s.ToString());
}

void PutText(vx::data::Table& t, std::vector<char>& rec, std::string_view field,
             const std::string& text) {
  int i = t.FieldIndex(field);
  if (i < 0) Die("no field " + std::string(field));
  const vx::data::Field& f = t.fields()[static_cast<size_t>(i)];
  vx::data::EncodeText(text, f, rec.data() + f.offset);
}

void AddClients(const fs::path& prog) {
  auto t = vx::data::Table::Open(vx::data::DefaultFileSystem(), (prog / "MANDANT.DBF").string());
  if (!t.ok()) Die(t.status().ToString());
  std::vector<char> rec((*t)->record_length());
  for (int n = 1; n <= kClients; ++n) {
    (*t)->Blank(rec.data());
    char nummer[3];
    std::snprintf(nummer, sizeof nummer, "%02d", n);
    PutText(**t, rec, "NUMMER", nummer);
    PutText(**t, rec, "NAME", "Mandant " + std::to_string(n) + " GmbH");
    PutText(**t, rec, "STRASSE", "Hauptstr. " + std::to_string(n));
    PutText(**t, rec, "PLZ", "10115");
    PutText(**t, rec, "ORT", "Berlin");
    if (!(*t)->Append(rec.data()).ok()) Die("append");
  }
  Check((*t)->Close(), "close MANDANT.DBF");
}

double RunOnce(const fs::path& prog, const vx::screen::KeySeq& keys) {
  vx::screen::HeadlessTerminal t;
  t.Keys(keys);
  auto start = Clock::now();
  vx::app::RunResult r = vx::app::RunVxkbr(t, prog, "", vx::Date::Ymd(2026, 3, 5));
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (r.exit_code != 0) Die("run ended with " + std::to_string(r.exit_code));
  return ms;
}

double Floor(const fs::path& prog) {
  auto start = Clock::now();
  auto t = vx::data::Table::Open(vx::data::DefaultFileSystem(), (prog / "PARAM01.DBF").string());
  if (!t.ok() || !(*t)->Peek(1).ok()) Die("PARAM01.DBF");
  vx::screen::HeadlessTerminal term;
  vx::screen::Screen s(term);
  s.SetColor("W/B+");
  s.Clear({0, 0, 24, 79});
  s.Flush();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  fs::path work = fs::temp_directory_path() / ("vxkbr-bench-" + std::to_string(::getpid()));
  fs::path prog = work / "prog";
  fs::create_directories(work);
  Check(vx::data::Install(vx::data::DefaultFileSystem(), prog.string(),
                          (SourceDir() / "templates").string()),
        "install");
  AddClients(prog);
  using vx::screen::K_ESC;
  RunOnce(prog, {'J', ' ', K_ESC, 'j'});  // the first start builds the indexes
  std::vector<double> runs, floors;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(RunOnce(prog, {K_ESC, 'j'}));
    floors.push_back(Floor(prog));
  }
  std::printf("start-up to the main menu, %d clients: median %.2f ms, best %.2f ms (%d runs)\n",
              kClients, Median(runs), *std::min_element(runs.begin(), runs.end()), kRuns);
  std::printf("floor (settings record read + one full screen drawn): median %.3f ms\n",
              Median(floors));
  std::printf("goal: under 50 ms\n");
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
