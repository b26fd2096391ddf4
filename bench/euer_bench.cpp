// The Anlage EÜR of a demo year (a trading business, bookings spread over
// 2026): the form from the chart (reading the chart, the year's assignment
// of accounts to lines and the form table, computing every line), beside a
// floor that only reads the chart. Then the bookings behind the line with the
// most of them (the journal walked for the line's accounts), on one thread
// and on the threads the program takes, beside a floor that only reads the
// journal's blocks once on one thread. Every figure is the mean of --runs
// runs in this process, CPU beside wall.
//
//   vx_euer_bench [bookings ...] [--dir DIR] [--templates DIR] [--runs N]
#include <algorithm>
#include <cstdio>
#include <functional>

#include "base/task.h"
#include "bench/bench_common.h"
#include "booking/demo.h"
#include "data/dirs.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/record_scanner.h"
#include "data/session.h"
#include "reports/euer.h"
#include "reports/euer_bookings.h"
#include "reports/sources.h"

namespace {

using namespace vx;
using namespace vx::bench;

struct Figure {
  double wall = 0, cpu = 0;
};

Figure Mean(const std::function<void()>& work, int runs) {
  const double w0 = Now(), c0 = CpuNow();
  for (int r = 0; r < runs; ++r) work();
  return {(Now() - w0) / runs, (CpuNow() - c0) / runs};
}

struct Year {
  explicit Year(const std::filesystem::path& dir) : dirs(data::DefaultFileSystem(), dir.string()) {
    if (!dirs.Cd("01/2026")) Die(Status::NotFound("01/2026"));
    chart = OpenYearChart(session, dirs);
  }
  data::Dirs dirs;
  data::Session session;
  data::WorkArea* chart = nullptr;
};

std::unique_ptr<data::Table> Journal(Year& y) {
  return Take(reports::OpenYearJournal(data::DefaultFileSystem(), y.dirs, false));
}

// The line of the form with the most bookings and its accounts.
struct Biggest {
  const rules::FormRow* row = nullptr;
  std::vector<reports::FormAccount> accounts;
  size_t lines = 0;
};

Biggest BiggestLine(Year& y, const reports::EuerFigures& f,
                    const std::vector<rules::ChartAccount>& chart) {
  std::unique_ptr<data::Table> journal = Journal(y);
  Biggest b;
  for (const rules::FormRow& row : f.form.rows) {
    std::vector<reports::FormAccount> accounts = reports::AccountsOfLine(f, chart, row.kz);
    if (accounts.empty()) continue;
    const size_t n = Take(reports::BookingsOf(*journal, accounts)).lines.size();
    if (n > b.lines) b = {&row, accounts, n};
  }
  return b;
}

void Drill(Year& y, const reports::EuerFigures& f, int runs) {
  const std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
  const Biggest big = BiggestLine(y, f, chart);
  if (big.row == nullptr) return;
  Money counted;
  auto drill = [&] {
    std::unique_ptr<data::Table> journal = Journal(y);
    counted = Take(reports::BookingsOf(*journal, big.accounts)).counted;
  };
  uint64_t bytes = 0;
  const Figure floor = Mean(
      [&] {
        std::unique_ptr<data::Table> journal = Journal(y);
        data::RecordScanner scan(*journal, 1, journal->record_count());
        while (Take(scan.Next())) {
          bytes += static_cast<uint64_t>(scan.count()) * journal->record_length();
        }
      },
      runs);
  Task::LimitWorkers(1);
  const Figure one = Mean(drill, runs);
  Task::LimitWorkers(0);
  const Figure many = Mean(drill, runs);
  const uint32_t records = Journal(y)->record_count();
  std::printf("\nbookings of line %d (%s): %zu of %u journal lines, %.0f MB read per run\n\n",
              big.row->line, big.row->kz.c_str(), big.lines, records,
              static_cast<double>(bytes) / runs / 1e6);
  std::printf("| %-52s | %9s | %9s |\n", "step", "wall ms", "CPU ms");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str());
  std::printf("| %-52s | %9.1f | %9.1f |\n", "floor: the journal's blocks read, 1 thread",
              floor.wall * 1e3, floor.cpu * 1e3);
  std::printf("| %-52s | %9.1f | %9.1f |\n", "bookings of the line, 1 thread (goal < 500 ms)",
              one.wall * 1e3, one.cpu * 1e3);
  char label[64];
  std::snprintf(label, sizeof label, "bookings of the line, %u threads", Task::Workers());
  std::printf("| %-52s | %9.1f | %9.1f |\n", label, many.wall * 1e3, many.cpu * 1e3);
  std::printf("\nsum of the bookings: %s, on the form: %s\n", counted.ToString(2).c_str(),
              f.values.kz.at(big.row->kz).ToString(2).c_str());
}

void Bench(int64_t bookings, const DemoArgs& args, int runs) {
  const std::filesystem::path dir = args.base / ("demo" + std::to_string(bookings));
  std::filesystem::remove_all(dir);
  Check(data::Install(data::DefaultFileSystem(), dir.string(), args.templates.string()));
  Check(booking::MakeDemo(dir.string(), bookings, 1, 2026));
  const std::string forms = (args.templates / "forms").string();
  Year y(dir);
  const std::vector<rules::AccountRange> defaults =
      Take(reports::LoadDefaults(data::DefaultFileSystem(), forms));
  Money profit;
  reports::EuerFigures figures;
  const Figure floor = Mean([&] { Take(reports::ReadChart(*y.chart)); }, runs);
  const Figure form = Mean(
      [&] {
        std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
        std::map<std::string, std::string> assignment =
            Take(reports::YearAssignment(y.session, y.dirs, chart, defaults));
        rules::FormTable table = Take(reports::LoadForm(data::DefaultFileSystem(), forms, 2026));
        reports::EuerFigures f = reports::ComputeEuer(std::move(table), chart, assignment);
        profit = f.values.kz["25.219"];
      },
      runs);
  {
    std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
    figures =
        reports::ComputeEuer(Take(reports::LoadForm(data::DefaultFileSystem(), forms, 2026)), chart,
                             Take(reports::YearAssignment(y.session, y.dirs, chart, defaults)));
  }
  std::printf("\n### %lld bookings (1 thread, mean of %d runs)\n\n",
              static_cast<long long>(bookings), runs);
  std::printf("| %-52s | %9s | %9s |\n", "step", "wall ms", "CPU ms");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str());
  std::printf("| %-52s | %9.3f | %9.3f |\n", "floor: the chart read", floor.wall * 1e3,
              floor.cpu * 1e3);
  std::printf("| %-52s | %9.3f | %9.3f |\n", "Anlage EUER of the year (goal < 50 ms)",
              form.wall * 1e3, form.cpu * 1e3);
  std::printf("\nprofit on the form (25.219): %s\n", profit.ToString(2).c_str());
  Drill(y, figures, runs);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  const DemoArgs args = ParseDemoArgs(argc, argv, "vx_euer_bench", [&](int& i) {
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
      return true;
    }
    return false;
  });
  for (int64_t n : args.sizes) Bench(n, args, runs);
  if (args.temporary) std::filesystem::remove_all(args.base);
  return 0;
}
