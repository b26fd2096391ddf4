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
#include "bench/bench_keys.h"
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

// The journal list of the booking lists: rows 4 to 21, the list colours.
Cost JournalList(WorkArea& area, Session& session, const KeySeq& keys) {
  return ListPerKey(area, session, keys,
                    "dtoc(datum)+'  '+beleg+'  '+kontonr+'  '+substr(text,1,30)+'  '+str(betrag,14,2)",
                    4, 21, "W/B+,W/R+");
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
  const Cost floor = KeyFloor(KeySeq(n, K_DOWN));
  std::printf("%-44s %9.2f us/key wall %9.2f us/key CPU (one thread)\n",
              "floor: key read, screen flushed", floor.wall * 1e6, floor.cpu * 1e6);
  KeyRow("list: Down (bar moves and one-row scrolls)", JournalList(area, session, KeySeq(n, K_DOWN)),
      floor);
  KeySeq updown;
  for (int i = 0; i < n; ++i) updown.push_back(i % 40 < 20 ? K_DOWN : K_UP);
  KeyRow("list: Down/Up inside the page", JournalList(area, session, updown), floor);
  KeyRow("list: PgDn", JournalList(area, session, KeySeq(n / 10, K_PGDN)), floor);
  KeySeq pages;
  for (int i = 0; i < n / 10; ++i) pages.push_back(i % 2 ? K_PGUP : K_PGDN);
  KeyRow("list: PgDn/PgUp", JournalList(area, session, pages), floor);
  KeySeq ends;
  for (int i = 0; i < n / 10; ++i) ends.push_back(i % 2 ? K_CTRL_PGUP : K_CTRL_PGDN);
  KeyRow("list: Ctrl+PgDn/Ctrl+PgUp (whole table)", JournalList(area, session, ends), floor);

  Check(area.GoTop());
  size_t per_round = 0;
  const Cost mask = MaskPerKey(session, 2000, &per_round);
  char what[64];
  std::snprintf(what, sizeof what, "mask: seven fields, %zu keys per round", per_round);
  KeyRow(what, mask, floor);
  Check(session.CloseAll());
  return 0;
}
