// The open-item list at the size of a busy year: OFFPOST.DBF with a given
// number of records (items, two in five of them with a part payment),
// opened with its four indexes like the list opens it, and paged through
// the list browser with the open-item list's own line. Each figure gives
// the wall time beside the processor time of the same runs; one thread.
// Beside them the journal's figures of the same run on the same machine:
// BUCHEN.DBF of as many lines, opened and paged the same way.
//
//   vx_open_items_bench [records] [directory]   (default 100000, a fresh /tmp dir)
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "bench/bench_common.h"
#include "booking/ui/booking_list.h"
#include "data/files.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "data/table.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen_data/work_area_list.h"

namespace {

using namespace vx;
using namespace vx::data;
using namespace vx::bench;
using namespace vx::screen;

// Items of 1994 by item number; after every fifth and second item its part
// payment follows (the records of a year entered in order).
void GenerateOpenItems(FileSystem& fs, const std::string& path, int records) {
  auto table = Take(Table::Create(fs, path, FieldDefsOf(Spec(TableId::offpost))));
  const Table& t = *table;
  const RecordWriter w(t);
  std::mt19937 rng(7);
  const size_t rl = t.record_length();
  const int batch = 1000;
  std::string recs(rl * batch, ' ');
  const Date start = Date::Ymd(1994, 1, 1);
  int64_t item = 0, payment = 0;
  bool pay_next = false;
  for (int i = 0; i < records; ++i) {
    char* rec = recs.data() + rl * static_cast<size_t>(i % batch);
    t.Blank(rec);
    const Money amount = Money::FromCents(static_cast<int64_t>(rng() % 500000) + 100);
    const Date d = start.AddDays(static_cast<int>(int64_t{i} * 365 / records));
    if (pay_next) {
      w.Text("KONTONR", "Teilz.", rec);
      w.Text("VERBOT", "*", rec);
      w.Number("OFFEN", Money::FromInt(++payment), rec);
      w.Number("BETRAG", amount, rec);
      pay_next = false;
    } else {
      ++item;
      w.Text("KONTONR", std::to_string(8000 + rng() % 400), rec);
      w.Text("TEXT", "Rechnung " + std::to_string(item), rec);
      w.Text("AR", "E", rec);
      w.Number("BETRAG", amount, rec);
      w.Number("TEILSUMME", amount, rec);
      pay_next = rng() % 5 < 2;
    }
    w.Day("DATUM", d, rec);
    w.Text("BELEG", "RE" + std::to_string(item), rec);
    w.Text("STEUERSATZ", " 1", rec);
    w.Number("A_SATZ", Money::FromInt(16), rec);
    w.Number("SATZNUMMER", Money::FromInt(item), rec);
    if (i % batch == batch - 1 || i == records - 1) {
      Take(table->AppendBatch(recs.data(), static_cast<size_t>(i % batch) + 1));
    }
  }
  Check(table->Close());
}

UseOptions WithIndexes(TableId id, const std::string& dir) {
  UseOptions use;
  use.indexes = IndexesOf(id);
  for (IndexRef& r : use.indexes) r.file = JoinPath(dir, r.file);
  return use;
}

struct Times {
  double wall = 0, cpu = 0;
};

// Opening with the indexes (already built), `runs` times.
Times Open(FileSystem& fs, const std::string& path, const UseOptions& use, int order, int runs) {
  Times t;
  for (int i = 0; i < runs; ++i) {
    Session session(fs);
    const double w0 = Now(), c0 = CpuNow();
    WorkArea& a = *Take(session.Use(path, use));
    Check(a.SetOrder(order));
    Check(a.GoBottom());
    t.wall += Now() - w0;
    t.cpu += CpuNow() - c0;
  }
  t.wall /= runs;
  t.cpu /= runs;
  return t;
}

// Per key of a list run over `keys`, less the run with Esc alone.
Times PerKey(WorkArea& area, Session& session, const std::function<std::string()>& line,
             const KeySeq& keys) {
  auto run = [&](const KeySeq& k) {
    HeadlessTerminal term;
    Screen screen(term);
    screen.SetColor("W/B+,W/R+");
    screen_data::WorkAreaSource src(area, session.scope());
    ListSpec spec;
    spec.yo = 9, spec.xo = 1, spec.yu = 22, spec.xu = 78;
    spec.line = line;
    spec.choice = [](ListState& st, int mode, int, int) {
      return mode == kListKey && st.screen.input().LastKey() == K_ESC ? kListClose : kListGoOn;
    };
    term.Keys(k);
    term.Key(K_ESC);
    Check(area.GoBottom());
    const double w0 = Now(), c0 = CpuNow();
    Liste(screen, src, spec);
    return Times{Now() - w0, CpuNow() - c0};
  };
  const Times base = run({});
  const Times all = run(keys);
  const double n = static_cast<double>(keys.size());
  return {(all.wall - base.wall) / n, (all.cpu - base.cpu) / n};
}

void Row(const char* what, Times t, const char* unit, double scale) {
  std::printf("%-48s %9.3f %s wall  %9.3f %s cpu  (1 thread)\n", what, t.wall * scale, unit,
              t.cpu * scale, unit);
}

// `line` gets the table and an empty chart (the journal's line looks the
// kind of its account up there).
void Measure(const char* name, FileSystem& fs, const std::string& dir, TableId id, int order,
             const std::function<std::string(WorkArea&, WorkArea&)>& line) {
  const std::string path = JoinPath(dir, std::string(Spec(id).file));
  const UseOptions use = WithIndexes(id, dir);
  {
    Session first(fs);  // builds the indexes
    Take(first.Use(path, use));
  }
  const int runs = 50;
  char what[80];
  std::snprintf(what, sizeof what, "%s: open, 4 indexes, last record (mean of %d)", name, runs);
  Row(what, Open(fs, path, use, order, runs), "ms", 1e3);
  Session session(fs);
  const std::string chart_path = JoinPath(dir, "KONTEN.DBF");
  if (!fs.Exists(chart_path)) {
    Check(Take(Table::Create(fs, chart_path, FieldDefsOf(Spec(TableId::konten))))->Close());
  }
  WorkArea& chart = *Take(session.Use(chart_path));
  Check(chart.GoTop());
  session.Select(session.FreeArea());
  WorkArea& area = *Take(session.Use(path, use));
  Check(area.SetOrder(order));
  auto text = [&area, &chart, &line] { return line(area, chart); };
  const int n = 20000;
  KeySeq ups(n, K_UP);
  std::snprintf(what, sizeof what, "%s: Up from the end (%d keys)", name, n);
  Row(what, PerKey(area, session, text, ups), "us/key", 1e6);
  KeySeq pages;
  for (int i = 0; i < n / 10; ++i) pages.push_back(i % 40 < 20 ? K_PGUP : K_PGDN);
  std::snprintf(what, sizeof what, "%s: PgUp/PgDn (%d keys)", name, n / 10);
  Row(what, PerKey(area, session, text, pages), "us/key", 1e6);
  Check(session.CloseAll());
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string dir = RunDir(argc, argv, 2, "vx_open_items_bench");
  PosixFileSystem fs;
  double t0 = Now();
  GenerateOpenItems(fs, JoinPath(dir, "OFFPOST.DBF"), records);
  GenerateJournal(fs, JoinPath(dir, "BUCHEN.DBF"), records);
  std::printf("generated %d open-item records and %d journal lines in %.2f s (%s)\n", records,
              records, Now() - t0, dir.c_str());
  Measure("open items", fs, dir, TableId::offpost, 3, [](WorkArea& a, WorkArea& chart) {
    return booking::ui::ListLine(app::BookingKind::obuch, a, chart);
  });
  Measure("journal", fs, dir, TableId::buchen, 2, [](WorkArea& a, WorkArea& chart) {
    return booking::ui::ListLine(app::BookingKind::gbuch, a, chart);
  });
  return 0;
}
