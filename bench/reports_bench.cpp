// Evaluation benchmarks on demo years (a trading business, bookings spread
// over 2026): the general journal of the year printed into the spool file
// beside a floor that reads the journal in date order and writes as many
// bytes; the sums-and-balances list and the statement of the year from the
// chart; a bar move in the screen journal of a month.
//
// Every figure is the best of --runs runs, each run in a child process of
// its own (so its peak memory is its own); one thread throughout. CPU is
// user and system time of the child.
//
//   vx_reports_bench [bookings ...] [--dir DIR] [--templates DIR] [--runs N]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench/bench_common.h"
#include "booking/demo.h"
#include "booking/journal.h"
#include "data/dirs.h"
#include "data/paths.h"
#include "data/session.h"
#include "globals/globals.h"
#include "print/report.h"
#include "print/spool.h"
#include "reports/sources.h"
#include "reports/ui/balances.h"
#include "reports/ui/context.h"
#include "reports/ui/journal.h"
#include "reports/ui/statement.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace {

using namespace vx;
using namespace vx::bench;

struct Figure {
  double wall = 1e30, cpu = 0;
  long rss_kb = 0;
};

// The best wall time of `runs` runs of `work`, each in a child process.
Figure Measure(const std::function<void()>& work, int runs) {
  Figure best;
  for (int r = 0; r < runs; ++r) {
    const double t0 = Now();
    pid_t pid = fork();
    if (pid == 0) {
      work();
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    const double wall = Now() - t0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die(Status::Io("Lauf fehlgeschlagen"));
    if (wall < best.wall) {
      best.wall = wall;
      best.cpu = Seconds(u.ru_utime) + Seconds(u.ru_stime);
      best.rss_kb = u.ru_maxrss;
    }
  }
  return best;
}

struct Year {
  explicit Year(const std::filesystem::path& dir)
      : dirs(data::DefaultFileSystem(), dir.string()), print(g, dirs) {
    if (!dirs.Cd("01/2026")) Die(Status::NotFound("01/2026"));
    g.kal_jahr = "2026";
    g.mname = "Demo GmbH";
    g.b_graf1 = "-";
    g.b_graf2 = "=";
    g.b_waehrung = "EUR";
    g.d_init = "chr(27)+chr(64)";
    g.d_fettein = "chr(27)+chr(69)";
    g.d_fettaus = "chr(27)+chr(70)";
    g.d_schmalei = "chr(15)";
    g.d_schmalau = "chr(18)";
    g.d_schoenei = "chr(27)+chr(120)+chr(1)";
    g.d_schoenau = "chr(27)+chr(120)+chr(0)";
    g.d_breitein = "chr(27)+chr(87)+chr(1)";
    g.d_breitaus = "chr(27)+chr(87)+chr(0)";
    g.s_laenge = 58;
    g.d_einheit = std::string(print::kSpoolTemp);
    chart = OpenYearChart(session, dirs);
  }
  app::Globals g;
  data::Dirs dirs;
  data::Session session;
  print::PrintContext print;
  data::WorkArea* chart = nullptr;
};

void RemoveSpool(Year& y) {
  for (std::string_view f : {print::kSpoolFile, print::kSpoolTemp}) {
    Result<std::string> p = y.dirs.Find(f);
    if (p.ok()) std::filesystem::remove(*p);
  }
}

// The journal of the year into the spool file; its size in bytes.
uint64_t JournalIntoSpool(Year& y) {
  RemoveSpool(y);
  data::WorkArea* j = Take(booking::OpenJournal(y.session, y.dirs, false));
  reports::JournalCursor cur(*j);
  Check(cur.Top());
  if (reports::ui::PrintJournal(y.print, cur, rules::Period::Year(), "Jahr 2026") !=
      reports::ui::JournalPrinted::printed) {
    Die(Status::Io("Journal nicht gedruckt"));
  }
  return std::filesystem::file_size(Take(y.dirs.Find(print::kSpoolFile)));
}

// The floor: the journal read in date order as the journal reads it, and
// `bytes` bytes written to a file in blocks of 64 KiB.
void Floor(Year& y, uint64_t bytes) {
  data::WorkArea* j = Take(booking::OpenJournal(y.session, y.dirs, false));
  reports::JournalCursor cur(*j);
  Check(cur.Top());
  const std::string path = Take(y.dirs.NewFile("FLOOR.TMP"));
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::string block(65536, 'x');
  uint64_t written = 0, lines = 0;
  int64_t sum = 0;
  while (!cur.at_end()) {
    sum += cur.current().betrag.micros();
    ++lines;
    Check(cur.Advance());
    const uint64_t due = bytes * lines / j->RecCount();
    while (written + block.size() <= due) {
      std::fwrite(block.data(), 1, block.size(), out);
      written += block.size();
    }
  }
  std::fwrite(block.data(), 1, bytes - written, out);
  std::fclose(out);
  std::filesystem::remove(path);
  if (sum == 42) std::printf(" ");
}

// The sums-and-balances list and the statement of the year, read from the
// chart and printed into memory, `n` times.
void ChartReports(Year& y, int n) {
  print::MemorySink* last = nullptr;
  std::unique_ptr<print::MemorySink> sink;
  y.print.open_printer = [&](std::string_view, std::string_view) -> Result<std::unique_ptr<print::Sink>> {
    auto s = std::make_unique<print::MemorySink>();
    last = s.get();
    return std::unique_ptr<print::Sink>(std::move(s));
  };
  y.g.d_einheit = "LPT1";
  for (int i = 0; i < n; ++i) {
    std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
    reports::ui::PrintSus(y.print, chart, rules::Period::Year(), "Jahr 2026");
    reports::ui::Printguv(y.print, chart, rules::Period::Year(), "Jahr 2026");
  }
  if (last == nullptr) Die(Status::Io("nichts gedruckt"));
}

// The screen journal of March with `moves` bar moves (and Esc).
void ScreenJournal(Year& y, int moves) {
  screen::HeadlessTerminal t;
  screen::Screen s(t);
  s.colors = screen::ColorSet::Colour();
  reports::ui::ReportContext c{y.g, s, y.session, y.dirs, y.print, nullptr, {}};
  screen::KeySeq keys(static_cast<size_t>(moves), screen::K_DOWN);
  keys.push_back(screen::K_ESC);
  t.Keys(keys);
  reports::ui::MJournal(c, rules::Period::Month(3));
}

void Row(const char* what, const Figure& f, double floor_wall) {
  std::printf("| %-58s | %9.3f | %9.3f | %9ld | %7s |\n", what, f.wall, f.cpu, f.rss_kb / 1024,
              floor_wall > 0 ? (std::to_string(f.wall / floor_wall).substr(0, 5) + "x").c_str()
                             : "");
}

void Bench(int64_t bookings, const DemoArgs& args, int runs) {
  const std::filesystem::path dir = args.base / ("demo" + std::to_string(bookings));
  std::filesystem::remove_all(dir);
  Check(data::Install(data::DefaultFileSystem(), dir.string(), args.templates.string()));
  Check(booking::MakeDemo(dir.string(), bookings, 1, 2026));
  Year y(dir);
  const uint32_t lines = Take(booking::OpenJournal(y.session, y.dirs, false))->RecCount();
  y.session.CloseAll();
  const uint64_t bytes = [&] {
    Year once(dir);
    return JournalIntoSpool(once);
  }();
  sync();
  const Figure journal = Measure([&] { Year r(dir); JournalIntoSpool(r); }, runs);
  const Figure floor = Measure([&] { Year r(dir); Floor(r, bytes); }, runs);
  const int n = 100;
  const Figure chart_reports = Measure([&] { Year r(dir); ChartReports(r, n); }, runs);
  const Figure chart_once = Measure([&] { Year r(dir); ChartReports(r, 1); }, runs);
  const int moves = 20000;
  const Figure bar = Measure([&] { Year r(dir); ScreenJournal(r, moves); }, runs);
  const Figure bar0 = Measure([&] { Year r(dir); ScreenJournal(r, 0); }, runs);

  std::printf("\n### %lld bookings (%u journal lines, journal %llu bytes)\n\n",
              static_cast<long long>(bookings), lines, static_cast<unsigned long long>(bytes));
  std::printf("| %-58s | %9s | %9s | %9s | %7s |\n", "step (1 thread)", "wall s", "CPU s",
              "peak MiB", "/floor");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str(), std::string(11, '-').c_str(),
              std::string(9, '-').c_str());
  Row("floor: journal read in date order, as many bytes written", floor, 0);
  Row("general journal of the year into the spool file", journal, floor.wall);
  Row("sums-and-balances list + statement of the year, x100", chart_reports, 0);
  Row("the same once (open, read the chart, print both)", chart_once, 0);
  Row("screen journal of March, 20000 bar moves", bar, 0);
  Row("screen journal of March, opened and closed only", bar0, 0);
  std::printf("\nper sums-and-balances list + statement: %.3f ms wall (%.3f ms CPU)\n",
              (chart_reports.wall - chart_once.wall) / (n - 1) * 1000,
              (chart_reports.cpu - chart_once.cpu) / (n - 1) * 1000);
  std::printf("per bar move: %.4f ms wall (%.4f ms CPU)\n",
              (bar.wall - bar0.wall) / moves * 1000, (bar.cpu - bar0.cpu) / moves * 1000);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  const DemoArgs args = ParseDemoArgs(argc, argv, "vx_reports_bench", RunsOption(argc, argv, runs));
  for (int64_t n : args.sizes) Bench(n, args, runs);
  if (args.temporary) std::filesystem::remove_all(args.base);
  return 0;
}
