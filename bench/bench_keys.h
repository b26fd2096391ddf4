// Time per key of the screen toolkit on the headless terminal, shared by
// the list benchmarks: wall and processor seconds (one thread: the list
// runs on the calling thread), the floor of a key read with nothing to do,
// and the list browser over a work area.
#pragma once

#include <cstdio>
#include <string>

#include "bench/bench_common.h"
#include "data/session.h"
#include "data/work_area.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen_data/work_area_list.h"

namespace vx::bench {

struct Cost {
  double wall = 0, cpu = 0;
  Cost operator-(const Cost& o) const { return {wall - o.wall, cpu - o.cpu}; }
  Cost operator/(double n) const { return {wall / n, cpu / n}; }
};
inline Cost Clock() { return {Now(), CpuNow()}; }

// The floor: `keys` keys read through the wait of the input queue, the
// screen flushed before each, nothing else done.
inline Cost KeyFloor(const screen::KeySeq& keys) {
  screen::HeadlessTerminal term;
  screen::Screen screen(term);
  term.Keys(keys);
  const Cost t0 = Clock();
  for (size_t i = 0; i < keys.size(); ++i) screen.input().Wait();
  return (Clock() - t0) / static_cast<double>(keys.size());
}

// Seconds per key of one list run over `keys` (an Esc closes it) with the
// line expression `line` in rows `yo`..`yu`, minus the run with Esc alone
// (building the first page). `colour` is set first unless empty.
inline Cost ListPerKey(data::WorkArea& area, data::Session& session, const screen::KeySeq& keys,
                       const std::string& line, int yo, int yu, const std::string& colour = "") {
  auto run = [&](const screen::KeySeq& k) {
    screen::HeadlessTerminal term;
    screen::Screen screen(term);
    if (!colour.empty()) screen.SetColor(colour);
    screen_data::WorkAreaSource src(area, session.scope());
    screen::ListSpec spec;
    spec.yo = yo, spec.xo = 1, spec.yu = yu, spec.xu = 78;
    spec.line = screen_data::LineOf(line, src.env());
    spec.choice = [](screen::ListState& st, int mode, int, int) {
      return mode == screen::kListKey && st.screen.input().LastKey() == screen::K_ESC
                 ? screen::kListClose
                 : screen::kListGoOn;
    };
    term.Keys(k);
    term.Key(screen::K_ESC);
    Check(area.GoTop());
    const Cost t0 = Clock();
    screen::Liste(screen, src, spec);
    return Clock() - t0;
  };
  const Cost base = run({});
  return (run(keys) - base) / static_cast<double>(keys.size());
}

// One row of a report: wall and processor time per key, wall against the floor.
inline void KeyRow(const char* what, Cost c, Cost floor) {
  std::printf("%-44s %9.2f us/key wall %9.2f us/key CPU  %7.1f x floor\n", what, c.wall * 1e6,
              c.cpu * 1e6, c.wall / floor.wall);
}

}  // namespace vx::bench
