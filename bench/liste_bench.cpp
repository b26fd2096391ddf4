// List and mask benchmarks on a generated journal (BUCHEN.DBF with its
// indexes), through the headless terminal: the time per key of bar moves
// and page moves of the list browser, and of a full round of a seven-field
// entry mask over the journal's fields, in wall and processor time (all on
// one thread). Each figure stands beside the floor measured in the same run:
// a key read and the screen flushed with nothing to do.
//
//   vx_liste_bench [lines] [directory]     (default 1000000, a fresh /tmp dir)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "data/files.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "data/table.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/mask.h"
#include "screen_data/mask_variables.h"
#include "screen_data/work_area_list.h"

namespace {

using namespace vx;
using namespace vx::data;
using namespace vx::bench;
using namespace vx::screen;
using namespace vx::screen_data;

// Wall and processor seconds (one thread: the list and the mask run on the
// calling thread).
struct Cost {
  double wall = 0, cpu = 0;
  Cost operator-(const Cost& o) const { return {wall - o.wall, cpu - o.cpu}; }
  Cost operator/(double n) const { return {wall / n, cpu / n}; }
};
Cost Clock() { return {Now(), CpuNow()}; }

// The floor: `keys` keys read through the wait of the input queue, the
// screen flushed before each, nothing else done.
Cost Floor(const KeySeq& keys) {
  HeadlessTerminal term;
  Screen screen(term);
  term.Keys(keys);
  const Cost t0 = Clock();
  for (size_t i = 0; i < keys.size(); ++i) screen.input().Wait();
  return (Clock() - t0) / static_cast<double>(keys.size());
}

// Seconds per key of one list run over `keys` (an Esc closes it), minus the
// run with Esc alone (building the first page).
Cost ListPerKey(WorkArea& area, Session& session, const KeySeq& keys) {
  auto run = [&](const KeySeq& k) {
    HeadlessTerminal term;
    Screen screen(term);
    screen.SetColor("W/B+,W/R+");
    screen_data::WorkAreaSource src(area, session.scope());
    ListSpec spec;
    spec.yo = 4, spec.xo = 1, spec.yu = 21, spec.xu = 78;
    spec.line = screen_data::LineOf(
        "dtoc(datum)+'  '+beleg+'  '+kontonr+'  '+substr(text,1,30)+'  '+str(betrag,14,2)",
        src.env());
    spec.choice = [](ListState& st, int mode, int, int) {
      return mode == kListKey && st.screen.input().LastKey() == K_ESC ? kListClose : kListGoOn;
    };
    term.Keys(k);
    term.Key(K_ESC);
    Check(area.GoTop());
    const Cost t0 = Clock();
    Liste(screen, src, spec);
    return Clock() - t0;
  };
  const Cost base = run({});
  return (run(keys) - base) / static_cast<double>(keys.size());
}

// Seconds per key of `rounds` rounds of a mask over seven journal fields of
// the current record, each field typed and confirmed with Return.
Cost MaskPerKey(Session& session, int rounds, size_t* keys_per_round) {
  HeadlessTerminal term;
  Screen screen(term);
  EnvironmentVariables vars(session.scope(), SessionFieldWriter(session));
  MaskSpec spec;
  spec.text = {"Konto", "Datum", "Beleg", "Text", "Betrag", "Steuer", "Gegenkonto"};
  spec.fields = {
      {1, 14, "KONTONR", "@K", true}, {2, 14, "DATUM", "@K", true},
      {3, 14, "BELEG", "@K", true},   {4, 14, "TEXT", "@K", true},
      {5, 14, "BETRAG", "@K", true},  {6, 14, "STEUERSATZ", "@K", true},
      {7, 14, "GEGEN", "@K", true},
  };
  spec.yo = 6, spec.xo = 2, spec.yu = 20, spec.xu = 77;
  spec.komma = true;
  spec.pivot = Date::Ymd(1994, 6, 1);
  spec.check = [](MaskState&, int status, const std::string& var) {
    return status == kCheckAfter && var == "GEGEN" ? kMaskEnd : kMaskGoOn;
  };
  const KeySeq round = KeysOf("4400\r150394\rR4711\rBuchungstext der Runde\r1234,56\r2\r1200\r");
  *keys_per_round = round.size();
  for (int i = 0; i < rounds; ++i) term.Keys(round);
  const Cost t0 = Clock();
  for (int i = 0; i < rounds; ++i) Getmaske(screen, vars, spec);
  return (Clock() - t0) / static_cast<double>(rounds * round.size());
}

void Row(const char* what, Cost c, Cost floor) {
  std::printf("%-44s %9.2f us/key wall %9.2f us/key CPU  %7.1f x floor\n", what, c.wall * 1e6,
              c.cpu * 1e6, c.wall / floor.wall);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::string dir = RunDir(argc, argv, 2, "vx_liste_bench");
  PosixFileSystem fs;
  const std::string path = JoinPath(dir, "BUCHEN.DBF");
  double t0 = Now();
  GenerateJournal(fs, path, lines);
  std::printf("generated %d lines in %.2f s (%s)\n", lines, Now() - t0, dir.c_str());

  Session session(fs);
  UseOptions use;
  use.indexes = IndexesOf(TableId::buchen);
  for (IndexRef& r : use.indexes) r.file = JoinPath(dir, r.file);
  t0 = Now();
  WorkArea& area = *Take(session.Use(path, use));
  std::printf("opened with %zu indexes in %.2f s\n", use.indexes.size(), Now() - t0);
  Check(area.SetOrder(2));

  const int n = 20000;
  const Cost floor = Floor(KeySeq(n, K_DOWN));
  std::printf("%-44s %9.2f us/key wall %9.2f us/key CPU (one thread)\n",
              "floor: key read, screen flushed", floor.wall * 1e6, floor.cpu * 1e6);
  Row("list: Down (bar moves and one-row scrolls)", ListPerKey(area, session, KeySeq(n, K_DOWN)),
      floor);
  KeySeq updown;
  for (int i = 0; i < n; ++i) updown.push_back(i % 40 < 20 ? K_DOWN : K_UP);
  Row("list: Down/Up inside the page", ListPerKey(area, session, updown), floor);
  Row("list: PgDn", ListPerKey(area, session, KeySeq(n / 10, K_PGDN)), floor);
  KeySeq pages;
  for (int i = 0; i < n / 10; ++i) pages.push_back(i % 2 ? K_PGUP : K_PGDN);
  Row("list: PgDn/PgUp", ListPerKey(area, session, pages), floor);
  KeySeq ends;
  for (int i = 0; i < n / 10; ++i) ends.push_back(i % 2 ? K_CTRL_PGUP : K_CTRL_PGDN);
  Row("list: Ctrl+PgDn/Ctrl+PgUp (whole table)", ListPerKey(area, session, ends), floor);

  Check(area.GoTop());
  size_t per_round = 0;
  const Cost mask = MaskPerKey(session, 2000, &per_round);
  char what[64];
  std::snprintf(what, sizeof what, "mask: seven fields, %zu keys per round", per_round);
  Row(what, mask, floor);
  Check(session.CloseAll());
  return 0;
}
